#include "pages/app_loca_play/local_device_list/local_replay_timeline_file_panel_adapter.h"

#include <chrono>

#include "core/day_text.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_batch_download.h"
#include "pages/app_loca_play/local_record_cache.h"
#include "pages/app_loca_play/local_record_types.h"
#include "pages/common/record_glyphs.h"
#include "player_binding/video_control_state.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/timeline/replay_file_panel_refresh_policy.h"

namespace pages {

namespace {

std::vector<std::string> dayKeysOf(const std::vector<QDateTime>& days) {
  std::vector<std::string> keys;
  keys.reserve(days.size());
  for (const QDateTime& day : days) keys.push_back(core::unpaddedDay(day.date()));
  return keys;
}

// "2024-3-5" as that day at local midnight; none for another text.
std::optional<QDateTime> dayOfKey(const std::string& key) {
  const QDate date = QDate::fromString(QString::fromStdString(key), QStringLiteral("yyyy-M-d"));
  if (!date.isValid()) return std::nullopt;
  return QDateTime(date, QTime(0, 0));
}

}  // namespace

LocalReplayTimelineFilePanelAdapter::LocalReplayTimelineFilePanelAdapter(AppLocalPlayLogic& appLocalPlayLogic,
                                                                         widgets::AppDeviceLogic& appDeviceLogic,
                                                                         AppLocalPlayState& state)
    : ReplayTabFilePanelAdapter({QStringLiteral("local"), state.timelineRecordings, state.deviceLoadingStates,
                                 state.deviceControlStates, state.localReplayCheckedFileKeys,
                                 state.localReplayBatchCaching, state.localReplayBatchExporting,
                                 state.localReplayBatchCancelRequested, state.localReplayBatchDoneCount,
                                 state.localReplayBatchTotalCount, state.localReplayLastExportDir,
                                 appLocalPlayLogic.panelControlState(), state.currentDownloadFileName,
                                 state.currentDownloadProgress}),
      appLocalPlayLogic(appLocalPlayLogic),
      appDeviceLogic(appDeviceLogic),
      state(state) {
  // What the panel writes into the days it reads goes on into the state's own map.
  writeBack_ = recordingDays_.listen([this](const std::map<std::string, std::vector<std::string>>& written) {
    if (filling_) return;
    for (const auto& [id, keys] : written) {
      std::vector<QDateTime> days;
      for (const std::string& key : keys)
        if (auto day = dayOfKey(key)) days.push_back(*day);
      const auto* held = this->state.deviceRecordingDates.find(id);
      if (!held || *held != days) this->state.deviceRecordingDates.put(id, std::move(days));
    }
  });
}

std::string LocalReplayTimelineFilePanelAdapter::deviceIdOf(const model::DeviceModel& device) const {
  return appDeviceLogic.getNvrCompatibleInfo(device).deviceId;
}
std::string LocalReplayTimelineFilePanelAdapter::mainIdOf(const model::DeviceModel& device) const {
  return appDeviceLogic.getNvrCompatibleInfo(device).mainId;
}

core::RxMap<std::string, std::vector<std::string>>& LocalReplayTimelineFilePanelAdapter::deviceRecordingDates() {
  std::map<std::string, std::vector<std::string>> keys;
  for (const auto& [id, days] : state.deviceRecordingDates.value()) keys.emplace(id, dayKeysOf(days));
  if (keys != recordingDays_.value()) {
    // Filling the copy writes nothing back: it already equals the state.
    filling_ = true;
    recordingDays_.assign(std::move(keys));
    filling_ = false;
  }
  return recordingDays_;
}

std::optional<std::vector<std::string>> LocalReplayTimelineFilePanelAdapter::getRecordTypeSearchDate(
    const std::string& deviceId, bool local) {
  const auto days = appDeviceLogic.getRecordTypeSearchDate(deviceId, local, false);
  if (!days) return std::nullopt;
  return dayKeysOf(*days);
}

bool LocalReplayTimelineFilePanelAdapter::shouldAutoRefreshOnOpen(const model::DeviceModel& device) {
  const auto& day = state.selectDateTime.value();
  if (!day) return true;
  const std::string id = deviceIdOf(device);
  const bool* loading = state.deviceLoadingStates.find(id);
  widgets::ReplayTimelineFilePanelRefreshPolicy::LoadTimes times;
  for (const auto& [key, at] : state.replayFileListLoadedAt)
    times.emplace(key, core::PreciseTime(std::chrono::milliseconds(at.toMSecsSinceEpoch())));
  return widgets::ReplayTimelineFilePanelRefreshPolicy::shouldAutoRefresh(day->date(), id, loading && *loading, times);
}

QCoro::Task<void> LocalReplayTimelineFilePanelAdapter::loadDeviceRecordings(widgets::FilePanelDevice device) {
  (void)co_await appLocalPlayLogic.loadDeviceRecordings(std::move(device));
}

QCoro::Task<void> LocalReplayTimelineFilePanelAdapter::updateNvrSummary(widgets::FilePanelDevice device) {
  (void)co_await appDeviceLogic.updateRecordTypeSearchDateChildNvrSummary(std::move(device), true);
}

bool LocalReplayTimelineFilePanelAdapter::isPlaybackActive(const model::DeviceModel& device) {
  if (const auto* control = state.deviceControlStates.find(mainIdOf(device));
      control && *control && (*control)->isPlaying.value())
    return true;
  return !currentPlayingFileName(device).empty();
}

std::string LocalReplayTimelineFilePanelAdapter::currentPlayingFileName(const model::DeviceModel& device) {
  const auto it = state.currentPlayingFileName.find(deviceIdOf(device));
  return it == state.currentPlayingFileName.end() ? std::string() : it->second;
}

std::optional<int> LocalReplayTimelineFilePanelAdapter::currentPlaybackSecondOfDay(const model::DeviceModel& device) {
  if (const int* second = state.devicePlayProgress.find(deviceIdOf(device))) return *second;
  return std::nullopt;
}

QCoro::Task<void> LocalReplayTimelineFilePanelAdapter::stopPlayback(widgets::FilePanelDevice device) {
  // The item stays selected. An NVR channel stops through the device list (its slot, its
  // cached file, or the whole NVR when it is the last channel).
  if (device && appDeviceLogic.getNvrCompatibleInfo(*device).isNvr) {
    appLocalPlayLogic.stopRecord(std::move(device));
    co_return;
  }
  co_await appLocalPlayLogic.stopRecordPlay(std::move(device));
}

const std::map<std::string, int>& LocalReplayTimelineFilePanelAdapter::recordType() {
  recordTypes_.clear();
  for (const auto& [id, source] : state.recordType) recordTypes_.emplace(id, static_cast<int>(source));
  return recordTypes_;
}

std::optional<QString> LocalReplayTimelineFilePanelAdapter::cacheBlockedReasonWhenPlaying(
    const model::DeviceModel& device, const std::string& fileName) {
  return appLocalPlayLogic.cache().cacheBlockedReasonWhenPlaying(device, fileName);
}

const std::map<std::string, int64_t>& LocalReplayTimelineFilePanelAdapter::currentDownloadBytes() {
  downloadBytes_.clear();
  for (const auto& [id, bytes] : state.currentDownloadBytes)
    if (bytes) downloadBytes_.emplace(id, bytes->value());
  return downloadBytes_;
}

bool LocalReplayTimelineFilePanelAdapter::isPlaybackCacheFile(const model::DeviceModel& device,
                                                              const std::string& fileName) {
  return appLocalPlayLogic.cache().isPlaybackCacheFile(device, fileName);
}

QCoro::Task<bool> LocalReplayTimelineFilePanelAdapter::cacheRecordSource(widgets::FilePanelDevice device,
                                                                         std::string fileName) {
  co_return co_await appLocalPlayLogic.cache().cacheRecordSourceM(std::move(device), std::move(fileName), false);
}

QCoro::Task<bool> LocalReplayTimelineFilePanelAdapter::exportRecordSource(widgets::FilePanelDevice device,
                                                                          std::string fileName, std::string folder) {
  co_return co_await appLocalPlayLogic.cache().exportRecordSourceM(std::move(device), std::move(fileName),
                                                                   std::move(folder), false);
}

QCoro::Task<bool> LocalReplayTimelineFilePanelAdapter::deleteCachedFile(widgets::FilePanelDevice device,
                                                                        std::string fileName) {
  co_return co_await appLocalPlayLogic.cache().deleteCachedFileM(std::move(device), std::move(fileName));
}

QCoro::Task<widgets::CachedFileRevealResult> LocalReplayTimelineFilePanelAdapter::revealCachedFile(
    widgets::FilePanelDevice device, std::string fileName) {
  co_return co_await appLocalPlayLogic.cache().revealCachedFileM(std::move(device), std::move(fileName));
}

QCoro::Task<void> LocalReplayTimelineFilePanelAdapter::runDeviceCacheDownloadTask(widgets::FilePanelDevice device,
                                                                                 widgets::RecordFileList files,
                                                                                 bool isExport,
                                                                                 std::string exportDirectory) {
  co_await appLocalPlayLogic.batch().runDeviceCacheDownloadTaskM(*this, std::move(device), std::move(files), isExport,
                                                                 std::move(exportDirectory));
}

QCoro::Task<void> LocalReplayTimelineFilePanelAdapter::cancelDeviceCacheDownloadTask(widgets::FilePanelDevice device) {
  co_await appLocalPlayLogic.cache().cancelDeviceCacheDownloadTaskM(std::move(device));
}

QColor LocalReplayTimelineFilePanelAdapter::getDeviceColorById(const std::string& deviceId) {
  return QColor::fromRgba(appLocalPlayLogic.getDeviceColorById(deviceId));
}

std::function<QColor(int fileType)> LocalReplayTimelineFilePanelAdapter::getFileTypeColor() {
  return [](int fileType) { return QColor::fromRgba(local_play::localRecordTypeColor(fileType)); };
}

QColor LocalReplayTimelineFilePanelAdapter::getRecordFileColor(const widgets::RecordFileTimeline& file) {
  return QColor::fromRgba(local_play::localRecordTypeColor(file.fileType));
}

QString LocalReplayTimelineFilePanelAdapter::recordCategoryLabel(const widgets::RecordFileTimeline& file) {
  return local_play::localReplayRecordTypeName(file.fileType);
}

QIcon LocalReplayTimelineFilePanelAdapter::recordCategoryIcon(const widgets::RecordFileTimeline& file) {
  return QIcon(recordGlyphPixmap(local_play::localRecordTypeGlyph(file.fileType), QColor(0x66, 0x66, 0x66), 16));
}

}  // namespace pages
