// What the plan editor's views follow.
#pragma once

#include <QString>
#include <any>
#include <memory>
#include <optional>
#include <vector>

#include "core/rx.h"
#include "model/records/plan_model.h"
#include "pages/app_device_plan_common/plan_type.h"

namespace pages {

class AppDevicePlanEditState {
 public:
  static constexpr const char* kTypeName = "AppDevicePlanEditState";

  core::Rx<model::ModelPtr> deviceModel;
  std::any argsData;
  // "周日" ... "周六" translated, Sunday first: index 0 is weekday 7.
  std::vector<QString> normalWeeks;
  core::RxList<QString> selectedWeeks;  // in the order chosen (or loaded)
  core::Rx<int> startHour{0};
  core::Rx<int> startMinute{0};
  core::Rx<int> endHour{23};
  core::Rx<int> endMinute{59};
  std::vector<int> hours;
  std::vector<int> minutes;
  core::Rx<bool> saveLoading{false};
  core::Rx<plans::PlanType> planType{plans::PlanType::none};
  // Shared with the AOV interval page, which writes the chosen row into it.
  std::shared_ptr<core::Rx<int>> selectedIndexAOV = std::make_shared<core::Rx<int>>(0);
  bool isAdd = false;
  std::optional<int> selectIndex;
  // The plan that was opened: a save edits it only while the list still holds it at
  // its place (a reload may replace the list while the editor is open).
  std::optional<model::PlanModel> planModel;
  bool isFoldingScreenMode = false;

  AppDevicePlanEditState();
};

}  // namespace pages
