// The event push switch and the desktop reminder interval of the selection. A camera's
// or NVR host's push is the flag of its record in the account; an NVR channel's is
// kept by the NVR. The interval is a local per-user, per-device value of the desktop
// notification service. Every answer after a wait is written only while the channel
// or device it was asked for is still the target.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "pages/app_device_setting/app_device_setting_state.h"

namespace services {
class IDesktopNotificationService;
}

namespace pages {

class EventNotificationLogic final : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::seconds kReadLimit{8};
  static constexpr std::chrono::seconds kWriteLimit{10};
  static constexpr std::array<int, 7> kIntervals{0, 30, 60, 180, 300, 600, 1800};

  using Notifications = std::function<services::IDesktopNotificationService*()>;
  EventNotificationLogic(AppDeviceSettingState& state, Notifications notifications)
      : state_(state), notifications_(std::move(notifications)) {}

  AppDeviceSettingState& state() const { return state_; }

  bool eventNotificationPushEnabled() const;
  bool eventNotificationPushLoading() const;
  QCoro::Task<void> setEventNotificationPushEnabled(bool enabled);
  QCoro::Task<void> refreshEventNotificationPushState();
  QCoro::Task<void> refreshLocalNotificationIntervalState();
  QCoro::Task<void> setLocalNotificationIntervalSeconds(int seconds);
  static QString localNotificationIntervalText(int seconds);

 private:
  QCoro::Task<void> _setDevicePushEnabled(bool enabled);
  QCoro::Task<void> _setNvrChannelPushEnabled(bool enabled);

  AppDeviceSettingState& state_;
  Notifications notifications_;
};

}  // namespace pages
