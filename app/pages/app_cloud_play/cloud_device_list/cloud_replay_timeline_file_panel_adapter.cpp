/*
 * Answers the shared file panel's questions from the cloud tab's state and hands its operations to
 * the controller. Reads look up the device's id in the state's maps, so the panel sees what the
 * tab sees at that moment. Operations are coroutines that move their arguments on to the
 * controller and pass its result back. Labels, icons and colours come from the cloud's own
 * category and colour functions. The adapter holds references only, so controller, device list and
 * state must outlive it.
 */
#include "pages/app_cloud_play/cloud_device_list/cloud_replay_timeline_file_panel_adapter.h"

#include "core/day_text.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_category_icons.h"
#include "pages/app_cloud_play/cloud_timeline_entries.h"
#include "player_binding/video_control_state.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/timeline/timeline_message_texts.h"

namespace pages {

namespace {

// Label and icon both go through here, so they cannot disagree. A preview-only file with
// recordCategory 1 counts as 4; without the preview flag it stays 1.
int categoryOf(const widgets::RecordFileTimeline& file) { return file.previewOnly ? 4 : file.recordCategory; }

}  // namespace

QColor cloudDeviceColorById(const AppCloudPlayState& state, const std::string& deviceId) {
  const int* slot = state.deviceColorIndices.find(deviceId);
  return QColor::fromRgba(cloud_play::deviceColorForIndex(slot ? *slot : 0));
}

CloudReplayTimelineFilePanelAdapter::CloudReplayTimelineFilePanelAdapter(AppCloudPlayLogic& appCloudPlayLogic,
                                                                         widgets::AppDeviceLogic& appDeviceLogic,
                                                                         AppCloudPlayState& state)
    : ReplayTabFilePanelAdapter({QStringLiteral("cloud"), state.timelineRecordings, state.deviceLoadingStates,
                                 state.deviceControlStates, state.cloudReplayCheckedFileKeys,
                                 state.cloudReplayBatchCaching, state.cloudReplayBatchExporting,
                                 state.cloudReplayBatchCancelRequested, state.cloudReplayBatchDoneCount,
                                 state.cloudReplayBatchTotalCount, state.cloudReplayLastExportDir,
                                 appCloudPlayLogic.panelControlState(), state.currentDownloadFileName,
                                 state.currentDownloadProgress}),
      appCloudPlayLogic(appCloudPlayLogic),
      appDeviceLogic(appDeviceLogic),
      state(state) {}

// Both ids are the same for the cloud, and it is the key under which the state's maps are read
// below.
std::string CloudReplayTimelineFilePanelAdapter::deviceIdOf(const model::DeviceModel& device) const { return device.id; }
std::string CloudReplayTimelineFilePanelAdapter::mainIdOf(const model::DeviceModel& device) const { return device.id; }

core::RxMap<std::string, std::vector<std::string>>& CloudReplayTimelineFilePanelAdapter::deviceRecordingDates() {
  return state.deviceRecordingDates;
}

std::optional<std::vector<std::string>> CloudReplayTimelineFilePanelAdapter::getRecordTypeSearchDate(
    const std::string& deviceId, bool local) {
  const auto days = appDeviceLogic.getRecordTypeSearchDate(deviceId, local, true);
  // No entry and an entry without days stay distinct: the first gives nullopt, the second an empty
  // list. A day such as 5 March 2024 becomes the key 2024-3-5, and the order of the days is kept.
  if (!days) return std::nullopt;
  std::vector<std::string> keys;
  keys.reserve(days->size());
  for (const QDateTime& day : *days) keys.push_back(core::unpaddedDay(day.date()));
  return keys;
}

// The panel's requests to load recordings or renew an NVR summary finish at once without any work
// here; the panel is also told not to refresh on opening.
QCoro::Task<void> CloudReplayTimelineFilePanelAdapter::loadDeviceRecordings(widgets::FilePanelDevice) { co_return; }
QCoro::Task<void> CloudReplayTimelineFilePanelAdapter::updateNvrSummary(widgets::FilePanelDevice) { co_return; }

bool CloudReplayTimelineFilePanelAdapter::isPlaybackActive(const model::DeviceModel& device) {
  // The lookup gives a pointer to the stored control, so both a missing entry and an empty control
  // are ruled out before isPlaying is read. Either sign is enough: a device whose control is not
  // playing still counts as active while the controller names a file for it.
  if (const auto* control = state.deviceControlStates.find(device.id); control && *control && (*control)->isPlaying.value())
    return true;
  return !appCloudPlayLogic.currentCloudReplayPlayingFileName(device).empty();
}

std::string CloudReplayTimelineFilePanelAdapter::currentPlayingFileName(const model::DeviceModel& device) {
  return appCloudPlayLogic.currentCloudReplayPlayingFileName(device);
}

std::optional<int> CloudReplayTimelineFilePanelAdapter::currentPlaybackSecondOfDay(const model::DeviceModel& device) {
  // Second 0 is a real position and is returned as such; only a device without a progress entry
  // gives nullopt.
  if (const int* second = state.devicePlayProgress.find(device.id)) return *second;
  return std::nullopt;
}

QCoro::Task<void> CloudReplayTimelineFilePanelAdapter::stopPlayback(widgets::FilePanelDevice device) {
  co_await appCloudPlayLogic.stopPlayCloudRecord(std::move(device));
}

// Hands out the state's own map, not a copy, so later changes show through the reference, which is
// valid only as long as the state lives.
const std::map<std::string, int>& CloudReplayTimelineFilePanelAdapter::recordType() { return state.recordType; }

const std::map<std::string, int64_t>& CloudReplayTimelineFilePanelAdapter::currentDownloadBytes() {
  return state.currentDownloadBytes;
}

// Device and file name are taken by value, here and in the operations below, because a coroutine
// may resume after the caller's own objects are gone; its parameters live in its frame until they
// are moved on to the controller.
QCoro::Task<bool> CloudReplayTimelineFilePanelAdapter::cacheRecordSource(widgets::FilePanelDevice device,
                                                                         std::string fileName) {
  co_return co_await appCloudPlayLogic.cacheRecordSourceM(std::move(device), std::move(fileName), false);
}

QCoro::Task<bool> CloudReplayTimelineFilePanelAdapter::exportRecordSource(widgets::FilePanelDevice device,
                                                                          std::string fileName, std::string folder) {
  co_return co_await appCloudPlayLogic.exportRecordSourceM(std::move(device), std::move(fileName), std::move(folder));
}

QCoro::Task<bool> CloudReplayTimelineFilePanelAdapter::deleteCachedFile(widgets::FilePanelDevice device,
                                                                        std::string fileName) {
  co_return co_await appCloudPlayLogic.deleteCachedFileM(std::move(device), std::move(fileName));
}

QCoro::Task<widgets::CachedFileRevealResult> CloudReplayTimelineFilePanelAdapter::revealCachedFile(
    widgets::FilePanelDevice device, std::string fileName) {
  co_return co_await appCloudPlayLogic.revealCachedFileM(std::move(device), std::move(fileName));
}

QCoro::Task<void> CloudReplayTimelineFilePanelAdapter::runDeviceCacheDownloadTask(widgets::FilePanelDevice device,
                                                                                 widgets::RecordFileList files,
                                                                                 bool isExport,
                                                                                 std::string exportDirectory) {
  // One call serves both caching and exporting: isExport tells them apart, and the directory stays
  // empty when the caller names none.
  co_await appCloudPlayLogic.runDeviceCacheDownloadTaskM(std::move(device), std::move(files), isExport,
                                                         std::move(exportDirectory));
}

QCoro::Task<void> CloudReplayTimelineFilePanelAdapter::cancelDeviceCacheDownloadTask(widgets::FilePanelDevice device) {
  co_await appCloudPlayLogic.cancelDeviceCacheDownloadTaskM(std::move(device));
}

QColor CloudReplayTimelineFilePanelAdapter::getDeviceColorById(const std::string& deviceId) {
  return cloudDeviceColorById(state, deviceId);
}

std::function<QColor(int fileType)> CloudReplayTimelineFilePanelAdapter::getFileTypeColor() {
  // The function captures nothing, so the panel may keep it longer than this adapter.
  return [](int fileType) { return QColor::fromRgba(cloud_play::fileTypeColor(fileType)); };
}

QColor CloudReplayTimelineFilePanelAdapter::getRecordFileColor(const widgets::RecordFileTimeline& file) {
  // The colour function is passed in, so a record's colour draws on the same mapping that
  // getFileTypeColor gives the panel.
  return QColor::fromRgba(widgets::timelineRecordColor(file, cloud_play::fileTypeColor));
}

QString CloudReplayTimelineFilePanelAdapter::recordCategoryLabel(const widgets::RecordFileTimeline& file) {
  return cloud_play::cloudReplayCategoryName(categoryOf(file));
}

QIcon CloudReplayTimelineFilePanelAdapter::recordCategoryIcon(const widgets::RecordFileTimeline& file) {
  return cloud_play::cloudCategoryIcon(categoryOf(file));
}

}  // namespace pages
