// The plan list's controller: takes the arguments, starts the kind's loaders (the
// device model's lists redraw the page as replies fill them), opens the editor on a
// card or for a new plan on the plan dialog's navigator, and keeps the 21-plan limit.
// Each view finds it under that view's role (plan_list_roles.h), registered at
// construction in the order PrivacyPlay, PlanCell, NoPlan, RecordtimePlan, MotionPlan,
// HumanPlan, TopTitle and removed by onClose.
#pragma once

#include <QWidget>

#include "core/super_put_controller.h"
#include "pages/app_device_plan_list/app_device_plan_list_args.h"
#include "pages/app_device_plan_list/app_device_plan_list_state.h"
#include "pages/app_device_plan_list/plan_list_roles.h"

namespace pages {

class AppDevicePlanListLogic : public core::SuperPutController<AppDevicePlanListState>,
                               public PrivacyPlayLogic,
                               public PlanCellLogic,
                               public NoPlanLogic,
                               public RecordtimePlanLogic,
                               public MotionPlanLogic,
                               public HumanPlanLogic,
                               public TopTitleLogic {
 public:
  static constexpr const char* kTypeName = "AppDevicePlanListLogic";

  explicit AppDevicePlanListLogic(std::any argsData = {});

  void onInit() override;

  // The shown kind's list (empty when the page has no device).
  size_t planCount() const;
  bool getShowBottom() const;

  plans::PlanType shownPlanType() const override { return state().planType; }
  std::vector<model::PlanModel> shownPlans() const override;
  const std::vector<QString>& normalWeeks() const override { return state().normalWeeks; }
  QString planModeName(const model::PlanModel& plan) const override;
  bool isShowNextDay(const model::PlanModel& plan) const override;

  // Opens the editor on the plan at `index` of the shown list (a privacy card on the
  // privacy list). False when no plan dialog's navigator is there to push on.
  bool cellPlainEdit(int index) override;
  bool privacyeditPlan(int index) override;
  // The add bar and the empty view's button (see NoPlanLogic).
  bool addPlan(QWidget* page, bool fromBar) override;

 private:
  void initPut();
  void startLoaders();
  bool openEditor(bool isAdd, int index, plans::PlanType type);
};

}  // namespace pages
