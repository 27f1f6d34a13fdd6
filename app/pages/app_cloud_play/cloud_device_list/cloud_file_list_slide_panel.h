// The file list panel of one device that slides in over the cloud device list from the
// right: its place follows the controller's panelRight (animated in 260 ms, at once
// while dragged); a drag to the right past 0.33 of the width, or a fling faster than
// 700 px/s, closes it, a shorter one slides it back. It shows the title ("文件列表(day) -
// name" and "收起"), the load's status line with "重试", and the shared replay file
// panel over a new cloud adapter each time it opens. The dimming beneath it darkens the
// column by 0.22 × how far the panel is in; a tap on it closes the panel.
#pragma once

#include <QWidget>
#include <memory>

#include "core/clock_animation.h"
#include "pages/common/replay_device_list_rules.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace model {
class DeviceModel;
}
namespace widgets {
class AppDeviceLogic;
class ReplayTimelineFileListPanel;
}

namespace pages {

class AppCloudPlayLogic;

namespace cloud_play {
using replay_list::kPanelCloseShare;
using replay_list::kPanelDimming;
using replay_list::kPanelFlingSpeed;
using replay_list::panelDimmingOpacity;
using replay_list::panelDragCloses;
using replay_list::panelTitleText;
}  // namespace cloud_play

class CloudPanelDimming final : public QWidget {
  Q_OBJECT
 public:
  CloudPanelDimming(AppCloudPlayLogic& controller, QWidget* parent);
  double opacity() const { return opacity_; }
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  AppCloudPlayLogic& controller_;
  double opacity_ = 0;
};

class CloudFileListSlidePanel final : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kSlide{260};

  CloudFileListSlidePanel(AppCloudPlayLogic& controller, widgets::AppDeviceLogic& deviceLogic, QWidget* parent);

  // Follows the column's size (the panel covers it) and the controller's values.
  void place();
  widgets::ReplayTimelineFileListPanel* filePanel() const { return files_; }
  QLabel* title() const { return title_; }
  QWidget* statusLine() const { return status_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The title; with `rebuildFiles` also a new file panel over a new adapter.
  void refreshContent(bool rebuildFiles);
  void refreshStatus();
  void slideTo(double panelRight);
  double columnWidth() const;

  AppCloudPlayLogic& controller_;
  widgets::AppDeviceLogic& deviceLogic_;
  QVBoxLayout* layout_;
  QWidget* header_;
  QLabel* title_;
  QToolButton* collapse_;
  QWidget* status_;
  QWidget* statusRing_ = nullptr;
  QLabel* errorIcon_ = nullptr;
  QLabel* statusText_;
  QPushButton* retry_;
  widgets::ReplayTimelineFileListPanel* files_ = nullptr;
  std::shared_ptr<model::DeviceModel> shownDevice_;
  bool wasShown_ = false;
  core::ClockAnimation slide_;
  double shownRight_ = -1;
  // The drag: the last pointer x and when, for the fling speed.
  double dragLastX_ = 0;
  int64_t dragLastMs_ = 0;
  double dragSpeed_ = 0;
};

}  // namespace pages
