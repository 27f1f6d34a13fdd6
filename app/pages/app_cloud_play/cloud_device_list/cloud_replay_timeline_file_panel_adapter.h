// How the shared replay file panel reaches the cloud playback tab: the tab state's maps
// and batch flags as they are (not copied) and the panel's four questions, as both tabs
// answer them (pages/common/replay_tab_file_panel_adapter.h), the controller's
// operations of the same name followed by "M", and the cloud answers to the panel's
// policy questions. Built from the controller, the device list and the state, each
// time the device list opens a device's file panel; it keeps nothing of its own.
#pragma once

#include "pages/common/replay_tab_file_panel_adapter.h"

namespace widgets {
class AppDeviceLogic;
}

namespace pages {

class AppCloudPlayLogic;
class AppCloudPlayState;

// The palette colour of the device's colour slot (slot 0 when it holds none).
QColor cloudDeviceColorById(const AppCloudPlayState& state, const std::string& deviceId);

class CloudReplayTimelineFilePanelAdapter final : public ReplayTabFilePanelAdapter {
 public:
  CloudReplayTimelineFilePanelAdapter(AppCloudPlayLogic& appCloudPlayLogic, widgets::AppDeviceLogic& appDeviceLogic,
                                      AppCloudPlayState& state);

  AppCloudPlayLogic& appCloudPlayLogic;
  widgets::AppDeviceLogic& appDeviceLogic;
  AppCloudPlayState& state;

  std::string deviceIdOf(const model::DeviceModel& device) const override;
  std::string mainIdOf(const model::DeviceModel& device) const override;
  core::RxMap<std::string, std::vector<std::string>>& deviceRecordingDates() override;
  // Day keys (year-month-day without leading zeros): with `local` the days whose cloud
  // recordings are cached here, else the cloud's days; none without an entry.
  std::optional<std::vector<std::string>> getRecordTypeSearchDate(const std::string& deviceId, bool local) override;
  bool shouldAutoRefreshOnOpen(const model::DeviceModel&) override { return false; }
  QCoro::Task<void> loadDeviceRecordings(widgets::FilePanelDevice device) override;
  QCoro::Task<void> updateNvrSummary(widgets::FilePanelDevice device) override;

  bool isPlaybackActive(const model::DeviceModel& device) override;
  std::string currentPlayingFileName(const model::DeviceModel& device) override;
  std::optional<int> currentPlaybackSecondOfDay(const model::DeviceModel& device) override;
  QCoro::Task<void> stopPlayback(widgets::FilePanelDevice device) override;
  const std::map<std::string, int>& recordType() override;
  std::optional<QString> cacheBlockedReasonWhenPlaying(const model::DeviceModel&, const std::string&) override {
    return std::nullopt;
  }

  const std::map<std::string, int64_t>& currentDownloadBytes() override;
  bool activeDownloadFileMeansCaching() override { return true; }
  bool isPlaybackCacheFile(const model::DeviceModel&, const std::string&) override { return false; }
  bool shouldShowInactiveDownloadProgress() override { return true; }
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
  // Category 4 for a preview-only file, else the file's category.
  QString recordCategoryLabel(const widgets::RecordFileTimeline& file) override;
  QIcon recordCategoryIcon(const widgets::RecordFileTimeline& file) override;
};

}  // namespace pages
