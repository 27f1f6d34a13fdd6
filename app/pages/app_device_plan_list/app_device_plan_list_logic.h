// The plan list's controller: takes the arguments, starts the kind's loaders (the
// device model's lists redraw the page as replies fill them), opens the editor on a
// card or for a new plan on the plan dialog's navigator, and keeps the 21-plan limit.
#pragma once

#include <QWidget>

#include "core/super_put_controller.h"
#include "pages/app_device_plan_list/app_device_plan_list_args.h"
#include "pages/app_device_plan_list/app_device_plan_list_state.h"

namespace pages {

class AppDevicePlanListLogic : public core::SuperPutController<AppDevicePlanListState> {
 public:
  static constexpr const char* kTypeName = "AppDevicePlanListLogic";

  explicit AppDevicePlanListLogic(std::any argsData = {});

  void onInit() override;

  // The shown kind's list (empty when the page has no device).
  size_t planCount() const;
  bool getShowBottom() const;

  // Opens the editor on the plan at `index` of the shown list (a privacy card on the
  // privacy list). False when no plan dialog's navigator is there to push on.
  bool cellPlainEdit(int index);
  bool privacyeditPlan(int index);
  // Opens the editor for a new plan. From the add bar (`fromBar`) a full list shows
  // "最多只能添加21个定时计划" in `page` and opens nothing; the empty view's button adds
  // without that check.
  bool addPlan(QWidget* page, bool fromBar);

 private:
  void startLoaders();
  bool openEditor(bool isAdd, int index, plans::PlanType type);
};

}  // namespace pages
