#include "widgets/file_panel/file_panel_status.h"

#include <algorithm>

#include "model/view_model/device_model.h"
#include "player_binding/video_control_state.h"
#include "translations/tr.h"
#include "widgets/file_panel/file_panel_names.h"

namespace widgets {

namespace {
RecordFileList panelWithoutPreviewOnly(const RecordFileList& files) {
  RecordFileList listed;
  std::copy_if(files.begin(), files.end(), std::back_inserter(listed),
               [](const RecordFileTimeline& file) { return !file.previewOnly; });
  return listed;
}

bool panelSetHolds(const std::map<std::string, std::set<std::string>>& sets, const std::string& id, const std::string& name) {
  auto it = sets.find(id);
  return it != sets.end() && it->second.count(name) != 0;
}
}  // namespace

RecordFileList FilePanelStatus::filesForDevice(const model::DeviceModel& device) const {
  const RecordFileList* stored = adapter_.timelineRecordings().find(adapter_.deviceIdOf(device));
  if (!stored) return {};
  RecordFileList files = panelWithoutPreviewOnly(*stored);
  std::stable_sort(files.begin(), files.end(),
                   [](const RecordFileTimeline& a, const RecordFileTimeline& b) { return a.startTime < b.startTime; });
  return files;
}

std::map<std::string, RecordFileList> FilePanelStatus::timelineRecordingsForFilePanel() const {
  std::map<std::string, RecordFileList> out;
  for (const auto& [id, files] : adapter_.timelineRecordings().value()) out[id] = panelWithoutPreviewOnly(files);
  return out;
}

std::string FilePanelStatus::fileKey(const model::DeviceModel& device, const RecordFileTimeline& file) const {
  return adapter_.deviceIdOf(device) + "|" + file.fileName + "|" + std::to_string(file.startTime) + "|" +
         std::to_string(file.endTime);
}

int FilePanelStatus::checkedFileCount(const model::DeviceModel& device, const RecordFileList& files) const {
  const auto& checked = adapter_.checkedFileKeys().value();
  return static_cast<int>(std::count_if(files.begin(), files.end(), [&](const RecordFileTimeline& file) {
    return checked.count(fileKey(device, file)) != 0;
  }));
}

RecordFileList FilePanelStatus::selectedFilesForBatch(const model::DeviceModel& device,
                                                      const RecordFileList& files) const {
  const auto& checked = adapter_.checkedFileKeys().value();
  RecordFileList selected;
  std::copy_if(files.begin(), files.end(), std::back_inserter(selected),
               [&](const RecordFileTimeline& file) { return checked.count(fileKey(device, file)) != 0; });
  return selected;
}

bool FilePanelStatus::isCurrentPlayingFile(const model::DeviceModel& device, const RecordFileTimeline& file) const {
  const std::string playing = adapter_.currentPlayingFileName(device);
  return !playing.empty() && normalizeCacheFileName(playing) == normalizeCacheFileName(file.fileName);
}

bool FilePanelStatus::isFileCaching(const model::DeviceModel& device, const RecordFileTimeline& file) const {
  const std::string name = normalizeCacheFileName(file.fileName);
  if (name.empty()) return false;
  const std::string id = adapter_.deviceIdOf(device);
  if (panelSetHolds(adapter_.controlState().cacheInProgressFilesByDevice, id, name)) return true;
  if (adapter_.activeDownloadFileMeansCaching() && !file.isDownload) {
    const auto& downloads = adapter_.currentDownloadFileName();
    auto it = downloads.find(id);
    if (it != downloads.end() && normalizeCacheFileName(it->second) == name) return true;
  }
  return adapter_.isPlaybackCacheFile(device, file.fileName);
}

bool FilePanelStatus::isBatchRunning() const {
  return adapter_.batchCaching().value() || adapter_.batchExporting().value();
}

bool FilePanelStatus::hasOperationInProgress(const model::DeviceModel& device) const {
  if (isBatchRunning()) return true;
  auto& state = adapter_.controlState();
  const std::string mainId = adapter_.mainIdOf(device);
  const std::string id = adapter_.deviceIdOf(device);
  if (const bool* busy = state.operationBusyByMainId.find(mainId); busy && *busy) return true;
  if (state.batchFileCompleters.count(mainId) != 0) return true;
  if (auto it = state.cacheInProgressFilesByDevice.find(id); it != state.cacheInProgressFilesByDevice.end() &&
                                                              !it->second.empty()) {
    return true;
  }
  if (!adapter_.activeDownloadFileMeansCaching()) return false;
  const auto& downloads = adapter_.currentDownloadFileName();
  auto name = downloads.find(id);
  const std::string downloading = name == downloads.end() ? std::string() : normalizeCacheFileName(name->second);
  if (downloading.empty()) return false;
  const auto& progresses = adapter_.currentDownloadProgress();
  auto progress = progresses.find(id);
  const double value = progress == progresses.end() || !progress->second ? 0.0 : progress->second->value();
  return value < 0.999 && !panelSetHolds(state.cacheCompletedFilesByDevice, id, downloading);
}

QString FilePanelStatus::operationMessage(const model::DeviceModel& device) const {
  if (const QString* message = adapter_.controlState().operationMessagesByMainId.find(adapter_.mainIdOf(device));
      message && !message->isEmpty()) {
    return *message;
  }
  if (adapter_.batchCaching().value()) return shell::trKey("缓存中");
  if (adapter_.batchExporting().value()) return shell::trKey("导出中");
  return {};
}

bool FilePanelStatus::isCacheDownloadBlockedByPlayingNonLocal(const model::DeviceModel& device) const {
  const auto& states = adapter_.deviceControlStates();
  auto state = states.find(adapter_.mainIdOf(device));
  if (state == states.end() || !state->second || !state->second->isPlaying.value()) return false;
  const auto& types = adapter_.recordType();
  auto type = types.find(adapter_.deviceIdOf(device));
  const int code = type == types.end() ? -1 : type->second;
  return code != 2 && code != 4;
}

std::optional<QString> FilePanelStatus::firstCacheBlockedReasonWhenPlaying(const model::DeviceModel& device,
                                                                           const RecordFileList& files) const {
  for (const auto& file : files) {
    auto reason = adapter_.cacheBlockedReasonWhenPlaying(device, file.fileName);
    if (reason && !reason->isEmpty()) return reason;
  }
  return std::nullopt;
}

double FilePanelStatus::normalizeCacheProgressByTotalScale(const RecordFileTimeline& file, double progress) const {
  if (file.isDownload) return 1.0;
  double value = std::clamp(progress, 0.0, 1.0);
  const double scale = adapter_.cacheProgressTotalScale();
  if (scale > 1) value = std::clamp(value / scale, 0.0, 0.99);
  return value;
}

double FilePanelStatus::displayCacheProgress(const model::DeviceModel& device, const RecordFileTimeline& file,
                                             double progress) const {
  if (file.isDownload) return 1.0;
  const double value = std::clamp(progress, 0.0, 1.0);
  return isFileCaching(device, file) ? std::min(value, 0.99) : value;
}

bool FilePanelStatus::hasSimCard(const model::DeviceModel& device) {
  auto present = [](const std::optional<std::string>& value) { return value && !value->empty(); };
  return present(device.simCardCcid.value()) || present(device.simCardVsim.value()) ||
         present(device.simCardImei.value());
}

void FilePanelStatus::toast(const QString& message) const { adapter_.showToast(shell::trKey("提示"), message); }

}  // namespace widgets
