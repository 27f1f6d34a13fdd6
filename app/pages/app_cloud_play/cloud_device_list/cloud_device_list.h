// The cloud playback tab's device list on the right, over the controller of the list
// (CloudDeviceListLogic, found in the locator with the tag "AppCloudPlayState") and the
// shared device-list controller. From top to bottom: the replayed day with the date
// picker (pinned under the date row, or floating over the list), the header (search,
// "@sumCount 个设备 (已选 @selected/@count)", "刷新摘要"), the shared device list with
// one card per device, and over everything the file list panel of one device with its
// dimming. It holds nothing of its own: every part follows the controller's values.
#pragma once

#include <QWidget>
#include <memory>

#include "core/clock_animation.h"

class QLabel;
class QLineEdit;
class QAction;
class QToolButton;

namespace widgets {
class AppDeviceLogic;
class DeviceListWidget;
class DeviceVideoSyncService;
struct DeviceSearchController;
}  // namespace widgets

namespace pages {

class AppCloudPlayLogic;
class CloudDateHeader;
class CloudFileListSlidePanel;
class CloudPanelDimming;

class CloudDeviceList final : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kFloatingFade{180};

  explicit CloudDeviceList(widgets::AppDeviceLogic& deviceLogic, QWidget* parent = nullptr);
  ~CloudDeviceList() override;

  widgets::AppDeviceLogic& deviceLogic() const { return deviceLogic_; }
  // Null when no cloud controller is registered (the column stays empty).
  AppCloudPlayLogic* controller() const { return controller_; }
  CloudDateHeader* dateHeader() const { return header_; }
  widgets::DeviceListWidget* list() const { return list_; }
  QLineEdit* searchField() const { return search_; }
  QAction* clearAction() const { return clear_; }
  QLabel* countLabel() const { return count_; }
  QToolButton* refreshButton() const { return refresh_; }
  QWidget* floatingPicker() const { return floating_; }
  QWidget* floatingCatcher() const { return catcher_; }
  CloudFileListSlidePanel* slidePanel() const { return panel_; }
  CloudPanelDimming* dimming() const { return dimming_; }
  // "@sumCount 个设备 (已选 @selected/@count)" filled in.
  static QString countText(int sumCount, int selected, int count);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildListHeader();
  void refreshCount();
  void refreshFloating();
  void placeOverlays();

  widgets::AppDeviceLogic& deviceLogic_;
  AppCloudPlayLogic* controller_ = nullptr;
  widgets::DeviceVideoSyncService* sync_ = nullptr;
  std::shared_ptr<widgets::DeviceSearchController> searchController_;
  CloudDateHeader* header_ = nullptr;
  widgets::DeviceListWidget* list_ = nullptr;
  QLineEdit* search_ = nullptr;
  QAction* clear_ = nullptr;
  QLabel* count_ = nullptr;
  QToolButton* refresh_ = nullptr;
  QWidget* catcher_ = nullptr;
  QWidget* floating_ = nullptr;
  bool floatingShown_ = false;
  core::ClockAnimation fade_;
  CloudPanelDimming* dimming_ = nullptr;
  CloudFileListSlidePanel* panel_ = nullptr;
};

}  // namespace pages
