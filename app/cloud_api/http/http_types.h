// The request, answer and error records of the HTTP client facility, and the
// settings of one client.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace cloud_api::http {

// Ordered: bodies, queries and headers keep the key order they were built in.
using Json = nlohmann::ordered_json;

class CancelToken;

// One file of a multipart form.
struct FilePart {
  std::string field;
  std::filesystem::path path;
  std::string fileName;  // empty: the path's file name
  std::string contentType = "application/octet-stream";
};

// A multipart/form-data body: text fields first, then the files.
struct FormData {
  std::vector<std::pair<std::string, std::string>> fields;
  std::vector<FilePart> files;
};

enum class BodyEncoding { Json, FormUrlEncoded };

// Answers held in memory end as "no answer" beyond this size (download bodies go to
// their file and have no limit).
inline constexpr int64_t kDefaultMaxAnswerBytes = 16 * 1024 * 1024;

// Settings of one client: the defaults of every request it sends.
struct ClientSettings {
  std::string baseUrl;
  // None means no limit.
  std::optional<std::chrono::milliseconds> connectTimeout;
  std::optional<std::chrono::milliseconds> sendTimeout;
  std::optional<std::chrono::milliseconds> receiveTimeout;
  // Which statuses count as success; empty means 200 to 299.
  std::function<bool(int)> validateStatus;
  Json headers = Json::object();
  int64_t maxAnswerBytes = kDefaultMaxAnswerBytes;

  static ClientSettings withTimeouts(std::string baseUrl, std::chrono::milliseconds timeout);
  static bool acceptEveryStatus(int) { return true; }
  bool accepts(int status) const;
};

// One request, as the interceptors, hooks and printers see it.
struct RequestOptions {
  std::string method = "GET";
  std::string baseUrl;  // set from the client when the request starts
  std::string path;     // below baseUrl, or an absolute address
  Json query = Json::object();
  // Null: no body. A text is sent as it is; objects and lists as JSON or as a form.
  Json data;
  BodyEncoding encoding = BodyEncoding::Json;
  std::shared_ptr<const FormData> formData;  // a multipart body instead of `data`
  Json headers = Json::object();             // values of any JSON type, sent as text
  Json extra = Json::object();               // for interceptors (cache keys)
  std::optional<std::chrono::milliseconds> connectTimeout;
  std::optional<std::chrono::milliseconds> sendTimeout;
  std::optional<std::chrono::milliseconds> receiveTimeout;
  bool followRedirects = true;
  std::shared_ptr<CancelToken> cancelToken;
  std::filesystem::path savePath;  // non-empty: a download written to this file
  // A download larger than this (after decoding) is stopped and its file dropped;
  // none: no cap.
  std::optional<int64_t> maxDownloadBytes;

  // The full address with the query.
  std::string uri() const;
  // A header's value as sent, found without regard to case.
  std::optional<std::string> header(std::string_view name) const;
};

// A header value as it travels: texts as they are, other JSON values in JSON form.
std::string headerText(const Json& value);

using HeaderList = std::vector<std::pair<std::string, std::vector<std::string>>>;

// An answer of the server (or of a cache standing in for it).
struct HttpResponse {
  int statusCode = 0;
  // The decoded JSON body (map or list), the body text when it is not JSON, null
  // when there is none.
  Json data;
  HeaderList headers;   // names in lower case
  std::string realUri;  // the final address after redirects
  std::string statusMessage;
  bool isRedirect = false;
  bool fromCache = false;  // answered by a response cache, not by the server
  std::shared_ptr<const RequestOptions> request;

  // The first value of a header (name in any case).
  std::optional<std::string> header(std::string_view name) const;
};

struct HttpError {
  enum class Type {
    Cancel,             // the request's cancel token was cancelled
    ConnectionTimeout,  // no connection within the connect time-out
    SendTimeout,        // sending stalled
    ReceiveTimeout,     // receiving stalled
    BadResponse,        // the server answered with a status the client does not accept
    ConnectionError,    // no answer: refused, unreachable, TLS failure, cut or undecodable answer,
                        // answer over the size limit, refused redirect, ...
    Refused,            // stopped before sending (credentials over plain HTTP, unreadable file)
  };
  Type type = Type::ConnectionError;
  std::string message;
  std::optional<HttpResponse> response;  // BadResponse only
  std::shared_ptr<const RequestOptions> request;
};

// Either an accepted answer or an error.
class HttpResult {
 public:
  HttpResult() : value_(HttpError{}) {}  // an empty failure (coroutine results need a default)
  HttpResult(HttpResponse response) : value_(std::move(response)) {}
  HttpResult(HttpError error) : value_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<HttpResponse>(value_); }
  const HttpResponse& response() const { return std::get<HttpResponse>(value_); }
  const HttpError& error() const { return std::get<HttpError>(value_); }
  HttpResponse& response() { return std::get<HttpResponse>(value_); }
  HttpError& error() { return std::get<HttpError>(value_); }

 private:
  std::variant<HttpResponse, HttpError> value_;
};

}  // namespace cloud_api::http
