// The editor's working-mode part: choosing the mode from what the device offers (with
// the night-vision notice before AOV under full-colour night vision) and opening the
// AOV interval page on the plan dialog's navigator with the editor's own interval index.
#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pages/app_device_plan_common/work_mode_plan_utils.h"
#include "pages/app_device_plan_edit/app_device_plan_edit_state.h"

namespace model {
class IDeviceSettingProvider;
}

namespace pages {

class WorkModePlanLogic {
 public:
  static constexpr const char* kTypeName = "WorkModePlanLogic";
  // Shows the options with the current type checked; none when dismissed.
  using ShowOptions = std::function<QCoro::Task<std::optional<plans::WorkModePlanOption>>(
      const std::vector<plans::WorkModePlanOption>& options, plans::PlanType current)>;
  // The night-vision notice before AOV; true to go on.
  using AskNightVision = std::function<QCoro::Task<std::optional<bool>>()>;

  WorkModePlanLogic(AppDevicePlanEditState& state, std::function<model::IDeviceSettingProvider*()> settings,
                    ShowOptions showOptions, AskNightVision askNightVision);

  QCoro::Task<void> clickSelectWorkMode();
  // Pushes the interval page on the plan dialog's navigator; false when it is not open.
  bool clickAovInterval();

 private:
  AppDevicePlanEditState& state_;
  std::function<model::IDeviceSettingProvider*()> settings_;
  ShowOptions show_options_;
  AskNightVision ask_night_vision_;
  // Gone with this part: a choice still running after the editor closed stops there.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace pages
