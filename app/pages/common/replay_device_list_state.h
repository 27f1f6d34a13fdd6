// What the device lists of both replay tabs (cloud and device recording) keep of their
// own: the shared device list, the search text, the date picker's two switches and the
// slide-in file panel of one device with its timing (in after the next frame, gone 260 ms
// after it starts sliding out). Each tab's device-list role derives from it and adds what
// differs (what an open loads, what a close clears).
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "core/clock.h"
#include "core/rx.h"

class QObject;

namespace model {
class DeviceModel;
}
namespace widgets {
class AppDeviceLogic;
}

namespace pages {

class ReplayDeviceListState {
 public:
  static constexpr std::chrono::milliseconds kPanelCloseTime{260};

  explicit ReplayDeviceListState(widgets::AppDeviceLogic& deviceLogic) : deviceLogic(deviceLogic) {}
  virtual ~ReplayDeviceListState() = default;

  // The shared device list, its filters and recording-day summaries.
  widgets::AppDeviceLogic& deviceLogic;
  // The search text; the view's field follows it, so clearing empties the field.
  core::Rx<QString> searchQuery{QString()};
  core::Rx<bool> showDatePicker{false};
  core::Rx<bool> calendarFloating{true};  // floating over the list, or docked under the date row
  // The slide panel: present while showFileListPanel is true or panelDevice is set;
  // panelRight is how far it is pushed right of its resting place (0 shown, the pane's
  // width hidden); the view sets panelDragging and panelRight while the user drags.
  core::Rx<bool> showFileListPanel{false};
  core::Rx<std::shared_ptr<model::DeviceModel>> panelDevice;
  core::Rx<double> panelRight{0.0};
  core::Rx<bool> panelDragging{false};
  core::Rx<bool> panelClosing{false};

  // The keyword filters the shared device list (kept per play mode there).
  void updateSearchKeyword(const QString& keyword);
  void clearSearchKeyword();
  void toggleDatePicker();
  void closeDatePicker();
  void toggleCalendarFloating();

 protected:
  // The panel for `device`, just outside at `startOffset`, sliding in after the next
  // frame unless it changed or started closing meanwhile. The caller checks
  // panelClosing first. Timers on `context`.
  void slidePanelIn(std::shared_ptr<model::DeviceModel> device, double startOffset, QObject* context);
  // Slides out to `endOffset`; 260 ms later the panel is gone (`cleared` runs just before
  // panelClosing ends). The caller checks panelClosing first.
  void slidePanelOut(double endOffset, QObject* context, std::function<void()> cleared = {});
  // Ends both delays (the controller's close).
  void cancelPanelDelays();

 private:
  core::TimerHandle panelOpenFrame_;
  core::TimerHandle panelClose_;
};

}  // namespace pages
