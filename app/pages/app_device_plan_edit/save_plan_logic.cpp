/*
 * Turns the editor's state into a plan, places it in a copy of the kind's list and sends that
 * whole copy. The device model takes the copy over only when the send succeeds, so a failed save
 * leaves the model as it was. planEditSave handles ordinary kinds itself and hands work-mode plans
 * to saveWorkModePlan, which has a stricter time rule and overlap checks. Early ends go through
 * stopWith, which also lowers the saving flag.
 */
#include "pages/app_device_plan_edit/save_plan_logic.h"

#include "model/interface/i_device_setting_provider.h"
#include "pages/app_device_plan_common/plan_form.h"
#include "pages/app_device_plan_common/work_mode_plan_utils.h"
#include "translations/tr.h"
#include "widgets/message_dialog/alert_prompts.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {

using plans::PlanType;

namespace {

// Holds the key, not the text: trKey looks it up at each use.
constexpr const char* kSaveFailed = shell::trNoop("设置失败，请稍后再试");

}  // namespace

SavePlanLogic::SavePlanLogic(AppDevicePlanEditState& state, std::function<model::IDeviceSettingProvider*()> settings)
    : state_(state), settings_(std::move(settings)) {}

std::vector<int64_t> SavePlanLogic::weekdayNumbers() const {
  return plans::weekdayNumbersOf(state_.selectedWeeks.value(), state_.normalWeeks);
}

// An empty message ends the save silently; the false is meant to be co_returned by the caller.
bool SavePlanLogic::stopWith(const QString& message) {
  state_.saveLoading.set(false);
  if (!message.isEmpty()) widgets::showGetSnackBar(message);
  return false;
}

// Works on a copy, so the device's list stays untouched until the device accepts. With A, B, C,
// adding X gives A, B, C, X, and editing index 1 gives A, X, C. The device model must not be null
// here; both callers run after planEditSave has tested it.
std::optional<std::vector<model::PlanModel>> SavePlanLogic::listWith(const model::PlanModel& plan) const {
  std::vector<model::PlanModel> copy = plans::plansOf(plans::planListOf(*state_.deviceModel.value(), state_.planType.value()));
  if (state_.isAdd) {
    copy.push_back(plan);
    return copy;
  }
  const auto index = static_cast<size_t>(state_.selectIndex.value_or(0));
  // The list may have been read again since the editor opened: edit only the plan that
  // was opened, where it was.
  if (!plans::holdsOpenedPlan(copy, index, state_.planModel)) return std::nullopt;
  copy[index] = plan;
  return copy;
}

QCoro::Task<bool> SavePlanLogic::planEditSave() {
  const std::weak_ptr<int> alive = alive_;
  // Raised before the checks, so each way out has to lower it again, except when the editor is
  // already gone.
  state_.saveLoading.set(true);
  const std::vector<int64_t> weekdays = weekdayNumbers();
  // Times are minutes of the day: 7:30 becomes 450.
  const int64_t start = int64_t{state_.startHour.value()} * 60 + state_.startMinute.value();
  const int64_t end = int64_t{state_.endHour.value()} * 60 + state_.endMinute.value();
  const PlanType type = state_.planType.value();
  const model::ModelPtr device = state_.deviceModel.value();
  if (!device) co_return stopWith({});
  // Branches before the checks below because work-mode plans make their own.
  if (plans::isWorkModeType(type)) co_return co_await saveWorkModePlan(start, end, weekdays);
  // Only equal times are refused here; an end before the start, such as 22:00 to 06:00 (1320 and
  // 360), goes on to fromPlans.
  if (start == end) co_return stopWith(shell::trKey("开始时间和结束时间不能相同"));
  if (weekdays.empty()) co_return stopWith(shell::trKey("请选择对应的周"));
  if (plans::planTypeRow(type).send == plans::PlanSend::none) co_return stopWith({});

  const auto plan = model::PlanModel::fromPlans(start, end, weekdays, device->id);
  if (!plan.ok()) co_return stopWith(shell::trKey(kSaveFailed));
  const auto copy = listWith(*plan.value);
  model::IDeviceSettingProvider* settings = settings_();
  // Without a copy the opened plan is no longer at its index; then, as without a provider, nothing
  // is sent.
  if (!copy || !settings) co_return stopWith(shell::trKey(kSaveFailed));
  model::IntList words;
  for (const auto& p : *copy) words.push_back(p.sum.value_or(-1));
  const bool ok = co_await plans::sendPlanSlots(*settings, device, type, plans::padToSlots(std::move(words)),
                                                plans::planTypeRow(type).saveValue);
  // Needs only the local device and copy, so it runs before the alive test and also after the
  // editor has closed.
  if (ok) plans::planListOf(*device, type).assign(plans::pointersOf(*copy));
  if (alive.expired()) co_return ok;
  if (!ok) co_return stopWith(shell::trKey(kSaveFailed));
  state_.saveLoading.set(false);
  co_return true;
}

// The weekdays are taken by value, so the coroutine owns them across its awaits.
QCoro::Task<bool> SavePlanLogic::saveWorkModePlan(int64_t start, int64_t end, std::vector<int64_t> weekdays) {
  using namespace plans::WorkModePlanUtils;
  const std::weak_ptr<int> alive = alive_;
  const model::ModelPtr device = state_.deviceModel.value();
  // Stricter than for other kinds: 22:00 to 06:00 is refused here, so a work-mode plan cannot run
  // past midnight.
  if (end <= start) co_return stopWith(shell::trKey("请选择开始时间大于结束时间"));
  if (weekdays.empty()) co_return stopWith(shell::trKey("请选择对应的周"));
  const PlanType type = state_.planType.value();
  const int64_t mode = plans::modeTypeOf(type);
  const int64_t interval = selectedAovInterval(*device, state_.selectedIndexAOV->value());
  const std::vector<model::PlanModel> existing = plans::plansOf(device->actionPlansWorkMode);
  // Tells the overlap checks which existing plan is being edited; empty when a plan is added.
  const std::optional<size_t> edited =
      state_.isAdd ? std::nullopt : std::optional<size_t>(static_cast<size_t>(state_.selectIndex.value_or(0)));
  const plans::WorkModeSpan span{start, end, weekdays, mode, interval};
  if (overlapsOtherMode(existing, span, edited) ||
      (type == PlanType::aov && overlapsAovWithOtherInterval(existing, span, edited))) {
    // Lowered before the notice is awaited, since no member is used after it and so no alive test
    // is needed.
    state_.saveLoading.set(false);
    // Temporaries stay out of co_await expressions: this compiler may destroy them twice.
    const QString notice = shell::trKey("该时间段设置已存在，无需重新添加");
    (void)co_await widgets::showSameTimeMessageDialog(notice);
    co_return false;
  }
  // The interval is stored for AOV plans only; other modes carry 0.
  const auto plan = model::PlanModel::fromPlans(start, end, weekdays, device->id, mode,
                                                type == PlanType::aov ? interval : 0);
  if (!plan.ok()) co_return stopWith(shell::trKey(kSaveFailed));
  const auto copy = listWith(*plan.value);
  model::IDeviceSettingProvider* settings = settings_();
  if (!copy || !settings) co_return stopWith(shell::trKey(kSaveFailed));
  const auto payload = buildPayload(*copy);
  const auto json = [](const model::IntList& list) { return model::JsonList(list.begin(), list.end()); };
  // A saved list holds at least this plan, so the last argument is 1, and the model's switch is
  // set to match on success.
  const bool ok = co_await settings->setWorkModePlan(device, json(payload.records), json(payload.modeTypes),
                                                     json(payload.wakeIntervals), 1);
  if (ok) {
    device->actionPlansWorkMode.assign(plans::pointersOf(*copy));
    device->modeSwitchPlanEnable.set(1);
  }
  if (alive.expired()) co_return ok;
  if (!ok) co_return stopWith(shell::trKey(kSaveFailed));
  state_.saveLoading.set(false);
  co_return true;
}

}  // namespace pages
