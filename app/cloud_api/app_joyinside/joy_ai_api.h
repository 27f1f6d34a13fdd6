// The operations of the AI-agent service for one product (app id): the two token
// requests (signed new token, unsigned refresh) on the auth client, and the seven
// business operations through the business client. Arguments are checked before
// anything is sent; a failed check is a "request_failed" without status.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cloud_api/app_joyinside/joy_ai_api_client.h"
#include "cloud_api/app_joyinside/joy_ai_models.h"
#include "cloud_api/app_joyinside/joy_ai_signer.h"

namespace cloud_api::joy {

template <typename T = Json>
using JoyAiResultReply = JoyAiReply<JoyAiResult<T>>;

class JoyAiApi {
 public:
  using CredentialsWriter = std::function<QCoro::Task<void>(JoyAiCredentials)>;

  JoyAiApi(std::shared_ptr<JoyAiApiClient> client, std::string appId, JoyAiConfig config,
           CredentialsWriter writeCredentials);
  ~JoyAiApi();

  const std::string& appId() const { return appId_; }

  // Token requests: both store what they got through the writer before returning.
  QCoro::Task<CredentialsReply> getToken();
  QCoro::Task<CredentialsReply> refreshToken(JoyAiCredentials credentials);

  QCoro::Task<JoyAiResultReply<std::vector<JoyAiAgentRole>>> queryAgentRoles(std::optional<std::string> appId = {});
  QCoro::Task<JoyAiResultReply<std::optional<JoyAiBotBindRole>>> queryBotBindRole(std::string botId);
  QCoro::Task<JoyAiResultReply<>> bindBotRole(std::string botId, std::string roleId);
  // The answer's data is the new bot id.
  QCoro::Task<JoyAiResultReply<>> registerDevice(std::string deviceId, std::string name);
  // The answer's data is the id of the user the bot is bound to.
  QCoro::Task<JoyAiResultReply<>> queryBotBindUid(std::string botId);
  QCoro::Task<JoyAiResultReply<>> unbindUser(std::string botId, std::string userId);
  // Unbinds the bot's present user first (the given one, or the one the service names);
  // a failed query or unbind is returned and nothing is bound.
  QCoro::Task<JoyAiResultReply<>> bindUser(std::string botId, std::string userId,
                                           std::optional<std::string> boundUserId = std::nullopt);

  // The five authentication parameters of now.
  Json _signedBaseParams() const;

 private:
  QCoro::Task<JoyAiResultReply<>> _requestBusinessResult(std::string path, Json body);
  QCoro::Task<CredentialsReply> tokenRequest(std::string path, Json body);
  // A failed argument check, written to the error line with its context.
  JoyAiException checkFailed(const std::string& message, const std::string& context) const;
  std::optional<JoyAiException> requireVendor(const std::string& message, const std::string& context) const;

  std::shared_ptr<JoyAiApiClient> client_;
  std::string appId_;
  JoyAiConfig config_;
  CredentialsWriter writeCredentials_;
  JoyAiSigner signer_;
  std::shared_ptr<http::HttpClient> authClient_;
};

}  // namespace cloud_api::joy
