#include "cloud_api/app_joyinside/joy_ai.h"

#include <QCoroTask>
#include <map>

namespace cloud_api::joy {

namespace {

std::map<std::string, std::shared_ptr<JoyAi>>& instancesByAppId() {
  static std::map<std::string, std::shared_ptr<JoyAi>> instances;
  return instances;
}

}  // namespace

JoyAi::JoyAi(std::shared_ptr<JoyAiAuthService> authService, std::shared_ptr<JoyAiApiClient> apiClient,
             std::shared_ptr<JoyAiApi> api)
    : authService_(std::move(authService)), apiClient_(std::move(apiClient)), api_(std::move(api)) {}

core::Result<std::shared_ptr<JoyAi>> JoyAi::create(const std::string& appId, const JoyAiConfig& config) {
  const std::string id = trimmed(appId);
  if (id.empty()) return core::Result<std::shared_ptr<JoyAi>>::failure("invalid_argument", "appId cannot be empty");
  auto& slot = instancesByAppId()[id];
  if (slot) return core::Result<std::shared_ptr<JoyAi>>::success(slot);

  // The token operations reach the API object, which is made after the service.
  auto apiSlot = std::make_shared<std::shared_ptr<JoyAiApi>>();
  TokenOperation getToken = [apiSlot]() { return (*apiSlot)->getToken(); };
  RefreshOperation refresh = [apiSlot](JoyAiCredentials held) { return (*apiSlot)->refreshToken(std::move(held)); };
  auto authService = JoyAiAuthService::shared(
      std::move(getToken), JoyAiAuthService::scopeKey(config.accessKeyId, config.vendorId, config.baseUrl),
      std::move(refresh));
  JoyAiApiClient::AuthOperations operations{
      [authService] { return authService->resolveCredentials(); },
      [authService] { return authService->login(); },
      [authService] { return authService->clear(); },
  };
  auto apiClient = std::make_shared<JoyAiApiClient>(config, std::move(operations));
  auto api = std::make_shared<JoyAiApi>(
      apiClient, id, config, [authService](JoyAiCredentials credentials) {
        return authService->writeCredentials(std::move(credentials));
      });
  *apiSlot = api;
  slot = std::shared_ptr<JoyAi>(new JoyAi(std::move(authService), std::move(apiClient), std::move(api)));
  return core::Result<std::shared_ptr<JoyAi>>::success(slot);
}

void JoyAi::resetInstances() {
  instancesByAppId().clear();
  JoyAiAuthService::resetShared();
}

QCoro::Task<CredentialsReply> JoyAi::initialize() {
  auto service = authService_;
  auto resolving = service->resolveCredentials();
  co_return co_await std::move(resolving);
}

}  // namespace cloud_api::joy
