// The replay file panel's actions on one file and on the checked files: cache,
// re-cache, delete, export, reveal, stop the playback, batch cache and export, cancel.
// Every outcome reaches the user as one toast. Single-file actions are kept apart by
// clickBusy, batches by the page's batch flags. A file whose name is no plain file name
// is refused before anything touches a path. Part of ReplayTimelineFilePanelLogic.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <optional>
#include <string>

#include "widgets/file_panel/file_panel_navigation.h"
#include "widgets/file_panel/file_panel_status.h"
#include "widgets/file_panel/file_panel_view_state.h"

namespace widgets {

class FilePanelActions : public QObject {
 public:
  FilePanelActions(ReplayTimelineFilePanelViewState& viewState, FilePanelStatus& status,
                   FilePanelNavigation& navigation)
      : viewState_(viewState), status_(status), navigation_(navigation) {}

  QCoro::Task<void> quickCacheFile(FilePanelDevice device, RecordFileTimeline file, bool recache);
  QCoro::Task<void> quickExportFile(FilePanelDevice device, RecordFileTimeline file);
  QCoro::Task<void> handleCachedFileLongPress(FilePanelDevice device, RecordFileTimeline file);
  QCoro::Task<void> stopCurrentPlayback(FilePanelDevice device);

  QCoro::Task<void> startBatchCache(FilePanelDevice device, RecordFileList files);
  QCoro::Task<void> startBatchExport(FilePanelDevice device, RecordFileList files);
  QCoro::Task<void> cancelBatchCache(FilePanelDevice device);
  QCoro::Task<void> cancelBatchExport(FilePanelDevice device);
  QCoro::Task<void> terminateCurrentOperation(FilePanelDevice device);

 private:
  // The export folder the user chose, created when missing and agreed; none when the
  // dialog was cancelled or the creation refused.
  QCoro::Task<std::optional<std::string>> askExportFolder();
  QCoro::Task<void> recacheOrCache(FilePanelDevice device, RecordFileTimeline file, bool recache);
  QCoro::Task<void> cancelBatch(FilePanelDevice device, bool isExport);
  // Updates the listed copy of the file after its cached copy was deleted.
  void markNotCached(const model::DeviceModel& device, const RecordFileTimeline& file);
  // False, with a log line and `failureText` as toast, for a name that is no plain name.
  bool acceptName(const RecordFileTimeline& file, const char* action, const QString& failureText) const;
  // Drops the files whose names are not plain; one failure toast when any was dropped.
  RecordFileList plainNamed(const RecordFileList& files, const char* action, const QString& failureText) const;

  ReplayTimelineFilePanelViewState& viewState_;
  FilePanelStatus& status_;
  FilePanelNavigation& navigation_;
};

}  // namespace widgets
