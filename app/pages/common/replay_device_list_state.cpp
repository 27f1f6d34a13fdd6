/*
 * Holds the search text, the picker switches and the file panel's position as observable values,
 * and times the panel's slide with two timers. Opening places the panel at its start offset and
 * brings it to 0 from a zero-delay timer; closing moves it out first and removes it once
 * kPanelCloseTime has passed.
 */
#include "pages/common/replay_device_list_state.h"

#include "widgets/device_list/app_device_logic.h"

namespace pages {

void ReplayDeviceListState::updateSearchKeyword(const QString& keyword) {
  searchQuery.set(keyword);
  deviceLogic.setSearchKeyword(keyword.toStdString());
}

void ReplayDeviceListState::clearSearchKeyword() { updateSearchKeyword(QString()); }

void ReplayDeviceListState::toggleDatePicker() { showDatePicker.set(!showDatePicker.value()); }
void ReplayDeviceListState::closeDatePicker() { showDatePicker.set(false); }
void ReplayDeviceListState::toggleCalendarFloating() { calendarFloating.set(!calendarFloating.value()); }

void ReplayDeviceListState::slidePanelIn(std::shared_ptr<model::DeviceModel> device, double startOffset,
                                         QObject* context) {
  // The device and the start offset are set before the panel is shown, so listeners of
  // showFileListPanel already find both in place.
  panelDevice.set(device);
  panelDragging.set(false);
  panelRight.set(startOffset);
  showFileListPanel.set(true);
  panelOpenFrame_.cancel();
  // After the next frame, so that the view draws the panel out of sight first.
  panelOpenFrame_ = core::Clock::instance().singleShot(std::chrono::milliseconds(0), context, [this, device] {
    if (panelDevice.value() == device && showFileListPanel.value() && !panelClosing.value()) panelRight.set(0.0);
  });
}

void ReplayDeviceListState::slidePanelOut(double endOffset, QObject* context, std::function<void()> cleared) {
  panelClosing.set(true);
  panelDragging.set(false);
  panelRight.set(endOffset);
  // A pending open would otherwise set panelRight back to 0.
  panelOpenFrame_.cancel();
  panelClose_ = core::Clock::instance().singleShot(kPanelCloseTime, context, [this, cleared = std::move(cleared)] {
    showFileListPanel.set(false);
    panelDevice.set(nullptr);
    if (cleared) cleared();
    // Falls last, so an open that checks panelClosing stays refused until the device is cleared
    // and `cleared` has run.
    panelClosing.set(false);
  });
}

void ReplayDeviceListState::cancelPanelDelays() {
  panelOpenFrame_.cancel();
  panelClose_.cancel();
}

}  // namespace pages
