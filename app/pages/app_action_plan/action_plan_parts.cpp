/*
 * Turns the dialog's wheel and weekday choices into plan words and sends them to the device. The
 * parts share one state object: the wheels and chips write it, and saving or deleting reads it.
 * Both writes work on a copy of the device's plan list, check that the opened plan is still in its
 * place, send the full set of slots and then wait. Only an accepted write changes the device model
 * and closes the dialog.
 */
#include "pages/app_action_plan/action_plan_parts.h"

#include <algorithm>

#include "model/interface/i_device_setting_provider.h"
#include "pages/app_device_plan_common/plan_form.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {

using plans::PlanType;

void PickerTimeLogic::onInit() {
  // Emptied first so that a repeated call doesn't double the lists. Each value equals its index,
  // which is why a stored hour or minute serves directly as a wheel position.
  state_.hours.clear();
  state_.minutes.clear();
  for (int h = 0; h < 24; ++h) state_.hours.push_back(h);
  for (int m = 0; m < 60; ++m) state_.minutes.push_back(m);
  startHourController.jumpToItem(state_.startHour.value());
  startMinuteController.jumpToItem(state_.startMinute.value());
  endHourController.jumpToItem(state_.endHour.value());
  endMinuteController.jumpToItem(state_.endMinute.value());
}

bool PickerTimeLogic::isNextDay() const {
  const int sh = state_.startHour.value(), eh = state_.endHour.value();
  // 22:00 to 06:00 is the next day because 6 < 22; within the same hour the minutes decide.
  return eh < sh || (eh == sh && state_.startMinute.value() >= state_.endMinute.value());
}

void WeekWidgetLogic::selectWeeks(const QString& label) {
  plans::toggleLabel(state_.selectedWeeks, label);
}

bool actionPlanSends(PlanType type) {
  switch (type) {
    case PlanType::motion:
    case PlanType::human:
    case PlanType::pir:
    case PlanType::privacy:
    case PlanType::record:
    case PlanType::recordMotion: return true;
    default: return false;
  }
}

std::pair<int64_t, int64_t> SaveButtonLogic::minutes() const {
  const int64_t start = int64_t{state_.startHour.value()} * 60 + state_.startMinute.value();
  // Only the end is shifted, so 00:00 to 00:00 becomes {0, 1440}, a whole day instead of an empty
  // span.
  const int64_t endHour = state_.endHour.value() == 0 ? 24 : state_.endHour.value();
  return {start, endHour * 60 + state_.endMinute.value()};
}

QCoro::Task<bool> SaveButtonLogic::save() {
  // Taken before the wait, since alive_ can't be read once this part is gone.
  const std::weak_ptr<int> alive = alive_;
  state_.saveLoading.set(true);
  const std::vector<int64_t> weekdays = plans::weekdayNumbersOf(state_.selectedWeeks.value(), state_.normalWeeks);
  const auto [start, end] = minutes();
  const model::ModelPtr device = state_.deviceModel;
  if (weekdays.empty()) {
    state_.saveLoading.set(false);
    widgets::showGetSnackBar(shell::trKey("请选择对应的周"));
    co_return false;
  }
  if (!device || !actionPlanSends(state_.planType)) {
    state_.saveLoading.set(false);
    co_return false;
  }
  std::vector<model::PlanModel> list = plans::plansOf(plans::planListOf(*device, state_.planType));
  const auto plan = model::PlanModel::fromPlans(start, end, weekdays, device->id);
  const auto index = static_cast<size_t>(state_.selectIndex.value_or(0));
  // The list may have been read again while the dialog was open: edit only the plan
  // that was opened, where it was.
  if (!plan.ok() || (!state_.isAdd && !plans::holdsOpenedPlan(list, index, state_.planModel))) {
    state_.saveLoading.set(false);
    widgets::showGetSnackBar(shell::trKey("设置失败，请稍后再试"));
    co_return false;
  }
  if (state_.isAdd) list.push_back(*plan.value);
  else list[index] = *plan.value;
  model::IntList words;
  // A plan without a word is sent as -1, the value deletion uses for an emptied slot.
  for (const auto& p : list) words.push_back(p.sum.value_or(-1));
  model::IDeviceSettingProvider* settings = settings_();
  // Copied because the state must not be read after the wait until the part is known to exist.
  const PlanType type = state_.planType;
  const bool ok = settings && co_await plans::sendPlanSlots(*settings, device, type, plans::padToSlots(std::move(words)),
                                                            plans::planTypeRow(type).saveValue);
  // Done before the alive check: the device has taken the list, so its model must follow even if
  // the dialog is gone.
  if (ok) plans::planListOf(*device, type).assign(plans::pointersOf(list));
  if (alive.expired()) co_return ok;
  state_.saveLoading.set(false);
  if (!ok) co_return false;  // the dialog stays with the chosen values
  close_dialog_();
  co_return true;
}

QCoro::Task<bool> DeleteButtonLogic::deleteClick() {
  const std::weak_ptr<int> alive = alive_;
  state_.deleteLoading.set(true);
  const model::ModelPtr device = state_.deviceModel;
  const PlanType type = state_.planType;
  if (!device || !actionPlanSends(type)) {
    state_.deleteLoading.set(false);
    co_return false;
  }
  const std::vector<model::PlanModel> list = plans::plansOf(plans::planListOf(*device, type));
  const auto index = static_cast<size_t>(state_.selectIndex.value_or(0));
  if (!plans::holdsOpenedPlan(list, index, state_.planModel)) {
    state_.deleteLoading.set(false);
    widgets::showGetSnackBar(shell::trKey("设置失败，请稍后再试"));
    co_return false;
  }
  model::IntList words;
  for (const auto& p : list) words.push_back(p.sum.value_or(-1));
  words = plans::padToSlots(std::move(words));
  // Emptying one word instead of erasing it keeps the later plans in their slots: A, B, C with
  // index 1 is sent as A, -1, C.
  words[index] = -1;
  model::IDeviceSettingProvider* settings = settings_();
  const bool ok =
      settings && co_await plans::sendPlanSlots(*settings, device, type, std::move(words), plans::planTypeRow(type).deleteValue);
  if (ok) plans::planListOf(*device, type).removeAt(index);
  // Past this point state_ and close_dialog_ are used, so a vanished part has to return here.
  if (alive.expired()) co_return ok;
  state_.deleteLoading.set(false);
  if (!ok) co_return false;
  close_dialog_();
  co_return true;
}

}  // namespace pages
