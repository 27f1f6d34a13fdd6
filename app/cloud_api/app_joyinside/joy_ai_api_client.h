// The business HTTP client of the AI-agent service: every request is a POST with the
// bearer token of its scope; after an HTTP 401 it gets a new token and replays the
// request once (marked "joy_ai_retried"); a second 401, or a new-token answer that
// cannot be used, empties the scope's store.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cloud_api/app_joyinside/joy_ai_auth_service.h"
#include "cloud_api/app_joyinside/joy_ai_config.h"

namespace cloud_api::http {
class HttpClient;
}

namespace cloud_api::joy {

class JoyAiApiClient {
 public:
  static constexpr const char* kRetryMark = "joy_ai_retried";

  struct AuthOperations {
    std::function<QCoro::Task<CredentialsReply>()> resolveCredentials;
    std::function<QCoro::Task<CredentialsReply>()> login;
    std::function<QCoro::Task<void>()> clear;
  };
  JoyAiApiClient(const JoyAiConfig& config, AuthOperations auth);
  ~JoyAiApiClient();

  QCoro::Task<JoyAiReply<http::HttpResponse>> request(std::string path, http::Json body);

 private:
  QCoro::Task<JoyAiReply<http::HttpResponse>> recoverAndRetry(http::RequestOptions request);
  JoyAiException failed(const http::HttpError& error, const http::RequestOptions& request) const;

  std::shared_ptr<http::HttpClient> httpClient_;
  AuthOperations auth_;
  bool logEnabled_ = false;
};

}  // namespace cloud_api::joy
