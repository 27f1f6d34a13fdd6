// The cloud playback controller's cache bookkeeping that the replay uses: the cloud
// cache folder (and the player told of it), the files being cached and cached in this
// run, the files whose late cache events are ignored after a cancel, and the file
// panel's status of a single-file operation.
#include "core/coro.h"
#include "logging/kq_log.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "platform/user_manager.h"
#include "player_binding/app_player_desktop.h"
#include "services/storage/app_storage_directory_mapper.h"
#include "shell/startup/main_player_start.h"
#include "widgets/file_panel/file_panel_names.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace app_cloud_play_cache_state {

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string folderFailureLine(const std::string& error) { return "云回放缓存目录不可用: " + error; }

}  // namespace app_cloud_play_cache_state

using namespace app_cloud_play_cache_state;

QCoro::Task<void> AppCloudPlayLogic::refreshCloudStorageDirectory() {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return;
  auto self = core::guard(this);
  const auto folder = services::AppStorageDirectoryMapper::ensureDirectory(
      services::AppStorageDirectoryType::cloudVideoCache, std::to_string(user->id));
  if (folder)
    state().recordDir = *folder.value;
  else
    KQLog::file(folderFailureLine(folder.error->text()), "cloudPLAY");
  if (!sync().playerInit) co_return;
  auto sent = shell::sendPlayerUserInfo(player_);
  (void)co_await std::move(sent);
  CORE_GUARD_OR_RETURN(self);
}

void AppCloudPlayLogic::_allowCacheFileCallbacks(const std::string& deviceId, const std::string& fileName) {
  const auto found = _canceledCacheFilesByDevice.find(deviceId);
  if (found == _canceledCacheFilesByDevice.end()) return;
  found->second.erase(widgets::normalizeCacheFileName(fileName));
  if (found->second.empty()) _canceledCacheFilesByDevice.erase(found);
}

void AppCloudPlayLogic::_markCanceledCacheFiles(const std::string& deviceId, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    const std::string normalized = widgets::normalizeCacheFileName(name);
    if (!normalized.empty()) _canceledCacheFilesByDevice[deviceId].insert(normalized);
  }
}

bool AppCloudPlayLogic::_isCanceledCacheFile(const std::string& deviceId, const std::string& fileName) const {
  const auto found = _canceledCacheFilesByDevice.find(deviceId);
  return found != _canceledCacheFilesByDevice.end() && found->second.count(widgets::normalizeCacheFileName(fileName));
}

void AppCloudPlayLogic::_updateCacheMessageState(const std::string& deviceId, const std::string& event,
                                                 const std::string& fileName) {
  const std::string name = widgets::normalizeCacheFileName(fileName);
  if (name.empty()) return;
  auto& inProgress = _panelControlState.cacheInProgressFilesByDevice[deviceId];
  auto& completed = _panelControlState.cacheCompletedFilesByDevice[deviceId];
  if (event == "CacheRecordSourceStart") {
    inProgress.insert(name);
    completed.erase(name);
  } else if (event == "CacheRecordSourceFinished" || event == "CacheRecordSourceExists") {
    inProgress.erase(name);
    completed.insert(name);
  } else if (event == "CacheRecordSourceExportDone" || event == "ExportCacheRecordSourceDone") {
    inProgress.erase(name);
    completed.erase(name);
  } else if (startsWith(event, "CacheRecordSourceFailed") || event == "CacheRecordSourceCanceled") {
    inProgress.erase(name);
  }
}

void AppCloudPlayLogic::_setCacheOperationStatus(const std::string& mainId, bool busy, const QString& text) {
  _panelControlState.operationMessagesByMainId.put(mainId, text);
  _panelControlState.operationBusyByMainId.put(mainId, busy);
}

void AppCloudPlayLogic::_completeStandaloneCacheOperation(const std::string& mainId, const QString& text,
                                                          bool clearOperationType) {
  _setCacheOperationStatus(mainId, false, text);
  if (clearOperationType) _panelControlState.operationIsExportByMainId.erase(mainId);
}

bool AppCloudPlayLogic::_isStandaloneCacheOperation(const std::string& mainId) const {
  if (_deviceBatchRunningMainIds.count(mainId) || _panelControlState.batchFileCompleters.count(mainId)) return false;
  const bool* busy = _panelControlState.operationBusyByMainId.find(mainId);
  return (busy && *busy) || _panelControlState.operationIsExportByMainId.count(mainId);
}

}  // namespace pages
