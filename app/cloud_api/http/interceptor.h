// A step that every request and answer of one client passes, in the order the
// interceptors were added.
#pragma once

#include <optional>

#include "cloud_api/http/http_types.h"

namespace cloud_api::http {

class Interceptor {
 public:
  virtual ~Interceptor() = default;
  // May change the request. An answer returned here stands for the server's: the
  // request is not sent and no later interceptor sees it.
  virtual std::optional<HttpResponse> onRequest(RequestOptions& request) {
    (void)request;
    return std::nullopt;
  }
  // An answer the client accepts.
  virtual void onResponse(HttpResponse& response) { (void)response; }
  // Every failure, answers with a status the client does not accept included.
  virtual void onError(HttpError& error) { (void)error; }
};

}  // namespace cloud_api::http
