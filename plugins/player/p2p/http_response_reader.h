// Reads an HTTP/1.1 response from the bytes of a connection (http-parser): the status
// line, the headers and a body sent with a Content-Length or in chunks. A server is
// not trusted: the headers are capped in size and count, the body by an optional cap,
// a body without a length or chunks is refused (its end cannot be told from a broken
// connection), and bytes past the end of the body fail the response instead of being
// taken as more data.
#pragma once

#include <http_parser.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace media {

class HttpResponseReader {
 public:
  struct Limits {
    size_t maxHeaderBytes = 32 * 1024;
    size_t maxHeaders = 64;
    uint64_t bodyCap = 0;  // 0: no cap
  };
  enum class State { Headers, Body, Complete, Failed };

  explicit HttpResponseReader(Limits limits);
  HttpResponseReader() : HttpResponseReader(Limits{}) {}
  HttpResponseReader(const HttpResponseReader&) = delete;
  HttpResponseReader& operator=(const HttpResponseReader&) = delete;

  // Takes the next bytes of the connection; body bytes are appended to `body`.
  // False once the response failed (error() says why).
  bool Feed(const uint8_t* data, size_t size, std::vector<uint8_t>& body);
  // The connection ended: a response that is not complete fails.
  void Closed();

  State state() const { return state_; }
  bool headersDone() const { return state_ == State::Body || state_ == State::Complete; }
  const std::string& error() const { return error_; }
  int status() const { return status_; }
  // The value of a header (names compare without case); the first when repeated.
  std::optional<std::string> header(const std::string& name) const;
  std::optional<uint64_t> contentLength() const { return contentLength_; }
  bool chunked() const { return chunked_; }
  uint64_t bodyBytes() const { return bodyBytes_; }

 private:
  static int OnStatus(http_parser* parser, const char* at, size_t length);
  static int OnHeaderField(http_parser* parser, const char* at, size_t length);
  static int OnHeaderValue(http_parser* parser, const char* at, size_t length);
  static int OnHeadersComplete(http_parser* parser);
  static int OnBody(http_parser* parser, const char* at, size_t length);
  static int OnMessageComplete(http_parser* parser);
  bool CountHeaderBytes(size_t length);
  void Fail(std::string error);

  Limits limits_;
  http_parser parser_{};
  http_parser_settings settings_{};
  State state_ = State::Headers;
  std::string error_;
  int status_ = 0;
  size_t headerBytes_ = 0;
  bool inValue_ = false;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::optional<uint64_t> contentLength_;
  bool chunked_ = false;
  uint64_t bodyBytes_ = 0;
  std::vector<uint8_t>* body_ = nullptr;
};

}  // namespace media
