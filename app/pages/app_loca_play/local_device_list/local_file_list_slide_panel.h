// The device-recording tab's file list panel of one item, sliding in over its device
// list (pages/common/replay_slide_panel.h): the title ("文件列表(day) - name" and "收起")
// and the shared replay file panel over a new adapter each time it opens; and the
// dimming beneath it.
#pragma once

#include "pages/common/replay_slide_panel.h"

namespace widgets {
class ReplayTimelineFileListPanel;
}

namespace pages {

class AppLocalPlayLogic;

ReplayPanelFields localPanelFields(AppLocalPlayLogic& controller);

class LocalPanelDimming final : public ReplayPanelDimming {
  Q_OBJECT
 public:
  LocalPanelDimming(AppLocalPlayLogic& controller, QWidget* parent);
};

class LocalFileListSlidePanel final : public ReplaySlidePanel {
  Q_OBJECT
 public:
  LocalFileListSlidePanel(AppLocalPlayLogic& controller, QWidget* parent);

  widgets::ReplayTimelineFileListPanel* filePanel() const { return files_; }

 protected:
  void refreshContent(bool rebuild) override;

 private:
  QString titleText() const;

  AppLocalPlayLogic& controller_;
  widgets::ReplayTimelineFileListPanel* files_ = nullptr;
};

}  // namespace pages
