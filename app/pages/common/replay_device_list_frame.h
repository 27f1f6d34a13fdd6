// The column both playback tabs' device lists are built on, over the list role of the
// tab's controller (ReplayDeviceListState) and the shared device-list controller. From
// bottom to top: the list column (the tab's date header, then the shared device list
// with the header of replay_list_header.h: search, "@sumCount 个设备 (已选 @selected/@count)",
// "刷新摘要"); the floating calendar's tap catcher and the floating calendar (fade 180 ms);
// the dimming; the file list slide panel of one item. Each tab gives its own pieces
// (its date header, calendar, rows, panel) and where the floating calendar sits; the
// column places them and follows the role's values. It holds nothing of its own.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/clock_animation.h"
#include "core/rx.h"
#include "widgets/device_list/views/device_list_widget.h"

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;

namespace model {
class DeviceModel;
}
namespace widgets {
class AppDeviceLogic;
struct DeviceSearchController;
}  // namespace widgets

namespace pages {

class ReplayDateHeader;
class ReplayDeviceListState;
class ReplayPanelDimming;
class ReplaySlidePanel;

class ReplayDeviceListFrame : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kFloatingFade{180};

  widgets::AppDeviceLogic& deviceLogic() const { return deviceLogic_; }
  widgets::DeviceListWidget* list() const { return list_; }
  QLineEdit* searchField() const { return search_; }
  QAction* clearAction() const { return clear_; }
  QLabel* countLabel() const { return count_; }
  QToolButton* refreshButton() const { return refresh_; }
  QWidget* floatingCatcher() const { return catcher_; }

 protected:
  // What a tab puts into the column. The pieces are made in this order, each with the
  // column as its parent.
  struct Pieces {
    QString prefix;  // object names: "<prefix>DeviceListRows", "<prefix>FloatingCatcher"
    ReplayDeviceListState& role;
    // The tab's controller, which owns the role: the header's calls are dropped once
    // it has gone.
    QObject* controller = nullptr;
    core::RxList<std::shared_ptr<model::DeviceModel>>& selectedDevices;
    int maxSelectedDevices = 4;
    std::function<ReplayDateHeader*(QWidget* parent)> dateHeader;
    std::function<QWidget*(const widgets::DeviceListWidget::Entry& entry)> row;
    std::function<void()> refresh;  // "刷新摘要", while the controller lives
    std::function<QWidget*(QWidget* parent)> floatingCalendar;
    std::function<ReplayPanelDimming*(QWidget* parent)> dimming;
    std::function<ReplaySlidePanel*(QWidget* parent)> panel;
    // The floating calendar and its catcher start `floatingTop()` below the top; the
    // calendar keeps `floatingMargin` from either side.
    std::function<int()> floatingTop;
    int floatingMargin = 8;
  };

  // The object name is the column's; build() fills it.
  ReplayDeviceListFrame(widgets::AppDeviceLogic& deviceLogic, const QString& objectName, QWidget* parent);
  ~ReplayDeviceListFrame() override;
  // Builds the column from the pieces; called once, by the tab's constructor.
  void build(Pieces pieces);

  // The tab's pieces once built (null before, or without a controller).
  ReplayDateHeader* dateHeaderPiece() const { return header_; }
  QWidget* floatingCalendarPiece() const { return floating_; }
  ReplayPanelDimming* dimmingPiece() const { return dimming_; }
  ReplaySlidePanel* panelPiece() const { return panel_; }

  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildListHeader();
  void refreshCount();
  void refreshFloating();
  void placeOverlays();

  widgets::AppDeviceLogic& deviceLogic_;
  std::unique_ptr<Pieces> pieces_;  // set by build()
  QPointer<QObject> controller_;
  std::shared_ptr<widgets::DeviceSearchController> searchController_;
  ReplayDateHeader* header_ = nullptr;
  widgets::DeviceListWidget* list_ = nullptr;
  QLineEdit* search_ = nullptr;
  QAction* clear_ = nullptr;
  QLabel* count_ = nullptr;
  QToolButton* refresh_ = nullptr;
  QWidget* catcher_ = nullptr;
  QWidget* floating_ = nullptr;
  bool floatingShown_ = false;
  core::ClockAnimation fade_;
  ReplayPanelDimming* dimming_ = nullptr;
  ReplaySlidePanel* panel_ = nullptr;
};

}  // namespace pages
