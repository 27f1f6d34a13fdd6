// The cloud playback tab's device list on the right (pages/common/replay_device_list_frame.h),
// over the controller of the list (CloudDeviceListLogic, found in the locator with the
// tag "AppCloudPlayState") and the shared device-list controller. From top to bottom:
// the replayed day with the date picker (pinned under the date row, or floating over
// the list just below it), the header (search, "@sumCount 个设备 (已选 @selected/@count)",
// "刷新摘要", which refreshes the cloud marks), the shared device list with one card per
// device, and over everything the file list panel of one device with its dimming. It
// holds nothing of its own: every part follows the controller's values.
#pragma once

#include "pages/common/replay_device_list_frame.h"

namespace widgets {
class DeviceVideoSyncService;
}  // namespace widgets

namespace pages {

class AppCloudPlayLogic;
class CloudDateHeader;
class CloudFileListSlidePanel;
class CloudPanelDimming;

class CloudDeviceList final : public ReplayDeviceListFrame {
  Q_OBJECT
 public:
  explicit CloudDeviceList(widgets::AppDeviceLogic& deviceLogic, QWidget* parent = nullptr);

  // Null when no cloud controller is registered (the column stays empty).
  AppCloudPlayLogic* controller() const { return controller_; }
  CloudDateHeader* dateHeader() const;
  QWidget* floatingPicker() const { return floatingCalendarPiece(); }
  CloudFileListSlidePanel* slidePanel() const;
  CloudPanelDimming* dimming() const;
  // "@sumCount 个设备 (已选 @selected/@count)" filled in.
  static QString countText(int sumCount, int selected, int count);

 private:
  AppCloudPlayLogic* controller_ = nullptr;
  widgets::DeviceVideoSyncService* sync_ = nullptr;
};

}  // namespace pages
