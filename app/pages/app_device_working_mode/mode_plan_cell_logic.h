// The work-mode plan card's part of the working-mode controller: the three reads of the
// refresh, plan switching on or off (the stored plans are sent again with the switch),
// the card's click and the plan dialog. A click marks the card at once; a refusal
// takes the mark back and says "设置失败".
#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace model {
class DeviceModel;
}

namespace pages {

class AppDeviceWorkingModeState;

class ModePlanCellLogic {
 public:
  static constexpr const char* kTypeName = "ModePlanCellLogic";
  static constexpr int64_t kAovModeType = 2;

  // The night-vision notice (true to go on); the plan dialog. Both replaceable.
  using Question = std::function<QCoro::Task<std::optional<bool>>()>;
  using Opener = std::function<QCoro::Task<void>(std::shared_ptr<model::DeviceModel>)>;

  explicit ModePlanCellLogic(AppDeviceWorkingModeState& state);

  QCoro::Task<void> getWorkModePlanCgi(std::shared_ptr<model::DeviceModel> device);
  QCoro::Task<void> getOutPlanModeCgi(std::shared_ptr<model::DeviceModel> device);
  QCoro::Task<void> getOutPlanWakeIntervalCgi(std::shared_ptr<model::DeviceModel> device);

  // Sends the device's work-mode plans (21 slots each) with the switch; true without
  // plans (nothing is sent).
  static QCoro::Task<bool> setWorkModelPlanEnable(std::shared_ptr<model::DeviceModel> device, int64_t enable);
  QCoro::Task<void> clickWorkPlan();
  QCoro::Task<void> _openWorkModePlanList();

  void setNightVisionQuestion(Question question) { question_ = std::move(question); }
  void setOpener(Opener opener) { opener_ = std::move(opener); }

  // Full-colour night vision to smart, a pause, night mode on: what AOV needs at night.
  static QCoro::Task<void> switchToSmartNightVision(std::shared_ptr<model::DeviceModel> device);

 private:
  AppDeviceWorkingModeState& state_;
  Question question_;
  Opener opener_;
};

// The mode that runs outside the plans, as the card names it.
QString outPlanModeName(const model::DeviceModel& device, const std::string& language);

}  // namespace pages
