/*
 * Loads and holds what the working-mode page shows for the selected device. A change of selection
 * or of the selected device's revision starts a numbered refresh, which clears the V2 flags and
 * the chosen options and then launches many independent reads. Answers about a device land in its
 * own model, while writes to the shared page state after a wait are checked against the refresh
 * number and the selection. The parts built in the constructor work on the same state and do some
 * of the reads.
 */
#include "pages/app_device_working_mode/app_device_working_mode_logic.h"

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_user_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/user_model.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"
#include "stores/label_store.h"
#include "translations/tr.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages {
namespace app_device_working_mode_logic {
namespace {

constexpr int64_t kEcoBit = 0x01;
constexpr int64_t kConstantPowerBit = 0x08;
constexpr int64_t kAovBit = 0x10;
// Equal to the longest length sampleDataFor offers on low power, so a capped length still finds
// its option.
constexpr int kLowPowerLongest = 30;
// A marker in the duration field, not a length of one second; the shortest real option is 5.
constexpr int kAutomatic = 1;

// May return null when no provider is registered, so callers test it. It is looked up at each use
// rather than kept.
model::IDeviceSettingProvider* workModeSettings() { return core::tryFind<model::IDeviceSettingProvider>(); }

// For 15, both texts get "15" in place of @name; the option starts unselected with duration 15.
VideoDurationModel seconds(int duration) {
  const QString number = QString::number(duration);
  return {shell::trKey("@name秒").replace(QStringLiteral("@name"), number),
          shell::trKey("视频录制时长为@name秒").replace(QStringLiteral("@name"), number), false, duration};
}

}  // namespace
}  // namespace app_device_working_mode_logic

using namespace app_device_working_mode_logic;

// The parts take the state by reference, which holds because the base class owning it is destroyed
// after these members. Four of them also get the controller itself.
AppDeviceWorkingModeLogic::AppDeviceWorkingModeLogic()
    : powerModeV2_(std::make_unique<PowerModeV2Logic>(state())),
      modePlan_(std::make_unique<ModePlanCellLogic>(state())),
      legacyPower_(std::make_unique<LegacyPowerLogic>(state())),
      frequency_(std::make_unique<FrequencyCellLogic>(state(), this)),
      human_(std::make_unique<HumanCellLogic>(state())),
      video_(std::make_unique<VideoCellLogic>(state(), this)),
      motion_(std::make_unique<MotionCellLogic>(state(), this)),
      people_(std::make_unique<PeopleCellLogic>(state(), this)) {
  lazyPut<PeopleCellLogic>(*people_);
  lazyPut<MotionCellLogic>(*motion_);
  lazyPut<VideoCellLogic>(*video_);
  lazyPut<HumanCellLogic>(*human_);
  lazyPut<FrequencyCellLogic>(*frequency_);
  lazyPut<LegacyPowerLogic>(*legacyPower_);
  lazyPut<ModePlanCellLogic>(*modePlan_);
  lazyPut<PowerModeV2Logic>(*powerModeV2_);
}

AppDeviceWorkingModeLogic::~AppDeviceWorkingModeLogic() { _deviceModelWorker.clear(); }

// Clearing first keeps a repeated call from doubling the listeners. The direct refresh at the end
// serves a device that is already selected.
void AppDeviceWorkingModeLogic::onInit() {
  _deviceModelWorker.clear();
  const auto reload = [this](const auto&) { _updateDeviceWorkModeSettings(); };
  _deviceModelWorker.push_back(state().deviceModel.listen(reload));
  _deviceModelWorker.push_back(state().manage().selectedDeviceRevision.listen(reload));
  SuperPutController::onInit();
  _updateDeviceWorkModeSettings();
}

void AppDeviceWorkingModeLogic::onClose() {
  _deviceModelWorker.clear();
  SuperPutController::onClose();
}

// Both tests are needed: the number rejects an older run for the same device, and the device test
// rejects a run after the selection was emptied, since a refresh without a device returns before
// counting up.
bool AppDeviceWorkingModeLogic::isCurrentRefresh(uint64_t number,
                                                 const std::shared_ptr<model::DeviceModel>& device) const {
  return number == refresh_ && state().device() == device;
}

// Has to run before initWorkModeV2Data in each refresh, because that method sets flags but does
// not clear them; otherwise modes of the previous device would stay visible.
void AppDeviceWorkingModeLogic::resetWorkModeV2State() {
  state().supportWorkModeV2.set(false);
  state().ecoModeV2.set(false);
  state().aovModeV2.set(false);
  state().continuousPowerModeV2.set(false);
}

// Bits 0x11 raise the eco and AOV flags and leave constant power as it was. An unset, zero or
// negative value raises nothing, not even the general V2 flag.
void AppDeviceWorkingModeLogic::initWorkModeV2Data(const model::DeviceModel& device) {
  const std::optional<int64_t> bits = device.supportWorkModeV2;
  if (!bits || *bits <= 0) return;
  state().supportWorkModeV2.set(true);
  if (*bits & kEcoBit) state().ecoModeV2.set(true);
  if (*bits & kConstantPowerBit) state().continuousPowerModeV2.set(true);
  if (*bits & kAovBit) state().aovModeV2.set(true);
}

void AppDeviceWorkingModeLogic::_updateDeviceWorkModeSettings() {
  const std::shared_ptr<model::DeviceModel> device = state().device();
  if (!device) return;
  // Counted up before any read starts, so that runs still waiting see themselves as outdated.
  const uint64_t number = ++refresh_;
  resetWorkModeV2State();
  state().videoDuration.set(0);
  state().selectedLevel.set(std::nullopt);
  auto* provider = workModeSettings();
  // Started first: when the label block is already held, loadMqtt finishes without waiting, and
  // the detection-frequency switch tested further down is up to date.
  core::launch(loadMqtt(), "working-mode switches");
  core::launch(getWorkModeV2(device, number), "work mode V2");
  if (provider) core::launch(provider->alarmStatus(device), "alarm settings");
  core::launch(onGetLowPower(device), "low-power mode");
  if (provider) core::launch(provider->getDetectionRange(device), "detection range");
  core::launch(modePlan_->getWorkModePlanCgi(device), "work-mode plans");
  core::launch(getAovModeDuration(device), "AOV interval");
  core::launch(modePlan_->getOutPlanModeCgi(device), "out-of-plan mode");
  core::launch(modePlan_->getOutPlanWakeIntervalCgi(device), "out-of-plan interval");
  if (provider && (device->aovModeEnable.value() || device->isSupportAov.value()))
    core::launch(provider->getCameraParams(device), "camera parameters");
  // The callback can be called after the controller is gone; the QPointer is then null and is
  // tested before isCurrentRefresh.
  QPointer<AppDeviceWorkingModeLogic> guarded(this);
  core::launch(frequency_->getFrequecyDetection(
                   device, [guarded, number, device] { return guarded && guarded->isCurrentRefresh(number, device); }),
               "detection frequency");
  frequency_->refreshFrequencySampleData(*device);
  // The two preselections exclude each other through supportSleepCheckInterval: 1 leads to the
  // frequency part, other values to the motion part. A ZLM7 without that support gets neither.
  if (device->modelType.value() != std::optional<std::string>("ZLM7") && device->supportSleepCheckInterval.value() != 1 &&
      state().sys_setting_detection_frequency.value())
    motion_->_initSelectModel(*device);
  if (device->supportSleepCheckInterval.value() == 1 && state().sys_setting_detection_frequency.value())
    frequency_->_initSelectModel(*device);
  // The list must be in place before _initSelectModel starts, since that marks an option inside
  // it; assigning later would wipe the mark.
  state().sampleData.assign(sampleDataFor(*device));
  core::launch(_initSelectModel(device, number), "record length");
  core::launch(_getCheckInterval(device), "check interval");  // the frequency read may send it too
}

// Shows the support bits already known at once, then raises flags again from the provider's
// answer. The device is held by value, so it outlives the waits even if the selection moves on.
QCoro::Task<void> AppDeviceWorkingModeLogic::getWorkModeV2(std::shared_ptr<model::DeviceModel> device,
                                                           uint64_t number) {
  auto self = core::guard(this);
  // Tests for an unset value, not for zero: a stored 0 counts as known and skips the lookup.
  if (!device->supportWorkModeV2) {
    auto& store = stores::DeviceManager::getInstance();
    device->supportWorkModeV2 = store.getSupportWorkModeV2Value(device->id);
    device->currWorkModeV2.set(store.getCurrWorkModeV2(device->id));
  }
  initWorkModeV2Data(*device);
  if (auto* provider = workModeSettings()) {
    const bool read = co_await provider->getSupportMode(device);
    CORE_GUARD_OR_RETURN(self);
    if (read && isCurrentRefresh(number, device)) initWorkModeV2Data(*device);
  }
  if (device->isSupportLowPower.value().value_or(false))
    if (auto* provider = workModeSettings()) (void)co_await provider->getLowPowerMode(device);
}

// Needs no refresh number, because the switches belong to the account and not to a device. If
// there is no user or the block cannot be loaded, the switches keep their present values.
QCoro::Task<void> AppDeviceWorkingModeLogic::loadMqtt() {
  auto self = core::guard(this);
  auto& store = stores::LabelStore::of(stores::LabelBlock::Power);
  if (!store.held()) {
    auto* users = core::tryFind<model::IUserProvider>();
    if (!users) co_return;
    const std::shared_ptr<model::UserModel> user = co_await users->getSignUser();
    CORE_GUARD_OR_RETURN(self);
    if (!user) co_return;
    (void)store.current(std::to_string(user->userId));
  }
  if (!store.held()) co_return;
  state().sys_setting_power_mode.set(store.flag("p1"));
  state().sys_setting_motion_detection.set(store.flag("p2"));
  state().sys_setting_detection_frequency.set(store.flag("p3"));
  state().sys_setting_recording_length.set(store.flag("p4"));
  state().sys_setting_human.set(store.flag("p5"));
  state().sys_setting_awaken.set(store.flag("p6"));
}

// Low-power devices get 5, 10, 15 and 30 seconds, others also 45 and 60. With
// supportAutoRecordMode 2 the automatic entry comes first in either list.
std::vector<VideoDurationModel> AppDeviceWorkingModeLogic::sampleDataFor(const model::DeviceModel& device) {
  std::vector<VideoDurationModel> options;
  if (device.supportAutoRecordMode.value() == 2)
    options.push_back({shell::trKey("自动"), shell::trKey("摄像机会在运动停止后结束录制，录像最长时间为3分钟"), false,
                       kAutomatic});
  for (int duration : {5, 10, 15, 30}) options.push_back(seconds(duration));
  if (device.isSupportLowPower.value().value_or(false)) return options;
  for (int duration : {45, 60}) options.push_back(seconds(duration));
  return options;
}

// Automatic mode wins over a reported time. On low power an alarmTime of 60 becomes 30, while 15
// stays 15; with neither value reported the result is empty.
std::optional<int> AppDeviceWorkingModeLogic::durationOf(const model::DeviceModel& device) {
  std::optional<int> duration;
  if (device.autoRecordMode.value() == 1) {
    duration = kAutomatic;
  } else if (const auto time = device.alarmTime.value()) {
    duration = static_cast<int>(*time);
  }
  if (duration && device.isSupportLowPower.value().value_or(false) && *duration > kLowPowerLongest)
    duration = kLowPowerLongest;
  return duration;
}

QCoro::Task<void> AppDeviceWorkingModeLogic::_initSelectModel(std::shared_ptr<model::DeviceModel> device,
                                                              uint64_t number) {
  auto self = core::guard(this);
  if (auto* provider = workModeSettings()) {
    (void)co_await provider->alarmStatus(device);
    CORE_GUARD_OR_RETURN(self);
  }
  // The selection may have changed during the read, and sampleData would then hold another
  // device's options.
  if (!isCurrentRefresh(number, device)) co_return;
  const std::optional<int> duration = durationOf(*device);
  if (!duration) co_return;
  bool matched = false;
  // The code after this reads matched, so it relies on update running the callback before it
  // returns. A length that is not offered, such as 20, marks nothing and videoDuration stays 0.
  state().sampleData.update([&](std::vector<VideoDurationModel>& options) {
    for (VideoDurationModel& option : options)
      if (option.duration == *duration) option.isSelected = matched = true;
  });
  if (matched) state().videoDuration.set(*duration);
}

// Touches no member of the controller after the waits, so it needs no guard. The sleep support is
// tested after the low-power read has ended, and the provider is looked up anew.
QCoro::Task<void> AppDeviceWorkingModeLogic::onGetLowPower(std::shared_ptr<model::DeviceModel> device) {
  auto* provider = workModeSettings();
  if (!provider) co_return;
  (void)co_await provider->getLowPowerMode(device);
  if (device->supportSmartElectricitySleep.value() != 1) co_return;
  if (auto* again = workModeSettings()) (void)co_await again->getSmartElectricitySleep(device);
}

QCoro::Task<void> AppDeviceWorkingModeLogic::_getCheckInterval(std::shared_ptr<model::DeviceModel> device) {
  if (device->supportSleepCheckInterval.value() != 1) co_return;
  if (auto* provider = workModeSettings()) (void)co_await provider->getCheckInterval(device);
}

// The interval read is launched rather than awaited, so takeReportedIntervals runs without waiting
// for it to finish.
QCoro::Task<void> AppDeviceWorkingModeLogic::getAovModeDuration(std::shared_ptr<model::DeviceModel> device) {
  if (!device->aovModeEnable.value() && !device->isSupportAov.value()) co_return;
  if (auto* provider = workModeSettings()) core::launch(provider->getAOVModeDuration(device), "AOV interval read");
  takeReportedIntervals(*device);
  co_return;
}

}  // namespace pages
