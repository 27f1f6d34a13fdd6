// The top row of the detection and alarm tab: what the camera detects (off, motion or
// people) on AI cameras, or a plain alarm switch on the others. A type change resends
// the camera's motion plans with the new type, so it sends plan words only when they are
// the ones this camera reported in the current load; otherwise it reads them first and
// refuses when that read fails (a stale or empty list would replace the camera's plans).
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/rx.h"
#include "core/subscription.h"
#include "pages/app_device_monitor/app_device_monitor_state.h"

namespace model {
class DeviceModel;
enum class VoiceType;
}

namespace pages {

class MotionTypeLogic {
 public:
  static constexpr const char* kTypeName = "MotionTypeLogic";
  static constexpr int64_t kOff = 0;
  static constexpr int64_t kMotion = 1;
  static constexpr int64_t kHuman = 5;

  // Whether the device's plans were read by the load now running for it.
  using PlansRead = std::function<bool(const std::shared_ptr<model::DeviceModel>&)>;
  // `owner` holds the state; nothing touches the state once it is gone.
  MotionTypeLogic(AppDeviceMonitorState& state, QObject* owner, PlansRead plansRead);

  core::Rx<bool> alaramTypeLoading{false};
  core::Rx<bool> motionCellLoading{false};

  // The dialogs (tests put their own): the question before detection goes off, true to
  // go on; the type sheet, the chosen name or none.
  using Confirm = std::function<QCoro::Task<std::optional<bool>>(QString message)>;
  using Choose = std::function<QCoro::Task<std::optional<QString>>(QStringList names)>;
  void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }
  void setChoose(Choose choose) { choose_ = std::move(choose); }

  // The name shown for a type code; the sheet's names; whether the false-alarm line shows.
  static QString getMotionName(const model::DeviceModel& device, std::optional<int64_t> code);
  static QStringList typeChoices(const model::DeviceModel& device);
  static bool showsFalseAlarmLine(const model::DeviceModel& device);
  static bool isPixelShift(const model::DeviceModel& device);
  static bool inSuperPowerSaving(const model::DeviceModel& device);

  // The type row's tap.
  QCoro::Task<void> clickChangeType();
  // The switch turned: the toast in super power saving, otherwise the change at once and
  // back when the camera refuses it or the question is declined. True when it went through.
  QCoro::Task<bool> turnAlarm(bool on);

  // Follows the selected device's detection type: a change from one known type to
  // another reads the sensitivity of the new one (the load reads the first itself).
  void watchType(std::shared_ptr<model::DeviceModel> device);
  void stopWatching() { _motionTypWorker.cancel(); }

  // The alarm sound of a voice type (`None`: the one the camera's type and kind call
  // for) into the tab's sound name, on cameras that name their sounds.
  QCoro::Task<void> getDeviceNotiType(model::VoiceType type);
  QCoro::Task<void> getDeviceNotiSound(model::VoiceType type);

  // The camera's plans with the type `code`; true when the camera took them.
  QCoro::Task<bool> _selectedMotionTypeEnable(std::shared_ptr<model::DeviceModel> device, int64_t code);

 private:
  QCoro::Task<bool> setControlAlarmStatus1(std::shared_ptr<model::DeviceModel> device, bool on);
  QCoro::Task<bool> changeType(std::shared_ptr<model::DeviceModel> device, int64_t code);
  QCoro::Task<bool> setDetection(std::shared_ptr<model::DeviceModel> device, bool on);
  void typeChanged(const std::shared_ptr<model::DeviceModel>& device, std::optional<int64_t> code);
  QCoro::Task<void> readSensitivity(std::shared_ptr<model::DeviceModel> device, int64_t code);
  QCoro::Task<void> readPendingSensitivity(std::shared_ptr<model::DeviceModel> device);

  AppDeviceMonitorState& state_;
  QPointer<QObject> owner_;
  PlansRead plansRead_;
  Confirm confirm_;
  Choose choose_;
  core::Subscription _motionTypWorker;
  std::optional<int64_t> watchedCode_;
  std::optional<int64_t> pendingRead_;  // the type whose sensitivity a busy row reads at its end
};

}  // namespace pages
