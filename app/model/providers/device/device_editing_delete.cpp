// DeviceEditing: deleting a device with its fixed clean-up, the clean-up at sign-out
// and the upload of local access-point devices.
#include <algorithm>

#include "core/clock.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_small_providers.h"
#include "model/interface/i_user_provider.h"
#include "model/providers/device/device_bloc.h"
#include "model/providers/device/device_bloc_editing.h"
#include "model/providers/device/device_editing.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/device/device_small_state.h"
#include "model/providers/device/edit_support.h"
#include "model/providers/services/device_service_parts.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "platform/user_manager.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"
#include "stores/device_rebind_history_manager.h"

namespace model {

namespace device_editing_delete {

constexpr std::chrono::milliseconds kUploadPause{500};

}  // namespace device_editing_delete

using namespace device_editing_delete;
using namespace edit_support;

QCoro::Task<bool> DeviceEditing::deleteDevice(ModelPtr model) {
  if (!model) co_return false;
  auto self = core::guard(&provider_);
  const std::string id = model->id;
  const bool deleted = co_await DeviceProvider::deviceBloc().editing().deleteDevice(id);
  if (!deleted) co_return false;
  CORE_GUARD_OR_RETURN(self, true);
  co_await _removeDeviceDisabledCache(id);
  co_await _recordOwnerDeviceDelete(model);
  co_await provider_.serviceParts()._removeAiFunctionSetSyncRecord(id);
  CORE_GUARD_OR_RETURN(self, true);
  logUnstored(store().setNoSupportCustomVoice(id, std::nullopt), "custom voice flag removal", id);
  logUnstored(stores::ConfigManager::getInstance().saveP2PDeviceid(id, std::nullopt), "P2P record removal", id);
  logUnstored(store().setDeviceSimCardVsim(id, std::nullopt), "VSIM removal", id);
  store().deleteModelMap(id);
  (void)store().onDeviceDelete(id);  // the pet provider's answer: whether it was a feeder
  if (auto* pets = core::tryFind<IPetProvider>()) core::launch(pets->deleteDevicePetEventsFile(id), "deleteDevicePetEventsFile");
  auto& list = DeviceProvider::deviceList();
  list.erase(std::remove_if(list.begin(), list.end(), [&](const ModelPtr& listed) { return listed && listed->id == id; }),
             list.end());
  cleanAboutMessage(id);
  if (const auto iccid = model->simCardCcid.value())
    logUnstored(store().removecacheSimCardOrganization(id, *iccid), "SIM organization removal", id);
  logUnstored(removeDeviceScaleOffsetModel(id), "zoom offsets removal", id);
  auto& small = provider_.smallState();
  logUnstored(small.setMutilpStreamModeType(id), "multi-stream mode removal", id);
  logUnstored(small.setCurrentIntercomState(id, std::nullopt), "intercom state removal", id);
  provider_.notifyListeners();
  if (model->isLocalDevice.value() != true) {
    if (auto* users = core::tryFind<IUserProvider>())
      core::launch(users->fetchOperationCustomConfigData(), "fetchOperationCustomConfigData");
  }
  co_return true;
}

QCoro::Task<bool> DeviceEditing::deleteAllApDevice() {
  auto self = core::guard(&provider_);
  for (const auto& model : DeviceProvider::deviceList()) {
    if (!model) continue;
    if (const auto iccid = model->simCardCcid.value())
      logUnstored(store().removecacheSimCardOrganization(model->id, *iccid), "SIM organization removal", model->id);
    logUnstored(store().setNoSupportCustomVoice(model->id, std::nullopt), "custom voice flag removal", model->id);
  }
  const bool removed = co_await DeviceProvider::deviceBloc().editing().removeAllLocalDevice();
  CORE_GUARD_OR_RETURN(self, removed);
  if (removed) provider_.notifyListeners();
  co_return removed;
}

QCoro::Task<void> DeviceEditing::cleanDevice() {
  store().clear();
  DeviceProvider::deviceList().clear();
  co_return;
}

QCoro::Task<bool> DeviceEditing::checkApLocalDevceHas() {
  const auto records = store().preferences().get(stores::keys::localDevice);
  co_return records.has_value() && !records->empty();
}

void DeviceEditing::cleanAboutMessage(const std::string& deviceId) { (void)store().cleanAboutMessage(deviceId); }

bool DeviceEditing::removeDeviceScaleOffsetModel(const std::string& deviceId) {
  const auto user = platform::UserManager::getInstance().currentUser();
  return store().removeScaleOffsetModel(user ? std::to_string(user->id) : std::string("null"), deviceId);
}

QCoro::Task<void> DeviceEditing::_recordOwnerDeviceDelete(ModelPtr model) {
  const auto user = platform::UserManager::getInstance().currentUser();
  const auto entry = model ? model->data : nullptr;
  if (!user || !entry || model->isSharedDevice.value() == true) co_return;
  const std::string userIdText = std::to_string(user->id);
  if (entry->doubleCheck != userIdText) co_return;
  logUnstored(provider_.rebindHistory().recordOwnerDelete(entry->time(), model->id, userIdText), "rebind history",
           model->id);
}

QCoro::Task<void> DeviceEditing::_removeDeviceDisabledCache(std::string deviceId) {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) {
    KQLog::file("device disabled cache remove skipped: userId: null, deviceId: " + deviceId, "API");
    co_return;
  }
  const std::string userIdText = std::to_string(user->id);
  try {
    const bool removed = store().removeDeviceDisabled(userIdText, deviceId);
    KQLog::file("device disabled cache remove: userId: " + userIdText + ", deviceId: " + deviceId +
                    ", removed: " + (removed ? "true" : "false"),
                "API");
  } catch (const std::exception& error) {
    KQLog::file("device disabled cache remove error: userId: " + userIdText + ", deviceId: " + deviceId +
                    ", error: " + error.what(),
                "API");
  }
}

QCoro::Task<bool> DeviceEditing::uploadAPDeviceToServer() {
  auto self = core::guard(&provider_);
  const std::optional<TextList> cloudIds = co_await provider_.getDevicesListForServer();
  co_await core::sleepFor(kUploadPause);
  CORE_GUARD_OR_RETURN(self, true);
  const ModelList models = provider_.getDevices();
  ModelList candidates;
  for (const auto& model : models) {
    if (!model) continue;
    const bool listed = cloudIds && std::find(cloudIds->begin(), cloudIds->end(), model->id) != cloudIds->end();
    if (!cloudIds || cloudIds->empty() || (!listed && model->isLocalDevice.value().has_value()))
      candidates.push_back(model);
  }
  const auto codes = addCodesOf(DeviceType::ap);
  for (const auto& model : candidates) {
    if (!codes) break;
    co_await _prepareOwnerDeviceAdd(model->id);
    const DeviceState result = co_await DeviceProvider::deviceBloc().editing().addDevice(
        model->id, trimmed(model->name.value()), "0", std::string(codes->modelCode), std::string(codes->typeCode));
    if (result.isDone()) co_await _recordOwnerDeviceAdd(model->id, core::Clock::instance().now());
    CORE_GUARD_OR_RETURN(self, true);
  }
  co_return true;
}

}  // namespace model
