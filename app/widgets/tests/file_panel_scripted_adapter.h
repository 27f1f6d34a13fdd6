// A scripted playback page behind the replay file panel: the page's values as plain
// members, the answers of its dialogs and actions as settable members, every call and
// toast recorded in order. Its batch run is the shared helper over a scripted page
// whose files end as `fileOutcome` says.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/view_model/device_model.h"
#include "player_binding/video_control_state.h"
#include "widgets/file_panel/file_panel_adapter.h"
#include "widgets/file_panel/file_panel_batch_run.h"

namespace file_panel_test {

using namespace widgets;

// Stands in for the page on two levels: the adapter answers the panel's logic from its members,
// and the batch page it owns answers the shared batch helper. A batch enters through
// runDeviceCacheDownloadTask, which records it and passes the adapter and its page to
// runFilePanelBatch; a started file then reports its end through a completer kept in the adapter's
// control state. Tests set members before acting and read the recorded lists afterwards. Apart
// from the batch run, the coroutines here do not await anything, so their answers are ready as
// soon as they are called.
class ScriptedBatchPage : public FilePanelBatchPage {
 public:
  explicit ScriptedBatchPage(ReplayTimelineFilePanelAdapter& adapter) : adapter_(adapter) {}

  // Per started file: true/false ends it at once; none leaves it running.
  std::function<std::optional<bool>(const std::string&)> fileOutcome = [](const std::string&) { return true; };
  // Replaceable, so that a test can make a file count as cached without changing its isDownload
  // flag.
  std::function<bool(const RecordFileTimeline&)> cached = [](const RecordFileTimeline& f) { return f.isDownload; };
  // Used up from the front, one answer per question. Once the list is empty the answer is cancel,
  // so an unexpected failure ends in a definite choice instead of a wait.
  std::vector<ReplayBatchFileFailureAction> failedAnswers;
  // Used up in the same way, but an empty list means yes. A nullopt entry is handed on as it is
  // and differs from false.
  std::vector<std::optional<bool>> trafficAnswers;
  bool cellular = false;
  bool busy = false;
  // False by default: a test that needs the device to become ready has to set it.
  bool readyAnswer = false;
  int64_t bytesPerFile = 0;
  std::vector<std::string> started;
  std::vector<std::string> failedAsked;
  std::vector<int64_t> trafficAsked;
  int readyCalls = 0;

  bool isCacheTaskBusy(const model::DeviceModel&) override { return busy; }
  // Answers true at once whatever busy says, so a test that sets busy does not hang here.
  QCoro::Task<bool> waitCacheIdle(FilePanelDevice) override { co_return true; }
  bool isFileCached(const model::DeviceModel&, const RecordFileTimeline& file) override { return cached(file); }
  // The returned true says that the file was started, not how it ended; success or failure travels
  // through the completer. For a fileOutcome of false the task still returns true, while the
  // completer finishes with false.
  QCoro::Task<bool> startBatchFile(FilePanelDevice device, RecordFileTimeline file, bool, std::string) override {
    started.push_back(file.fileName);
    // Asked after the name is recorded, so a callback that cancels the batch still leaves the file
    // in started.
    const std::optional<bool> outcome = fileOutcome(file.fileName);
    if (outcome) {
      auto& completers = adapter_.controlState().batchFileCompleters;
      // Completers are looked up by main id, which is the recorder's id for a channel: a device
      // CAM1 with nvrId NVR1 is found under NVR1, not CAM1.
      auto it = completers.find(adapter_.mainIdOf(*device));
      // Without a waiting completer the outcome is dropped.
      if (it != completers.end()) it->second->finish(*outcome);
    }
    co_return true;
  }
  QCoro::Task<bool> makeDeviceReady(FilePanelDevice) override {
    ++readyCalls;
    co_return readyAnswer;
  }
  int64_t downloadedBytes(const model::DeviceModel&, const RecordFileTimeline&) override { return bytesPerFile; }
  bool isCellular(const model::DeviceModel&) override { return cellular; }
  QCoro::Task<ReplayBatchFileFailureAction> askBatchFileFailed(RecordFileTimeline file) override {
    failedAsked.push_back(file.fileName);
    ReplayBatchFileFailureAction choice = ReplayBatchFileFailureAction::cancel;
    if (!failedAnswers.empty()) {
      choice = failedAnswers.front();
      // Removing the answer makes the next question take the following one: with two entries, the
      // third question falls back to cancel.
      failedAnswers.erase(failedAnswers.begin());
    }
    co_return choice;
  }
  QCoro::Task<std::optional<bool>> confirmCellularTraffic(int64_t bytes) override {
    trafficAsked.push_back(bytes);
    std::optional<bool> answer = true;
    if (!trafficAnswers.empty()) {
      answer = trafficAnswers.front();
      trafficAnswers.erase(trafficAnswers.begin());
    }
    co_return answer;
  }

 private:
  // A reference to the adapter that holds this page as a member, so it stays valid for the page's
  // whole life.
  ReplayTimelineFilePanelAdapter& adapter_;
};

// The overrides return references to the public members or build their answer from them on each
// call, so a test may change a member between two calls and the next call sees it. Most overrides
// ignore the device they are given; the maps handed out whole are keyed by device id in the tests.
class ScriptedAdapter : public ReplayTimelineFilePanelAdapter {
 public:
  // ---- the page's values ----
  core::RxMap<std::string, RecordFileList> recordings;
  core::RxMap<std::string, bool> loading;
  core::RxMap<std::string, std::vector<std::string>> recordingDates;
  // A flag without an entry answers nullopt, which differs from an entry holding an empty list of
  // dates.
  std::map<bool, std::vector<std::string>> searchDates;  // by the local flag
  bool autoRefresh = true;
  std::string playingName;
  std::optional<int> playingSecond;
  bool playbackActive = false;
  std::map<std::string, std::shared_ptr<player_binding::VideoControlState>> controlStates;
  std::map<std::string, int> recordTypes;
  std::map<std::string, QString> blockedReasons;  // by file name
  core::Rx<std::set<std::string>> checked{{}};
  // This flag, the two after it and the counts are handed out by mutable reference, so the code
  // under test writes the same objects that a test sets and reads.
  core::Rx<bool> caching{false};
  core::Rx<bool> exporting{false};
  core::Rx<bool> cancelRequested{false};
  core::Rx<int> done{0};
  core::Rx<int> total{0};
  std::string exportDir;
  // Holds both the names being cached per device, which the row tests fill, and the completers
  // that startBatchFile finishes.
  ReplayTimelineFilePanelControlState state;
  std::map<std::string, std::string> downloadName;
  std::map<std::string, std::shared_ptr<core::Rx<double>>> downloadProgress;
  // The name, progress and byte count sit in three separate maps under the same device id, so a
  // test has to set them together to describe one download.
  std::map<std::string, int64_t> downloadBytes;
  bool downloadMeansCaching = true;
  bool inactiveProgress = false;  // the cloud page's rule

  // ---- answers ----
  bool cacheAnswer = true;
  bool exportAnswer = true;
  bool deleteAnswer = true;
  CachedFileRevealResult revealAnswer = CachedFileRevealResult::opened;
  // Empty by default, so askDirectory answers with no folder unless a test sets one.
  std::optional<std::string> directoryAnswer;
  std::optional<bool> createAnswer = true;
  std::optional<bool> deleteConfirmAnswer = true;
  std::optional<bool> largeSelectionAnswer = true;
  bool stopThrows = false;
  // Cancels the batch from inside its run (the user pressing stop meanwhile).
  bool cancelDuringBatch = false;
  // Built while the adapter itself is still under construction. That works because the page's
  // constructor merely binds the reference and calls nothing on it.
  ScriptedBatchPage batchPage{*this};

  // ---- what happened ----
  std::vector<std::string> calls;
  std::vector<QString> toasts;
  std::vector<RecordFileList> batches;

  static std::string channelId(const model::DeviceModel& device) { return device.id; }

  std::string deviceIdOf(const model::DeviceModel& device) const override { return device.id; }
  // A channel of a recorder answers with the recorder's id, a device without nvrId with its own.
  // Channels of one recorder therefore share a main id, and with it a completer entry.
  std::string mainIdOf(const model::DeviceModel& device) const override {
    return device.nvrId.empty() ? device.id : device.nvrId;
  }
  core::RxMap<std::string, RecordFileList>& timelineRecordings() override { return recordings; }
  core::RxMap<std::string, bool>& deviceLoadingStates() override { return loading; }
  core::RxMap<std::string, std::vector<std::string>>& deviceRecordingDates() override { return recordingDates; }
  std::optional<std::vector<std::string>> getRecordTypeSearchDate(const std::string&, bool local) override {
    auto it = searchDates.find(local);
    if (it == searchDates.end()) return std::nullopt;
    return it->second;
  }
  bool shouldAutoRefreshOnOpen(const model::DeviceModel&) override { return autoRefresh; }
  QCoro::Task<void> loadDeviceRecordings(FilePanelDevice) override {
    calls.push_back("load");
    co_return;
  }
  QCoro::Task<void> updateNvrSummary(FilePanelDevice) override {
    calls.push_back("nvrSummary");
    co_return;
  }
  bool isPlaybackActive(const model::DeviceModel&) override { return playbackActive; }
  std::string currentPlayingFileName(const model::DeviceModel&) override { return playingName; }
  std::optional<int> currentPlaybackSecondOfDay(const model::DeviceModel&) override { return playingSecond; }
  QCoro::Task<void> stopPlayback(FilePanelDevice) override {
    calls.push_back("stop");
    // Thrown inside the coroutine, so the exception is kept in the task and surfaces where it is
    // awaited. The call is recorded before that, so a failed stop still shows in calls.
    if (stopThrows) throw std::runtime_error("stop failed");
    co_return;
  }
  const std::map<std::string, std::shared_ptr<player_binding::VideoControlState>>& deviceControlStates() override {
    return controlStates;
  }
  const std::map<std::string, int>& recordType() override { return recordTypes; }
  // Matched on the exact file name; a name without an entry has no reason at all, not an empty
  // one.
  std::optional<QString> cacheBlockedReasonWhenPlaying(const model::DeviceModel&, const std::string& name) override {
    auto it = blockedReasons.find(name);
    if (it == blockedReasons.end()) return std::nullopt;
    return it->second;
  }
  core::Rx<std::set<std::string>>& checkedFileKeys() override { return checked; }
  core::Rx<bool>& batchCaching() override { return caching; }
  core::Rx<bool>& batchExporting() override { return exporting; }
  core::Rx<bool>& batchCancelRequested() override { return cancelRequested; }
  core::Rx<int>& batchDoneCount() override { return done; }
  core::Rx<int>& batchTotalCount() override { return total; }
  std::string& lastExportDir() override { return exportDir; }
  ReplayTimelineFilePanelControlState& controlState() override { return state; }
  const std::map<std::string, std::string>& currentDownloadFileName() override { return downloadName; }
  const std::map<std::string, std::shared_ptr<core::Rx<double>>>& currentDownloadProgress() override {
    return downloadProgress;
  }
  const std::map<std::string, int64_t>& currentDownloadBytes() override { return downloadBytes; }
  bool activeDownloadFileMeansCaching() override { return downloadMeansCaching; }
  bool isPlaybackCacheFile(const model::DeviceModel&, const std::string&) override { return false; }
  // With a scale of 1.0 a scripted progress of 0.5 reads as 50% in the row.
  double cacheProgressTotalScale() override { return 1.0; }
  bool shouldShowInactiveDownloadProgress() override { return inactiveProgress; }
  QCoro::Task<bool> cacheRecordSource(FilePanelDevice, std::string name) override {
    calls.push_back("cache " + name);
    co_return cacheAnswer;
  }
  // Recorded as name, then folder, with a space between: a.mp4 into /out gives "export a.mp4
  // /out".
  QCoro::Task<bool> exportRecordSource(FilePanelDevice, std::string name, std::string folder) override {
    calls.push_back("export " + name + " " + folder);
    co_return exportAnswer;
  }
  // Records and answers but leaves the recordings alone, so the file keeps its isDownload flag
  // even after a true answer.
  QCoro::Task<bool> deleteCachedFile(FilePanelDevice, std::string name) override {
    calls.push_back("delete " + name);
    co_return deleteAnswer;
  }
  QCoro::Task<CachedFileRevealResult> revealCachedFile(FilePanelDevice, std::string name) override {
    calls.push_back("reveal " + name);
    co_return revealAnswer;
  }
  QCoro::Task<void> runDeviceCacheDownloadTask(FilePanelDevice device, RecordFileList files, bool isExport,
                                              std::string exportDirectory) override {
    calls.push_back(isExport ? "batch export" : "batch cache");
    // Has to copy the list before the run below moves it away.
    batches.push_back(files);
    if (cancelDuringBatch) {
      // Replaces the page's outcome for good: the first file to start requests the cancel and then
      // ends as failed, and later batches on this adapter keep doing so. The device is captured by
      // value, so it outlives this call's parameter.
      batchPage.fileOutcome = [this, device](const std::string&) {
        requestFilePanelBatchCancel(*this, *device);
        return std::optional<bool>(false);
      };
    }
    co_await runFilePanelBatch(*this, batchPage, device, std::move(files), isExport, std::move(exportDirectory));
  }
  QCoro::Task<void> cancelDeviceCacheDownloadTask(FilePanelDevice device) override {
    calls.push_back("cancel");
    // Goes through the same helper as cancelDuringBatch, so both ways of cancelling leave the same
    // state behind.
    requestFilePanelBatchCancel(*this, *device);
    co_return;
  }
  QCoro::Task<std::optional<std::string>> askDirectory(std::string initial) override {
    calls.push_back("askDirectory " + initial);
    co_return std::optional<std::string>(directoryAnswer);  // a copy: the member stays
  }
  QCoro::Task<std::optional<bool>> confirmCreateDirectory(std::string folder) override {
    calls.push_back("confirmCreate " + folder);
    co_return createAnswer;
  }
  QCoro::Task<std::optional<bool>> confirmDeleteCachedFile() override {
    calls.push_back("confirmDelete");
    co_return deleteConfirmAnswer;
  }
  QCoro::Task<std::optional<bool>> confirmBatchCacheLargeSelection() override {
    calls.push_back("confirmLarge");
    co_return largeSelectionAnswer;
  }
  void showToast(const QString& title, const QString& message) override {
    // The usual title 提示 is left out; another title is kept in front, so title A with message B is
    // recorded as "A: B".
    toasts.push_back(title == QStringLiteral("提示") ? message : title + QStringLiteral(": ") + message);
  }
  QColor getDeviceColorById(const std::string&) override { return Qt::blue; }
  std::function<QColor(int)> getFileTypeColor() override {
    return [](int) { return QColor(Qt::green); };
  }
  QColor getRecordFileColor(const RecordFileTimeline&) override { return Qt::green; }
  QString recordCategoryLabel(const RecordFileTimeline&) override { return {}; }
  QIcon recordCategoryIcon(const RecordFileTimeline&) override { return {}; }
};

// Keeps the derived fields in step: start 60 and end 120 give duration 60, and cached sets both
// isDownload and a progress of 1.0. A part download needs downloadProgress set afterwards.
inline RecordFileTimeline fileAt(const std::string& name, int start, int end, bool cached = false, int type = 1) {
  RecordFileTimeline file;
  file.fileName = name;
  file.startTime = start;
  file.endTime = end;
  file.duration = end - start;
  file.fileType = type;
  file.isDownload = cached;
  file.downloadProgress = cached ? 1.0 : 0.0;
  return file;
}

// A non-empty nvr makes the device a recorder's channel, and mainIdOf then answers with nvr
// instead of id.
inline FilePanelDevice deviceNamed(const std::string& id, const std::string& nvr = {}) {
  auto device = std::make_shared<model::DeviceModel>(id, nullptr);
  device->nvrId = nvr;
  return device;
}

}  // namespace file_panel_test
