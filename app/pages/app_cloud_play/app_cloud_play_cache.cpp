// The cloud playback controller's cache and export of single recordings: the start of
// the player's job (with one retry on fresh addresses), the export's temporary ASCII
// path, the cache events that end the job, the cancel, and the deletion and showing of
// a cached copy.
#include <QFile>
#include <QString>
#include <algorithm>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "device/camera_device/camera_device.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/cloud_video_group_model.h"
#include "model/records/message_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_replay_sources.h"
#include "pages/app_cloud_play/cloud_replay_values.h"
#include "player_binding/app_player_desktop.h"
#include "services/export_path/native_export_path_bridge.h"
#include "shell/startup/cross_platform_paths.h"
#include "shell/utils/app_local_utils.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/file_panel/file_panel_names.h"

namespace pages {
namespace app_cloud_play_cache {

using engine::EncodableList;
using engine::EncodableValue;

// Failures are matched by prefix, so variants such as "CacheRecordSourceFailedRequest" count too,
// while a cancel has to match exactly.
bool isFailureOrCancel(const std::string& event) {
  return event.starts_with("CacheRecordSourceFailed") || event == "CacheRecordSourceCanceled";
}

// A single operation covers one file, so both placeholders become 1 and the text ends in 1/1. A
// batch fills in its own counts in its closing step.
QString doneText(bool isExport) {
  return shell::trKey(isExport ? "导出完成 @done/@total" : "缓存完成 @done/@total")
      .replace(QStringLiteral("@done"), QStringLiteral("1"))
      .replace(QStringLiteral("@total"), QStringLiteral("1"));
}

QString failedText(bool isExport) { return shell::trKey(isExport ? "导出失败" : "缓存失败"); }

// An index past the end or an item that is not a string reads as empty. The event handler relies
// on this to fall back to the file name it already knows.
std::string textAt(const EncodableList& list, size_t index) {
  if (index >= list.size()) return {};
  const auto* text = list[index].GetIf<std::string>();
  return text ? *text : std::string();
}

// Accepts a real or either integer type and gives 0 for a missing or other value. A real is cut to
// a whole number, so 45.9 becomes 45; the range is not checked here but by the caller's clamp.
double percentAt(const EncodableList& list, size_t index) {
  if (index >= list.size()) return 0;
  const EncodableValue& item = list[index];
  if (const auto* real = item.GetIf<double>()) return static_cast<double>(static_cast<int64_t>(*real));
  if (item.Is<int32_t>() || item.Is<int64_t>()) return static_cast<double>(item.LongValue());
  return 0;
}

// A file of the device is being cached or exported (or this one is): the request is
// refused, with the notice unless it asks for silence.
bool refusedWhileCaching(const widgets::ReplayTimelineFilePanelControlState& panel, const std::string& deviceId,
                         bool silentIfBusy) {
  const auto inProgress = panel.cacheInProgressFilesByDevice.find(deviceId);
  // An entry whose file set is empty counts as idle, the same as no entry.
  if (inProgress == panel.cacheInProgressFilesByDevice.end() || inProgress->second.empty()) return false;
  if (!silentIfBusy) (void)core::Snack::show(shell::trKey("文件正在缓存,请稍候"), shell::trKey("提示"));
  return true;
}

}  // namespace app_cloud_play_cache

using namespace app_cloud_play_cache;

// The device's client handle comes first. Without one, a temporary number is drawn once and kept
// in deviceTempClientPtr, so later jobs and cancels of the device use the same slot and the
// player's events can be traced back to the device.
int64_t AppCloudPlayLogic::cachePlayerSlot(const std::string& deviceId) {
  if (const auto handle = clientHandleOf(deviceId)) return *handle;
  if (const int64_t* held = state().deviceTempClientPtr.find(deviceId)) return *held;
  const int64_t number = ++shell::AppLocalUtils::_tempClientPtr;
  state().deviceTempClientPtr.put(deviceId, number);
  return number;
}

// The reverse of cachePlayerSlot: turns the slot in a player event back into a device id.
// Temporary numbers are searched first, then the handles of the listed devices; a slot of 0 or
// less never matches.
std::optional<std::string> AppCloudPlayLogic::_resolveCloudCacheEventDeviceId(int64_t slot) const {
  if (slot <= 0) return std::nullopt;
  for (const auto& [deviceId, number] : state().deviceTempClientPtr.value())
    if (number == slot) return deviceId;
  for (const auto& listed : stores::DeviceManager::getInstance().getDeviceList()) {
    const auto entry = std::dynamic_pointer_cast<model::DeviceInfo>(listed);
    if (!entry) continue;
    // A device without a handle yields an empty optional, which is unequal to every slot number.
    if (clientHandleOf(entry->id()) == slot) return entry->id();
  }
  return std::nullopt;
}

QCoro::Task<bool> AppCloudPlayLogic::cacheRecordSourceM(std::shared_ptr<model::DeviceModel> device, std::string fileName,
                                                        bool silentIfBusy) {
  // Caching shares the export's path with the export flag off and no target path, so the player
  // gets an empty target.
  auto started = _cacheOrExportCloudRecordSource(std::move(device), std::move(fileName), false, silentIfBusy, {});
  co_return co_await std::move(started);
}

// Plans where the player writes, records a pending move if that is not the final place, and then
// starts the shared job. True means only that the player accepted the job; the end arrives later
// through _onCacheRecordSourceEvent.
QCoro::Task<bool> AppCloudPlayLogic::exportRecordSourceM(std::shared_ptr<model::DeviceModel> device,
                                                         std::string fileName, std::string folder, bool silentIfBusy) {
  auto self = core::guard(this);
  if (!device) co_return false;
  const auto target = cloud_play::cloudExportTargetPath(folder, fileName);
  if (!target) co_return false;
  // Checked before the wait below so that a busy device is refused at once, without looking up the
  // folder.
  if (refusedWhileCaching(_panelControlState, device->id, silentIfBusy)) co_return false;
  // The plan below is built on the record directory, so an empty one is looked up first. This is a
  // wait, hence the guard: the controller may be gone afterwards.
  if (state().recordDir.empty()) {
    co_await refreshCloudStorageDirectory();
    CORE_GUARD_OR_RETURN(self, false);
  }
  const auto plan = services::NativeExportPathBridge::prepare(state().recordDir, cloud_play::cloudExportFileName(fileName),
                                                              *target);
  if (!plan) {
    KQLog::file("云回放导出路径不可用: " + *target + ", err=" + plan.error->text(), "cloudPLAY");
    co_return false;
  }
  const std::string deviceId = device->id;
  // Another request may have started while the folder was looked up: its pending move
  // is its own.
  if (refusedWhileCaching(_panelControlState, deviceId, silentIfBusy)) co_return false;
  // A move left by an earlier export of this device is dropped before the new one is registered,
  // so that the coming done event cannot be paired with the old file.
  _cleanupPendingNativeExportMove(deviceId);
  // With a bridge, the player writes to nativeFilePath and the file is moved to targetFilePath
  // once the export is done. The text begin() may return concerns a leftover temporary file; it is
  // logged and the export goes on.
  if (plan.value->needsBridge)
    if (const auto left = exportMoves_.begin(deviceId, {fileName, plan.value->nativeFilePath, plan.value->targetFilePath}))
      KQLog::file("删除云回放导出临时文件失败: " + *left, "cloudPLAY");
  const std::string nativePath = plan.value->nativeFilePath;
  auto starting = _cacheOrExportCloudRecordSource(device, fileName, true, silentIfBusy, nativePath);
  const bool started = co_await std::move(starting);
  CORE_GUARD_OR_RETURN(self, false);
  // A job that did not start will bring no finished file to move, so its pending entry must not
  // stay behind for the device's next events.
  if (!started) _cleanupPendingNativeExportMove(deviceId);
  co_return started;
}

// Hands one job to the player and reduces its reply to accepted or not. An empty target stands for
// caching, a filled one for exporting.
QCoro::Task<bool> AppCloudPlayLogic::sendCacheJob(int64_t slot, bool useFfmpeg, std::string source, std::string target) {
  auto sending = player_.cacheRecordSource(slot, 0, 0, useFfmpeg ? 1 : 0, std::move(source), true, std::move(target));
  const player_binding::PlayerReply reply = co_await std::move(sending);
  co_return player_binding::isTrue(reply);
}

// Runs in four steps: check that the request can be served, mark the device busy, resolve the
// addresses and tell the player the stream layout, then send the job. A refused job of a cloud
// recording is tried once more on refreshed addresses, and a final refusal takes the marks back.
// After an accepted job, progress and the closing status come from the player's events.
QCoro::Task<bool> AppCloudPlayLogic::_cacheOrExportCloudRecordSource(std::shared_ptr<model::DeviceModel> device,
                                                                     std::string fileName, bool isExport,
                                                                     bool silentIfBusy, std::string exportFileName) {
  auto self = core::guard(this);
  if (!device) co_return false;
  const std::string deviceId = device->id;
  if (refusedWhileCaching(_panelControlState, deviceId, silentIfBusy)) co_return false;
  const int64_t slot = cachePlayerSlot(deviceId);
  if (slot <= 0) {
    if (!silentIfBusy) (void)core::Snack::show(shell::trKey("未能获取到设备信息,操作失败"), shell::trKey("提示"));
    co_return false;
  }
  // A device or file missing from the timeline ends the request here, before anything is marked,
  // so there is nothing to undo on these returns.
  const auto* entries = state().timelineRecordings.find(deviceId);
  if (!entries) co_return false;
  const auto found = std::find_if(entries->begin(), entries->end(), [&](const widgets::RecordFileTimeline& entry) {
    return cloud_play::isTargetFileName(entry.fileName, fileName);
  });
  if (found == entries->end()) co_return false;
  // Taken as a copy because the timeline can be updated during the waits below, after which an
  // iterator into its list might no longer be valid.
  const widgets::RecordFileTimeline entry = *found;
  const bool isAov = cloud_play::isAovTimelineEntry(entry);
  const bool useFfmpeg = cloud_play::usesMediaDemuxer(entry);
  // The entry's user data holds either a video group or a message, and either can carry the device
  // id. If it holds neither, or a null pointer, the id stays empty and the entry is treated as a
  // cloud recording.
  std::string groupDevice;
  if (const auto* group = std::get_if<std::shared_ptr<model::CloudVideoGroupModel>>(&entry.usrData); group && *group)
    groupDevice = (*group)->deviceId;
  else if (const auto* message = std::get_if<std::shared_ptr<model::MessageModel>>(&entry.usrData); message && *message)
    groupDevice = (*message)->deviceId;
  // A local entry needs no addresses: it skips resolving them and also the retry on fresh ones.
  const bool local = groupDevice == "CloudLocalFile";

  // The job is marked before the first wait: a second request of the device meanwhile
  // finds it busy, and a cancel meanwhile marks this file cancelled.
  _allowCacheFileCallbacks(deviceId, fileName);
  state().currentDownloadProgress[deviceId] = std::make_shared<core::Rx<double>>(0.0);
  state().currentDownloadFileName[deviceId] = fileName;
  _updateCacheMessageState(deviceId, "CacheRecordSourceStart", fileName);
  _panelControlState.operationIsExportByMainId[deviceId] = isExport;
  _setCacheOperationStatus(deviceId, true, shell::trKey(isExport ? "导出中" : "缓存中"));
  // Cancelled while waiting: the cancel has given its status already.
  const auto cancelled = [&] { return _isCanceledCacheFile(deviceId, fileName); };

  std::vector<std::string> urls;
  if (!local) {
    auto resolving = resolveCloudRecordUrls(entry);
    urls = co_await std::move(resolving);
    CORE_GUARD_OR_RETURN(self, false);
    // Checked again after the waits before the job is sent, because the cancel may have run
    // meanwhile. Returning without touching the state keeps the status the cancel has set.
    if (cancelled()) co_return false;
  }
  // The demuxer flag is passed as false for an AOV entry even when useFfmpeg is set. A count of 2
  // then reports the binocular flag as true below, a count of 1 as false.
  const int streams =
      cloud_play::cloudInterleavedVideoStreamCount(cloud_play::streamShapeOf(*device), useFfmpeg && !isAov);
  engine::EncodableMap info;
  info[EncodableValue("id")] = EncodableValue(deviceId);
  info[EncodableValue("cloud_interleaved_video_stream_count")] = EncodableValue(int64_t{streams});
  info[EncodableValue("cloud_interleaved_binocular")] = EncodableValue(streams > 1);
  // Awaited before the job is sent, so the player has the stream layout first. The reply is not
  // used: a failed update does not stop the job.
  auto informing = player_.updateDeviceInfo(slot, std::move(info));
  (void)co_await std::move(informing);
  CORE_GUARD_OR_RETURN(self, false);
  if (cancelled()) co_return false;

  auto prepared = _prepareCloudReplaySourceUrls(entry, urls, isAov, useFfmpeg);
  // A failed preparation does not end the request. The job goes out with an empty address list,
  // and if the player refuses it, the refresh below still gets its chance.
  const std::vector<std::string> first = prepared.ok() ? *prepared.value : std::vector<std::string>{};
  // An export without a prepared path falls back to the plain file name; caching keeps the target
  // empty.
  const std::string target = isExport ? (exportFileName.empty() ? fileName : exportFileName) : std::string();

  auto sending = sendCacheJob(slot, useFfmpeg, cloud_play::cloudCacheSourceText(fileName, first), target);
  bool accepted = co_await std::move(sending);
  CORE_GUARD_OR_RETURN(self, false);
  // The one retry, for addresses that no longer work. It runs only after a refusal, not after a
  // failure reported later by an event.
  if (!accepted && !local) {
    auto refreshing = _refreshCloudRecordUrlsAfterOpenFailure(*device, entry);
    const std::vector<std::string> fresh = co_await std::move(refreshing);
    CORE_GUARD_OR_RETURN(self, false);
    if (cancelled()) co_return false;
    auto again = _prepareCloudReplaySourceUrls(entry, fresh, isAov, useFfmpeg);
    // The job is resent only if the refresh gave a usable list that differs from the first;
    // repeating the same addresses would repeat the same request.
    if (again.ok() && !again.value->empty() && *again.value != first) {
      // This cannot wipe out a cancel: the check just above found none, and there is no wait in
      // between.
      _allowCacheFileCallbacks(deviceId, fileName);
      auto resending = sendCacheJob(slot, useFfmpeg, cloud_play::cloudCacheSourceText(fileName, *again.value), target);
      accepted = co_await std::move(resending);
      CORE_GUARD_OR_RETURN(self, false);
    }
  }
  // Takes back the marks set before the first wait, so that the device does not stay busy with a
  // job the player refused.
  if (!accepted) {
    _updateCacheMessageState(deviceId, "CacheRecordSourceFailedRequest", fileName);
    // The active name is cleared only while it is still this file's, since the waits gave other
    // code time to put another name there.
    if (auto name = state().currentDownloadFileName.find(deviceId);
        name != state().currentDownloadFileName.end() && name->second == fileName)
      name->second.clear();
    if (auto progress = state().currentDownloadProgress.find(deviceId); progress != state().currentDownloadProgress.end())
      progress->second->set(0.0);
    _setCacheOperationStatus(deviceId, false, failedText(isExport));
    _panelControlState.operationIsExportByMainId.erase(deviceId);
  }
  co_return accepted;
}

// Writes the progress to the first timeline entry that matches the file, looking in the given
// device's list first and then in the others. Progress and active name are then published under
// the device that owns the entry, which may differ from deviceId. A finished download is marked as
// downloaded with progress 1, whatever progress was passed; a later reset to 0 leaves that mark
// alone.
void AppCloudPlayLogic::_updateCachedTimelineFiles(const std::string& fileName, const std::string& deviceId,
                                                   double progress, bool clearActiveName, bool doneDownload) {
  const double shown = cloud_play::cacheDisplayProgress(progress, doneDownload);
  std::optional<std::string> owner;
  std::string entryName;
  double entryProgress = 0;
  state().timelineRecordings.update([&](auto& all) {
    const auto mark = [&](const std::string& id, std::vector<widgets::RecordFileTimeline>& entries) {
      for (auto& entry : entries) {
        if (!cloud_play::isTargetFileName(entry.fileName, fileName)) continue;
        entry.downloadProgress = shown;
        if (doneDownload) {
          entry.isDownload = true;
          entry.downloadProgress = 1;
        }
        owner = id;
        entryName = entry.fileName;
        entryProgress = entry.downloadProgress;
        return true;
      }
      return false;
    };
    if (auto own = all.find(deviceId); own != all.end() && mark(own->first, own->second)) return;
    for (auto& [id, entries] : all)
      if (id != deviceId && mark(id, entries)) return;
  });
  // With no matching entry nothing is published, so the device's progress and active name stay as
  // they were.
  if (!owner) return;
  auto& progressOf = state().currentDownloadProgress[*owner];
  if (!progressOf) progressOf = std::make_shared<core::Rx<double>>(0.0);
  progressOf->set(entryProgress);
  std::string& active = state().currentDownloadFileName[*owner];
  // A running job stores the name as the timeline spells it. A finished or cancelled one clears
  // the active name only if it is the same file, so another file's job keeps its name.
  if (!clearActiveName)
    active = entryName;
  else if (cloud_play::isTargetFileName(active, entryName))
    active.clear();
}

// Wakes the batch waiting on its current file. An event that names another file is ignored, so a
// late result of file A cannot end the wait for file B. If either name is empty the comparison is
// impossible and the event is taken as the current file's.
void AppCloudPlayLogic::_notifyBatchFileStatusByMessage(const std::string& deviceId, const std::string& fileName,
                                                        bool success) {
  const auto completer = _panelControlState.batchFileCompleters.find(deviceId);
  if (completer == _panelControlState.batchFileCompleters.end() || !completer->second) return;
  const auto current = _panelControlState.batchCurrentFileNameByMainId.find(deviceId);
  const std::string currentName = current == _panelControlState.batchCurrentFileNameByMainId.end() ? "" : current->second;
  if (!fileName.empty() && !currentName.empty() && !cloud_play::isTargetFileName(fileName, currentName)) return;
  completer->second->finish(success);
}

// Inside a batch this does nothing, as one finished file must not close the status of the whole
// run.
void AppCloudPlayLogic::finishSingleOperation(const std::string& deviceId, bool isExport) {
  if (_isStandaloneCacheOperation(deviceId)) _setCacheOperationStatus(deviceId, false, doneText(isExport));
}

// Completes an export that was written to a temporary path. Only here is its success decided: a
// finished job whose move fails is reported to the batch, or to the single operation, as a failed
// export. A name already taken at the target is logged with the name used instead.
void AppCloudPlayLogic::_finishPendingNativeExportMove(const std::string& deviceId, std::string fileName) {
  const auto finished = exportMoves_.finish(deviceId, std::move(fileName));
  if (!finished) return;
  if (!finished->moved) KQLog::file("移动云回放导出文件失败: " + finished->failure, "cloudPLAY");
  if (finished->savedAs) KQLog::file("云回放导出文件名已存在, 另存为: " + *finished->savedAs, "cloudPLAY");
  if (finished->cleanupFailure) KQLog::file("删除云回放导出临时文件失败: " + *finished->cleanupFailure, "cloudPLAY");
  _notifyBatchFileStatusByMessage(deviceId, finished->fileName, finished->moved);
  if (finished->moved)
    finishSingleOperation(deviceId, true);
  else if (_isStandaloneCacheOperation(deviceId))
    _completeStandaloneCacheOperation(deviceId, failedText(true));
}

// Drops the pending move without telling the batch or changing the status; the callers do that
// themselves. A temporary file that cannot be deleted is only logged.
void AppCloudPlayLogic::_cleanupPendingNativeExportMove(const std::string& deviceId) {
  if (const auto left = exportMoves_.cleanup(deviceId)) KQLog::file("删除云回放导出临时文件失败: " + *left, "cloudPLAY");
}

// Takes the player's event as a list of slot, event name, file name and percent. It finds the
// device by slot, fills in a missing file name, drops events of cancelled files, and then updates
// the timeline, the waiting batch or the single operation's status. Lists with fewer than two
// items, slots of a wrong type and unknown slots are ignored.
void AppCloudPlayLogic::_onCacheRecordSourceEvent(const EncodableList& event) {
  if (event.size() < 2) return;
  const EncodableValue& slotValue = event[0];
  if (!slotValue.Is<int32_t>() && !slotValue.Is<int64_t>()) return;
  const auto deviceId = _resolveCloudCacheEventDeviceId(slotValue.LongValue());
  if (!deviceId) return;
  const std::string name = textAt(event, 1);
  std::string fileName = textAt(event, 2);
  // An event without a file name is put down to the batch's current file first, then to the
  // device's active download. If both are missing the name stays empty, and the branches below
  // skip the updates that need one.
  if (fileName.empty()) {
    const auto current = _panelControlState.batchCurrentFileNameByMainId.find(*deviceId);
    if (current != _panelControlState.batchCurrentFileNameByMainId.end()) fileName = current->second;
  }
  if (fileName.empty()) {
    const auto active = state().currentDownloadFileName.find(*deviceId);
    if (active != state().currentDownloadFileName.end()) fileName = active->second;
  }
  // Comes after the name is filled in, so that a nameless late event of a cancelled file is
  // dropped too. The cancel has already reset the state, which such an event would overwrite.
  if (_isCanceledCacheFile(*deviceId, fileName)) return;
  const bool named = !fileName.empty();
  const auto exportMark = _panelControlState.operationIsExportByMainId.find(*deviceId);
  const bool isExport = exportMark != _panelControlState.operationIsExportByMainId.end() && exportMark->second;

  if (name == "CacheRecordSourceStart") {
    if (!named) return;
    _updateCacheMessageState(*deviceId, name, fileName);
    state().currentDownloadFileName[*deviceId] = fileName;
    auto& progress = state().currentDownloadProgress[*deviceId];
    if (!progress) progress = std::make_shared<core::Rx<double>>(0.0);
    progress->set(0.0);
    _updateCachedTimelineFiles(fileName, *deviceId, 0);
  } else if (name == "CacheRecordSourceProgress") {
    // A percent of 45.9 is cut to 45 and passed on as 0.45; 130 would become 1.3 and is clamped to
    // 1.
    if (named) _updateCachedTimelineFiles(fileName, *deviceId, std::clamp(percentAt(event, 3) / 100.0, 0.0, 1.0));
  } else if (name == "CacheRecordSourceFinished" || name == "CacheRecordSourceExists") {
    if (named) {
      _updateCacheMessageState(*deviceId, name, fileName);
      _updateCachedTimelineFiles(fileName, *deviceId, 1, true, true);
    }
    const bool moving = exportMoves_.pending(*deviceId);
    // For an export through a temporary path, the finished event is not yet the end: the file
    // still has to be moved. Reporting success here would let the batch go on before its file is
    // in place, so the export-done event reports it instead.
    const bool exportWaitsForItsMove = isExport && moving && name == "CacheRecordSourceFinished";
    if (!exportWaitsForItsMove) _notifyBatchFileStatusByMessage(*deviceId, fileName, true);
    if (_isStandaloneCacheOperation(*deviceId) && !exportWaitsForItsMove) {
      // A cache job, or an export whose file exists already, closes with the done text. For an
      // export written straight to its target only the mark is removed here; the export-done
      // branch closes the status and does not read the mark.
      if (!isExport || name == "CacheRecordSourceExists")
        _completeStandaloneCacheOperation(*deviceId, doneText(isExport));
      else
        _panelControlState.operationIsExportByMainId.erase(*deviceId);
    }
  } else if (name == "CacheRecordSourceExportDone" || name == "ExportCacheRecordSourceDone") {
    std::string& active = state().currentDownloadFileName[*deviceId];
    // The active name is preferred to the event's own. It is copied because the reference to it is
    // cleared before the name is used for the last time.
    const std::string done = active.empty() ? fileName : active;
    _updateCacheMessageState(*deviceId, name, done);
    active.clear();
    // With a pending move, the result depends on the move and is reported from there. Otherwise
    // the player wrote to the final path and the export has succeeded.
    if (exportMoves_.pending(*deviceId)) {
      _finishPendingNativeExportMove(*deviceId, done);
    } else {
      _notifyBatchFileStatusByMessage(*deviceId, done, true);
      finishSingleOperation(*deviceId, true);
    }
  } else if (isFailureOrCancel(name)) {
    // Runs even for an event without a file name, since the pending move is kept per device.
    _cleanupPendingNativeExportMove(*deviceId);
    if (named) {
      _updateCacheMessageState(*deviceId, name, fileName);
      std::string& active = state().currentDownloadFileName[*deviceId];
      if (active == fileName) active.clear();
      auto& progress = state().currentDownloadProgress[*deviceId];
      if (!progress) progress = std::make_shared<core::Rx<double>>(0.0);
      progress->set(0.0);
      _updateCachedTimelineFiles(fileName, *deviceId, 0, true);
    }
    // Also sent with an empty name, which matches whatever file the batch is waiting for, so a
    // nameless failure does not leave it waiting.
    _notifyBatchFileStatusByMessage(*deviceId, fileName, false);
    if (_isStandaloneCacheOperation(*deviceId))
      _completeStandaloneCacheOperation(
          *deviceId, name == "CacheRecordSourceCanceled" ? shell::trKey("操作已取消") : failedText(isExport));
  }
}

// Uses the same slot as the job, so the player can find it. The reply is ignored; callers that
// need the state reset do it themselves.
QCoro::Task<void> AppCloudPlayLogic::_cancelCacheRecordSourceForDevice(std::string deviceId) {
  const int64_t slot = cachePlayerSlot(deviceId);
  if (slot <= 0) co_return;
  auto cancelling = player_.cancelCacheRecordSource(slot, true);
  (void)co_await std::move(cancelling);
}

// Cancels whatever the device is caching or exporting, single or batch. The names are collected
// and marked cancelled first, then the player is told and the visible state is reset without
// waiting for its answer. After the waits, the queued tasks are removed, the waiting batch is
// released and the closing status is written.
QCoro::Task<void> AppCloudPlayLogic::cancelDeviceCacheDownloadTaskM(std::shared_ptr<model::DeviceModel> device) {
  auto self = core::guard(this);
  if (!device) co_return;
  const std::string deviceId = device->id;
  auto& panel = _panelControlState;
  panel.deviceBatchCancelFlags[deviceId] = true;
  // Collected before the maps below are cleared. A file can be listed twice, for example as the
  // active and as an in-progress one; the loop below then resets it again to the same values.
  std::vector<std::string> names;
  const std::string active = state().currentDownloadFileName.count(deviceId) ? state().currentDownloadFileName[deviceId] : "";
  if (!active.empty()) names.push_back(active);
  if (auto current = panel.batchCurrentFileNameByMainId.find(deviceId);
      current != panel.batchCurrentFileNameByMainId.end() && !current->second.empty())
    names.push_back(current->second);
  const auto inProgress = panel.cacheInProgressFilesByDevice.find(deviceId);
  const bool hadFiles = inProgress != panel.cacheInProgressFilesByDevice.end() && !inProgress->second.empty();
  if (hadFiles) names.insert(names.end(), inProgress->second.begin(), inProgress->second.end());
  const bool* busy = panel.operationBusyByMainId.find(deviceId);
  // Any one of these signs means that a cache or export is under way. An active name without any
  // of them leads to stopping the device's cloud playback as well.
  const bool work = hadFiles || _deviceBatchRunningMainIds.count(deviceId) || panel.batchFileCompleters.count(deviceId) ||
                    (busy && *busy);
  // Must come before the player is told: its cancelled event then finds the file marked and is
  // dropped, and this function alone writes the state.
  _markCanceledCacheFiles(deviceId, names);
  // A QCoro task starts running when it is called, so the cancel is already on its way while the
  // state is reset below; only its end is awaited later.
  QCoro::Task<void> cancelling = _cancelCacheRecordSourceForDevice(deviceId);
  std::optional<QCoro::Task<void>> stopping;
  if (!work && !active.empty()) stopping.emplace(stopPlayCloudRecord(device));
  for (const auto& name : names) {
    _updateCacheMessageState(deviceId, "CacheRecordSourceCanceled", name);
    _updateCachedTimelineFiles(name, deviceId, 0, true);
  }
  // With the set gone, refusedWhileCaching no longer turns away new requests for the device.
  panel.cacheInProgressFilesByDevice.erase(deviceId);
  state().currentDownloadFileName[deviceId].clear();
  auto& progress = state().currentDownloadProgress[deviceId];
  if (!progress) progress = std::make_shared<core::Rx<double>>(0.0);
  progress->set(0.0);
  _cleanupPendingNativeExportMove(deviceId);
  co_await std::move(cancelling);
  CORE_GUARD_OR_RETURN(self);
  if (stopping) {
    co_await std::move(*stopping);
    CORE_GUARD_OR_RETURN(self);
  }
  // The task id has to match the one built in runDeviceCacheDownloadTaskM, or the batch's task
  // would not be found.
  if (const auto desktop = deviceLogic.getDModelById(deviceId)) {
    (void)desktop->removeTaskById("cloud_cache_download_" + deviceId, model::TaskType::cacheDownload);
    (void)desktop->clearTasks();
  }
  // Taken out of the map first: finishing it resumes the batch at once, which changes the map.
  if (auto completer = panel.batchFileCompleters.find(deviceId); completer != panel.batchFileCompleters.end()) {
    const auto completion = std::move(completer->second);
    panel.batchFileCompleters.erase(completer);
    if (completion && !completion->isFinished()) completion->finish(false);
    // The resumed batch runs inside finish(), and the controller may be gone when it returns.
    CORE_GUARD_OR_RETURN(self);
  }
  panel.batchCurrentFileNameByMainId.erase(deviceId);
  panel.batchCurrentIsExportByMainId.erase(deviceId);
  _deviceBatchRunningMainIds.erase(deviceId);
  state().cloudReplayBatchCancelRequested.set(true);
  state().cloudReplayBatchCaching.set(false);
  state().cloudReplayBatchExporting.set(false);
  _setCacheOperationStatus(deviceId, false, shell::trKey("操作已取消"));
  panel.operationIsExportByMainId.erase(deviceId);
}

// True means that no cached copy is left, so a file that was never cached also gives true. False
// stands for a missing device, a controller gone during the lookup, or a file that could not be
// removed.
QCoro::Task<bool> AppCloudPlayLogic::deleteCachedFileM(std::shared_ptr<model::DeviceModel> device,
                                                       std::string fileName) {
  auto self = core::guard(this);
  if (!device) co_return false;
  auto finding = deviceLogic.checkRecordFileLocalExists(fileName, device->id, true);
  const std::optional<std::string> copy = co_await std::move(finding);
  CORE_GUARD_OR_RETURN(self, false);
  if (!copy || copy->empty()) co_return true;
  QFile file(QString::fromStdString(*copy));
  if (!file.exists()) co_return true;
  if (!file.remove()) {
    KQLog::file("删除云存本地缓存文件失败: " + *copy + ", err=" + file.errorString().toStdString(), "cloudPLAY");
    co_return false;
  }
  co_return true;
}

QCoro::Task<widgets::CachedFileRevealResult> AppCloudPlayLogic::revealCachedFileM(std::shared_ptr<model::DeviceModel> device,
                                                                              std::string fileName) {
  using Reveal = widgets::CachedFileRevealResult;
  auto self = core::guard(this);
  if (!device) co_return Reveal::notFound;
  auto finding = deviceLogic.checkRecordFileLocalExists(fileName, device->id, true);
  const std::optional<std::string> copy = co_await std::move(finding);
  CORE_GUARD_OR_RETURN(self, Reveal::notFound);
  // The path found is checked on disk again, so a copy deleted meanwhile gives notFound.
  // openFailed is left for a file that is there but could not be shown.
  if (!copy || copy->empty() || !QFile::exists(QString::fromStdString(*copy))) co_return Reveal::notFound;
  auto revealing = shell::CrossPlatformPaths::revealFileInDirectory(QString::fromStdString(*copy));
  const bool shown = co_await std::move(revealing);
  co_return shown ? Reveal::opened : Reveal::openFailed;
}

}  // namespace pages
