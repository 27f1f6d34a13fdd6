/*
 * Runs the caching, exporting, cancelling and deleting of recordings and keeps the tab's state in
 * step. cacheOrExport checks and marks a request, readies the device and hands the job to the
 * player; its true means accepted, not finished. Progress and the end arrive later through
 * handleCacheEvent, or handlePlaybackCacheEvent for files filled by playback. File state is mostly
 * kept by device id, operation and batch state by main id, which the channels of one NVR share.
 * Coroutines recheck a guard on the object after a wait before they touch its members again.
 */
#include "pages/app_loca_play/local_record_cache.h"

#include <QScopeGuard>
#include <algorithm>
#include <exception>

#include "core/coro.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/record_file_model.h"
#include "model/view_model/device_model.h"
#include "player_binding/video_control_state.h"
#include "shell/startup/cross_platform_paths.h"
#include "services/export_path/native_export_path_bridge.h"
#include "shell/utils/app_local_utils.h"
#include "translations/tr.h"

namespace pages {

namespace local_record_cache_parts {

using local_cache::CacheSourceKind;

QString failedText(bool isExport) { return (isExport ? shell::trKey("导出失败") : shell::trKey("缓存失败")); }

// Applied to both sides of a comparison, so that names from player events, the lists and the state
// maps meet in one form.
std::string normalized(const std::string& name) { return LocalReplayFileStateController::normalizeCacheMessageFileName(name); }

}  // namespace local_record_cache_parts

using namespace local_record_cache_parts;

// sizeWatch_ works directly on the byte and path maps inside state, so state must outlive this
// object. The control state is likewise shared with files_, readiness_ and exportMoves_, which is
// why a change made by one of them shows in the checks made here.
LocalRecordCache::LocalRecordCache(LocalRecordCachePorts ports, LocalCacheReadinessPorts readinessPorts,
                                   AppLocalPlayState& state, widgets::ReplayTimelineFilePanelControlState& controlState)
    : ports_(std::move(ports)),
      state_(state),
      controlState_(controlState),
      files_(controlState, state.timelineRecordings, state.currentDownloadProgress, state.currentDownloadFileName),
      sizeWatch_(state.currentDownloadBytes, state.currentDownloadFilePath),
      readiness_(std::move(readinessPorts), controlState, state.localReplayBatchCancelRequested),
      exportMoves_(controlState) {}

LocalRecordCache::~LocalRecordCache() = default;

// Alternates between 2 and 3, so two timeline downloads in a row use different numbers: after 2
// comes 3, after 3 comes 2. A stored value that is neither leads to 2.
int LocalRecordCache::nextTimelineChannel() {
  *timelineChannel_ = *timelineChannel_ == 2 ? 3 : 2;
  return *timelineChannel_;
}

// The size timers and the readiness work are stopped first, so that they are at rest when the
// control state and the pending moves are dropped.
void LocalRecordCache::close() {
  sizeWatch_.stopAll();
  readiness_.stopAll();
  controlState_.clear();
  exportMoves_.clear();
}

// True for an operation that no batch owns. A batch reports through its completer and sets its own
// status, so the event handlers ask this before they write a final text.
bool LocalRecordCache::isStandaloneCacheOperation(const std::string& mainId) const {
  if (batchRunningMainIds_.count(mainId) || controlState_.batchFileCompleters.count(mainId)) return false;
  const bool* busy = controlState_.operationBusyByMainId.find(mainId);
  // The export mark counts by being present, not by its value: a plain cache stores false and is
  // still an operation, even once busy is false again.
  return (busy && *busy) || controlState_.operationIsExportByMainId.count(mainId);
}

void LocalRecordCache::setCacheOperationStatus(const std::string& mainId, bool busy, const QString& text) {
  // The text goes in before the busy flag, so that code reacting to the busy change reads the text
  // that belongs to it.
  controlState_.operationMessagesByMainId.put(mainId, text);
  controlState_.operationBusyByMainId.put(mainId, busy);
}

// Leaving the operation type in place lets later events of the same transfer still be recognised
// by isExportOperation and isStandaloneCacheOperation. Clearing it, with busy now false, ends the
// operation for both.
void LocalRecordCache::completeStandaloneCacheOperation(const std::string& mainId, const QString& text,
                                                        bool clearOperationType) {
  setCacheOperationStatus(mainId, false, text);
  if (clearOperationType) controlState_.operationIsExportByMainId.erase(mainId);
}

bool LocalRecordCache::isExportOperation(const std::string& mainId) const {
  const auto mark = controlState_.operationIsExportByMainId.find(mainId);
  return mark != controlState_.operationIsExportByMainId.end() && mark->second;
}

// Gives the number under which the player knows the device: the live session's handle when it is
// above 0, else a temporary number. That number is stored per main id, so that a cancel without a
// session uses the same slot as the start did.
int64_t LocalRecordCache::playerSlot(const std::string& mainId) {
  if (const auto handle = ports_.sessionHandle(mainId); handle && *handle > 0) return *handle;
  if (const int64_t* held = state_.deviceTempClientPtr.find(mainId)) return *held;
  const int64_t number = ++shell::AppLocalUtils::_tempClientPtr;
  state_.deviceTempClientPtr.put(mainId, number);
  return number;
}

void LocalRecordCache::failStart(const widgets::NvrCompatibleInfo& info, bool standalone, const QString& text) {
  setCacheOperationStatus(info.mainId, false, text);
  // In a batch the cancel flag belongs to the batch, which still has to read it; only a single
  // request may remove it.
  if (standalone) controlState_.deviceBatchCancelFlags.erase(info.mainId);
}

// Refuses when the device is already caching or when this very file is. silentIfBusy only holds
// back the message; the request is refused all the same.
bool LocalRecordCache::refusedWhileCaching(const std::string& deviceId, const std::string& recordName,
                                           bool silentIfBusy) {
  if (!files_.isDeviceCachingInProgress(deviceId) && !files_.isTargetFileCaching(deviceId, recordName)) return false;
  if (!silentIfBusy) ports_.snack(shell::trKey("提示"), shell::trKey("文件正在缓存,请稍候"));
  return true;
}

QCoro::Task<bool> LocalRecordCache::cacheRecordSourceM(CacheDevice device, std::string recordName, bool silentIfBusy) {
  auto starting = cacheOrExport(std::move(device), std::move(recordName), false, silentIfBusy, {});
  const bool started = co_await std::move(starting);
  co_return started;
}

// Shared path of caching and exporting: refuse if busy, find the record, mark the request, look
// for a copy, ready the device, describe it to the player, start the device's stream if the source
// needs one, then hand over. exportFileName matters only for an export, and an empty one falls
// back to the record name.
QCoro::Task<bool> LocalRecordCache::cacheOrExport(CacheDevice device, std::string recordName, bool isExport,
                                                  bool silentIfBusy, std::string exportFileName) {
  auto self = core::guard(this);
  if (!device) co_return false;
  const widgets::NvrCompatibleInfo info = widgets::nvrCompatibleInfoOf(*device);
  // Both references point into info, which lives in the coroutine's frame and so stays valid
  // across the waits.
  const std::string& deviceId = info.deviceId;
  const std::string& mainId = info.mainId;
  // Before the cancel flag is reset: it may belong to the running request.
  if (refusedWhileCaching(deviceId, recordName, silentIfBusy)) co_return false;
  // Decided once, before the waits, so that the later steps agree on who owns the cancel flag even
  // if the batch set changes meanwhile.
  const bool standalone = batchRunningMainIds_.count(mainId) == 0;
  if (standalone) controlState_.deviceBatchCancelFlags[mainId] = false;
  std::shared_ptr<model::RecordFileModel> record;
  // The loop does not stop at a match: if a name is listed twice, the later entry is used. The
  // shared pointer keeps the record alive if the list is reloaded during a wait.
  if (const auto* listed = state_.recordings.find(deviceId))
    for (const auto& candidate : *listed)
      if (candidate && candidate->recordName == recordName) record = candidate;
  if (!record) {
    KQLog::debug("未找到指定文件 : " + recordName + " ", "localPLAY");
    co_return false;
  }
  // The request is marked before its first wait, so that a second request of the
  // device meanwhile finds it busy; every way out before the player takes the job
  // takes the mark off again.
  files_.markCacheRequestStarted(deviceId, recordName);
  bool handedOver = false;
  // Runs on each way out, including the returns taken when this object has gone during a wait;
  // files_ is therefore touched only while self still holds.
  const auto unmark = qScopeGuard([&] {
    if (!handedOver && self) files_.markCacheRequestFailed(deviceId, recordName);
  });
  auto finding = ports_.cachedCopy(recordName + ".kq", deviceId);
  const std::optional<std::string> cached = co_await std::move(finding);
  CORE_GUARD_OR_RETURN(self, false);
  // An empty path counts as no copy, the same as no answer.
  const bool hasCopy = cached && !cached->empty();

  CacheDevice mainDevice = ports_.listedMainDevice(mainId);
  // An existing copy can be read without the device, so waking and connecting are skipped. An NVR
  // channel is readied in both cases.
  if (!hasCopy || info.isNvr) {
    // A main device that is not listed is replaced by the device itself, so the readiness check
    // always has a model to work on.
    auto readying = readiness_.ensureDeviceReadyForCache(device, mainDevice ? mainDevice : device, info, isExport);
    const bool ready = co_await std::move(readying);
    CORE_GUARD_OR_RETURN(self, false);
    if (!ready) {
      if (standalone) controlState_.deviceBatchCancelFlags.erase(mainId);
      co_return false;
    }
    // Looked up again because readying the device may have taken long enough for the list to
    // change.
    mainDevice = ports_.listedMainDevice(mainId);
  }
  if (!mainDevice) {
    failStart(info, standalone, shell::trKey("未能获取到设备信息,操作失败"));
    co_return false;
  }
  const int64_t handle = playerSlot(mainId);
  // The player must know the device behind this number before it is given the job, so a failed
  // description ends the request here, ahead of any command to the device.
  auto describing = ports_.describeDevice(handle, mainDevice, info.isNvr);
  const bool described = co_await std::move(describing);
  CORE_GUARD_OR_RETURN(self, false);
  if (!described) {
    ports_.snack(shell::trKey("失败"), shell::trKey("未找到指定设备信息"));
    failStart(info, standalone, shell::trKey("未能获取到设备信息,操作失败"));
    co_return false;
  }

  // The choice rests on three facts: whether the record has a timeline, whether a copy exists and
  // whether it is an NVR channel. The number behind the chosen kind is later passed to the player,
  // so the enum's values matter beyond this switch.
  const CacheSourceKind kind = local_cache::chooseCacheSourceKind(record->timeLine != nullptr, hasCopy, info.isNvr);
  // 1 when the record carries a head, 0 when the head is null or empty. Whole files and cached
  // copies keep this value; the NVR and timeline cases replace it.
  const int64_t headStream = record->recordHead.is_null() || record->recordHead.empty() ? 0 : 1;
  int64_t stream = headStream;
  int64_t size = record->recordSize;
  bool deviceStreams = false;  // a device command went out: a refused start must stop it
  switch (kind) {
    case CacheSourceKind::cardFile: {
      state_.recordType[deviceId] = LocalRecordSource::cardFile;
      const auto current = state_.currentDownloadFileName.find(mainId);
      const bool alreadyCurrent = current != state_.currentDownloadFileName.end() && current->second == recordName;
      if (record->recordSize > 0 && !alreadyCurrent) {
        auto sending = ports_.startWholeFile(mainId, recordName);
        const bool sent = co_await std::move(sending);
        CORE_GUARD_OR_RETURN(self, false);
        if (!sent) co_return false;
        deviceStreams = true;
      }
      break;
    }
    case CacheSourceKind::cachedCopy:
      state_.recordType[deviceId] = LocalRecordSource::cachedCopy;
      break;
    case CacheSourceKind::nvrChannel: {
      const auto& line = *record->timeLine;
      // Whole seconds, cut down and never negative: a span of 90,500 ms gives 90, and an end
      // before its start gives 0.
      const int64_t seconds = std::max<int64_t>(0, (line.recordEnd.toMSecsSinceEpoch() - line.recordStart.toMSecsSinceEpoch()) / 1000);
      auto preparing = ports_.prepareNvrDownload(info, cached, record, seconds);
      const bool prepared = co_await std::move(preparing);
      CORE_GUARD_OR_RETURN(self, false);
      if (!prepared) {
        failStart(info, standalone, failedText(isExport));
        co_return false;
      }
      deviceStreams = true;
      // For an NVR channel the two numbers change their meaning: stream carries the channel index,
      // 0 if absent, and size carries a duration instead of the file size. With a recordDuration
      // of 0 and a span of 90 seconds, size is 90.
      stream = info.nvrIndex.value_or(0);
      size = line.recordDuration >= 1 ? line.recordDuration : seconds;
      break;
    }
    case CacheSourceKind::cardTimeline: {
      state_.recordType[deviceId] = LocalRecordSource::cardTimeline;
      // An empty span means there is nothing to download for this record. No command has gone out
      // yet, so the return only has to let the scope guard take the mark off.
      const auto span = local_cache::timelineDownloadSpan(*record->timeLine);
      if (!span) {
        KQLog::debug("没有下载文件 可能被过滤", "localPLAY");
        co_return false;
      }
      auto sending = ports_.startTimelineDown(mainId, {*span});
      const bool sent = co_await std::move(sending);
      CORE_GUARD_OR_RETURN(self, false);
      if (!sent) {
        failStart(info, standalone, failedText(isExport));
        co_return false;
      }
      deviceStreams = true;
      // Taken after the device agreed, so a refused command does not use up a number.
      stream = nextTimelineChannel();
      break;
    }
  }
  if (handle <= 0) co_return false;

  // The progress object is kept and set back to 0 rather than replaced, so holders of the pointer
  // go on seeing this device's progress. The reference into the map is not used after the next
  // wait.
  auto& progress = state_.currentDownloadProgress[deviceId];
  if (!progress) progress = std::make_shared<core::Rx<double>>(0.0);
  progress->set(0.0);
  state_.currentDownloadFileName[deviceId] = recordName;
  // From here the scope guard leaves the mark alone: the player's events end the request, or the
  // refusal branch below does. Name, type and status are also set before the call, because events
  // may arrive while its answer is awaited.
  handedOver = true;
  controlState_.operationIsExportByMainId[mainId] = isExport;
  setCacheOperationStatus(mainId, true, (isExport ? shell::trKey("导出中") : shell::trKey("缓存中")));
  // Empty for a plain cache; for an export the given path, or the record name when none was given.
  const std::string exportName = isExport ? (exportFileName.empty() ? recordName : exportFileName) : std::string();
  auto transferring = ports_.cacheRecordSource(handle, size, stream, static_cast<int64_t>(kind), recordName, exportName);
  const bool accepted = co_await std::move(transferring);
  CORE_GUARD_OR_RETURN(self, false);
  if (!accepted) {
    files_.markCacheRequestFailed(deviceId, recordName);
    // Cleared only if it still names this record, since another file may have become the device's
    // current download during the wait. Both sides are normalized for the comparison.
    if (normalized(state_.currentDownloadFileName[deviceId]) == normalized(recordName))
      state_.currentDownloadFileName[deviceId].clear();
    if (auto shown = state_.currentDownloadProgress.find(deviceId); shown != state_.currentDownloadProgress.end())
      shown->second->set(0.0);
    setCacheOperationStatus(mainId, false, failedText(isExport));
    controlState_.operationIsExportByMainId.erase(mainId);
    if (deviceStreams) {
      // The device is already sending although the player did not take the job, so it is told to
      // stop; kind picks the matching stop command.
      auto stopping = ports_.stopDeviceTransfer(info, kind);
      co_await std::move(stopping);
      CORE_GUARD_OR_RETURN(self, false);
    }
  }
  // A cancel raised while the request was starting is used up here, so it does not linger. A flag
  // that is still false is left in the map.
  if (standalone)
    if (auto flag = controlState_.deviceBatchCancelFlags.find(mainId);
        flag != controlState_.deviceBatchCancelFlags.end() && flag->second)
      controlState_.deviceBatchCancelFlags.erase(flag);
  co_return accepted;
}

// Works out where the player shall write, registers a move if that is not the final place, then
// starts cacheOrExport with that path. False covers a null device, an unusable target, a busy
// device and a refused start.
QCoro::Task<bool> LocalRecordCache::exportRecordSourceM(CacheDevice device, std::string recordName,
                                                        std::string folderText, bool silentIfBusy) {
  auto self = core::guard(this);
  if (!device) co_return false;
  const auto target = local_cache::localExportTargetPath(folderText, recordName);
  if (!target) co_return false;
  const std::string deviceId = widgets::nvrCompatibleInfoOf(*device).deviceId;
  // A running request of the device keeps its own pending move.
  if (refusedWhileCaching(deviceId, recordName, silentIfBusy)) co_return false;
  // The directory is fetched on first need, since prepare below builds its plan from it.
  if (state_.recordDir.empty()) {
    auto refreshing = refreshLocalStorageDirectory();
    co_await std::move(refreshing);
    CORE_GUARD_OR_RETURN(self, false);
  }
  std::string base = recordName;
  // Cuts the ending so that it is not part of the base name: "clip.kq" becomes "clip".
  if (base.ends_with(".kq")) base.resize(base.size() - 3);
  const auto plan = services::NativeExportPathBridge::prepare(state_.recordDir, base, *target);
  if (!plan) {
    KQLog::file("本地回放导出路径不可用: " + *target + ", err=" + plan.error->text(), "localPLAY");
    co_return false;
  }
  const std::string mainId = widgets::nvrCompatibleInfoOf(*device).mainId;
  // Asked a second time because the directory refresh may have waited, and another request of the
  // device may have begun meanwhile.
  if (refusedWhileCaching(deviceId, recordName, silentIfBusy)) co_return false;
  // A move left from an earlier export of this main id must go before the new one is registered;
  // otherwise the next done event could finish the wrong file.
  cleanupPendingNativeExportMove(mainId);
  // Only a plan that needs the bridge registers a move. The player then writes to the native path,
  // and finishPendingNativeExportMove brings the file to the target. What begin returns is a
  // leftover that could not be deleted, which is logged and does not stop the export.
  if (plan.value->needsBridge)
    if (const auto left = exportMoves_.begin(mainId, {recordName, plan.value->nativeFilePath, plan.value->targetFilePath}))
      KQLog::file("删除本地回放导出临时文件失败: " + *left, "localPLAY");
  const std::string nativePath = plan.value->nativeFilePath;
  auto starting = cacheOrExport(device, recordName, true, silentIfBusy, nativePath);
  const bool started = co_await std::move(starting);
  CORE_GUARD_OR_RETURN(self, false);
  // No done event will come for a refused start, so its pending move is dropped at once.
  if (!started) cleanupPendingNativeExportMove(mainId);
  co_return started;
}

void LocalRecordCache::finishPendingNativeExportMove(const std::string& mainId, std::string fileName) {
  // Read before the batch is told, because the batch may go on inside that call and change the
  // maps this answer rests on.
  const bool standalone = isStandaloneCacheOperation(mainId);
  const auto finished = exportMoves_.finish(mainId, std::move(fileName));
  // Nothing was pending for this main id, so there is no result to report.
  if (!finished) return;
  if (!finished->moved) KQLog::file("移动本地回放导出文件失败: " + finished->failure, "localPLAY");
  if (finished->savedAs) KQLog::file("本地回放导出文件名已存在, 另存为: " + *finished->savedAs, "localPLAY");
  if (finished->cleanupFailure) KQLog::file("删除本地回放导出临时文件失败: " + *finished->cleanupFailure, "localPLAY");
  // For an export with a move, this is where the batch learns the outcome: the file counts as done
  // only after it was moved, and as failed if the move failed.
  files_.notifyBatchFileStatusByMessage(mainId, finished->fileName, true, finished->moved);
  if (!standalone) return;
  setCacheOperationStatus(mainId, false, finished->moved ? local_cache::singleDoneText(true) : failedText(true));
  // After a good move the type mark stays, so that a later Finished event is still read as an
  // export. After a failed one the operation is over.
  if (!finished->moved) controlState_.operationIsExportByMainId.erase(mainId);
}

void LocalRecordCache::cleanupPendingNativeExportMove(const std::string& mainId) {
  if (const auto left = exportMoves_.cleanup(mainId)) KQLog::file("删除本地回放导出临时文件失败: " + *left, "localPLAY");
}

double LocalRecordCache::eventDisplayProgress(const LocalCacheEventTarget& target, const std::string& file,
                                              double fraction) {
  // The stream features that set the scale are read from the main device when it is known, but an
  // NVR channel is judged by its own model.
  const model::DeviceModel& scaled = target.mainDevice && !target.info.isNvr ? *target.mainDevice : *target.device;
  const double scale = local_cache::cacheProgressTotalScale(target.info.isNvr, scaled.supportMutilSensorStream.value(),
                                                            scaled.supportVirtualOne.value());
  const std::string name = normalized(file);
  // The first row with the same normalized name decides whether the file counts as already
  // downloaded; with no matching row it counts as not downloaded.
  if (const auto* entries = state_.timelineRecordings.find(target.info.deviceId))
    for (const auto& entry : *entries)
      if (normalized(entry.fileName) == name) return local_cache::localCacheDisplayProgress(fraction, scale, entry.isDownload);
  return local_cache::localCacheDisplayProgress(fraction, scale, false);
}

void LocalRecordCache::handleProgress(const LocalCacheEventTarget& target, const local_cache::CacheEvent& event) {
  const std::string& deviceId = target.info.deviceId;
  const std::string watched = sizeWatch_.watchedPath(deviceId);
  // The path given at the start event is preferred; the event's own file name serves only when no
  // watch is running.
  sizeWatch_.updateBytes(deviceId, watched.empty() ? event.file : watched);
  files_.updateCacheMessageState(deviceId, event.name, event.file);
  // The event counts in percent and the display in fractions, so 45 becomes 0.45 before the scale
  // is applied.
  const double shown = eventDisplayProgress(target, event.file, event.percent / 100.0);
  files_.updateCachedTimelineFiles(event.file, false, false, deviceId, shown);
  files_.notifyBatchFileStatusByMessage(target.info.mainId, event.file, false, true);
}

// Takes one player event through these steps: read it, find its device, settle which file it
// means, then act by event name. A list that cannot be read or a handle without a device is
// ignored. Progress leaves early, since it needs none of the batch names below.
void LocalRecordCache::handleCacheEvent(const engine::EncodableList& list) {
  const auto event = local_cache::readCacheEvent(list);
  if (!event || !ports_.resolveEventTarget) return;
  const auto target = ports_.resolveEventTarget(event->handle, event->channel);
  if (!target || !target->device) return;
  if (event->name == "CacheRecordSourceProgress") {
    handleProgress(*target, *event);
    return;
  }
  const std::string& deviceId = target->info.deviceId;
  const std::string& mainId = target->info.mainId;
  std::string e = normalized(event->file);
  const auto batchFile = controlState_.batchCurrentFileNameByMainId.find(mainId);
  // e is the file the event names, f the file the batch is on or else e, and g the device's
  // current download. An event without a file borrows a name: with batch file "b", e becomes "b";
  // with no batch and current download "c", e becomes "c".
  std::string f = batchFile != controlState_.batchCurrentFileNameByMainId.end() ? batchFile->second : e;
  const auto current = state_.currentDownloadFileName.find(deviceId);
  const std::string g = current != state_.currentDownloadFileName.end() ? normalized(current->second) : std::string();
  if (e.empty()) e = !f.empty() ? f : g;
  files_.updateCacheMessageState(deviceId, event->name, e);
  const auto batchExport = controlState_.batchCurrentIsExportByMainId.find(mainId);
  // Whether the running batch is an export. A single export is found through isExportOperation
  // instead.
  const bool h = batchExport != controlState_.batchCurrentIsExportByMainId.end() && batchExport->second;

  if (event->name == "CacheRecordSourceStart") {
    // Uses the path as the event gave it, because the watch reads the file from disk; the
    // normalized e only serves to find rows.
    sizeWatch_.start(deviceId, event->file);
    if (!e.empty()) files_.updateCachedTimelineFiles(e, false, false, deviceId, 0);
    return;
  }
  // A key is returned for events that end the transfer without success. The pending move goes
  // first so no later event can finish it, then the watch stops with its count at 0.
  if (const auto end = local_cache::cacheEndStatusKey(event->name, h || isExportOperation(mainId))) {
    cleanupPendingNativeExportMove(mainId);
    sizeWatch_.stop(deviceId, true);
    files_.clearCacheActiveStateByMessage(deviceId, f);
    setCacheOperationStatus(mainId, false, shell::trKey(end->c_str()));
    // Last: the batch goes on inside it.
    files_.notifyBatchFileStatusByMessage(mainId, f, true, false);
    return;
  }
  // Both names mean that the export is written and are treated alike. With a move pending the file
  // is not at its target yet, so the status is left to finishPendingNativeExportMove; otherwise a
  // single export is reported done here.
  if (event->name == "CacheRecordSourceExportDone" || event->name == "ExportCacheRecordSourceDone") {
    if (f.empty()) f = g;
    const std::string k = !f.empty() ? f : e;
    files_.clearCacheActiveStateByMessage(deviceId, k);
    if (exportMoves_.pending(mainId))
      finishPendingNativeExportMove(mainId, k);
    else if (isStandaloneCacheOperation(mainId))
      setCacheOperationStatus(mainId, false, local_cache::singleDoneText(true));
    return;
  }
  if (event->name == "CacheRecordSourceExists" || event->name == "CacheRecordSourceFinished") {
    if (!e.empty()) files_.updateCachedTimelineFiles(e, true, true, deviceId, 1);
    // Export and move state are read before the status changes below, which may take the export
    // mark away.
    const bool x = isExportOperation(mainId);
    const bool moving = exportMoves_.pending(mainId);
    const std::string watched = sizeWatch_.watchedPath(deviceId);
    // One last reading, so the count shows the full length; the stop after it does not clear the
    // count.
    sizeWatch_.updateBytes(deviceId, watched.empty() ? event->file : watched);
    sizeWatch_.stop(deviceId);
    if (isStandaloneCacheOperation(mainId)) {
      // A plain cache, or a file that already existed, is complete now. A finished export without
      // a move only loses its type mark: busy stays true, so the export done event still finds the
      // operation and sets its text. With a move pending the mark is kept.
      if (!x || event->name == "CacheRecordSourceExists")
        completeStandaloneCacheOperation(mainId, local_cache::singleDoneText(x));
      else if (!moving)
        controlState_.operationIsExportByMainId.erase(mainId);
    }
    // Last: the batch goes on inside it.
    if (!h || (event->name == "CacheRecordSourceFinished" && !moving))
      files_.notifyBatchFileStatusByMessage(mainId, f, true, true);
  }
}

// Ends the device's running batch or single request: flag first, then the batch's bookkeeping,
// then the player's transfer, and last the state the tab shows. A wait lies in between, so the map
// entries used afterwards are looked up after it.
QCoro::Task<void> LocalRecordCache::cancelDeviceCacheDownloadTaskM(CacheDevice device) {
  auto self = core::guard(this);
  if (!device) co_return;
  const widgets::NvrCompatibleInfo info = widgets::nvrCompatibleInfoOf(*device);
  const std::string& mainId = info.mainId;
  // Raised before anything else, so that a start or batch which resumes during the steps below
  // already finds itself cancelled.
  controlState_.deviceBatchCancelFlags[mainId] = true;
  std::shared_ptr<widgets::OneShotCompletion> waiting;
  if (auto completer = controlState_.batchFileCompleters.find(mainId); completer != controlState_.batchFileCompleters.end()) {
    // The completer is moved out and its entry erased before it is finished, so the batch, on
    // resuming, does not meet its own old entry.
    waiting = std::move(completer->second);
    controlState_.batchFileCompleters.erase(completer);
  }
  controlState_.batchCurrentFileNameByMainId.erase(mainId);
  controlState_.batchCurrentIsExportByMainId.erase(mainId);
  batchRunningMainIds_.erase(mainId);
  // The batch resumes inside finish and may end there: nothing of the maps is held.
  if (waiting && !waiting->isFinished()) waiting->finish(false);
  // For a device that is no longer listed the player is not asked; the state below is reset all
  // the same.
  if (ports_.listedMainDevice(mainId)) {
    const int64_t handle = playerSlot(mainId);
    if (handle > 0) {
      auto cancelling = ports_.cancelCacheRecordSource(handle);
      co_await std::move(cancelling);
      CORE_GUARD_OR_RETURN(self);
    }
  }
  const std::string deviceId = info.deviceId;
  if (auto current = state_.currentDownloadFileName.find(deviceId);
      current != state_.currentDownloadFileName.end() && !current->second.empty()) {
    files_.clearCacheActiveStateByMessage(deviceId, current->second);
    current->second.clear();
  }
  if (auto shown = state_.currentDownloadProgress.find(deviceId); shown != state_.currentDownloadProgress.end())
    shown->second->set(0.0);
  // Cleared under both ids, which differ for an NVR channel, so neither a lookup by device nor one
  // by main id still finds a file in progress.
  controlState_.cacheInProgressFilesByDevice[deviceId].clear();
  controlState_.cacheInProgressFilesByDevice[mainId].clear();
  // Changes nothing itself; it is made for the notification, so that the rows are drawn again
  // after the clearing above.
  state_.timelineRecordings.update([](auto&) {});
  // These three values stand once for the tab, not once per device.
  state_.localReplayBatchCancelRequested.set(true);
  state_.localReplayBatchCaching.set(false);
  state_.localReplayBatchExporting.set(false);
  setCacheOperationStatus(mainId, false, shell::trKey("操作已取消"));
  controlState_.operationIsExportByMainId.erase(mainId);
}

// An empty result means the file may be deleted or cached again. Otherwise the text tells whether
// this very file is being played or another local copy on the same device.
std::optional<QString> LocalRecordCache::cacheBlockedReasonWhenPlaying(const model::DeviceModel& device,
                                                                       const std::string& recordName) const {
  const std::string mainId = widgets::nvrCompatibleInfoOf(device).mainId;
  const auto* control = state_.deviceControlStates.find(mainId);
  if (!control || !*control || !(*control)->isPlaying.value()) return std::nullopt;
  const std::string wanted = normalized(recordName);
  // Walks the sources of all channels under the main id, so on an NVR the playback of one channel
  // also blocks files of the others.
  for (const auto& [deviceId, source] : state_.recordType) {
    if (widgets::splitChannelId(deviceId).mainId != mainId) continue;
    // Only playback that reads a local copy blocks; a recording played from the card does not.
    if (source != LocalRecordSource::cachedCopy && source != LocalRecordSource::nvrCachedCopy) continue;
    const auto playing = state_.currentPlayingFileName.find(deviceId);
    const std::string name = playing == state_.currentPlayingFileName.end() ? "" : normalized(playing->second);
    if (name.empty()) continue;
    return shell::trKey(name == wanted ? "当前文件正在本地回放播放中，无法删除或重新缓存，请先停止播放"
                                       : "当前设备正在播放本地缓存文件，暂不支持删除或缓存其他文件，请先停止播放");
  }
  return std::nullopt;
}

// True means that no copy is left, so a file that was never cached or has already gone also gives
// true. False stands for a null device, a file blocked by playback or a failed removal.
QCoro::Task<bool> LocalRecordCache::deleteCachedFileM(CacheDevice device, std::string recordName) {
  auto self = core::guard(this);
  if (!device) co_return false;
  const std::string deviceId = widgets::nvrCompatibleInfoOf(*device).deviceId;
  if (const auto reason = cacheBlockedReasonWhenPlaying(*device, recordName)) {
    KQLog::file("拒绝删除正在播放/同设备播放中的本地缓存文件: " + deviceId + ", file=" + recordName +
                    ", reason=" + reason->toStdString(),
                "localPLAY");
    co_return false;
  }
  auto finding = ports_.cachedCopy(recordName + ".kq", deviceId);
  const std::optional<std::string> copy = co_await std::move(finding);
  CORE_GUARD_OR_RETURN(self, false);
  if (!copy || copy->empty()) co_return true;
  QFile file(QString::fromStdString(*copy));
  if (!file.exists()) co_return true;
  if (!file.remove()) {
    KQLog::file("删除本地缓存文件失败: " + *copy + ", err=" + file.errorString().toStdString(), "localPLAY");
    co_return false;
  }
  co_return true;
}

// Tells a missing copy from a folder that would not open: a null device, an absent copy and an
// empty path give notFound. After the last wait no member is used, so no further guard is needed.
QCoro::Task<widgets::CachedFileRevealResult> LocalRecordCache::revealCachedFileM(CacheDevice device,
                                                                                 std::string recordName) {
  using Reveal = widgets::CachedFileRevealResult;
  auto self = core::guard(this);
  if (!device) co_return Reveal::notFound;
  auto finding = ports_.cachedCopy(recordName + ".kq", widgets::nvrCompatibleInfoOf(*device).deviceId);
  const std::optional<std::string> copy = co_await std::move(finding);
  CORE_GUARD_OR_RETURN(self, Reveal::notFound);
  if (!copy || copy->empty()) co_return Reveal::notFound;
  auto revealing = shell::CrossPlatformPaths::revealFileInDirectory(QString::fromStdString(*copy));
  const bool shown = co_await std::move(revealing);
  co_return shown ? Reveal::opened : Reveal::openFailed;
}

// A device without an entry is compared as if its name were empty.
bool LocalRecordCache::isPlaybackCacheFile(const model::DeviceModel& device, const std::string& recordName) const {
  const auto found = playbackFiles_->find(widgets::nvrCompatibleInfoOf(device).deviceId);
  return normalized(found == playbackFiles_->end() ? std::string() : found->second) == normalized(recordName);
}

bool LocalRecordCache::isLocalCacheFileInUse(const std::string& deviceId, const std::string& recordName) const {
  const auto current = state_.currentDownloadFileName.find(deviceId);
  // Compared exactly, without normalizing, so the name must be written as it was when the download
  // was started.
  return current != state_.currentDownloadFileName.end() && current->second == recordName;
}

// Handles load events of a file that playback fetches and that may also fill the cache. Rows,
// batch and progress are changed only when the entry is the device's registered playback file; a
// standalone operation gets its final status in either case.
void LocalRecordCache::handlePlaybackCacheEvent(const std::string& event, const engine::EncodableList& list,
                                                const model::DeviceModel& mainDevice,
                                                const widgets::NvrCompatibleInfo& info, const std::string& entryName) {
  const std::string& deviceId = info.deviceId;
  // Reads a field as a number whether it was sent as an integer or a double. A field that is
  // absent or of another type gives 0, so short lists need no separate check.
  const auto number = [&list](size_t index) -> double {
    if (index >= list.size()) return 0;
    if (const auto* real = list[index].GetIf<double>()) return *real;
    if (list[index].Is<int32_t>() || list[index].Is<int64_t>()) return static_cast<double>(list[index].LongValue());
    return 0;
  };
  const auto cached = playbackFiles_->find(deviceId);
  const bool playbackCache =
      normalized(cached == playbackFiles_->end() ? std::string() : cached->second) == normalized(entryName);
  const bool standalone = isStandaloneCacheOperation(info.mainId);
  if (event == "RecordFileLoadProgress" && playbackCache) {
    const double total = number(3);
    // Field 2 is the part loaded and field 3 the total: 50 of 200 gives 0.25. A total of 0 gives 0
    // instead of a division by zero.
    const double fraction = total > 0 ? number(2) / total : 0;
    const double scale = local_cache::cacheProgressTotalScale(info.isNvr, mainDevice.supportMutilSensorStream.value(),
                                                              mainDevice.supportVirtualOne.value());
    bool cachedRow = false;
    if (const auto* entries = state_.timelineRecordings.find(deviceId))
      for (const auto& entry : *entries)
        if (entry.fileName == entryName) cachedRow = entry.isDownload;
    files_.updateCachedTimelineFiles(entryName, false, false, deviceId,
                                     local_cache::localCacheDisplayProgress(fraction, scale, cachedRow));
    files_.notifyBatchFileStatusByMessage(info.mainId, entryName, false, true);
  } else if (event == "RecordFileLoadDone") {
    // Here field 2 tells success: anything above 0 means loaded, while 0 or a missing field means
    // failed.
    const bool loaded = number(2) > 0;
    if (playbackCache) {
      files_.updateCacheMessageState(deviceId, loaded ? "CacheRecordSourceFinished" : "CacheRecordSourceFailedLoadDone",
                                     entryName);
      if (loaded)
        files_.updateCachedTimelineFiles(entryName, true, true, deviceId, 1);
      else
        state_.currentDownloadFileName[deviceId].clear();
      playbackFiles_->erase(deviceId);
    }
    if (standalone) {
      if (loaded)
        completeStandaloneCacheOperation(info.mainId, local_cache::singleDoneText(false));
      else {
        setCacheOperationStatus(info.mainId, false, shell::trKey("缓存失败"));
        controlState_.operationIsExportByMainId.erase(info.mainId);
      }
    }
    const int64_t seconds = static_cast<int64_t>(number(5));
    // A known length replaces the row's planned one: a row starting at 1000 with 60 seconds gets
    // the end 1060 and the duration 60. With 0 the row keeps its times.
    if (seconds > 0)
      state_.timelineRecordings.update([&](auto& all) {
        if (auto own = all.find(deviceId); own != all.end())
          for (auto& entry : own->second)
            if (entry.fileName == entryName) {
              entry.endTime = entry.startTime + static_cast<int>(seconds);
              entry.duration = static_cast<int>(seconds);
            }
      });
    // playbackCache was worked out before the entry was erased above, so it still holds here and
    // the batch hears the result.
    if (playbackCache) files_.notifyBatchFileStatusByMessage(info.mainId, entryName, true, loaded);
  } else if (event == "RecordFileLoadBreak") {
    // The device stopped sending: the transfer failed (the engine clears the download
    // name, so a new start of the file sends its command again).
    if (playbackCache) {
      files_.updateCacheMessageState(deviceId, "CacheRecordSourceFailedLoadDone", entryName);
      playbackFiles_->erase(deviceId);
      files_.notifyBatchFileStatusByMessage(info.mainId, entryName, true, false);
    }
    if (standalone) {
      setCacheOperationStatus(info.mainId, false, shell::trKey("缓存失败"));
      controlState_.operationIsExportByMainId.erase(info.mainId);
    }
    state_.timelineRecordings.update([](auto&) {});
    // Leaves before the part below, which would name the broken file as the current download
    // again.
    return;
  }
  if (playbackCache) {
    double entryProgress = 0;
    state_.timelineRecordings.update([&](auto& all) {
      auto own = all.find(deviceId);
      if (own == all.end()) return;
      // A copy, because the name is needed for the whole loop and the map's slot is written again
      // further down.
      const std::string current = state_.currentDownloadFileName[deviceId];
      for (auto& entry : own->second) {
        // When playback takes over from another unfinished download, that file's row goes back to
        // 0; a row already at 1 is left alone.
        if (!current.empty() && current != entryName && entry.fileName == current && entry.downloadProgress != 1)
          entry.downloadProgress = 0;
        if (entry.fileName == entryName) entryProgress = entry.downloadProgress;
      }
    });
    // The device's progress follows the row of this entry, so the two show the same value. With no
    // such row it becomes 0.
    if (auto shown = state_.currentDownloadProgress.find(deviceId); shown != state_.currentDownloadProgress.end())
      shown->second->set(entryProgress);
    // While the row is short of 1, the entry counts as the device's current download, which
    // isLocalCacheFileInUse then reports.
    if (entryProgress < 1) state_.currentDownloadFileName[deviceId] = entryName;
  }
  state_.timelineRecordings.update([](auto&) {});
}

QCoro::Task<void> LocalRecordCache::refreshLocalStorageDirectory() {
  auto self = core::guard(this);
  if (!ports_.ensureStorageDirectory) co_return;
  const std::optional<std::string> folder = ports_.ensureStorageDirectory();
  // Without a folder the directory already stored stays in use.
  if (!folder) co_return;
  state_.recordDir = *folder;
  // The new directory is kept even if the player is not ready yet; only the user information is
  // held back in that case.
  if (!ports_.playerReady || !ports_.playerReady() || !ports_.sendUserInfo) co_return;
  auto sending = ports_.sendUserInfo();
  co_await std::move(sending);
  CORE_GUARD_OR_RETURN(self);
}

// Asks three places, as a task may be known to only one of them: the file state, the batch set and
// the desktop model. An unset desktop port counts as not running.
bool LocalRecordCache::isDeviceCacheTaskRunning(const std::string& deviceId, const std::string& mainId) {
  if (files_.isDeviceCachingInProgress(deviceId) || batchRunningMainIds_.count(mainId)) return true;
  const auto desktop = ports_.desktop ? ports_.desktop(mainId) : nullptr;
  return desktop && desktop->isCacheDownloadTaskRunning();
}

// Forgets the replay of all the NVR's channels: first the mask and the indexes on the NVR itself,
// then each channel's entries by device id. With recordType gone, cacheBlockedReasonWhenPlaying no
// longer finds a reason on these channels. Null channels in the list are passed over.
void LocalRecordCache::clearAllNvrReplayState(model::DeviceDesktop& nvr) {
  nvr.replayPlayMaskNvr.setValue(0);
  nvr.pindexs.resetMinusOne();
  for (const auto& channel : nvr.nvrList) {
    if (!channel) continue;
    const std::string deviceId = widgets::nvrCompatibleInfoOf(*channel).deviceId;
    state_.recordType.erase(deviceId);
    state_.currentDownloadFileName.erase(deviceId);
    playbackFiles_->erase(deviceId);
    state_.currentPlayingFileName.erase(deviceId);
  }
}

}  // namespace pages
