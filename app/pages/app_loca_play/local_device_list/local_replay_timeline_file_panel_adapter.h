// How the shared replay file panel reaches the device-recording tab: the tab state's
// maps and batch flags and the panel's four questions, as both tabs answer them
// (pages/common/replay_tab_file_panel_adapter.h), the controller's operations of the
// same name followed by "M", the tab's answers to the panel's policy questions (a
// reload on opening under the refresh policy, no progress for an idle partly cached
// file, scale 1, the cache blocked while a cached copy plays), and the record types'
// colours, glyphs and names. Built from the controller, the device list and the state
// each time the device list opens a file panel.
//
// Where the state keeps a value in another form than the panel reads (record sources,
// byte counts, recording days as dates), the adapter hands over a copy made at the
// read; the recording days the panel writes go back into the state.
#pragma once

#include "core/rx.h"
#include "pages/common/replay_tab_file_panel_adapter.h"

namespace widgets {
class AppDeviceLogic;
}

namespace pages {

class AppLocalPlayLogic;
class AppLocalPlayState;

class LocalReplayTimelineFilePanelAdapter final : public ReplayTabFilePanelAdapter {
 public:
  LocalReplayTimelineFilePanelAdapter(AppLocalPlayLogic& appLocalPlayLogic, widgets::AppDeviceLogic& appDeviceLogic,
                                      AppLocalPlayState& state);

  AppLocalPlayLogic& appLocalPlayLogic;
  widgets::AppDeviceLogic& appDeviceLogic;
  AppLocalPlayState& state;

  std::string deviceIdOf(const model::DeviceModel& device) const override;
  std::string mainIdOf(const model::DeviceModel& device) const override;
  core::RxMap<std::string, std::vector<std::string>>& deviceRecordingDates() override;
  // Day keys (year-month-day without leading zeros) of the device's card or NVR days, or
  // with `local` of its cached days; none without an entry.
  std::optional<std::vector<std::string>> getRecordTypeSearchDate(const std::string& deviceId, bool local) override;
  bool shouldAutoRefreshOnOpen(const model::DeviceModel& device) override;
  QCoro::Task<void> loadDeviceRecordings(widgets::FilePanelDevice device) override;
  QCoro::Task<void> updateNvrSummary(widgets::FilePanelDevice device) override;

  bool isPlaybackActive(const model::DeviceModel& device) override;
  std::string currentPlayingFileName(const model::DeviceModel& device) override;
  std::optional<int> currentPlaybackSecondOfDay(const model::DeviceModel& device) override;
  QCoro::Task<void> stopPlayback(widgets::FilePanelDevice device) override;
  const std::map<std::string, int>& recordType() override;
  std::optional<QString> cacheBlockedReasonWhenPlaying(const model::DeviceModel& device,
                                                       const std::string& fileName) override;

  const std::map<std::string, int64_t>& currentDownloadBytes() override;
  bool activeDownloadFileMeansCaching() override { return false; }
  bool isPlaybackCacheFile(const model::DeviceModel& device, const std::string& fileName) override;
  bool shouldShowInactiveDownloadProgress() override { return false; }
  QCoro::Task<bool> cacheRecordSource(widgets::FilePanelDevice device, std::string fileName) override;
  QCoro::Task<bool> exportRecordSource(widgets::FilePanelDevice device, std::string fileName,
                                       std::string folder) override;
  QCoro::Task<bool> deleteCachedFile(widgets::FilePanelDevice device, std::string fileName) override;
  QCoro::Task<widgets::CachedFileRevealResult> revealCachedFile(widgets::FilePanelDevice device,
                                                                std::string fileName) override;
  QCoro::Task<void> runDeviceCacheDownloadTask(widgets::FilePanelDevice device, widgets::RecordFileList files,
                                              bool isExport, std::string exportDirectory = {}) override;
  QCoro::Task<void> cancelDeviceCacheDownloadTask(widgets::FilePanelDevice device) override;

  QColor getDeviceColorById(const std::string& deviceId) override;
  std::function<QColor(int fileType)> getFileTypeColor() override;
  QColor getRecordFileColor(const widgets::RecordFileTimeline& file) override;
  QString recordCategoryLabel(const widgets::RecordFileTimeline& file) override;
  QIcon recordCategoryIcon(const widgets::RecordFileTimeline& file) override;

 private:
  std::map<std::string, int> recordTypes_;
  std::map<std::string, int64_t> downloadBytes_;
  core::RxMap<std::string, std::vector<std::string>> recordingDays_;
  core::Subscription writeBack_;
  bool filling_ = false;
};

}  // namespace pages
