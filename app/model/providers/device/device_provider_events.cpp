// The wake-up, mobile-network and snapshot listeners, the auto wake-up switch-on and
// the status refresh of every listed device.
#include "core/coro.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/camera_command.h"
#include "device/commands/control/wifi_command.h"
#include "device/commands/snapshot_command.h"
#include "device/commands/status_command.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/device/status_write_batcher.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"

namespace model {

namespace device_events {

using device::DeviceWakeupState;

device::MobileCommand* mobileOf(device::CameraDevice& session) {
  auto* camera = session.layer<device::CameraCommand>();
  return camera ? static_cast<device::MobileCommand*>(camera->slot(device::FeatureSlot::mobileCommand)) : nullptr;
}

// Low-power support is stored as "1" the first time a wake-up state arrives.
void markLowPower(DeviceModel& model, bool unlessOne) {
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  const auto stored = devices.getSupportLowpower(model.id);
  if (unlessOne ? stored == std::optional<std::string>("1") : stored.has_value()) return;
  (void)devices.setSupportLowpower(model.id, "1");
  model.isSupportLowPower.set(true);
}

DeviceOnLineState offlineState(DeviceWakeState wake) {
  switch (wake) {
    case DeviceWakeState::deepSleep: return DeviceOnLineState::deepSleep;
    case DeviceWakeState::sleep: return DeviceOnLineState::sleep;
    case DeviceWakeState::online: return DeviceOnLineState::online;
    case DeviceWakeState::powerOff: return DeviceOnLineState::poweroff;
    default: return DeviceOnLineState::offline;
  }
}

std::string operatorText(device::MobileNetwork network) { return std::to_string(static_cast<int>(network)); }

template <typename F>
void withSettings(F&& call) {
  if (auto* settings = core::tryFind<IDeviceSettingProvider>()) call(*settings);
}

}  // namespace device_events

void DeviceProvider::_wakeupStateListener(device::P2PBasisDevice& session,
                                          std::optional<device::DeviceWakeupState> state) {
  using device::DeviceWakeupState;
  const ModelPtr model = getDeviceModel(session.id);
  if (!model || !state) return;
  statusWrites_->gather();
  device_events::markLowPower(*model, false);
  if (*state != DeviceWakeupState::poweroff) model->isRemoteControlLoading.set(false);
  const auto p2p = stores::ConfigManager::getInstance().getP2PDeviceid(model->id);
  const bool hasP2p = p2p && !p2p->empty();
  switch (*state) {
    case DeviceWakeupState::offline:
      model->onLineStatus.set(hasP2p ? device_events::offlineState(model->wakeState.value()) : DeviceOnLineState::offline);
      device_events::markLowPower(*model, true);
      break;
    case DeviceWakeupState::deepSleep: model->onLineStatus.set(DeviceOnLineState::deepSleep); break;
    case DeviceWakeupState::sleep: model->onLineStatus.set(DeviceOnLineState::sleep); break;
    case DeviceWakeupState::online: model->onLineStatus.set(DeviceOnLineState::online); break;
    case DeviceWakeupState::poweroff:
      model->onLineStatus.set(DeviceOnLineState::poweroff);
      model->remoteCloseCount.set(0);
      break;
    case DeviceWakeupState::microPower: model->onLineStatus.set(DeviceOnLineState::microPower); break;
    case DeviceWakeupState::lowPowerOff: model->onLineStatus.set(DeviceOnLineState::lowPowerOff); break;
    case DeviceWakeupState::lowAov: model->onLineStatus.set(DeviceOnLineState::lowAov); break;
  }
}

void DeviceProvider::_wakeupStateListenerDirectly(const std::string& deviceId, device::DeviceWakeupState state) {
  (void)deviceId;
  if (globalBasicDevice && globalBasicDevice->wakeupTimer.isActive()) globalBasicDevice->wakeupTimer.cancel();
  const bool asleep = state == device::DeviceWakeupState::sleep || state == device::DeviceWakeupState::microPower ||
                      state == device::DeviceWakeupState::lowAov;
  if (asleep && globalBasicDevice) globalBasicDevice->wakeup().requestWakeupOnce();
}

void DeviceProvider::_snapshotChanged(device::P2PBasisDevice& session, device::SnapshotFile file) {
  if (!file) return;
  const ModelPtr model = getDeviceModel(session.id);
  if (!model) return;
  // Observers read the picture from the file again, also when the path is the same.
  model->backgroundImage.set(file->string());
  model->backgroundImage.refresh();
}

void DeviceProvider::_mobileListener(device::P2PBasisDevice& session, std::optional<device::MobileNetwork> network,
                                     int signal, std::optional<std::string> iccid, std::optional<std::string> vsim,
                                     std::optional<std::string> imei) {
  (void)signal;
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  const std::string id = session.id;
  const auto entry = devices.getDeviceInfoAs<DeviceInfo>(id);
  const ModelPtr model = getDeviceModel(id);
  statusWrites_->gather();
  auto updateInfo = [&](const char* key) {
    if (model)
      device_events::withSettings(
          [&](IDeviceSettingProvider& s) { core::launch(s.updateDeviceInfo(model, key), "updateDeviceInfo"); });
  };
  if (entry && iccid && !iccid->empty() && *iccid != "0" && entry->iccId != iccid) {
    entry->iccId = iccid;
    if (model) model->simCardCcid.set(iccid);
    if (network) {
      if (model) model->simCardOperator.set(device_events::operatorText(*network));
      (void)devices.setDeviceSimCardOperator(id, model ? model->simCardOperator.value() : std::nullopt);
    }
    if (vsim && !vsim->empty()) {
      if (model) model->simCardVsim.set(vsim);
      (void)devices.setDeviceSimCardVsim(id, vsim);
      if (imei && !imei->empty()) {
        if (model) model->simCardImei.set(imei);
        (void)devices.setDeviceSimCardImei(id, imei);
      }
    }
    updateInfo("iccId");
  }
  if (entry && imei && vsim && !imei->empty() && !vsim->empty() && entry->imei != imei) {
    if (model) model->simCardImei.set(imei);
    entry->imei = imei;
    KQLog::file("updateImei: " + *imei + ", deviceInfo.imei:" + *imei, "API");
    (void)devices.setDeviceSimCardImei(id, imei);
    updateInfo("imei");
  }
  if (!vsim || vsim->empty()) {
    const auto stored = devices.getDeviceSimCardImei(id);
    if (stored && !stored->empty()) {
      KQLog::file("clearImei: " + *stored, "API");
      (void)devices.setDeviceSimCardImei(id, std::nullopt);
      (void)devices.setDeviceSimCardVsim(id, std::nullopt);
      if (model) model->simCardImei.set(std::string());
      if (entry) entry->imei = std::nullopt;
      updateInfo("imei");
    }
  }
}

device::WakeStateListener DeviceProvider::wakeupStateListener() {
  return device::WakeStateListener::bind(this, &DeviceProvider::_wakeupStateListener);
}

device::MobileInfoListener DeviceProvider::mobileListener() {
  return device::MobileInfoListener::bind(this, &DeviceProvider::_mobileListener);
}

QCoro::Task<void> DeviceProvider::updateAutoWakeup(ModelPtr model) {
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  const auto stored = devices.getAutoWakeUpFlag(model->id);
  if (model->isAutoWakeUp.value() != std::optional<bool>(false) || stored == true) co_return;
  model->isAutoWakeUp.set(true);
  (void)devices.setAutoWakeUpFlag(model->id, true);
  if (auto* settings = core::tryFind<IDeviceSettingProvider>()) {
    auto update = settings->updateDeviceInfo(model, "autoWakeup");
    co_await update;
  }
}

QCoro::Task<ModelList> DeviceProvider::refreshDeviceState() {
  auto self = core::guard(this);
  if (deviceList().empty()) co_return ModelList{};
  StatusWriteBatcher::Round round = statusWrites_->round();
  const ModelList models = deviceList();
  for (const ModelPtr& model : models) {
    const std::shared_ptr<DeviceInfo> entry = model->data;
    if (!entry) continue;
    const std::shared_ptr<device::CameraDevice> session = entry->device();
    if (auto* snapshot = session->layer<device::SnapshotCommand>()) {
      const auto& file = snapshot->snapshotCacheFile();
      model->backgroundImage.set(file ? std::optional<std::string>(file->string()) : std::nullopt);
    }
    const std::chrono::seconds wait(model->isBK.value() || model->isRJ.value() ? 30 : 1);
    if (auto* status = session->layer<device::StatusCommand>()) {
      auto read = status->getStatus(false, std::nullopt, wait);
      co_await read;
      CORE_GUARD_OR_RETURN(self, ModelList(deviceList()));
      auto other = status->getStatusOther(wait);
      co_await other;
      CORE_GUARD_OR_RETURN(self, ModelList(deviceList()));
      if (status->no_support_custom_voice) {
        model->noSupportCustomVoice.set(*status->no_support_custom_voice);
        (void)stores::DeviceManager::getInstance().setNoSupportCustomVoice(model->id, *status->no_support_custom_voice);
      }
    }
    core::launch(requestDeviceCommand(model, session), "requestDeviceCommand");
  }
  co_return ModelList(deviceList());
}

QCoro::Task<void> DeviceProvider::requestDeviceCommand(ModelPtr model, std::shared_ptr<device::CameraDevice> session) {
  device::MobileCommand* mobile = device_events::mobileOf(*session);
  if (!mobile) co_return;
  auto read = mobile->getMobileInfo();
  co_await read;
  mobile = device_events::mobileOf(*session);  // the session may have rebuilt its parts meanwhile
  if (!mobile) co_return;
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  statusWrites_->gather();
  if (mobile->modeStr4g && !mobile->modeStr4g->empty()) {
    (void)devices.setDeviceModeStr4g(model->id, mobile->modeStr4g);
    model->modeStr4g.set(devices.getDeviceModeStr4g(model->id));
  }
  if (mobile->mobileICCID && !mobile->mobileICCID->empty()) model->simCardCcid.set(mobile->mobileICCID);
  model->simCardSignalStrength.set(mobile->mobileSingle);
  (void)devices.setDeviceSimCardSignalStrength(model->id, std::to_string(mobile->mobileSingle));
  if (mobile->mobileNetwork) model->simCardOperator.set(device_events::operatorText(*mobile->mobileNetwork));
  if (mobile->mobileVSIM && !mobile->mobileVSIM->empty()) {
    model->simCardVsim.set(mobile->mobileVSIM);
    (void)devices.setDeviceSimCardVsim(model->id, mobile->mobileVSIM);
    if (mobile->mobileIMEI && !mobile->mobileIMEI->empty()) {
      model->simCardImei.set(mobile->mobileIMEI);
      (void)devices.setDeviceSimCardImei(model->id, mobile->mobileIMEI);
    }
  }
}

}  // namespace model
