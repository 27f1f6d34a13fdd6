#include "cloud_api/app_joyinside/joy_ai.h"

#include <QCoroTask>
#include <map>

namespace cloud_api::joy {

namespace {

std::map<std::string, std::shared_ptr<JoyAi>>& instancesByAppId() {
  static std::map<std::string, std::shared_ptr<JoyAi>> instances;
  return instances;
}

// A token asked of a facade that was reset.
QCoro::Task<CredentialsReply> clientGone() {
  co_return JoyAiException::requestFailed("the AI client was reset");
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

  // The token operations reach the API object, which is made after the service. They
  // hold it weakly: the API holds the service, and the facade holds both.
  auto apiSlot = std::make_shared<std::weak_ptr<JoyAiApi>>();
  TokenOperation getToken = [apiSlot]() {
    auto api = apiSlot->lock();
    return api ? api->getToken() : clientGone();
  };
  RefreshOperation refresh = [apiSlot](JoyAiCredentials held) {
    auto api = apiSlot->lock();
    return api ? api->refreshToken(std::move(held)) : clientGone();
  };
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
