#include "model/providers/device/device_bloc_editing.h"

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/http/credential_mask.h"
#include "core/clock.h"
#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/camera_command.h"
#include "device/commands/status_command.h"
#include "device/device_config.h"
#include "device/wakeup/device_wakeup_server.h"
#include "logging/kq_log.h"
#include "model/providers/device/add_device_rules.h"
#include "model/providers/device/bloc_local_devices.h"
#include "model/providers/device/device_bloc.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/device/edit_support.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"
#include "stores/firmware_manager.h"
#include "stores/new_device_entry.h"

namespace model {

namespace device_bloc_editing {

using edit_support::store;

using cloud_api::HttpAnswer;

std::string bodyText(const HttpAnswer& answer) {
  return cloud_api::http::withoutCredentials(answer.data).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The text the device-key plugin gave, or an empty text.
QCoro::Task<std::string> encrypted(std::string userIdText, std::string password) {
  const auto answer = co_await device::DeviceConfig::getInstance().encrypt(userIdText, password);
  co_return answer.ok() && *answer.value ? **answer.value : std::string();
}

QCoro::Task<std::optional<std::string>> decrypted(std::string userIdText, std::string text) {
  const auto answer = co_await device::DeviceConfig::getInstance().decrypt(userIdText, text);
  co_return answer.ok() ? *answer.value : std::nullopt;
}

bool listsDevice(const HttpAnswer& answer, const std::string& deviceId) {
  if (answer.statusCode != 200 || !answer.data.is_array()) return false;
  for (const auto& element : answer.data) {
    if (!element.is_object()) continue;
    const auto did = element.find("did");
    if (did != element.end() && did->is_string() && did->get<std::string>() == deviceId) return true;
  }
  return false;
}

// Drops the pending password and keeps the entry's as the cached local password, so
// that adding the device again finds it.
void keepPasswordForLater(const std::string& deviceId, const DeviceInfo& entry) {
  edit_support::logUnstored(store().removePassword(deviceId), "pending password removal", deviceId);
  edit_support::logUnstored(store().saveCachePassword(deviceId, entry.password()), "cached password", deviceId);
}

}  // namespace device_bloc_editing

using namespace device_bloc_editing;
using namespace edit_support;

QCoro::Task<DeviceState> DeviceBlocEditing::addDevice(std::string deviceId, std::string name, std::string type,
                                                      std::string model, std::string mode,
                                                      std::optional<std::string> password) {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return DeviceState::error(401);
  const std::string userIdText = std::to_string(user->id);
  const std::string& factory = device::StatusCommand::factoryPassword();
  auto api = cloud_api::AppWebApi::getInstance();

  const auto existing = store().getDeviceInfoAs<DeviceInfo>(deviceId);
  if (existing && existing->localDevice() != true) {
    const HttpAnswer list = co_await api->requestDevice(user->id, user->authKey, false);
    if (listsDevice(list, deviceId)) co_return DeviceState::error(403);
  }

  std::string security = co_await encrypted(userIdText, password.value_or(factory));
  const auto roundTrip = co_await decrypted(userIdText, security);
  if (roundTrip == factory && existing && existing->password() && *existing->password() != factory)
    security = co_await encrypted(userIdText, *existing->password());

  const HttpAnswer added =
      co_await api->requestAddDevice(user->id, user->authKey, deviceId, name, type, model, mode, security);
  KQLog::file("[API] deviceId :" + deviceId + " 添加设备" + "  添加结果" + std::to_string(added.statusCode) + ", data" +
              bodyText(added));

  if (added.statusCode == 200 || added.statusCode == 403) {
    if (added.statusCode == 403 || existing) {
      cloud_api::http::Json info = existing ? existing->getInfo() : cloud_api::http::Json::object();
      const HttpAnswer updated = co_await api->requestUpdateDevice(user->id, user->authKey, deviceId, name, model, mode,
                                                                   security, &info);
      KQLog::file("[API] deviceId :" + deviceId + " 更新设备requestUpdateDevice" + "  添加结果" +
                  std::to_string(updated.statusCode));
      if (updated.statusCode != 200) co_return DeviceState::error(updated.statusCode);
    }
    (void)co_await bloc_.localParts()._removeLocalDevice(deviceId);
    if (const ModelPtr listed = listedModel(deviceId)) listed->isLocalDevice.set(false);
    co_return co_await keepBoundDevice(user, deviceId, name, type, model, mode, password, true);
  }

  if (added.statusCode == 550) {
    const auto holder = added.data.is_object() ? added.data.find("userid") : added.data.end();
    std::string holderText;
    if (holder != added.data.end() && holder->is_string()) holderText = holder->get<std::string>();
    if (holder != added.data.end() && holder->is_number_integer()) holderText = std::to_string(holder->get<int64_t>());
    int64_t holderId = 0;
    try {
      holderId = holderText.empty() ? 0 : std::stoll(holderText);
    } catch (const std::exception&) {
      holderId = 0;
    }
    if (holderId != user->id) {
      const HttpAnswer summary = co_await api->requestUserSummary(holderId);
      co_return DeviceState::error(550, add_device::holderName(summary.data, holderText));
    }
    co_return co_await keepBoundDevice(user, deviceId, name, type, model, mode, password, false);
  }
  co_return DeviceState::error(added.statusCode);
}

QCoro::Task<DeviceState> DeviceBlocEditing::keepBoundDevice(std::shared_ptr<platform::UserInfo> user,
                                                            std::string deviceId, std::string name, std::string type,
                                                            std::string model, std::string mode,
                                                            std::optional<std::string> password, bool markNotLocal) {
  const HttpAnswer list = co_await cloud_api::AppWebApi::getInstance()->requestDevice(user->id, user->authKey, false);
  if (list.statusCode != 200 || list.fromCache) co_return DeviceState::error(list.statusCode);

  stores::NewDeviceEntry fresh;
  fresh.id = deviceId;
  fresh.password = password.value_or(device::StatusCommand::factoryPassword());
  fresh.name = name;
  fresh.type = type;
  fresh.model = model;
  fresh.mode = mode;
  fresh.addTime = core::Clock::instance().now();
  fresh.doubleCheck = std::to_string(user->id);
  const auto entry = std::dynamic_pointer_cast<DeviceInfo>(store().addDevice(fresh));
  if (!entry) co_return DeviceState::error(-1);
  if (markNotLocal) entry->setLocalDevice(false);
  (void)store().getSupportCloud(deviceId);
  co_await bloc_._initDevice(user, entry, nlohmann::json(entry->getInfo()));
  if (entry->autoWakeup() == true) {
    device::DeviceWakeUpServer::getInstance().saveAutoWakeup(deviceId);
  } else {
    device::DeviceWakeUpServer::getInstance().removeAutoWakeup(deviceId);
  }
  co_return DeviceState::done(true);
}

QCoro::Task<bool> DeviceBlocEditing::deleteDevice(std::string deviceId) {
  const bool removedLocal = co_await bloc_.localParts()._removeLocalDevice(deviceId);
  logUnstored(stores::FirmwareManager::getInstance().deleteCheckServerFirmwareInfo(deviceId), "firmware record removal",
           deviceId);
  const auto user = platform::UserManager::getInstance().currentUser();
  const std::string userIdText = user ? std::to_string(user->id) : std::string();
  const auto entry = store().getDeviceInfoAs<DeviceInfo>(deviceId);

  if (entry && entry->localDevice() == true) {
    (void)store().removeDevice(deviceId);
    entry->removeSessionListeners();
    const auto session = entry->device();
    if (session && !userIdText.empty() && entry->doubleCheck == userIdText) {
      if (auto* camera = session->layer<device::CameraCommand>()) (void)co_await camera->restoreFactory();
    }
    if (session) co_await session->deviceDestroy();
    keepPasswordForLater(deviceId, *entry);
    KQLog::file("[API] 认证 删除设备local 缓冲本地密码 deviceId：" + deviceId + " 删除设备 --saveCachePassword id " + deviceId);
    co_return true;
  }

  if (!user) co_return false;
  auto api = cloud_api::AppWebApi::getInstance();
  const HttpAnswer deleted = co_await api->requestDeleteDeviceV3(user->id, user->authKey, deviceId);
  KQLog::file("[API] deviceId：" + deviceId + " 删除设备 --结果 " + std::to_string(deleted.statusCode) + " -- data" +
              bodyText(deleted));
  // A refused delete keeps everything: the cloud still lists the device.
  if (deleted.statusCode != 200 && deleted.statusCode != 550 && !removedLocal) co_return false;

  const ModelPtr listed = listedModel(deviceId);
  if (entry && entry->type() == "NVR" && listed && listed->isSharedDevice.value() == false)
    core::launch(api->unBindNVRDevice(userIdText, deviceId), "unBindNVRDevice");

  if (const auto removed = std::dynamic_pointer_cast<DeviceInfo>(store().removeDevice(deviceId))) {
    removed->removeSessionListeners();
    const auto session = removed->device();
    if (session && removed->doubleCheck == userIdText && !removedLocal) {
      if (auto* camera = session->layer<device::CameraCommand>()) {
        (void)co_await camera->restoreFactory();
        (void)co_await camera->reboot();
      }
    }
    if (session) core::launch(session->deviceDestroy(), "deviceDestroy");
    keepPasswordForLater(deviceId, *removed);
    KQLog::file("[API] 认证 删除设备 缓冲本地密码 deviceId：" + deviceId + " 删除设备 --saveCachePassword id " + deviceId);
  }

  HttpAnswer refreshed = co_await api->requestDevice(user->id, user->authKey, false);
  if (refreshed.statusCode != 200) refreshed = co_await api->requestDevice(user->id, user->authKey, false);
  KQLog::file("[API] 删除设备 重新获取code: " + std::to_string(refreshed.statusCode));
  co_return true;
}

QCoro::Task<bool> DeviceBlocEditing::removeAllLocalDevice() {
  auto* records = co_await bloc_._getLocalDeviceDataList();
  if (!records || records->empty()) co_return false;
  for (const auto& record : *records) {
    for (const char* key : {"realdeviceid", "deviceid"}) {
      const auto found = record.find(key);
      if (found != record.end()) logUnstored(store().setLocalDeviceAddTime(found->second, std::nullopt), "local add time removal", found->second);
    }
  }
  records->clear();
  co_return store().preferences().remove(stores::keys::localDevice);
}

}  // namespace model
