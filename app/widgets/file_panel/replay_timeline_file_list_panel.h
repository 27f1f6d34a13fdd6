// The replay file panel as the playback pages place it: it makes the view state and the
// logic once, over the adapter it was first given, and shows the screen. A new device
// list goes to the logic; the panel's opening runs after its first frame, unawaited.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "widgets/file_panel/replay_timeline_file_panel_logic.h"

namespace widgets {

class ReplayTimelineFilePanelView;

class ReplayTimelineFileListPanel : public QWidget {
  Q_OBJECT
 public:
  ReplayTimelineFileListPanel(std::vector<FilePanelDevice> devices, int height,
                              std::shared_ptr<ReplayTimelineFilePanelAdapter> adapter, QWidget* parent = nullptr);
  ~ReplayTimelineFileListPanel() override;

  // The pages build the panel again with a new adapter each time; the first one stays.
  void setDevices(std::vector<FilePanelDevice> devices);

  ReplayTimelineFilePanelLogic& logic() { return *logic_; }
  ReplayTimelineFilePanelViewState& viewState() { return *viewState_; }
  ReplayTimelineFilePanelView* view() const { return view_; }

  // Always true on both pages; the screen shows its controls whatever they hold.
  bool enablePlayback = true;
  bool enableBatchActions = true;
  bool enableItemActions = true;

 private:
  std::vector<FilePanelDevice> devices_;
  std::unique_ptr<ReplayTimelineFilePanelViewState> viewState_;
  std::unique_ptr<ReplayTimelineFilePanelLogic> logic_;
  ReplayTimelineFilePanelView* view_ = nullptr;
};

}  // namespace widgets
