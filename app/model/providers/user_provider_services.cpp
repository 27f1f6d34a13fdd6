#include "model/providers/user_provider_services.h"

#include <QFile>

#include "device/wakeup/device_wakeup_server.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_log_provider.h"
#include "platform/app_cloud_file.h"
#include "model/providers/push_channel.h"
#include "stores/device_manager.h"

namespace model {

std::shared_ptr<IPushChannel>& pushChannelSlot() {
  static std::shared_ptr<IPushChannel> slot = std::make_shared<RecordingPushChannel>();
  return slot;
}

UserProviderServices UserProviderServices::processDefaults() {
  UserProviderServices services;
  services.appInfo = [] { return platform::AppInfo::getAppInfo(); };
  services.reloadWakeServers = [] { device::DeviceWakeUpServer::reloadAagin(); };
  services.closeWakeServers = [] { device::DeviceWakeUpServer::getInstance().close(); };
  // The log provider of the global locator, when the start-up registered one.
  services.checkUploadLog = [](bool china) {
    KQLog::file(std::string("checkUploadLog NeedUpdateAppLogChina:") + (china ? "true" : "false"), "API");
    if (auto* logs = core::tryFind<ILogProvider>()) core::launch(logs->checkUploadLog(china), "checkUploadLog");
  };
  services.cloudFileUpload = [](std::string path, std::string userId, std::string token) {
    return platform::AppCloudFile::upload(std::move(path), std::move(userId), std::move(token));
  };
  // The message manager's caches are reached through the stores' message hooks.
  services.cleanMessages = [](const std::string& uid) {
    stores::DeviceManager::getInstance().hooks().messages->cleanUser(uid);
  };
  services.cleanTimeOutReadMessages = [](const std::string& uid) {
    stores::DeviceManager::getInstance().hooks().messages->cleanTimeOutReadMessage(uid);
  };
  services.loadAsset = [](const std::string& path) -> std::optional<std::string> {
    QFile file(QStringLiteral(":/") + QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll().toStdString();
  };
  return services;
}

}  // namespace model
