// Selecting, locating and bringing rows of the replay file panel into view, checking
// all files, and following a running batch. Part of ReplayTimelineFilePanelLogic.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <optional>

#include "widgets/file_panel/file_panel_status.h"
#include "widgets/file_panel/file_panel_view_state.h"

namespace widgets {

class FilePanelNavigation : public QObject {
 public:
  static constexpr std::chrono::milliseconds kRowScroll{260};
  static constexpr double kRowAlignment = 0.22;
  static constexpr std::chrono::milliseconds kIndexScroll{300};

  FilePanelNavigation(ReplayTimelineFilePanelViewState& viewState, FilePanelStatus& status)
      : viewState_(viewState), status_(status) {}

  // Selects the file, focuses the timeline at `second` and scrolls its row into view at
  // the end of this frame and of the next. Nothing while clickBusy. Starts no playback.
  QCoro::Task<void> handleFileClick(FilePanelDevice device, RecordFileTimeline file, int second);
  // The selection without scrolling, the timeline focused at `second`.
  void selectFile(const model::DeviceModel& device, const RecordFileTimeline& file, int second);
  QCoro::Task<void> locateCurrentPlayingFile(FilePanelDevice device);
  QCoro::Task<void> scrollToFileItem(FilePanelDevice device, RecordFileTimeline file);
  QCoro::Task<void> scrollToFileItemByIndex(FilePanelDevice device, std::string fileKey);
  void toggleAllFilesChecked(const model::DeviceModel& device, const RecordFileList& files,
                             std::optional<bool> checked = std::nullopt);
  void syncBatchExecutingFile(const FilePanelDevice& device, const RecordFileList& files);
  void syncActiveDownloadProgress();

 private:
  // Runs `action` at the end of the current frame (the next turn of the event loop).
  void atFrameEnd(std::function<void()> action);

  ReplayTimelineFilePanelViewState& viewState_;
  FilePanelStatus& status_;
};

}  // namespace widgets
