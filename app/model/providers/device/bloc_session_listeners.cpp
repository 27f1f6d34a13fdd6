#include "model/providers/device/bloc_session_listeners.h"

#include "cloud_api/app_web_api/app_web_api.h"
#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/camera_command.h"
#include "device/commands/status_command.h"
#include "device/device_config.h"
#include "logging/kq_log.h"
#include "model/providers/device/bloc_local_devices.h"
#include "model/providers/device/device_bloc.h"
#include "model/providers/device/edit_support.h"
#include "model/view_model/device_info.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"

namespace model {

namespace bloc_session_listeners {

std::shared_ptr<DeviceInfo> listedEntry(const std::string& deviceId) {
  return edit_support::store().getDeviceInfoAs<DeviceInfo>(deviceId);
}

// The session's last status reply, or null.
std::shared_ptr<device::StatusResult> lastStatus(device::CameraDevice& session) {
  auto* status = session.layer<device::StatusCommand>();
  return status ? status->statusResult() : nullptr;
}

// The last "access_token" of the authentication answer's "token" list.
std::string accessTokenOf(const nlohmann::json& body) {
  std::string token;
  if (!body.is_object() || !body.contains("token") || !body["token"].is_array()) return token;
  for (const auto& element : body["token"]) {
    if (!element.is_object()) continue;
    const auto found = element.find("access_token");
    if (found != element.end() && found->is_string()) token = found->get<std::string>();
  }
  return token;
}

}  // namespace bloc_session_listeners

using namespace bloc_session_listeners;
using namespace edit_support;

void BlocSessionListeners::registerOn(device::CameraDevice& session) {
  const auto password = device::DevicePasswordListener::bind(this, &BlocSessionListeners::_cameraPasswordListener);
  const auto cache = device::CachePasswordListener::bind(this, &BlocSessionListeners::_cameraPasswordCacheListener);
  session.removeListener(password);
  session.addListener(password);
  session.removeListener(cache);
  session.addListener(cache);
  registerLocalOn(session);
}

void BlocSessionListeners::registerLocalOn(device::CameraDevice& session) {
  const auto connectType = device::ModePasswordListener::bind(this, &BlocSessionListeners::_cameraConnectTypeListener);
  session.removeListener(connectType);
  session.addListener(connectType);
  session.verifyListener = [this](device::CameraDevice& device) { return _cameraVerifyHandler(device); };
}

void BlocSessionListeners::_cameraPasswordListener(device::CameraDevice& session, std::string password) {
  core::launch(passwordChanged(session.id, std::move(password)), "_cameraPasswordListener");
}

void BlocSessionListeners::_cameraPasswordCacheListener(device::CameraDevice& session, std::string password,
                                                        std::string) {
  if (store().getCachePassword(session.id) == password) return;
  KQLog::file("[API] 缓冲密码 _cameraPasswordCacheListener===：" + session.id);
  if (!store().saveCachePassword(session.id, password))
    KQLog::file("cached password of " + session.id + " not stored", "API");
}

void BlocSessionListeners::_cameraConnectTypeListener(device::CameraDevice& session, int, std::string password) {
  core::launch(connectTypeReported(session.id, std::move(password)), "_cameraConnectTypeListener");
}

QCoro::Task<bool> BlocSessionListeners::_cameraVerifyHandler(device::CameraDevice& session) {
  const auto user = platform::UserManager::getInstance().currentUser();
  auto* camera = session.layer<device::CameraCommand>();
  if (!user || !camera) co_return false;
  co_return co_await camera->authentication(user->id, user->authKey);
}

QCoro::Task<std::string> BlocSessionListeners::savePendingPassword(std::shared_ptr<DeviceInfo> entry,
                                                                  std::string userIdText) {
  const auto session = entry->device();
  const std::string password = session ? session->password : entry->password().value_or("");
  const auto enciphered = co_await device::DeviceConfig::getInstance().encrypt(userIdText, password);
  if (!enciphered.ok() || !*enciphered.value) {
    KQLog::file("pending password of " + entry->id() + " not enciphered", "API");
    co_return std::string();
  }
  std::string pending = **enciphered.value;
  if (!store().savePassword(entry->id(), pending))
    KQLog::file("pending password of " + entry->id() + " not stored", "API");
  co_return pending;
}

QCoro::Task<void> BlocSessionListeners::passwordChanged(std::string deviceId, std::string password) {
  const auto user = platform::UserManager::getInstance().currentUser();
  const auto entry = listedEntry(deviceId);
  if (!user || !entry) co_return;
  entry->setPassword(password);
  const std::string userIdText = std::to_string(user->id);
  const std::string pending = co_await savePendingPassword(entry, userIdText);
  const auto session = entry->device();
  const auto status = session ? lastStatus(*session) : nullptr;
  if (!status || !status->support_low_power) entry->setAutoWakeup(true);

  if (pending.empty()) co_return;
  auto api = cloud_api::AppWebApi::getInstance();
  cloud_api::http::Json info = entry->getInfo();
  const auto updated = co_await api->requestUpdateDevice(user->id, user->authKey, deviceId, entry->name(),
                                                         entry->model.value_or(""), entry->mode.value_or(""), pending,
                                                         &info);
  if (updated.statusCode != 200) co_return;
  const auto list = co_await api->requestDevice(user->id, user->authKey, false);
  KQLog::file("[API] 更新密码 _cameraPasswordListener===removeCachePassword：" + deviceId + " deviceInfo.autoWakeup" +
              (entry->autoWakeup() == true ? "true" : "false"));
  if (list.statusCode == 200 && !list.fromCache && !store().removePassword(deviceId))
    KQLog::file("pending password of " + deviceId + " not removed", "API");
}

QCoro::Task<void> BlocSessionListeners::connectTypeReported(std::string deviceId, std::string password) {
  const auto user = platform::UserManager::getInstance().currentUser();
  const auto entry = listedEntry(deviceId);
  if (!user || !entry) co_return;
  entry->setPassword(password);
  (void)co_await savePendingPassword(entry, std::to_string(user->id));
  if (entry->localDevice() != true) co_return;

  const auto session = entry->device();
  const auto status = session ? lastStatus(*session) : nullptr;
  const std::optional<std::string> reset =
      status && status->sourceData.contains("ResetResult") ? std::optional(status->sourceData.value("ResetResult"))
                                                           : std::nullopt;
  if (reset == "1") co_return;
  if (reset == "0" || reset == "2") co_await resetThroughService(deviceId);
  const bool uploaded = co_await bloc_.localParts()._uploadLocalDevice(entry);
  if (!uploaded) co_return;
  entry->setLocalDevice(false);
  (void)co_await bloc_.localParts()._removeLocalDevice(deviceId);
}

QCoro::Task<void> BlocSessionListeners::resetThroughService(std::string deviceId) {
  auto api = cloud_api::AppWebApi::getInstance();
  const auto authorised = co_await api->requestDeviceTam9Auth(deviceId);
  KQLog::file("[API] ap 配wifi 获取设备授权： --结果  " + std::to_string(authorised.statusCode));
  if (authorised.statusCode != 200) co_return;
  const std::string token = accessTokenOf(authorised.data);
  if (token.empty()) co_return;
  const auto reset = co_await api->requestDeviceReset(token);
  KQLog::file("[API] ap 配wifi 调用重置设备接口： --结果  " + std::to_string(reset.statusCode));
}

}  // namespace model
