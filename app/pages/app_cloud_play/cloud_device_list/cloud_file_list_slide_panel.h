// The file list panel of one device that slides in over the cloud device list from the
// right: its place follows the controller's panelRight (animated in 260 ms, at once
// while dragged); a drag to the right past 0.33 of the width, or a fling faster than
// 700 px/s, closes it, a shorter one slides it back. It shows the title ("文件列表(day) -
// name" and "收起"), the load's status line with "重试", and the shared replay file
// panel over a new cloud adapter each time it opens. The dimming beneath it darkens the
// column by 0.22 × how far the panel is in; a tap on it closes the panel.
#pragma once

#include "pages/common/replay_device_list_rules.h"
#include "pages/common/replay_slide_panel.h"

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

ReplayPanelFields cloudPanelFields(AppCloudPlayLogic& controller);

class CloudPanelDimming final : public ReplayPanelDimming {
  Q_OBJECT
 public:
  CloudPanelDimming(AppCloudPlayLogic& controller, QWidget* parent);
};

class CloudFileListSlidePanel final : public ReplaySlidePanel {
  Q_OBJECT
 public:
  CloudFileListSlidePanel(AppCloudPlayLogic& controller, widgets::AppDeviceLogic& deviceLogic, QWidget* parent);

  widgets::ReplayTimelineFileListPanel* filePanel() const { return files_; }
  QWidget* statusLine() const { return status_; }

 protected:
  // The title; with `rebuildFiles` also a new file panel over a new adapter.
  void refreshContent(bool rebuildFiles) override;

 private:
  void refreshStatus();

  AppCloudPlayLogic& controller_;
  widgets::AppDeviceLogic& deviceLogic_;
  QWidget* status_;
  QWidget* statusRing_ = nullptr;
  QLabel* errorIcon_ = nullptr;
  QLabel* statusText_;
  QPushButton* retry_;
  widgets::ReplayTimelineFileListPanel* files_ = nullptr;
};

}  // namespace pages
