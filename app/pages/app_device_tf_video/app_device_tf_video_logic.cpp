/*
 * Loads what the tab shows whenever the window's selection changes. onInit subscribes to the
 * selection and runs a first load; _inteData then sends an NVR to its channel read and a camera to
 * getTFstatus, which reads the card and plans, then the optional features the device reports. Both
 * paths raise the load number in host_, which the parts share, and getTFstatus checks that number
 * before it publishes answers.
 */
#include "pages/app_device_tf_video/app_device_tf_video_logic.h"

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages {
namespace app_device_tf_video_logic {
namespace {

model::IDeviceSettingProvider* tfLoadSettings() { return core::tryFind<model::IDeviceSettingProvider>(); }

}  // namespace
}  // namespace app_device_tf_video_logic

using namespace app_device_tf_video_logic;

// host_ is declared ahead of the parts, so it exists when each takes it. recordCell_ gets
// getTFstatus as a callback and can start a reload through it. nvr_ is not registered below; it is
// reached through nvr().
AppDeviceTfVideoLogic::AppDeviceTfVideoLogic()
    : host_{state(), this},
      tfFormat_(std::make_unique<TfFormatLogic>(host_)),
      recordCell_(std::make_unique<RecordCellLogic>(host_, [this] { return getTFstatus(); })),
      recordPlan_(std::make_unique<RecordPlanLogic>(host_)),
      motionRecordPlan_(std::make_unique<MotionRecordPlanLogic>(host_)),
      recordResolution_(std::make_unique<RecordResolutionLogic>(host_)),
      recordingMode_(std::make_unique<RecordingModeLogic>(host_)),
      recordSound_(std::make_unique<RecordSoundLogic>(host_)),
      nvr_(std::make_unique<NvrRecordLogic>(host_)) {
  // The types registered with *this are empty bases of the controller, so their row views get the
  // controller itself.
  lazyPut<FormatAnimationLogic>(*this);
  lazyPut<RecordingModeLogic>(*recordingMode_);
  lazyPut<RecordResolutionLogic>(*recordResolution_);
  lazyPut<MotionSensitivityLogic>(*this);
  lazyPut<MotionRecordPlanLogic>(*motionRecordPlan_);
  lazyPut<TfFormatLogic>(*tfFormat_);
  lazyPut<RecordCellLogic>(*recordCell_);
  lazyPut<RecordPlanLogic>(*recordPlan_);
  lazyPut<RecordSoundLogic>(*recordSound_);
  lazyPut<TfStatusLogic>(*this);
}

// Repeats the listener and format cleanup of onClose, so both still happen if the controller is
// destroyed without it.
AppDeviceTfVideoLogic::~AppDeviceTfVideoLogic() {
  _deviceModelWorker.clear();
  tfFormat_->onClose();
}

void AppDeviceTfVideoLogic::onInit() {
  _deviceModelWorker.clear();
  const auto reload = [this](const auto&) { _inteData(); };
  _deviceModelWorker.push_back(state().deviceModel.listen(reload));
  _deviceModelWorker.push_back(state().manage().selectedDeviceRevision.listen(reload));
  SuperPutController::onInit();
  recordCell_->onInit();
  _inteData();
}

void AppDeviceTfVideoLogic::onClose() {
  _deviceModelWorker.clear();
  tfFormat_->onClose();
  recordCell_->onClose();
  SuperPutController::onClose();
}

// The number alone is not enough: _inteData returns without raising it when no device is selected,
// so an old load would still match by number. Example: load 4 reads camera A, then B is selected
// and load 5 starts; A's answers carry 4 and are dropped.
bool AppDeviceTfVideoLogic::isCurrentLoad(uint64_t number, const std::shared_ptr<model::DeviceModel>& device) const {
  return number == host_.load && state().device() == device;
}

void AppDeviceTfVideoLogic::_inteData() {
  const std::shared_ptr<model::DeviceDesktop> entry = state().deviceModel.value();
  if (!entry || !entry->device()) return;
  if (entry->isNvr) {
    // Raised here too, so a camera load still waiting fails isCurrentLoad and cannot write over
    // the NVR view.
    ++host_.load;
    state().nvrVideoConf.set(NvrVideoConfModel{});
    core::launch(nvr_->getNvrRelayChnVideoSet(entry->deviceManageSelectedNvrChannel.value()),
                 "NVR channel recording settings");
    return;
  }
  core::launch(getTFstatus(), "TF card recording settings");
}

QCoro::Task<void> AppDeviceTfVideoLogic::getTFstatus() {
  auto self = core::guard(this);
  const std::shared_ptr<model::DeviceModel> device = state().device();
  auto* provider = tfLoadSettings();
  if (!device || !provider) co_return;
  const uint64_t number = ++host_.load;
  host_.loadedDevice = device;
  // Forgets the previous load's reads; each list is marked again only if its own request succeeds.
  host_.timedReadBy = 0;
  host_.motionReadBy = 0;
  state().recordType.set(std::nullopt);
  // The three reads go out together; their answers are taken in order.
  auto status = provider->tfStatus(device);
  auto timed = provider->getReocrdPlan(device);
  auto motion = provider->getDetectionReocrdPlan(device);
  (void)co_await std::move(status);
  CORE_GUARD_OR_RETURN(self);
  const bool timedRead = co_await std::move(timed);
  CORE_GUARD_OR_RETURN(self);
  const bool motionRead = co_await std::move(motion);
  CORE_GUARD_OR_RETURN(self);
  if (!isCurrentLoad(number, device)) co_return;
  if (timedRead) host_.markRead(TfVideoHost::PlanList::timed, number);
  if (motionRead) host_.markRead(TfVideoHost::PlanList::motion, number);
  if (device->supportAovRecord.value() == 1) {
    // Looked up again because the service may have been unregistered while the coroutine was
    // suspended.
    if ((provider = tfLoadSettings())) (void)co_await provider->getAovRecordPlan(device);
    CORE_GUARD_OR_RETURN(self);
    if (!isCurrentLoad(number, device)) co_return;
  }
  state().recordType.set(tf_video::recordTypeOf(*device));
  if (device->supportRecordResolution.value() == 1) {
    (void)co_await recordResolution_->getTFRecordResolution(device);
    CORE_GUARD_OR_RETURN(self);
    if (!isCurrentLoad(number, device)) co_return;
  }
  if (device->tfCardStatus.value() == std::optional<std::string>("4") && !state().isFormating.value())
    tfFormat_->refreshGetTFStatus();
  // Launched, not awaited, so the load ends without them. Only the work-mode read takes the
  // number, as it alone writes the tab state.
  if (device->isSupportLowPower.value().value_or(false)) {
    core::launch(readLowPower(device), "TF tab low-power read");
    core::launch(readWorkMode(device, number), "TF tab work-mode read");
  }
}

QCoro::Task<void> AppDeviceTfVideoLogic::readLowPower(std::shared_ptr<model::DeviceModel> device) {
  auto self = core::guard(this);
  auto* provider = tfLoadSettings();
  if (!provider) co_return;
  (void)co_await provider->getLowPowerMode(device);
  CORE_GUARD_OR_RETURN(self);
  if (device->supportSmartElectricitySleep.value() != 1) co_return;
  if ((provider = tfLoadSettings())) (void)co_await provider->getSmartElectricitySleep(device);
}

// Publishes twice: first from the value on the device, filled from the DeviceManager store when
// absent, so the rows need not wait for the answer; then again after a successful read. An absent
// value or 0 gives false, 1 gives true.
QCoro::Task<void> AppDeviceTfVideoLogic::readWorkMode(std::shared_ptr<model::DeviceModel> device, uint64_t number) {
  auto self = core::guard(this);
  if (!device->supportWorkModeV2) {
    auto& store = stores::DeviceManager::getInstance();
    device->supportWorkModeV2 = store.getSupportWorkModeV2Value(device->id);
    device->currWorkModeV2.set(store.getCurrWorkModeV2(device->id));
  }
  const auto v2 = [&device] { return device->supportWorkModeV2.has_value() && *device->supportWorkModeV2 > 0; };
  if (isCurrentLoad(number, device)) state().supportWorkModeV2.set(v2());
  auto* provider = tfLoadSettings();
  if (!provider) co_return;
  const bool ok = co_await provider->getSupportMode(device);
  CORE_GUARD_OR_RETURN(self);
  if (ok && isCurrentLoad(number, device)) state().supportWorkModeV2.set(v2());
}

}  // namespace pages
