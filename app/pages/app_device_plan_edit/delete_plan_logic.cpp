/*
 * Asks for confirmation, checks that the opened plan is still at its index, sends the kind's slots
 * with that one blanked, and changes the device model only after a successful answer. Work-mode
 * plans branch off to a payload of three lists. Both paths raise the saving flag before the send
 * and lower it before closing the dialog. After an await the members are used only once the alive
 * token has been tested.
 */
#include "pages/app_device_plan_edit/delete_plan_logic.h"

#include "core/clock.h"
#include "model/interface/i_device_setting_provider.h"
#include "pages/app_device_plan_common/work_mode_plan_utils.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {

using plans::PlanType;

namespace {

constexpr std::chrono::milliseconds kDeletedMessageDelay{100};

}  // namespace

DeletePlanLogic::DeletePlanLogic(AppDevicePlanEditState& state, std::function<model::IDeviceSettingProvider*()> settings,
                                 Confirm confirm, std::function<void()> closeDialog)
    : state_(state), settings_(std::move(settings)), confirm_(std::move(confirm)), close_dialog_(std::move(closeDialog)) {}

// Ends a failed deletion in one step: callers co_return its false. It is also called before the
// saving flag is raised, where clearing it changes nothing.
bool DeletePlanLogic::failWith(const char* key) {
  state_.saveLoading.set(false);
  widgets::showGetSnackBar(shell::trKey(key));
  return false;
}

QCoro::Task<bool> DeletePlanLogic::deleteClick() {
  // A local weak copy lives in the coroutine's frame, so it can still be tested when this object
  // is gone.
  const std::weak_ptr<int> alive = alive_;
  const PlanType type = state_.planType.value();
  const bool workMode = plans::isWorkModeType(type);
  // Temporaries stay out of co_await expressions: this compiler may destroy them twice.
  const QString question = workMode ? shell::trKey("确定要删除该工作模式计划吗？") : QString();
  const auto answer = co_await confirm_(question);
  // An empty answer also differs from true, so a dismissed question keeps the plan just as a
  // refusal does.
  if (answer != true || alive.expired()) co_return false;
  const model::ModelPtr device = state_.deviceModel.value();
  if (!device) co_return false;
  std::vector<model::PlanModel> list = plans::plansOf(plans::planListOf(*device, type));
  const auto index = static_cast<size_t>(state_.selectIndex.value_or(0));
  // The list may have been read again while the editor was open: delete only the plan
  // that was opened, where it was.
  if (!plans::holdsOpenedPlan(list, index, state_.planModel))
    co_return failWith("设置失败，请稍后再试");
  if (workMode) co_return co_await deleteWorkModePlan(std::move(list), index);

  const plans::PlanTypeRow& row = plans::planTypeRow(type);
  // A kind that has no way of sending ends here without a message.
  if (row.send == plans::PlanSend::none) co_return false;
  model::IDeviceSettingProvider* settings = settings_();
  if (!settings) co_return failWith("删除失败，请稍后再试");
  state_.saveLoading.set(true);
  model::IntList words;
  for (const auto& plan : list) words.push_back(plan.sum.value_or(-1));
  words = plans::padToSlots(std::move(words));
  // Emptied rather than erased, so the plans after it keep their slots: sums 5, 7, 9 with index 1
  // go out as 5, -1, 9 before the padding.
  words[index] = -1;
  const bool ok = co_await plans::sendPlanSlots(*settings, device, type, std::move(words), row.deleteValue);
  // Comes before the alive test and uses only locals, so the model follows the device even if the
  // editor has closed.
  if (ok) plans::planListOf(*device, type).removeAt(index);
  if (alive.expired()) co_return ok;
  if (!ok) co_return failWith("删除失败，请稍后再试");
  state_.saveLoading.set(false);
  close_dialog_();
  co_return true;
}

// Expects an index already checked against the list, as deleteClick does.
QCoro::Task<bool> DeletePlanLogic::deleteWorkModePlan(std::vector<model::PlanModel> plans, size_t index) {
  const std::weak_ptr<int> alive = alive_;
  const model::ModelPtr device = state_.deviceModel.value();
  model::IDeviceSettingProvider* settings = settings_();
  if (!settings) co_return failWith("删除失败，请稍后再试");
  state_.saveLoading.set(true);
  auto payload = plans::WorkModePlanUtils::buildPayload(plans);
  // The three lists run in parallel, one entry per plan, so the same index is blanked in each. The
  // pointers make the change reach the payload itself.
  for (auto* list : {&payload.records, &payload.modeTypes, &payload.wakeIntervals}) (*list)[index] = -1;
  // Taken before the removal: one plan sends 0 as the last argument and later clears the model's
  // switch, two plans send 1.
  const bool only = plans.size() == 1;
  const auto json = [](const model::IntList& list) { return model::JsonList(list.begin(), list.end()); };
  const bool ok = co_await settings->setWorkModePlan(device, json(payload.records), json(payload.modeTypes),
                                                     json(payload.wakeIntervals), only ? 0 : 1);
  if (ok) {
    device->actionPlansWorkMode.removeAt(index);
    if (only) device->modeSwitchPlanEnable.set(0);
  }
  if (alive.expired()) co_return ok;
  if (!ok) co_return failWith("删除失败，请稍后再试");
  state_.saveLoading.set(false);
  close_dialog_();
  // The dialog (and with it this controller) goes on the next turn: nothing of it is used below.
  co_await core::sleepFor(kDeletedMessageDelay);
  widgets::showGetSnackBar(shell::trKey("删除成功"));
  co_return true;
}

}  // namespace pages
