#include "model/providers/device/device_editing.h"

#include <algorithm>

#include "cloud_api/app_web_api/app_web_api.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/camera_command.h"
#include "device/device_config.h"
#include "device/wakeup/device_wakeup_server.h"
#include "logging/kq_log.h"
#include "model/interface/i_small_providers.h"
#include "model/interface/i_user_provider.h"
#include "model/providers/device/device_bloc.h"
#include "model/providers/device/device_bloc_editing.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/device/device_small_state.h"
#include "model/providers/device/edit_support.h"
#include "model/providers/device/model_session.h"
#include "model/providers/services/device_service_parts.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "platform/user_manager.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"
#include "stores/device_rebind_history_manager.h"

namespace model {

namespace device_editing {

std::string upperCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::optional<std::string> nonEmpty(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

}  // namespace device_editing

using namespace device_editing;
using namespace edit_support;

// ---- adding ----

QCoro::Task<AddDeviceState> DeviceEditing::addDevice(std::string deviceId, std::string name, DeviceTypeModel kind,
                                                     std::string password) {
  auto self = core::guard(&provider_);
  if (!deviceId.empty()) deviceId = upperCased(deviceId);
  KQLog::file("add device deviceId:" + deviceId + ", deviceName: " + name);
  const auto codes = addCodesOf(kind.type());
  if (!codes) co_return AddDeviceState::noSupportID;
  (void)stores::ConfigManager::getInstance().saveP2PDeviceid(deviceId, std::nullopt);
  co_await _prepareOwnerDeviceAdd(deviceId);
  CORE_GUARD_OR_RETURN(self, AddDeviceState::networkError);
  const DeviceState result = co_await DeviceProvider::deviceBloc().editing().addDevice(
      deviceId, name, "0", std::string(codes->modelCode), std::string(codes->typeCode), nonEmpty(password));
  CORE_GUARD_OR_RETURN(self, AddDeviceState::networkError);
  if (!result.isDone()) co_return add_device::stateOfFailure(result.errorCode);

  co_await _recordOwnerDeviceAdd(deviceId, core::Clock::instance().now());
  (void)co_await reloadAfterBinding(deviceId, true);
  CORE_GUARD_OR_RETURN(self, AddDeviceState::success);
  if (const auto direct = std::move(provider_.globalBasicDevice)) core::launch(direct->deviceDestroy(), "deviceDestroy");
  core::launch(provider_.serviceParts().getJointPurchaseStatus(), "getJointPurchaseStatus");
  provider_.notifyListeners();
  co_return AddDeviceState::success;
}

QCoro::Task<std::optional<std::string>> DeviceEditing::getCheckErrorUserName(std::string deviceId, std::string name,
                                                                             DeviceTypeModel kind) {
  const auto codes = addCodesOf(kind.type());
  if (!codes) co_return std::nullopt;
  co_await _prepareOwnerDeviceAdd(deviceId);
  const DeviceState result = co_await DeviceProvider::deviceBloc().editing().addDevice(
      deviceId, name, "0", std::string(codes->modelCode), std::string(codes->typeCode));
  if (result.isDone()) {
    co_await _recordOwnerDeviceAdd(deviceId, core::Clock::instance().now());
    co_return std::nullopt;
  }
  if (result.errorCode == 550 && result.data.is_string()) co_return result.data.get<std::string>();
  co_return std::nullopt;
}

QCoro::Task<std::optional<int64_t>> DeviceEditing::mqttBindIPCDevice(std::string deviceId, AddDeviceScene scene,
                                                                     std::string name) {
  auto self = core::guard(&provider_);
  const auto user = signedInUser();
  if (!user || deviceId.empty()) co_return std::nullopt;
  auto& wakeServer = device::DeviceWakeUpServer::getInstance();
  const auto direct =
      device::DeviceWakeUpServer::WakeListener::bind(&provider_, &DeviceProvider::_wakeupStateListenerDirectly);
  wakeServer.removeListener(deviceId, direct);
  wakeServer.addListener(deviceId, direct);
  logUnstored(store().removeCachePassword(deviceId), "cached password removal", deviceId);

  const std::string userIdText = std::to_string(user->id);
  const std::string random = device::CameraDevice::getRandomPassword();
  const auto enciphered = co_await device::DeviceConfig::getInstance().encrypt(userIdText, random);
  const std::string ciphertext = enciphered.ok() && *enciphered.value ? **enciphered.value : std::string();
  co_await _prepareOwnerDeviceAdd(deviceId);
  const cloud_api::HttpAnswer answer = co_await cloud_api::AppWebApi::getInstance()->bindIPCDevice(
      userIdText, user->authKey, deviceId, ciphertext, random, name, add_device::sceneCode(scene));
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  if (answer.statusCode != 200) co_return std::nullopt;

  std::optional<int64_t> code;
  if (answer.data.is_object() && answer.data.contains("code") && answer.data["code"].is_number_integer())
    code = answer.data["code"].get<int64_t>();
  // The answer's "p2p" map carries the device's keys: only the outcome is logged.
  KQLog::file("mqttBindIPCDevice " + deviceId + " status:" + std::to_string(answer.statusCode) +
              " code:" + (code ? std::to_string(*code) : std::string("null")));
  if (answer.data.is_object() && answer.data.contains("p2p") && answer.data["p2p"].is_object() &&
      answer.data["p2p"].contains("did")) {
    logUnstored(stores::ConfigManager::getInstance().saveP2PDeviceid(deviceId, answer.data["p2p"].dump()), "P2P record",
             deviceId);
  }
  if (code == 200) {
    co_await _recordOwnerDeviceAdd(deviceId, core::Clock::instance().now());
    CORE_GUARD_OR_RETURN(self, code);
    (void)co_await reloadAfterBinding(deviceId, false);
  }
  co_return code;
}

QCoro::Task<std::optional<ModelList>> DeviceEditing::reloadAfterBinding(std::string deviceId, bool v3) {
  // No co_await inside a catch handler: the failure is noted and handled after it.
  std::string failure;
  try {
    auto loading = provider_.loadDevices(false, false, v3);
    co_return co_await std::move(loading);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  KQLog::file("device list reload after binding " + deviceId + " failed: " + failure, "API");
  co_return std::nullopt;
}

QCoro::Task<bool> DeviceEditing::setDeviceBindSuc(std::string area, std::string userId, ModelPtr model) {
  const auto camera = layerOf<device::CameraCommand>(model);
  if (!camera) co_return false;
  co_return co_await camera->set_ipc_bindSuc(area, userId);
}

QCoro::Task<void> DeviceEditing::_prepareOwnerDeviceAdd(std::string deviceId) {
  const auto user = signedInUser();
  if (!user) co_return;
  logUnstored(provider_.rebindHistory().prepareOwnerAdd(deviceId, std::to_string(user->id)), "rebind history", deviceId);
}

QCoro::Task<void> DeviceEditing::_recordOwnerDeviceAdd(std::string deviceId, QDateTime time) {
  const auto user = signedInUser();
  if (!user) co_return;
  logUnstored(provider_.rebindHistory().recordOwnerAdd(time, time, deviceId, std::to_string(user->id)), "rebind history",
           deviceId);
}

// ---- NVRs ----

QCoro::Task<int64_t> DeviceEditing::addNVRDevice(std::string nvrId, std::string password) {
  auto self = core::guard(&provider_);
  if (const auto previous = std::move(provider_.nvrBasicDevice)) co_await previous->deviceDestroy();
  CORE_GUARD_OR_RETURN(self, -1);
  const auto session = device::CameraDevice::create(nvrId, "NVR", password, "model", "1.0");
  provider_.nvrBasicDevice = session;
  auto linking = session->nvrP2PConncect();
  if (!co_await std::move(linking)) co_return -1;
  CORE_GUARD_OR_RETURN(self, -1);
  const auto user = signedInUser();
  // Tasks are named before they are awaited: g++ 12 mishandles the temporaries of
  // a call awaited in place (the login's frame was freed twice).
  const std::string userId = user ? std::to_string(user->id) : std::string();
  auto logging = session->loginNVRFirst(password, userId);
  const int verdict = co_await std::move(logging);
  CORE_GUARD_OR_RETURN(self, verdict);
  // An accepted first login makes the temporary session usable for the binding
  // commands (the session's write gate asks for a logged-in session).
  if (verdict == 0 && provider_.nvrBasicDevice == session) session->setConnectState(device::CameraConnectState::connected);
  co_return verdict;
}

QCoro::Task<std::string> DeviceEditing::getNVRBBinding(std::string nvrId) {
  auto self = core::guard(&provider_);
  const auto user = signedInUser();
  const auto session = provider_.nvrBasicDevice;
  if (!user || !session || session->id != nvrId) co_return "-1";
  auto asking = session->getNvrBind(static_cast<int>(user->id));
  std::string answer = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self, answer);
  if (answer == "0" && provider_.nvrBasicDevice == session) {
    provider_.nvrBasicDevice.reset();
    co_await session->deviceDestroy();
  }
  co_return answer;
}

QCoro::Task<std::string> DeviceEditing::setNVRBBinding(std::string nvrId) {
  const auto user = signedInUser();
  const auto session = provider_.nvrBasicDevice;
  if (!user || !session || session->id != nvrId) co_return std::string();
  auto binding = session->nvrBinding(user->authKey, static_cast<int>(user->id));
  // The password is the recorder's only when it took the binding; a refused or
  // unanswered binding answers the empty text.
  if (!co_await std::move(binding)) co_return std::string();
  co_return std::string(session->password);
}

QCoro::Task<ModelPtr> DeviceEditing::findNVRDevice(std::string nvrId) {
  (void)store().removeDevice(nvrId);
  const std::optional<ModelList> list = co_await reloadAfterBinding(nvrId, true);
  for (const auto& model : list.value_or(ModelList{}))
    if (model && model->id == nvrId) co_return model;
  co_return {};
}

}  // namespace model
