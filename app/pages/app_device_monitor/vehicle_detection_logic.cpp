#include "pages/app_device_monitor/vehicle_detection_logic.h"

#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace vehicle_detection {
namespace {

constexpr const char* kRefused = shell::trNoop("设置失败");

// What one switch reads and writes.
struct SwitchFields {
  core::Rx<bool> AppDeviceMonitorState::*shown;
  core::Rx<bool> AppDeviceMonitorState::*loading;
  core::Rx<bool> model::DeviceModel::*reported;
  QCoro::Task<bool> (model::IDeviceSettingProvider::*write)(model::ModelPtr, int64_t);
};

}  // namespace
}  // namespace vehicle_detection

using namespace vehicle_detection;

QCoro::Task<void> VehicleDetectionLogic::initVehicleDetection() {
  const QPointer<QObject> alive = owner_;
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  for (core::Rx<bool>* field :
       {&state_.isSupportVehicleDetection, &state_.isEnableVehicleDetection, &state_.isEnableVehicleDetectionFrameOid,
        &state_.isVehicleDetectionLoading, &state_.isVehicleDetectionFrameOidLoading})
    field->set(false);
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  if (!device || !provider) co_return;
  const bool read = co_await provider->getVehicleDetectionParams(device);
  if (!alive || state_.device() != device || !read) co_return;
  state_.isSupportVehicleDetection.set(device->isSupportVehicleDetection.value());
  state_.isEnableVehicleDetection.set(device->isEnableVehicleDetection.value());
  state_.isEnableVehicleDetectionFrameOid.set(device->isEnableVehicleDetectionFrameOid.value());
}

QCoro::Task<void> VehicleDetectionLogic::setVehicleDetectionEnabled(bool on) { co_await change(Switch::detection, on); }

QCoro::Task<void> VehicleDetectionLogic::setVehicleFrameOidEnabled(bool on) { co_await change(Switch::frame, on); }

QCoro::Task<void> VehicleDetectionLogic::change(Switch which, bool on) {
  const QPointer<QObject> alive = owner_;
  const SwitchFields fields =
      which == Switch::detection
          ? SwitchFields{&AppDeviceMonitorState::isEnableVehicleDetection, &AppDeviceMonitorState::isVehicleDetectionLoading,
                         &model::DeviceModel::isEnableVehicleDetection,
                         &model::IDeviceSettingProvider::setVehicleDetectionIsEnable}
          : SwitchFields{&AppDeviceMonitorState::isEnableVehicleDetectionFrameOid,
                         &AppDeviceMonitorState::isVehicleDetectionFrameOidLoading,
                         &model::DeviceModel::isEnableVehicleDetectionFrameOid,
                         &model::IDeviceSettingProvider::setVehicleDetectionIsFrameOid};
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  if (!device || !provider || (state_.*fields.loading).value()) co_return;
  const bool old = (state_.*fields.shown).value();
  (state_.*fields.loading).set(true);
  const bool accepted = co_await (provider->*fields.write)(device, on ? 1 : 0);
  // A device selected meanwhile was reset by its own read: this answer is not its.
  if (!alive || state_.device() != device) co_return;
  if (accepted) {
    (state_.*fields.shown).set(((*device).*fields.reported).value());
  } else {
    (state_.*fields.shown).set(old);
    widgets::showGetSnackBar(shell::trKey(vehicle_detection::kRefused));
  }
  (state_.*fields.loading).set(false);
}

}  // namespace pages
