/*
 * Builds the set of functions through which the push channel reaches the rest of the process. Each
 * provider is looked up when its function is called, not when the set is built, so one registered
 * later is still found. While a provider is absent, its function answers with a neutral value or
 * does nothing.
 */
#include "model/providers/push/push_services.h"

#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/interface/i_user_provider.h"
#include "platform/user_manager.h"

namespace model::push {

PushChannelServices PushChannelServices::processDefaults() {
  PushChannelServices services;
  std::vector<std::string> problems;
  services.settings = PushSettings::fromEnvironment(&problems);
  // Problems found while reading the settings are only logged; the channel is still built with the
  // settings returned.
  for (const std::string& problem : problems) KQLog::warn(problem, "MQTT");
  services.appInfo = [] { return platform::AppInfo::getAppInfo(); };
  services.signedInUser = []() -> std::optional<SignedInUser> {
    const std::shared_ptr<platform::UserInfo> user = platform::UserManager::getInstance().currentUser();
    if (!user) return std::nullopt;
    return SignedInUser{user->id, user->authKey};
  };
  // The coroutine lambdas here capture nothing. A capture would live in the closure, not in the
  // coroutine frame, and could be gone when the coroutine resumes.
  services.clientPushMask = []() -> QCoro::Task<std::string> {
    if (auto* client = core::tryFind<IClientProvider>()) {
      auto mask = client->getClientPushMask();
      co_return co_await mask;
    }
    co_return std::string();
  };
  services.deviceProviderRegistered = [] { return core::Locator::global().isRegistered<IDeviceProvider>(); };
  services.devices = []() -> ModelList {
    auto* devices = core::tryFind<IDeviceProvider>();
    // Callers cannot tell a missing provider from an account without devices; both give an empty
    // list. deviceProviderRegistered answers that question.
    return devices ? devices->getDevices() : ModelList{};
  };
  services.deviceModel = [](const std::string& deviceId) -> ModelPtr {
    auto* devices = core::tryFind<IDeviceProvider>();
    return devices ? devices->getDeviceModel(deviceId) : nullptr;
  };
  // Takes the model by value, so the coroutine holds its own pointer across the wait. The connect
  // result is dropped: the caller learns only that the attempt ended.
  services.connectDevice = [](ModelPtr model) -> QCoro::Task<void> {
    if (auto* devices = core::tryFind<IDeviceProvider>()) {
      auto connect = devices->connectDevice(std::move(model));
      (void)co_await connect;
    }
  };
  services.updateDeviceCloud = [](std::string deviceId) -> QCoro::Task<bool> {
    auto* settings = core::tryFind<IDeviceSettingProvider>();
    // false covers a missing provider as well as an update that reported failure.
    if (!settings) co_return false;
    auto update = settings->updateDeviceCloud(std::move(deviceId));
    co_return co_await update;
  };
  services.updateDeviceInfo = [](ModelPtr model, std::string item) -> QCoro::Task<bool> {
    auto* settings = core::tryFind<IDeviceSettingProvider>();
    if (!settings) co_return false;
    auto update = settings->updateDeviceInfo(std::move(model), std::move(item));
    co_return co_await update;
  };
  // The log provider's upload comes with the log provider; until then it is logged.
  services.checkUploadLog = [] { KQLog::file("checkUploadLog requested by the label system", "MQTT"); };
  // Both strings are taken by value and moved on, so the caller's copies need not survive the
  // wait.
  services.setUserRegisterTimestamp = [](std::string userId, std::string milliseconds) -> QCoro::Task<bool> {
    auto* users = core::tryFind<IUserProvider>();
    if (!users) co_return false;
    auto store = users->setUserRegisterTimestamp(std::move(userId), std::move(milliseconds));
    co_return co_await store;
  };
  return services;
}

}  // namespace model::push
