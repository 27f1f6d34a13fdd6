/*
 * Fills the dialog's state from the route arguments and registers the controller's parts for the
 * views. onInit() picks the argument source, load() copies the arguments and the edited plan into
 * the state, and the parts work on that same state. Without usable arguments the state keeps its
 * defaults, 00:00 to 23:59.
 */
#include "pages/app_action_plan/app_action_plan_logic.h"

#include <QStringList>

#include "core/navigator.h"
#include "model/interface/i_device_setting_provider.h"
#include "pages/app_device_plan_common/plan_form.h"
#include "widgets/message_dialog/navigator_dialog.h"

namespace pages {

namespace {

// Passed to the save and delete parts as a function, so the provider is looked up when they call
// it, not at construction; it may be null.
model::IDeviceSettingProvider* settings() { return core::tryFind<model::IDeviceSettingProvider>(); }

}  // namespace

AppActionPlanLogic::AppActionPlanLogic(std::any argsData)
    : args_(std::move(argsData)),
      picker_time_(state()),
      week_widget_(state()),
      save_button_(state(), &settings, &widgets::dialogPageBack),
      delete_button_(state(), &settings, &widgets::dialogPageBack) {
  lazyPut<SaveButtonLogic>(save_button_);
  lazyPut<WeekWidgetLogic>(week_widget_);
  lazyPut<TimeWidgetLogic>(time_widget_);
  lazyPut<PickerTimeLogic>(picker_time_);
  lazyPut<DeleteButtonLogic>(delete_button_);
}

void AppActionPlanLogic::onInit() {
  SuperPutController::onInit();
  state().isFoldingScreenMode = true;
  // The initial route of the dialog's navigator carries none: the dialog's route does.
  const std::any* args = &args_;
  // The root navigator's arguments serve only when the constructor was given none.
  if (!args->has_value() && core::Navigator::root()) args = &core::Navigator::root()->arguments();
  // The pointer form of any_cast gives null for another type instead of throwing, so foreign
  // arguments are ignored.
  if (const auto* given = std::any_cast<AppActionPlanArgs>(args)) load(*given);
  picker_time_.onInit();
}

void AppActionPlanLogic::load(const AppActionPlanArgs& args) {
  auto& s = state();
  s.deviceModel = args.model;
  s.isAdd = args.isAdd;
  s.selectIndex = args.selectIndex;
  s.planType = args.planType;
  if (s.isAdd || !args.model) return;
  const auto& list = plans::planListOf(*args.model, s.planType).value();
  // The null test comes last because it indexes the list, which needs the range checks first.
  if (args.selectIndex < 0 || static_cast<size_t>(args.selectIndex) >= list.size() ||
      !list[static_cast<size_t>(args.selectIndex)])
    return;
  s.planModel = *list[static_cast<size_t>(args.selectIndex)];
  const plans::PlanTimes times = plans::timesOf(*s.planModel);
  s.startHour.set(times.startHour);
  s.startMinute.set(times.startMinute);
  s.endHour.set(times.endHour);
  s.endMinute.set(times.endMinute);
  // The labels must match the texts in normalWeeks, because the page lights a chip by comparing
  // text.
  s.selectedWeeks.assign(plans::weekLabelsOf(*s.planModel, s.normalWeeks));
}

}  // namespace pages
