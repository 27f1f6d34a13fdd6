#include "pages/app_loca_play/local_replay_file_state_controller.h"

#include "pages/app_cloud_play/cloud_replay_values.h"
#include "widgets/file_panel/file_panel_names.h"

namespace pages {

LocalReplayFileStateController::LocalReplayFileStateController(widgets::ReplayTimelineFilePanelControlState& controlState,
                                                               Timelines& timelineRecordings,
                                                               Progresses& currentDownloadProgress,
                                                               Names& currentDownloadFileName)
    : controlState_(controlState),
      timelineRecordings_(timelineRecordings),
      currentDownloadProgress_(currentDownloadProgress),
      currentDownloadFileName_(currentDownloadFileName) {}

std::string LocalReplayFileStateController::normalizeCacheMessageFileName(const std::string& name) {
  return widgets::normalizeCacheFileName(name);
}

bool LocalReplayFileStateController::isSameBatchFileName(const std::string& a, const std::string& b) {
  return !b.empty() && normalizeCacheMessageFileName(a) == normalizeCacheMessageFileName(b);
}

void LocalReplayFileStateController::updateCacheMessageState(const std::string& deviceId, const std::string& event,
                                                             const std::string& fileName) {
  const std::string name = normalizeCacheMessageFileName(fileName);
  if (name.empty()) return;
  auto& inProgress = controlState_.cacheInProgressFilesByDevice[deviceId];
  auto& completed = controlState_.cacheCompletedFilesByDevice[deviceId];
  if (event == "CacheRecordSourceStart") {
    inProgress.insert(name);
  } else if (event == "CacheRecordSourceExists" || event == "CacheRecordSourceFinished") {
    inProgress.erase(name);
    completed.insert(name);
  } else if (event == "CacheRecordSourceExportDone" || event == "ExportCacheRecordSourceDone") {
    inProgress.erase(name);
    completed.erase(name);
  } else if (event.starts_with("CacheRecordSourceFailed") || event == "CacheRecordSourceCanceled") {
    inProgress.erase(name);
  }
}

void LocalReplayFileStateController::markCacheRequestStarted(const std::string& deviceId, const std::string& fileName) {
  updateCacheMessageState(deviceId, "CacheRecordSourceStart", fileName);
}

void LocalReplayFileStateController::markCacheRequestFailed(const std::string& deviceId, const std::string& fileName) {
  updateCacheMessageState(deviceId, "CacheRecordSourceFailedRequest", fileName);
}

bool LocalReplayFileStateController::isDeviceCachingInProgress(const std::string& deviceId) const {
  const auto found = controlState_.cacheInProgressFilesByDevice.find(deviceId);
  return found != controlState_.cacheInProgressFilesByDevice.end() && !found->second.empty();
}

bool LocalReplayFileStateController::isTargetFileCaching(const std::string& deviceId,
                                                         const std::string& fileName) const {
  const std::string name = normalizeCacheMessageFileName(fileName);
  if (name.empty()) return false;
  if (const auto done = controlState_.cacheCompletedFilesByDevice.find(deviceId);
      done != controlState_.cacheCompletedFilesByDevice.end() && done->second.count(name))
    return false;
  if (const auto busy = controlState_.cacheInProgressFilesByDevice.find(deviceId);
      busy != controlState_.cacheInProgressFilesByDevice.end() && busy->second.count(name))
    return true;
  const auto current = currentDownloadFileName_.find(deviceId);
  return current != currentDownloadFileName_.end() && normalizeCacheMessageFileName(current->second) == name;
}

std::shared_ptr<core::Rx<double>>& LocalReplayFileStateController::progressOf(const std::string& deviceId) {
  auto& progress = currentDownloadProgress_[deviceId];
  if (!progress) progress = std::make_shared<core::Rx<double>>(0.0);
  return progress;
}

void LocalReplayFileStateController::setProgressWhenPresent(const std::string& deviceId, double value) {
  const auto found = currentDownloadProgress_.find(deviceId);
  if (found != currentDownloadProgress_.end() && found->second) found->second->set(value);
}

void LocalReplayFileStateController::updateCachedTimelineFiles(const std::string& fileName, bool clearActiveName,
                                                               bool doneDownload, const std::string& deviceId,
                                                               double progress) {
  const double shown = cloud_play::cacheDisplayProgress(progress, doneDownload);
  const std::string name = normalizeCacheMessageFileName(fileName);
  if (name.empty()) return;
  if (!deviceId.empty()) progressOf(deviceId);
  timelineRecordings_.update([&](auto& all) {
    const auto visit = [&](const std::string& device, AppLocalPlayState::Timeline& entries) {
      bool matched = false;
      for (auto& entry : entries) {
        if (normalizeCacheMessageFileName(entry.fileName) != name) continue;
        matched = true;
        entry.downloadProgress = shown;
        if (doneDownload) entry.isDownload = true;
        progressOf(device)->set(entry.downloadProgress);
        if (!clearActiveName)
          currentDownloadFileName_[device] = entry.fileName;
        else if (entry.isDownload)
          currentDownloadFileName_[device].clear();
      }
      if (matched || device != deviceId) return;
      if (clearActiveName && doneDownload) {
        const std::string current = normalizeCacheMessageFileName(currentDownloadFileName_[device]);
        if (!current.empty())
          for (auto& entry : entries)
            if (normalizeCacheMessageFileName(entry.fileName) == current) {
              entry.downloadProgress = 1;
              entry.isDownload = true;
            }
        progressOf(device)->set(1);
        currentDownloadFileName_[device].clear();
      } else if (!clearActiveName) {
        currentDownloadFileName_[device] = name;
        setProgressWhenPresent(device, shown);
      }
    };
    if (deviceId.empty()) {
      for (auto& [device, entries] : all) visit(device, entries);
      return;
    }
    auto own = all.find(deviceId);
    AppLocalPlayState::Timeline none;
    visit(deviceId, own == all.end() ? none : own->second);
  });
}

void LocalReplayFileStateController::clearCacheActiveStateByMessage(const std::string& deviceId,
                                                                    const std::string& fileName) {
  const std::string name = normalizeCacheMessageFileName(fileName);
  if (auto current = currentDownloadFileName_.find(deviceId);
      current != currentDownloadFileName_.end() && !current->second.empty() &&
      normalizeCacheMessageFileName(current->second) == name)
    current->second.clear();
  double left = 0;
  timelineRecordings_.update([&](auto& all) {
    auto own = all.find(deviceId);
    if (own == all.end()) return;
    for (auto& entry : own->second) {
      if (normalizeCacheMessageFileName(entry.fileName) != name) continue;
      if (!entry.isDownload) entry.downloadProgress = 0;
      left = entry.downloadProgress;
      break;
    }
  });
  setProgressWhenPresent(deviceId, left);
}

void LocalReplayFileStateController::notifyBatchFileStatusByMessage(const std::string& mainId,
                                                                    const std::string& fileName, bool done,
                                                                    bool success) {
  const auto current = controlState_.batchCurrentFileNameByMainId.find(mainId);
  if (current == controlState_.batchCurrentFileNameByMainId.end() || !done) return;
  const std::string& batchName = current->second;
  if (!isSameBatchFileName(fileName.empty() ? batchName : fileName, batchName)) return;
  const auto completer = controlState_.batchFileCompleters.find(mainId);
  if (completer == controlState_.batchFileCompleters.end() || !completer->second || completer->second->isFinished())
    return;
  completer->second->finish(success);
}

}  // namespace pages
