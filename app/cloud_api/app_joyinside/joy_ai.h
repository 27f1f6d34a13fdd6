// The facade of the AI-agent service for one product (app id): its scope's shared
// token holder, the business client and the operations. One facade per trimmed app id
// for the life of the process. UI thread only.
#pragma once

#include <memory>
#include <string>

#include "cloud_api/app_joyinside/joy_ai_api.h"
#include "core/result.h"

namespace cloud_api::joy {

class JoyAi {
 public:
  // The facade of `appId` (trimmed); the configuration counts only when the facade is
  // made. Failure "invalid_argument" ("appId cannot be empty") for a blank app id.
  static core::Result<std::shared_ptr<JoyAi>> create(const std::string& appId, const JoyAiConfig& config);
  // Forgets every facade and every shared token holder (tests).
  static void resetInstances();

  // Completes once credentials are held (a failed token request is the failure).
  QCoro::Task<CredentialsReply> initialize();

  const std::shared_ptr<JoyAiAuthService>& authService() const { return authService_; }
  const std::shared_ptr<JoyAiApiClient>& apiClient() const { return apiClient_; }
  JoyAiApi& api() const { return *api_; }

 private:
  JoyAi(std::shared_ptr<JoyAiAuthService> authService, std::shared_ptr<JoyAiApiClient> apiClient,
        std::shared_ptr<JoyAiApi> api);

  std::shared_ptr<JoyAiAuthService> authService_;
  std::shared_ptr<JoyAiApiClient> apiClient_;
  std::shared_ptr<JoyAiApi> api_;
};

}  // namespace cloud_api::joy
