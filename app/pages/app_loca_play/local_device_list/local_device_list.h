// The device-recording tab's device list on the right (pages/common/replay_device_list_frame.h),
// over the list role of the tab's controller (LocalDeviceListLogic, found in the
// locator with the tag "AppLocalPlayState") and the shared device-list controller. From
// bottom to top: the list column (the date row with the docked calendar, then the
// shared device list with its header: search, "@sumCount 个设备 (已选 @selected/@count)",
// "刷新摘要", which reloads the list's data); the floating calendar's tap catcher and the
// floating calendar, 54 px below the top (fade 180 ms, growing from 98 %); the dimming;
// the file list slide panel of one item. It holds nothing of its own: every part
// follows the role's and the page state's values.
#pragma once

#include "pages/common/replay_device_list_frame.h"

namespace pages {

class AppLocalPlayLogic;
class LocalDateHeader;
class LocalFileListSlidePanel;
class LocalPanelDimming;

class LocalDeviceList final : public ReplayDeviceListFrame {
  Q_OBJECT
 public:
  explicit LocalDeviceList(widgets::AppDeviceLogic& deviceLogic, QWidget* parent = nullptr);

  // Null when no device-recording controller is registered (the pane stays empty).
  AppLocalPlayLogic* controller() const { return controller_; }
  LocalDateHeader* dateHeader() const;
  QWidget* floatingCalendar() const { return floatingCalendarPiece(); }
  LocalFileListSlidePanel* slidePanel() const;
  LocalPanelDimming* dimming() const;

 private:
  AppLocalPlayLogic* controller_ = nullptr;
};

}  // namespace pages
