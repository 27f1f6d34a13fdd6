// The device-recording tab's device list on the right, over the list role of the tab's
// controller (LocalDeviceListLogic, found in the locator with the tag
// "AppLocalPlayState") and the shared device-list controller. From bottom to top: the
// list column (the date row with the docked calendar, then the shared device list with
// its header: search, "@sumCount 个设备 (已选 @selected/@count)", "刷新摘要"); the
// floating calendar's tap catcher and the floating calendar, 54 px below the top (fade
// 180 ms, growing from 98 %); the dimming; the file list slide panel of one item. It
// holds nothing of its own: every part follows the role's and the page state's values.
#pragma once

#include <QWidget>
#include <memory>

#include "core/clock_animation.h"

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;

namespace widgets {
class AppDeviceLogic;
class DeviceListWidget;
struct DeviceSearchController;
}  // namespace widgets

namespace pages {

class AppLocalPlayLogic;
class LocalDateHeader;
class LocalFileListSlidePanel;
class LocalPanelDimming;

class LocalDeviceList final : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kFloatingFade{180};

  explicit LocalDeviceList(widgets::AppDeviceLogic& deviceLogic, QWidget* parent = nullptr);
  ~LocalDeviceList() override;

  widgets::AppDeviceLogic& deviceLogic() const { return deviceLogic_; }
  // Null when no device-recording controller is registered (the pane stays empty).
  AppLocalPlayLogic* controller() const { return controller_; }
  LocalDateHeader* dateHeader() const { return header_; }
  widgets::DeviceListWidget* list() const { return list_; }
  QLineEdit* searchField() const { return search_; }
  QAction* clearAction() const { return clear_; }
  QLabel* countLabel() const { return count_; }
  QToolButton* refreshButton() const { return refresh_; }
  QWidget* floatingCalendar() const { return floating_; }
  QWidget* floatingCatcher() const { return catcher_; }
  LocalFileListSlidePanel* slidePanel() const { return panel_; }
  LocalPanelDimming* dimming() const { return dimming_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildListHeader();
  void refreshCount();
  void refreshFloating();
  void placeOverlays();

  widgets::AppDeviceLogic& deviceLogic_;
  AppLocalPlayLogic* controller_ = nullptr;
  std::shared_ptr<widgets::DeviceSearchController> searchController_;
  LocalDateHeader* header_ = nullptr;
  widgets::DeviceListWidget* list_ = nullptr;
  QLineEdit* search_ = nullptr;
  QAction* clear_ = nullptr;
  QLabel* count_ = nullptr;
  QToolButton* refresh_ = nullptr;
  QWidget* catcher_ = nullptr;
  QWidget* floating_ = nullptr;
  bool floatingShown_ = false;
  core::ClockAnimation fade_;
  LocalPanelDimming* dimming_ = nullptr;
  LocalFileListSlidePanel* panel_ = nullptr;
};

}  // namespace pages
