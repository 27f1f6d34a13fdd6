/*
 * Reads, switches and edits the device's work-mode plans for the plan card. The three read methods
 * ask the settings provider only when the device reports the matching ability, and do nothing
 * without a device or provider. A card click opens the plan dialog when no plan is stored.
 * Otherwise it may first ask about night vision, then sets the switch in the model and sends it
 * together with the stored plans. The dialog and the question are reached through replaceable
 * callbacks, so the click flow does not depend on real windows.
 */
#include "pages/app_device_working_mode/mode_plan_cell_logic.h"

#include <QString>
#include <chrono>

#include "core/clock.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_plan_common/plan_type.h"
#include "pages/app_device_plan_common/work_mode_plan_utils.h"
#include "pages/app_device_plan_list/app_device_plan_list_args.h"
#include "pages/app_device_working_mode/app_device_working_mode_state.h"
#include "translations/tr.h"
#include "widgets/message_dialog/alert_prompts.h"
#include "widgets/message_dialog/navigator_dialog.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace mode_plan_cell {
namespace {

using namespace std::chrono_literals;
constexpr auto kNightVisionPause = 500ms;
constexpr int64_t kFullColour = 1;
constexpr int64_t kSmart = 2;
constexpr int64_t kV2AovBit = 0x10;

model::IDeviceSettingProvider* modePlanSettings() { return core::tryFind<model::IDeviceSettingProvider>(); }

// An aovModeEnable that holds a value counts whatever that value is: its presence shows the
// ability, not that AOV is on.
bool hasAov(const model::DeviceModel& device) {
  return device.aovModeEnable.value().has_value() || device.isSupportAov.value();
}

// True when AOV runs outside the plans or in at least one stored plan. Null plan entries are
// skipped, and whether a plan is switched on is not looked at.
bool aovInvolved(const model::DeviceModel& device) {
  if (device.outPlanMode.value() == ModePlanCellLogic::kAovModeType) return true;
  for (const auto& plan : device.actionPlansWorkMode.value())
    if (plan && plan->modeType == ModePlanCellLogic::kAovModeType) return true;
  return false;
}

QCoro::Task<void> openPlanDialog(std::shared_ptr<model::DeviceModel> device) {
  widgets::NavigatorDialogSpec spec;
  spec.size = widgets::kPlanDialogSize;
  spec.initialRoute = QStringLiteral("/device_plan_list");
  spec.arguments = AppDevicePlanListArgs{device, plans::PlanType::lowPower, "DorWorkMode"};
  spec.navigatorId = widgets::kPlanNavigatorId;
  (void)co_await widgets::openNavigatorDialog(std::move(spec));
}

}  // namespace
}  // namespace mode_plan_cell

using namespace mode_plan_cell;

ModePlanCellLogic::ModePlanCellLogic(AppDeviceWorkingModeState& state)
    : state_(state), question_(&widgets::showPlanQuanCaiToZhiNengMessageDialog), opener_(&openPlanDialog) {}

QCoro::Task<void> ModePlanCellLogic::getWorkModePlanCgi(std::shared_ptr<model::DeviceModel> device) {
  if (!device) co_return;
  // The plans are read if any one of the three abilities is there; an absent support value
  // compares unequal to 1 and so counts as no.
  if (!hasAov(*device) && device->supportWorkModePlan.value() != 1 && device->supportWorkModePlanV2.value() != 1)
    co_return;
  if (auto* provider = modePlanSettings()) (void)co_await provider->getWorkModePlan(device);
}

QCoro::Task<void> ModePlanCellLogic::getOutPlanModeCgi(std::shared_ptr<model::DeviceModel> device) {
  if (!device || !hasAov(*device)) co_return;
  if (auto* provider = modePlanSettings()) (void)co_await provider->getOutPlanMode(device);
}

QCoro::Task<void> ModePlanCellLogic::getOutPlanWakeIntervalCgi(std::shared_ptr<model::DeviceModel> device) {
  if (!device) co_return;
  // Bit test, not equality: 0x12 & 0x10 gives 0x10 and passes, while 0x0F gives 0 and does not.
  // This lets a device qualify through its V2 mode mask even when hasAov is false.
  const bool v2Aov = device->supportWorkModeV2 && (*device->supportWorkModeV2 & kV2AovBit) != 0;
  if (!hasAov(*device) && !v2Aov) co_return;
  if (auto* provider = modePlanSettings()) (void)co_await provider->getOutPlanWakeInterval(device);
}

// Sends the whole plan set again with the new switch value, built by buildPayload as parallel
// lists. The result is the provider's answer; a missing device or provider is false, so the caller
// can take its mark back.
QCoro::Task<bool> ModePlanCellLogic::setWorkModelPlanEnable(std::shared_ptr<model::DeviceModel> device,
                                                            int64_t enable) {
  if (!device) co_return false;
  const std::vector<model::PlanModel> plans = plans::plansOf(device->actionPlansWorkMode);
  // Tested before the provider lookup, so having nothing to send is a success even without a
  // provider.
  if (plans.empty()) co_return true;
  auto* provider = modePlanSettings();
  if (!provider) co_return false;
  const plans::WorkModePlanPayload payload = plans::WorkModePlanUtils::buildPayload(plans);
  const auto json = [](const model::IntList& list) { return model::JsonList(list.begin(), list.end()); };
  model::JsonList records = json(payload.records);
  model::JsonList modeTypes = json(payload.modeTypes);
  model::JsonList intervals = json(payload.wakeIntervals);
  co_return co_await provider->setWorkModePlan(device, records, modeTypes, intervals, enable);
}

// Needs a non-null device. Each provider call carries only the device, so the new value has to be
// in the model before the call. The answers are ignored, and the second step runs even if the
// first was refused.
QCoro::Task<void> ModePlanCellLogic::switchToSmartNightVision(std::shared_ptr<model::DeviceModel> device) {
  device->night_vision_mode.set(kSmart);
  if (auto* provider = modePlanSettings()) (void)co_await provider->fullColorNightMode(device);
  co_await core::sleepFor(kNightVisionPause);
  device->nightMode.set(true);
  // Looked up afresh, because the earlier pointer was not kept across the pause.
  if (auto* provider = modePlanSettings()) (void)co_await provider->nightMode(device);
}

QCoro::Task<void> ModePlanCellLogic::clickWorkPlan() {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device) co_return;
  if (device->actionPlansWorkMode.empty()) {
    co_await _openWorkModePlanList();
    co_return;
  }
  // Only full-colour night vision combined with AOV needs the question. A device on smart night
  // vision, or with no AOV inside or outside its plans, goes straight to the switch.
  if (device->night_vision_mode.value() == kFullColour && aovInvolved(*device)) {
    const std::optional<bool> answer = co_await question_();
    // Dismissing the question gives an empty answer, which also differs from true, so both "no"
    // and closing it stop here with nothing changed.
    if (answer != true) co_return;
    co_await switchToSmartNightVision(device);
  }
  // Kept as an optional so that a refusal can bring back "not known" as well as 0 or 1.
  const std::optional<int64_t> previous = device->modeSwitchPlanEnable.value();
  device->modeSwitchPlanEnable.set(1);
  const bool accepted = co_await setWorkModelPlanEnable(device, 1);
  if (accepted) co_return;
  // Put back only while the mark is still the 1 set above; a value that arrived during the wait is
  // newer and stays.
  if (device->modeSwitchPlanEnable.value() == 1) device->modeSwitchPlanEnable.set(previous);
  widgets::showGetSnackBar(shell::trKey("设置失败"));
}

QCoro::Task<void> ModePlanCellLogic::_openWorkModePlanList() {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device || !opener_) co_return;
  co_await opener_(device);
}

QString outPlanModeName(const model::DeviceModel& device, const std::string& language) {
  // Mode 3 has three names: with startOrStopRecordStatus true it reads like mode 5, otherwise the
  // language decides. The language is compared exactly, so "zh" matches but "zh_CN" would take the
  // other name. Numbers not listed share the default name.
  switch (device.outPlanMode.value()) {
    case 2: return shell::trKey("AOV模式");
    case 3:
      if (device.startOrStopRecordStatus.value()) return shell::trKey("持续工作模式");
      return language == "zh" ? shell::trKey("常电模式") : shell::trKey("智能睡眠模式");
    case 4: return shell::trKey("超级省电模式");
    case 5: return shell::trKey("持续工作模式");
    default: return shell::trKey("省电模式");
  }
}

}  // namespace pages
