// The dual-SIM switch of a 4G camera (or NVR host) on the settings page: whether the
// camera can switch, what its two slots hold, which one is active (or automatic
// choice), and the switch itself: confirmed by the user, sent, then confirmed by
// polling the camera (25 passes 5 s apart on the clock), followed by a reconnect and a
// 30 s cool-down. Answers for a device that is no longer shown are dropped.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/interface/provider_types.h"
#include "pages/app_device_setting/app_device_setting_state.h"

class QWidget;

namespace pages {

class DoubleSimLogic final : public QObject {
  Q_OBJECT
 public:
  static constexpr int kAutomatic = 3;
  static constexpr int kSwitchPasses = 25;
  static constexpr std::chrono::seconds kSwitchPollInterval{5};
  static constexpr int64_t kCooldownSeconds = 30;

  // The view the confirmation shows over (the page); none refuses a switch.
  using Context = std::function<QWidget*()>;
  DoubleSimLogic(AppDeviceSettingState& state, Context context);
  ~DoubleSimLogic() override;

  std::shared_ptr<model::DeviceModel> doubleSimSettingTargetDevice(const model::DeviceDesktop* entry) const;
  std::shared_ptr<model::DeviceModel> currentTarget() const;
  bool _isCurrentDoubleSimTarget(const model::DeviceModel& model) const;
  static bool _canQueryDoubleSimSwitch(const model::DeviceModel& model);
  bool shouldShowDoubleSimSwitch(const model::DeviceDesktop* entry) const;

  QCoro::Task<void> refreshDoubleSimSupportAndStatus();
  QCoro::Task<std::optional<QString>> refreshDoubleSimCardInfo(int slot, bool currentSim = false);
  QCoro::Task<void> refreshDoubleSimStatus();
  QCoro::Task<int> _applyCurrentSimResult(model::JsonMap reply);
  static QString simOperatorName(const std::optional<std::string>& code);

  QCoro::Task<bool> changeCurrentSim(int value);
  int64_t _simSwitchCooldownRemaining() const;
  QCoro::Task<bool> _waitForSimSwitchResult(std::shared_ptr<model::DeviceModel> target, int value);
  QCoro::Task<void> _reconnectDoubleSimDevice(std::shared_ptr<model::DeviceModel> target);
  void _resetDoubleSimSettingState();

 private:
  AppDeviceSettingState& state_;
  Context context_;
  std::optional<std::string> _doubleSimTargetId;
  std::optional<int64_t> _lastSimSwitchSuccessAt;  // monotonic milliseconds of the clock
};

}  // namespace pages
