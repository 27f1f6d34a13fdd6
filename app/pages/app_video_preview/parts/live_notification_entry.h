// Opening the live view of a device or NVR channel after the user clicked a desktop
// notification: the list's filters reset, the device waited for while the list loads,
// the row selected (an NVR's channel list opened), the view started when it does not
// play, and its cell focused. Owned by the page's controller; UI thread only. Every
// operation that awaits holds a guard of this part.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"

namespace model {
class DeviceDesktop;
}
namespace widgets {
class AppDeviceLogic;
}

namespace pages {

class AppVideoPreviewState;
class LiveDeviceDirectory;

// What the entry asks of the page: the list row selected (starting the device's view,
// or opening the NVR's channel), an NVR channel or all its channels started, and the
// cell of a device focused (false while it has none).
class LiveNotificationOpening {
 public:
  virtual ~LiveNotificationOpening() = default;
  virtual QCoro::Task<void> selectNotifiedRow(std::shared_ptr<model::DeviceDesktop> entry, int index, bool startPreview,
                                              std::optional<int> channel) = 0;
  virtual QCoro::Task<bool> playNotifiedNvrChannel(std::shared_ptr<model::DeviceDesktop> nvr, int channel) = 0;
  virtual QCoro::Task<void> playAllNotifiedNvrChannels(std::shared_ptr<model::DeviceDesktop> nvr) = 0;
  virtual QCoro::Task<bool> focusNotifiedCell(std::string deviceId, std::optional<int> channel) = 0;
};

struct LiveNotificationNeeds {
  AppVideoPreviewState& state;
  LiveDeviceDirectory& devices;
  LiveNotificationOpening& page;
};

class LiveNotificationEntry final : public QObject {
  Q_OBJECT

 public:
  explicit LiveNotificationEntry(LiveNotificationNeeds needs);

  // True once the row is selected and the view asked for; false when the device is not
  // found or the list filters it out.
  QCoro::Task<bool> openLivePreviewFromNotification(std::string deviceId, int channel);

  struct NotificationLiveTarget {
    std::string deviceId;
    std::optional<int> channel;
  };
  // The device (trimmed) and channel a notification names; "<nvr>_<n>" names a channel.
  std::optional<NotificationLiveTarget> _normalizeNotificationLiveTarget(const std::string& deviceId,
                                                                         std::optional<int> channel) const;
  static void _resetLiveDeviceListFilters(widgets::AppDeviceLogic& list);
  static int _indexOfFilteredDesktopDevice(const widgets::AppDeviceLogic& list, const std::string& deviceId);
  // Up to 100 lookups 160 ms apart, then one more.
  QCoro::Task<std::shared_ptr<model::DeviceDesktop>> _waitForDesktopDevice(std::string deviceId);
  // The page closed: a second focus still waiting is dropped.
  void close() { _notificationFocusTimer.cancel(); }

 private:
  AppVideoPreviewState& state_;
  LiveDeviceDirectory& devices_;
  LiveNotificationOpening& page_;
  core::TimerHandle _notificationFocusTimer;
};

}  // namespace pages
