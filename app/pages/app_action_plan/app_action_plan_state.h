// What the record-plan dialog's views follow.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/rx.h"
#include "model/records/plan_model.h"
#include "pages/app_device_plan_common/plan_type.h"

namespace pages {

class AppActionPlanState {
 public:
  static constexpr const char* kTypeName = "AppActionPlanState";

  bool isAdd = false;
  model::ModelPtr deviceModel;
  // The plan that was opened: a save or a deletion touches it only while the list
  // still holds it at its place.
  std::optional<model::PlanModel> planModel;
  std::optional<int> selectIndex;
  plans::PlanType planType = plans::PlanType::none;
  core::Rx<int> startHour{0};
  core::Rx<int> startMinute{0};
  core::Rx<int> endHour{23};
  core::Rx<int> endMinute{59};
  std::vector<int> hours;
  std::vector<int> minutes;
  // "周日" ... "周六" translated, Sunday first: index 0 is weekday 7.
  std::vector<QString> normalWeeks;
  core::RxList<QString> selectedWeeks;  // in the order chosen (or loaded)
  core::Rx<bool> saveLoading{false};
  core::Rx<bool> deleteLoading{false};
  bool isFoldingScreenMode = false;

  AppActionPlanState();
};

}  // namespace pages
