// The editor's deletion of the plan it shows: after a question, all 21 slots of the
// kind are sent with the plan's slot emptied in place (work-mode plans with their modes
// and intervals, switched off when it was the only one); only once the device
// accepted does the model's list lose the plan and the plan dialog close.
#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "pages/app_device_plan_edit/app_device_plan_edit_state.h"

namespace model {
class IDeviceSettingProvider;
}

namespace pages {

class DeletePlanLogic {
 public:
  static constexpr const char* kTypeName = "DeletePlanLogic";
  // The question: true to delete, false or none (dismissed) to keep the plan.
  using Confirm = std::function<QCoro::Task<std::optional<bool>>(QString message)>;

  DeletePlanLogic(AppDevicePlanEditState& state, std::function<model::IDeviceSettingProvider*()> settings,
                  Confirm confirm, std::function<void()> closeDialog);

  // The whole deletion; true when the device took it.
  QCoro::Task<bool> deleteClick();

 private:
  QCoro::Task<bool> deleteWorkModePlan(std::vector<model::PlanModel> plans, size_t index);
  bool failWith(const char* key);

  AppDevicePlanEditState& state_;
  std::function<model::IDeviceSettingProvider*()> settings_;
  Confirm confirm_;
  std::function<void()> close_dialog_;
  // Gone with this part: a question or write still pending when the editor closes touches nothing of
  // it once the device answers (the device model still follows what the device took).
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace pages
