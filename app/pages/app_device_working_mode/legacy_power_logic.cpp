/*
 * Handles a tap on a legacy power card as one sequence: ask where needed, remember the fields
 * about to change, leave AOV and plans, show the new mode, then send the main command. The answer
 * decides between the follow-up sends and putting the remembered fields back. The page's state is
 * read only before the main command goes out; from then on the work rests on the shared device
 * pointer and static helpers. A missing provider is handled like a refusal.
 */
#include "pages/app_device_working_mode/legacy_power_logic.h"

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_working_mode/app_device_working_mode_state.h"
#include "pages/app_device_working_mode/mode_plan_cell_logic.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "widgets/message_dialog/alert_prompts.h"
#include "widgets/message_dialog/confirm_dialogs.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace legacy_power {
namespace {

using model::LowMode;
constexpr int64_t kLegacySmartSleepBit = 0x08;
constexpr int64_t kLegacySmartThreshold = 30;
constexpr int64_t kLegacyFullColour = 1;
constexpr int64_t kAlarmLevelAfterDeepSleep = 2;

model::IDeviceSettingProvider* legacySettings() { return core::tryFind<model::IDeviceSettingProvider>(); }

// Either the separate flag or the bit is enough. A supportNewLowPower of 12 holds the bit (12 & 8
// = 8), 4 does not, and a missing value counts as 0.
bool smartSleepOffWithSaving(const model::DeviceModel& device) {
  return device.supportSmartElectricitySleep.value() == 1 ||
         (device.supportNewLowPower.value().value_or(0) & kLegacySmartSleepBit) != 0;
}

void refused() { widgets::showGetSnackBar(shell::trKey("设置失败")); }

}  // namespace
}  // namespace legacy_power

using namespace legacy_power;

// A copy of the model fields by value, so it stays correct across the waits while the model itself
// already shows the new choice.
struct LegacyPowerLogic::Written {
  std::optional<model::LowMode> lowMode;
  std::optional<int64_t> aovModeEnable;
  bool smartSleep = false;
};

LegacyPowerLogic::LegacyPowerLogic(AppDeviceWorkingModeState& state)
    : state_(state),
      question_([](QString title, QString message) {
        return widgets::showMotionMessageDialogTwo(nullptr, std::move(title), std::move(message));
      }),
      notice_(&widgets::showQuanCaiToZhiNengMessageDialog),
      language_([] { return shell::AppTranslationService::currentLocale().value_or(shell::UiLocale{}).language; }) {}

LegacyPowerLogic::Written LegacyPowerLogic::remember(const model::DeviceModel& device) {
  return {device.lowMode.value(), device.aovModeEnable.value(), device.smartElectricitySleepSwitch.value()};
}

void LegacyPowerLogic::restore(model::DeviceModel& device, const Written& written) {
  device.lowMode.set(written.lowMode);
  device.aovModeEnable.set(written.aovModeEnable);
  device.smartElectricitySleepSwitch.set(written.smartSleep);
}

// AOV support is read from the presence of aovModeEnable, not from its value, so a device that
// reports 0 still takes this path. A device with neither AOV nor work-mode plans returns
// untouched. The plan command is launched and not awaited, so its outcome has no effect on whether
// the mode choice succeeds.
void LegacyPowerLogic::leaveAovAndPlans(const std::shared_ptr<model::DeviceModel>& device) {
  const bool aov = device->aovModeEnable.value().has_value();
  if (!aov && device->supportWorkModePlan.value() != 1) return;
  if (aov) device->aovModeEnable.set(0);
  core::launch(ModePlanCellLogic::setWorkModelPlanEnable(device, 0), "work-mode plans off");
  device->modeSwitchPlanEnable.set(0);
}

// False covers both a refusal and a missing provider, so the callers have one failure path.
QCoro::Task<bool> LegacyPowerLogic::sendLowPower(std::shared_ptr<model::DeviceModel> device, int64_t aov) {
  auto* provider = legacySettings();
  if (!provider) co_return false;
  co_return co_await provider->controlLowPowerMode(device, aov);
}

// The page shows the mode at once; a refusal puts back what it showed before and says so.
QCoro::Task<bool> LegacyPowerLogic::sendModeOrRestore(std::shared_ptr<model::DeviceModel> device, Written before,
                                                      LowMode mode, int64_t aov) {
  // `before` has to be taken by the caller, ahead of leaveAovAndPlans. Taken here it would already
  // hold the cleared AOV value.
  device->lowMode.set(mode);
  const bool accepted = co_await sendLowPower(device, aov);
  if (accepted) co_return true;
  restore(*device, before);
  refused();
  co_return false;
}

QCoro::Task<bool> LegacyPowerLogic::smartSleepOff(std::shared_ptr<model::DeviceModel> device) {
  device->smartElectricitySleepSwitch.set(false);
  auto* provider = legacySettings();
  if (!provider) co_return false;
  co_return co_await provider->setSmartElectricitySleep(device, 0);
}

// Only an explicit yes counts; an empty answer from a dismissed dialog is a no.
QCoro::Task<bool> LegacyPowerLogic::confirmed(QString title, QString message) {
  const std::optional<bool> answer = co_await question_(std::move(title), std::move(message));
  co_return answer == true;
}

// Asks nothing and does not test for the current mode, so choosing power saving again sends it
// again.
QCoro::Task<void> LegacyPowerLogic::controlSleepLowPowerLow() {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device) co_return;
  // Must precede leaveAovAndPlans, which overwrites aovModeEnable: with AOV at 1, a copy taken one
  // line later would hold 0 and a refusal would put back 0.
  const Written before = remember(*device);
  leaveAovAndPlans(device);
  const bool accepted = co_await sendModeOrRestore(device, before, LowMode::low, 0);
  if (!accepted) co_return;
  // Runs only after the mode was accepted, and its result is dropped: a failed switch-off does not
  // undo the mode.
  if (smartSleepOffWithSaving(*device)) (void)co_await smartSleepOff(device);
}

// Choosing the mode already in force ends before the question, so nothing is asked or sent.
QCoro::Task<void> LegacyPowerLogic::controlSleepLowPowerNone() {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device || device->lowMode.value() == LowMode::none) co_return;
  const QString message = shell::trKey("设备不睡眠，一直工作，电池很快就会消耗完。");
  const QString title = shell::trKey("确定切换为“持续工作模式”吗？");
  const bool yes = co_await confirmed(title, message);
  if (!yes) co_return;
  const Written before = remember(*device);
  leaveAovAndPlans(device);
  const bool accepted = co_await sendModeOrRestore(device, before, LowMode::none, 0);
  if (!accepted) co_return;
  // Only the support flag is consulted here; the supportNewLowPower bit counts for power saving
  // and AOV alone.
  if (device->supportSmartElectricitySleep.value() == 1) (void)co_await smartSleepOff(device);
}

QCoro::Task<void> LegacyPowerLogic::controlSleepLowPowerVeryLow() {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device || device->lowMode.value() == LowMode::veryLow) co_return;
  const QString message =
      shell::trKey("摄像机处于超级省电模式，只有运动侦测才会唤醒设备，App无法唤醒设备。此模式电池电力消耗最少。");
  const QString title = shell::trKey("确定切换为“超级省电模式”吗？");
  const bool yes = co_await confirmed(title, message);
  if (!yes) co_return;
  const Written before = remember(*device);
  leaveAovAndPlans(device);
  const bool accepted = co_await sendModeOrRestore(device, before, LowMode::veryLow, 0);
  if (!accepted) co_return;
  if (device->supportSmartElectricitySleep.value() == 1) (void)co_await smartSleepOff(device);
  // In this mode only motion detection wakes the device, and the accepted choice also raises the
  // alarm level to 2 and turns push on. The level is set before ControlAlarmPush and the flag
  // before updateDeviceInfo, because both calls are handed the device rather than the new value.
  device->alarmLevel.set(kAlarmLevelAfterDeepSleep);
  if (auto* provider = legacySettings()) (void)co_await provider->ControlAlarmPush(device);
  device->push.set(true);
  if (auto* provider = legacySettings()) {
    const std::string field = "push";
    (void)co_await provider->updateDeviceInfo(device, field);
  }
}

// Unlike the other choices, the main command here is the smart-sleep one, not controlLowPowerMode.
// The question and the test for the current mode apply to Chinese and English only; in other
// languages a tap goes straight to the send, even when the mode is already smart.
QCoro::Task<void> LegacyPowerLogic::clickSleepSmartPower() {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device) co_return;
  const std::string language = language_();
  if (language == "zh" || language == "en") {
    if (device->lowMode.value() == LowMode::smart) co_return;
    QString title;
    QString message;
    // The negation tests whether the record status is present, not whether it is on: a reported
    // false still leads to the continuous-mode wording, unless continuousPowerModeV2 is set.
    if (!device->startOrStopRecordStatus.value() || state_.continuousPowerModeV2.value()) {
      title = language == "zh" ? shell::trKey("确定切换为“常电模式”吗？") : shell::trKey("确定切换为“智能睡眠模式”吗？");
      message = shell::trKey("该模式耗电较快,建议外接电源使用。\n确认是否继续选择此模式？");
    } else {
      title = shell::trKey("确定切换为“持续工作模式”吗？");
      message = shell::trKey("设备不睡眠，一直工作，电池很快就会消耗完。");
    }
    const bool yes = co_await confirmed(title, message);
    if (!yes) co_return;
  }
  const Written before = remember(*device);
  leaveAovAndPlans(device);
  // The mode and the switch are written together because the cards read both: the smart card is
  // marked by the switch, and the other legacy cells lose their mark while it is on.
  device->lowMode.set(LowMode::smart);
  device->smartElectricitySleepSwitch.set(true);
  auto* provider = legacySettings();
  bool accepted = false;
  // Stays false without a provider, so that case also reaches the restore below.
  if (provider) accepted = co_await provider->setSmartElectricitySleep(device, 1, kLegacySmartThreshold);
  if (accepted) co_return;
  restore(*device, before);
  refused();
}

// AOV is sent as the low mode with an AOV argument of 1, where power saving sends the same mode
// with 0. The night-vision change is awaited first and lies outside the remembered fields, so
// restore does not touch it.
QCoro::Task<void> LegacyPowerLogic::controlAllDay() {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device) co_return;
  if (device->night_vision_mode.value() == kLegacyFullColour) {
    const std::optional<bool> answer = co_await notice_();
    if (answer != true) co_return;
    co_await ModePlanCellLogic::switchToSmartNightVision(device);
  }
  const Written before = remember(*device);
  // Tests presence, so a reported 0 becomes 1, while a device without the field keeps it empty.
  // leaveAovAndPlans is not used because it would set the field to 0.
  if (device->aovModeEnable.value()) {
    device->aovModeEnable.set(1);
    core::launch(ModePlanCellLogic::setWorkModelPlanEnable(device, 0), "work-mode plans off");
    device->modeSwitchPlanEnable.set(0);
  }
  const bool accepted = co_await sendModeOrRestore(device, before, LowMode::low, 1);
  if (!accepted) co_return;
  if (smartSleepOffWithSaving(*device)) (void)co_await smartSleepOff(device);
}

}  // namespace pages
