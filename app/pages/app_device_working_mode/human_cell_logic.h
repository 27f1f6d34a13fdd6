// The motion-detection switch of the working-mode page: on or off together with the
// alarm push and the cloud record's push flag; switching off asks first. With people
// detection the motion alarm plans are sent again with the new enable value, but only
// as the device itself reported them: they are read first, and nothing is sent when
// that read fails (sending unread plans would wipe the device's).
#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace model {
class DeviceModel;
}

namespace pages {

class AppDeviceWorkingModeState;

class HumanCellLogic {
 public:
  static constexpr const char* kTypeName = "HumanCellLogic";
  static constexpr int64_t kMotionPushOn = 5;
  static constexpr int64_t kMotionPushOff = 0;

  // The switch-off question (true for "确定"); replaceable.
  using Question = std::function<QCoro::Task<std::optional<bool>>(QString message)>;

  explicit HumanCellLogic(AppDeviceWorkingModeState& state);

  QCoro::Task<void> controlAlarmStatus1(bool on);
  // True when the plans were read and sent.
  static QCoro::Task<bool> selectedMotionTypeEnable(std::shared_ptr<model::DeviceModel> device, int64_t kind);
  // The switch shows on unless the level is 0.
  static bool isOn(const model::DeviceModel& device);

  void setQuestion(Question question) { question_ = std::move(question); }

 private:
  AppDeviceWorkingModeState& state_;
  Question question_;
};

}  // namespace pages
