// The plan editor's save: builds the kind's whole list again with the new or changed
// plan, sends its 21 slots (work-mode plans with their modes and intervals, after the
// two conflict checks), and replaces the device model's list only once the device
// accepted it.
#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>
#include <vector>

#include "pages/app_device_plan_edit/app_device_plan_edit_state.h"

namespace model {
class IDeviceSettingProvider;
}

namespace pages {

class SavePlanLogic {
 public:
  static constexpr const char* kTypeName = "SavePlanLogic";

  // `settings` is looked up at each save; null then fails the save.
  SavePlanLogic(AppDevicePlanEditState& state, std::function<model::IDeviceSettingProvider*()> settings);

  QCoro::Task<bool> planEditSave();

  // The weekday numbers of the selected labels, in their order (Sunday 7).
  std::vector<int64_t> weekdayNumbers() const;

 private:
  QCoro::Task<bool> saveWorkModePlan(int64_t start, int64_t end, std::vector<int64_t> weekdays);
  // The kind's list with the plan put in (appended, or at selectIndex when editing);
  // none when the list no longer holds the opened plan there.
  std::optional<std::vector<model::PlanModel>> listWith(const model::PlanModel& plan) const;
  bool stopWith(const QString& message);

  AppDevicePlanEditState& state_;
  std::function<model::IDeviceSettingProvider*()> settings_;
  // Gone with this part: a write still pending when the editor closes touches nothing of
  // it once the device answers (the device model still follows what the device took).
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace pages
