#include "pages/app_device_plan_edit/app_device_plan_edit_logic.h"

#include <QStringList>

#include "core/navigator.h"
#include "model/interface/i_device_setting_provider.h"
#include "pages/app_device_plan_common/plan_form.h"
#include "pages/app_device_plan_common/work_mode_plan_utils.h"
#include "pages/app_device_plan_edit/delete_confirm_dialog.h"
#include "pages/app_device_plan_edit/work_mode_options_dialog.h"
#include "widgets/message_dialog/alert_prompts.h"
#include "widgets/message_dialog/navigator_dialog.h"

namespace pages {

AppDevicePlanEditLogic::AppDevicePlanEditLogic(std::any argsData, DeletePlanLogic::Confirm confirm,
                                               WorkModePlanLogic::ShowOptions showOptions,
                                               WorkModePlanLogic::AskNightVision askNightVision)
    : start_end_(state()),
      week_widgets_(state()),
      save_plan_(state(), [] { return core::tryFind<model::IDeviceSettingProvider>(); }),
      delete_plan_(
          state(), [] { return core::tryFind<model::IDeviceSettingProvider>(); },
          confirm ? std::move(confirm) : DeletePlanLogic::Confirm(&showDeletePlanDialog), &widgets::dialogPageBack),
      work_mode_(
          state(), [] { return core::tryFind<model::IDeviceSettingProvider>(); },
          showOptions ? std::move(showOptions) : WorkModePlanLogic::ShowOptions(&showWorkModeOptions),
          askNightVision ? std::move(askNightVision)
                         : WorkModePlanLogic::AskNightVision(&widgets::showPlanQuanCaiToZhiNengMessageDialog)) {
  state().argsData = std::move(argsData);
  // Last part first, as the sub-views look them up.
  lazyPut<WorkModePlanLogic>(work_mode_);
  lazyPut<DeletePlanLogic>(delete_plan_);
  lazyPut<SavePlanLogic>(save_plan_);
  lazyPut<WeekWidgetsLogic>(week_widgets_);
  lazyPut<StartEndLogic>(start_end_);
}

void AppDevicePlanEditLogic::onInit() {
  SuperPutController::onInit();
  state().isFoldingScreenMode = true;
  const std::any* args = &state().argsData;
  if (!args->has_value() && core::Navigator::root()) args = &core::Navigator::root()->arguments();
  if (const auto* edit = std::any_cast<AppDevicePlanEditArgs>(args)) load(*edit);
  start_end_.onInit();
}

void AppDevicePlanEditLogic::load(const AppDevicePlanEditArgs& args) {
  auto& s = state();
  s.deviceModel.set(args.model);
  s.isAdd = args.isAdd;
  s.selectIndex = args.selectIndex;
  s.planType.set(args.planType.value_or(plans::PlanType::none));
  if (s.isAdd || !args.model) return;
  const auto& list = plans::planListOf(*args.model, s.planType.value()).value();
  const auto index = static_cast<size_t>(args.selectIndex);
  if (index >= list.size() || !list[index]) return;
  s.planModel = *list[index];
  const model::PlanModel& plan = *s.planModel;
  if (plans::isWorkModeType(s.planType.value())) {
    s.planType.set(plans::workModeTypeOf(plan.modeType));
    s.selectedIndexAOV->set(plans::WorkModePlanUtils::selectedAovIndex(*args.model, plan.wakeInterval));
  }
  const plans::PlanTimes times = plans::timesOf(plan);
  s.startHour.set(times.startHour);
  s.startMinute.set(times.startMinute);
  s.endHour.set(times.endHour);
  s.endMinute.set(times.endMinute);
  s.selectedWeeks.assign(plans::weekLabelsOf(plan, s.normalWeeks));
}

}  // namespace pages
