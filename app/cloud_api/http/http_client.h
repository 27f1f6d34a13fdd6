// The HTTP client facility: one client per base URL and settings, over the
// process's QNetworkAccessManager. Every request passes the process-wide request
// hooks (http_hooks.h), then the client's interceptors (in the order added), then the
// plain-HTTP guard (a token or auth key is never sent over plain HTTP), and goes on
// the wire with the system CAs plus the extra CA (tls_config.h). Answers and failures
// pass the interceptors, then the process-wide hooks, also an answer an interceptor
// gave in place of the server (the response cache).
//
// A request never throws: it completes with the accepted answer, or with an error
// that says what happened (cancelled, timed out, no answer, or an answer with a
// status the client does not accept). Time-outs run on the app Clock. UI thread only.
#pragma once

#include <memory>
#include <vector>

#include "cloud_api/http/http_types.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace cloud_api::http {

class Interceptor;

class HttpClient {
 public:
  explicit HttpClient(ClientSettings settings = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  const ClientSettings& settings() const { return settings_; }
  void addInterceptor(std::shared_ptr<Interceptor> interceptor);
  const std::vector<std::shared_ptr<Interceptor>>& interceptors() const { return interceptors_; }

  // Sends `request` (path below the base URL, or an absolute address). The client
  // may be destroyed while the request runs; the request finishes with the settings
  // and interceptors it started with.
  QCoro::Task<HttpResult> send(RequestOptions request);

  // Conveniences over send().
  QCoro::Task<HttpResult> get(std::string path, Json query = Json::object(), RequestOptions options = {});
  QCoro::Task<HttpResult> post(std::string path, Json data, RequestOptions options = {});
  // Multipart upload (POST).
  QCoro::Task<HttpResult> upload(std::string path, FormData form, RequestOptions options = {});
  // GET whose accepted body is written to `savePath` (through a ".part" file renamed at
  // the end); the answer's data is then null.
  QCoro::Task<HttpResult> download(std::string path, std::filesystem::path savePath, RequestOptions options = {});

 private:
  ClientSettings settings_;
  std::vector<std::shared_ptr<Interceptor>> interceptors_;
};

}  // namespace cloud_api::http
