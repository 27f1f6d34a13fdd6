/*
 * Turns the taps of the night-vision section into camera commands and works out which option is
 * shown. An option goes through choose, which follows a rule from a table; timed full colour goes
 * through determine or setFullColor, and both end in sendFullColor. New values are written to the
 * device model first and then sent, and a refusal leads to showRefusal, which reads the camera and
 * derives the display again. The object can be destroyed during any wait, so coroutines check a
 * guard before they touch members again.
 */
#include "pages/app_device_setting/widgets/video_manage/video_manage_logic.h"

#include <QDebug>

#include "core/clock.h"
#include "core/coro.h"
#include "model/view_model/ai_detect_model.h"
#include "widgets/message_dialog/alert_prompts.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/setting_cell_support.h"

namespace pages {

using namespace app_device_setting;

void VideoManageLogic::onInit() {
  auto device = state_.device();
  startHour.set(device ? device->full_color_start.value() : 0);
  endHour.set(device ? device->full_color_end.value() : 0);
  std::vector<int> hours;
  // The entries run from 0 to 23, so a wheel's index can be stored as the hour unchanged.
  for (int hour = 0; hour < 24; ++hour) hours.push_back(hour);
  startList.assign(hours);
  endList.assign(hours);
  startController_ = std::make_unique<widgets::FixedExtentScrollController>();
  endController_ = std::make_unique<widgets::FixedExtentScrollController>();
}

// From here on startController() is null, which VideoManage::showHours takes as the sign to open
// nothing.
void VideoManageLogic::onClose() {
  startController_.reset();
  endController_.reset();
}

// The display is derived first from the values already held. The reads are launched, not awaited,
// so this returns before the camera has answered.
void VideoManageLogic::initeNightMode() {
  videoManageUpdateDeviceSettings();
  _getCgi();
  core::launch(_initNightMode(), "night vision read");
}

void VideoManageLogic::videoManageUpdateDeviceSettings() {
  auto device = state_.device();
  if (!device) return;
  // The derivation gets what is shown now as well as the device, so all four values have to be
  // gathered before the first one is overwritten below.
  NightVisionDisplay before;
  before.variable = state_.variable.value();
  before.showView = state_.show_view.value();
  before.isCommon = state_.isCommon.value();
  before.selection = selectedNightVisionMode.value();
  const NightVisionDisplay shown = deriveNightVision(*device, before);
  state_.variable.set(shown.variable);
  state_.show_view.set(shown.showView);
  state_.isCommon.set(shown.isCommon);
  selectedNightVisionMode.set(shown.selection);
  if (shown.tiesCustomPeriod) state_.tieFullColorPeriod(device);
}

void VideoManageLogic::_getCgi() {
  auto device = state_.device();
  auto* provider = settingProvider();
  if (!device || !provider) return;
  // One of the two flags is enough; the reads are skipped only when both are false. They run
  // independently, so their answers may come in any order.
  if (!device->aovModeEnable.value() && !device->isSupportAov.value()) return;
  core::launch(provider->getLowPowerMode(device), "AOV low-power read");
  core::launch(provider->getWorkModePlan(device), "AOV work-mode plan read");
  core::launch(provider->getOutPlanMode(device), "AOV out-plan read");
}

QCoro::Task<void> VideoManageLogic::_initNightMode() {
  auto device = state_.device();
  auto* provider = settingProvider();
  if (!device || !provider) co_return;
  (void)co_await provider->getCameraParams(device);
}

QCoro::Task<bool> VideoManageLogic::fireDetectionBlocks() {
  auto device = state_.device();
  const auto fire = device ? device->fireSmokeDetectModel.value() : nullptr;
  // Only the value 1 blocks; a missing model or another value lets the option through.
  if (!fire || fire->fireEnable.value() != 1) co_return false;
  auto self = core::guard(this);
  (void)co_await widgets::showFireDetectNightVisionDialog();
  // True is also the answer when the logic went away behind the notice, so that the caller stops.
  CORE_GUARD_OR_RETURN(self, true);
  settingSnack("本客户端暂不支持此项修改");
  co_return true;
}

// Runs one option by its rule: guard, local values, mode commands, then the night switch. The
// rule's optional fields decide which commands are sent at all.
QCoro::Task<void> VideoManageLogic::choose(NightVisionOption option) {
  using Guard = NightVisionOptionRule::Guard;
  using Switch = NightVisionOptionRule::Switch;
  auto self = core::guard(this);
  const NightVisionOptionRule& rule = nightVisionRule(option);
  if (rule.guard == Guard::fireDetection && co_await fireDetectionBlocks()) co_return;
  CORE_GUARD_OR_RETURN(self);
  if (rule.guard == Guard::aov && co_await aovBlocks()) co_return;
  CORE_GUARD_OR_RETURN(self);
  // Fetched after the guards, because another camera may have been selected while a notice was
  // open.
  auto device = state_.device();
  auto* provider = settingProvider();
  if (!device || !provider) co_return;

  NightVisionMode selection = rule.selection;
  bool nightOn = rule.nightOn;
  // A tap on automatic while it is already active turns night vision off: with nightMode true and
  // NightVisionAuto selected, the switch goes out as false and the selection becomes
  // NightVisionClose.
  if (option == NightVisionOption::autoNight && device->nightMode.value() == true &&
      selectedNightVisionMode.value() == NightVisionMode::NightVisionAuto) {
    nightOn = false;
    selection = NightVisionMode::NightVisionClose;
  }
  // The provider is handed the device and not the new values, so the model has to hold them before
  // the calls below.
  if (rule.nightVisionMode) device->night_vision_mode.set(*rule.nightVisionMode);
  if (rule.fullColorMode) device->full_color_mode.set(*rule.fullColorMode);
  selectedNightVisionMode.set(selection);

  // `accepted` gathers all outcomes, while `first` keeps that of the first command for
  // Switch::afterSuccess. If the first succeeds and the second is refused, the switch is still
  // sent and the refusal is shown at the end. A rule without a first command leaves `first` true.
  bool accepted = true;
  bool first = true;
  if (rule.nightVisionMode) {
    first = co_await provider->fullColorNightMode(device);
    CORE_GUARD_OR_RETURN(self);
    accepted = first;
  }
  if (rule.fullColorMode) {
    // The call stands left of &&, so the command goes out even after an earlier refusal; swapped,
    // it would be skipped.
    accepted = co_await provider->fullColorChildMode(device) && accepted;
    CORE_GUARD_OR_RETURN(self);
  }
  const bool sendSwitch = rule.nightSwitch == Switch::only || rule.nightSwitch == Switch::afterPause ||
                          (rule.nightSwitch == Switch::afterSuccess && first);
  if (sendSwitch) {
    // A switch that follows other commands waits kSendPause; one sent alone goes at once.
    if (rule.nightSwitch != Switch::only) {
      co_await core::sleepFor(kSendPause);
      CORE_GUARD_OR_RETURN(self);
    }
    // Set only after the pause, so the model keeps the former switch value until the command is
    // due.
    device->nightMode.set(nightOn);
    accepted = co_await provider->nightMode(device, rule.colour) && accepted;
    CORE_GUARD_OR_RETURN(self);
  }
  if (!accepted) co_await showRefusal();
}

QCoro::Task<bool> VideoManageLogic::aovBlocks() {
  // Without a lock-out function nothing is blocked.
  if (!aovLocked_) co_return false;
  co_return co_await aovLocked_();
}

QCoro::Task<std::shared_ptr<model::DeviceModel>> VideoManageLogic::unlessAovBlocks() {
  auto self = core::guard(this);
  const bool blocked = co_await aovBlocks();
  CORE_GUARD_OR_RETURN(self, std::shared_ptr<model::DeviceModel>());
  co_return blocked ? std::shared_ptr<model::DeviceModel>() : state_.device();
}

QCoro::Task<void> VideoManageLogic::dinshiClick() {
  auto device = co_await unlessAovBlocks();
  // A non-null device also means that the logic was still alive after the wait, so its members may
  // be used.
  if (!device) co_return;
  // Equal hours count as no stored period: 0 and 0 opens the sheet, 20 and 6 is sent directly.
  if (device->full_color_start.value() == device->full_color_end.value()) {
    (void)co_await _showCustomModalBottomSheet();
    co_return;
  }
  co_await setFullColor();
}

QCoro::Task<void> VideoManageLogic::customClick() {
  auto device = co_await unlessAovBlocks();
  if (!device) co_return;
  const int64_t timing = device->full_color_default.value();
  // Any value other than 0 or 1 leaves the earlier choice standing.
  if (timing == 1) full_color_select.set(true);
  if (timing == 0) full_color_select.set(false);
  startHour.set(device->full_color_start.value());
  endHour.set(device->full_color_end.value());
  (void)co_await _showCustomModalBottomSheet();
}

QCoro::Task<std::optional<bool>> VideoManageLogic::_showCustomModalBottomSheet() {
  if (!timingSheetScreen) co_return std::nullopt;
  co_return co_await timingSheetScreen();
}

QCoro::Task<void> VideoManageLogic::customTime() {
  auto device = state_.device();
  if (!device || !hoursScreen) co_return;
  // Hours picked earlier but not confirmed are replaced by the camera's own.
  startHour.set(device->full_color_start.value());
  endHour.set(device->full_color_end.value());
  co_await hoursScreen();
}

QCoro::Task<void> VideoManageLogic::determine() {
  auto self = core::guard(this);
  auto device = state_.device();
  auto* provider = settingProvider();
  if (!device || !provider) co_return;
  selectedNightVisionMode.set(NightVisionMode::NightVisionQuanCai_dinshi);
  bool accepted = true;
  if (full_color_select.value()) {
    device->full_color_default.set(1);
    accepted = co_await provider->fullColorTimingDefaultMode(device);
    CORE_GUARD_OR_RETURN(self);
  } else {
    int64_t start = startHour.value();
    int64_t end = endHour.value();
    // A pair of zeros means that no hours were picked: if the camera holds 20 and 6, those are
    // used.
    if (start == 0 && end == 0) {
      start = device->full_color_start.value();
      end = device->full_color_end.value();
    }
    device->full_color_default.set(0);
    // The page's pair and the camera's are one from here on.
    device->full_color_start.set(start);
    device->full_color_end.set(end);
    state_.tieFullColorPeriod(device);
    // Equal hours, such as 0 and 0 on both sides, end here before any command is sent.
    if (start == end) {
      qDebug("服务器的开始时间等于结束时间！===%lld", static_cast<long long>(start));
      co_return;
    }
    accepted = co_await provider->fullColorTimingMode(device);
    CORE_GUARD_OR_RETURN(self);
  }
  // The mode commands follow even when the timing was refused; the outcome is passed on so that
  // one refusal is shown for the whole series.
  co_await sendFullColor(accepted);
}

// No command came before, so the outcome starts as true.
QCoro::Task<void> VideoManageLogic::setFullColor() { return sendFullColor(true); }

QCoro::Task<void> VideoManageLogic::sendFullColor(bool accepted) {
  auto self = core::guard(this);
  auto device = state_.device();
  auto* provider = settingProvider();
  if (!device || !provider) co_return;
  device->night_vision_mode.set(1);
  device->full_color_mode.set(2);
  selectedNightVisionMode.set(NightVisionMode::NightVisionQuanCai_dinshi);
  accepted = co_await provider->fullColorNightMode(device) && accepted;
  CORE_GUARD_OR_RETURN(self);
  accepted = co_await provider->fullColorChildMode(device) && accepted;
  CORE_GUARD_OR_RETURN(self);
  if (!accepted) co_await showRefusal();
}

QCoro::Task<void> VideoManageLogic::showRefusal() {
  auto self = core::guard(this);
  auto device = state_.device();
  auto* provider = settingProvider();
  // The notice comes before the wait, so the user hears of the refusal at once.
  settingSnack("设置失败");
  if (!device || !provider) co_return;
  co_await core::sleepFor(kReadThrottle);
  CORE_GUARD_OR_RETURN(self);
  // Another camera may have been selected during the wait; the read is then dropped. The same test
  // follows the read, since the derivation works on whichever camera is shown.
  if (state_.device() != device) co_return;
  (void)co_await provider->getCameraParams(device);
  CORE_GUARD_OR_RETURN(self);
  if (state_.device() == device) videoManageUpdateDeviceSettings();
}

QCoro::Task<void> VideoManageLogic::heiguangClick(bool) {
  auto self = core::guard(this);
  auto device = state_.device();
  auto* provider = settingProvider();
  // While a command is under way further taps are ignored, so `former` is never taken from an
  // unconfirmed value.
  if (!device || !provider || isHeiGuangRequesting.value()) co_return;
  const int64_t former = device->blackLightMode.value();
  device->nightMode.set(former < 1);
  // A former 0 becomes 1, and any value from 1 up, such as 2, becomes 0.
  device->blackLightMode.set(former < 1 ? 1 : 0);
  isHeiGuangRequesting.set(true);
  const bool stored = co_await provider->nightMode(device, 0);
  CORE_GUARD_OR_RETURN(self);
  isHeiGuangRequesting.set(false);
  if (stored) {
    settingSnack("设置成功");
    co_return;
  }
  device->blackLightMode.set(former);
  settingSnack("设置失败");
}

}  // namespace pages
