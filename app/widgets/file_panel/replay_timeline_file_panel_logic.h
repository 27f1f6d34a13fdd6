// The replay file panel's controller: the files of the one device the panel shows,
// their selection and scrolling, the single and batch actions, and the panel's opening.
// A front over its parts (status, navigation, actions); the page is reached only
// through the adapter given at creation.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

#include "widgets/file_panel/file_panel_actions.h"
#include "widgets/file_panel/file_panel_navigation.h"
#include "widgets/file_panel/file_panel_status.h"
#include "widgets/file_panel/file_panel_view_state.h"

namespace widgets {

// Most operations are plain forwards to a part; the code of its own is the opening sequence, the
// merge of recording dates and the choice of the shown device. The view state is borrowed, so
// whoever creates this object must keep that state alive for longer.
class ReplayTimelineFilePanelLogic : public QObject {
 public:
  ReplayTimelineFilePanelLogic(ReplayTimelineFilePanelViewState& viewState,
                               std::shared_ptr<ReplayTimelineFilePanelAdapter> adapter,
                               std::vector<FilePanelDevice> devices);

  ReplayTimelineFilePanelViewState& viewState() const { return viewState_; }
  ReplayTimelineFilePanelAdapter& adapter() const { return *adapter_; }
  const FilePanelStatus& status() const { return status_; }

  // ---- lists and keys ----
  FilePanelDevice singleDevice() const { return _devices.empty() ? nullptr : _devices.front(); }
  // The shown device as a list of at most one, the form in which the view state and the timeline
  // take it.
  std::vector<FilePanelDevice> displayDevices() const;
  RecordFileList filesForDevice(const model::DeviceModel& device) const { return status_.filesForDevice(device); }
  std::map<std::string, RecordFileList> timelineRecordingsForFilePanel() const {
    return status_.timelineRecordingsForFilePanel();
  }
  std::string fileKey(const model::DeviceModel& device, const RecordFileTimeline& file) const {
    return status_.fileKey(device, file);
  }
  // The header's check box passes the state it was switched to; a tap on the badge or label leaves
  // `checked` empty, and navigation_ picks the new state.
  void toggleAllFilesChecked(const model::DeviceModel& device, const RecordFileList& files,
                             std::optional<bool> checked = std::nullopt) {
    navigation_.toggleAllFilesChecked(device, files, checked);
  }

  // ---- navigation ----
  QCoro::Task<void> handleFileClick(FilePanelDevice device, RecordFileTimeline file, int second) {
    return navigation_.handleFileClick(std::move(device), std::move(file), second);
  }
  // Like the other forwards that return a task, this is no coroutine itself: it moves its
  // arguments into the part's call and hands back that task.
  QCoro::Task<void> locateCurrentPlayingFile(FilePanelDevice device) {
    return navigation_.locateCurrentPlayingFile(std::move(device));
  }
  // Called by the view in each build of the file list, before the rows are made.
  void syncBatchExecutingFile(const FilePanelDevice& device, const RecordFileList& files) {
    navigation_.syncBatchExecutingFile(device, files);
  }
  // Runs after each change of the device list and once in onInit().
  void syncActiveDownloadProgress() { navigation_.syncActiveDownloadProgress(); }

  // ---- actions ----
  QCoro::Task<void> quickCacheFile(FilePanelDevice device, RecordFileTimeline file, bool recache) {
    return actions_.quickCacheFile(std::move(device), std::move(file), recache);
  }
  QCoro::Task<void> quickExportFile(FilePanelDevice device, RecordFileTimeline file) {
    return actions_.quickExportFile(std::move(device), std::move(file));
  }
  QCoro::Task<void> handleCachedFileLongPress(FilePanelDevice device, RecordFileTimeline file) {
    return actions_.handleCachedFileLongPress(std::move(device), std::move(file));
  }
  QCoro::Task<void> stopCurrentPlayback(FilePanelDevice device) {
    return actions_.stopCurrentPlayback(std::move(device));
  }
  QCoro::Task<void> startBatchCache(FilePanelDevice device, RecordFileList files) {
    return actions_.startBatchCache(std::move(device), std::move(files));
  }
  QCoro::Task<void> startBatchExport(FilePanelDevice device, RecordFileList files) {
    return actions_.startBatchExport(std::move(device), std::move(files));
  }
  QCoro::Task<void> cancelBatchCache(FilePanelDevice device) { return actions_.cancelBatchCache(std::move(device)); }
  QCoro::Task<void> cancelBatchExport(FilePanelDevice device) { return actions_.cancelBatchExport(std::move(device)); }
  QCoro::Task<void> terminateCurrentOperation(FilePanelDevice device) {
    return actions_.terminateCurrentOperation(std::move(device));
  }

  // ---- life cycle ----
  QCoro::Task<void> onInit();
  // Does nothing without a device. Its steps depend on shouldAutoRefreshOnOpen(): without a
  // refresh, only the date merge runs and nothing is awaited.
  QCoro::Task<void> prepareDialogDevices();
  void refreshDeviceRecordingDates(const model::DeviceModel& device);
  // Replaces the whole list, then publishes the new first device before the progress sync, in the
  // same order as onInit().
  void updateDevices(std::vector<FilePanelDevice> devices);
  void syncSingleDeviceRx();
  void toast(const QString& message) const { status_.toast(message); }

 private:
  ReplayTimelineFilePanelViewState& viewState_;
  // Must not be null: the constructor dereferences it for status_. Sharing ownership keeps the
  // page's adapter alive as long as this object.
  std::shared_ptr<ReplayTimelineFilePanelAdapter> adapter_;
  // Only the first entry is shown; an empty list means no device, and the panel then shows its
  // empty state.
  std::vector<FilePanelDevice> _devices;
  // The order of these members matters, since C++ initialises them as declared: status_ needs
  // adapter_, navigation_ needs status_, and actions_ needs both parts.
  FilePanelStatus status_;
  FilePanelNavigation navigation_;
  FilePanelActions actions_;
};

}  // namespace widgets
