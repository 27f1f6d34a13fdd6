// Caching and export requests of the device player: one cache task per scope (0
// card, time-line and NVR recordings, 1 cloud recordings), its source and cache
// file prepared here, and its cancellation.
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "basedeps/thread_pool.h"
#include "device_player/record_folders.h"
#include "device_player/replay_cache.h"
#include "device_player/ruv_device.h"
#include "media/path_component.h"
#include "plugin/player_log.h"

namespace device_player {

namespace cache_record_source {

// The wait runs with the scope's task mutex held, so a cancel request for the same scope can block
// this long.
constexpr auto kPreviousTaskWait = std::chrono::seconds(2);

const char* ScopeName(int32_t scope) { return scope == kCloudCacheScope ? "cloud" : "local"; }


// A time-line source of the device: the card form, or the NVR form.
app_source_ptr MakeTimelineSource(int64_t handle, bool nvr) {
  void* arguments[] = {&handle};
  return app_source_create(APP_SOURCE_TIMELINE, arguments, 1, nvr ? "NVR" : nullptr);
}

void Release(const app_source_ptr& source) {
  if (!source) return;
  app_source_stop(source.get());
  app_source_destroy(source.get());
}

}  // namespace cache_record_source

// The callback is copied under the lock and called outside it, so a slow callback does not hold up
// whoever stores the next one. An empty callback means that nobody listens.
void RUVDevice::SendCacheEvent(int32_t scope, const std::string& event, const std::string& text, int32_t value,
                               int32_t param) {
  player::CacheEventCallback callback;
  {
    std::lock_guard<std::mutex> guard(cache.cacheProgressMutex[scope]);
    callback = cache.cacheProgress[scope];
  }
  if (callback) callback(event, text, value, param);
}

// Prepares one cache task and submits it. The order is: settle the file name, end the scope's
// previous task, look for a cached file, store the callback, build the source, submit. True means
// that the file was already there or a task was submitted; the outcome of the task arrives only
// through events.
bool RUVDevice::CacheRecordSource(int32_t type, int64_t size, int32_t param, const std::string& name, bool is_cloud,
                                  const std::string& export_name, player::CacheEventCallback callback) {
  using namespace cache_record_source;
  const int32_t s = is_cloud ? kCloudCacheScope : kLocalCacheScope;
  // Held to the end, so that the check for a running task and the submission of the new one are a
  // single step for other requests in this scope.
  std::lock_guard<std::mutex> scope_lock(cache.cacheTaskMutex[s]);
  const int32_t interleave = CloudInterleaveCount(description.Snapshot()->info);
  // Calls this request's own callback, because the stored one may still belong to the previous
  // task. It works only until the callback is moved into cacheProgress; later failures go through
  // SendCacheEvent.
  auto refuse = [&](const char* event, const std::string& text) {
    if (callback) callback(event, text, 0, param);
    return false;
  };

  std::string cache_name = name;
  std::vector<std::string> addresses;
  if (is_cloud) {
    // A cloud name is a comma list: "a,u1,u2" caches under "a" and loads from u1 and u2.
    addresses = SplitCommaList(name);
    cache_name = addresses.empty() ? "" : addresses.front();
    if (!addresses.empty()) addresses.erase(addresses.begin());
  }
  if (cache_name.empty()) {
    PLAYER_LOG(error, "CacheRecordSource failed: record_file_name_to is empty");
    return refuse("CacheRecordSourceFailedInvalidFileName", "");
  }
  // The name becomes a file in the cache, which is deleted by it later.
  if (!media::IsSafePathComponent(cache_name + (is_cloud ? "" : ".kq"))) {
    PLAYER_LOG(error, "CacheRecordSource failed: record name is not a plain file name: %s", cache_name.c_str());
    return refuse("CacheRecordSourceFailedInvalidFileName", "");
  }

  if (TaskStillRunning(cache.cacheTask[s])) {
    PLAYER_LOG(warn, "CacheRecordSource found running task in %s scope, request cancel first. client=%lld",
               ScopeName(s), static_cast<long long>(clientPtr));
    cacheCancel[s] = 1;
    if (is_cloud) {
      // The task empties cacheSource under this mutex before it destroys the source, so a source
      // found here still exists while it is aborted.
      std::lock_guard<std::mutex> guard(cache.cacheSourceMutex[s]);
      if (cache.cacheSource[s]) app_source_abort(cache.cacheSource[s].get());
    }
    if (cache.cacheTask[s].wait_for(kPreviousTaskWait) != std::future_status::ready) {
      PLAYER_LOG(warn, "CacheRecordSource previous %s task did not exit within 2 seconds, return. client=%lld",
                 ScopeName(s), static_cast<long long>(clientPtr));
      // The cancel flag stays set, so the old task still ends later. This request is given up
      // without an event.
      return false;
    }
    PLAYER_LOG(warn, "CacheRecordSource previous %s task exited before restart. client=%lld", ScopeName(s),
               static_cast<long long>(clientPtr));
  }

  // Only NVR recordings (type 3) pass their param on to the folder choice; the others pass -1.
  const std::optional<std::string> folder = UsrCacheFolder(cache_name, is_cloud, !is_cloud && type == 3 ? param : -1);
  if (!folder) {
    PLAYER_LOG(error, "CacheRecordSource failed: checkUsrCacheDir failed, file=%s is_cloud=%d", cache_name.c_str(),
               is_cloud ? 1 : 0);
    return refuse("CacheRecordSourceFailedCheckUsrCacheDir", cache_name);
  }
  const std::string extension = is_cloud ? "" : ".kq";
  const std::string cache_path = *folder + "/" + cache_name + extension;
  bool exists = CacheFileExists(cache_path);
  const bool export_wanted = !export_name.empty();

  // A cloud file of type 1 counts as cached only with the mark the task sets at its end, and with
  // more than one video track where several are interleaved. Without addresses it could not be
  // loaded again, so it is left alone.
  if (exists && is_cloud && type == 1 && !addresses.empty()) {
    const bool incomplete = !IsStandardMultiTrackCache(cache_path);
    const bool single_track = !incomplete && interleave > 1 && GetMediaVideoStreamCount(cache_path) == 1;
    if (incomplete || single_track) {
      if (cloudActive != 0) return refuse("CacheRecordSourceFailedSourceBusy", cache_name);
      std::error_code ec;
      std::filesystem::remove(cache_path, ec);
      // Looked up again because the removal's error is ignored: a new download starts only if the
      // file is really gone.
      exists = CacheFileExists(cache_path);
      PLAYER_LOG(warn, "%s cloud cache before cache task: %s",
                 single_track ? "Upgrade legacy single-track" : "Clean incomplete standard", cache_path.c_str());
    }
  }
  // With an export wanted, a cached file still needs a task, which then skips the download.
  if (exists && !export_wanted) {
    ClaimCachedFile(cache_path);  // a copy a replay kept is now the user's
    if (callback) callback("CacheRecordSourceExists", cache_path, 100, param);
    return true;
  }

  {
    // The previous task has ended by now, so its last events went to its own callback. From here
    // on SendCacheEvent reaches the new one.
    std::lock_guard<std::mutex> guard(cache.cacheProgressMutex[s]);
    cache.cacheProgress[s] = std::move(callback);
  }
  // Incremented before use, since 0 in cacheTaskId stands for no active task.
  const uint64_t task_id = ++cache.cacheSeq[s];

  // The task gets its own copy of the plan, so it does not depend on this call's variables.
  CacheTaskPlan plan;
  plan.alreadyCached = exists;
  plan.recordName = cache_name;
  plan.cachePath = cache_path;
  plan.scope = s;
  plan.taskId = task_id;
  plan.exportWanted = export_wanted;
  plan.exportPath = export_name;
  plan.cloud = is_cloud;
  plan.eventValue = param;
  plan.recordType = type;
  plan.recordSize = size;
  plan.extension = extension;
  plan.folder = *folder;

  // A time line records into its file under the temporary name.
  auto record_into_file = [&](const char* open_text, const char* failure_text) {
    // An unfinished recording never stands under the final name, where a later request would take
    // it for cached. The path stays empty for the other kinds of source, which tells the task that
    // there is no temporary file.
    plan.writingPath = CacheWritingPath(cache_path);
    FILE* file = std::fopen(plan.writingPath.c_str(), "wb+");
    PLAYER_LOG(warn, open_text, cache_path.c_str());
    if (file == nullptr) {
      PLAYER_LOG(error, failure_text, cache_path.c_str());
      return false;
    }
    // The file is closed here only if recording did not start; afterwards the recording uses it.
    if (app_source_record_start(plan.source.get(), file) < 0) {
      std::fclose(file);
      PLAYER_LOG(error, failure_text, cache_path.c_str());
      return false;
    }
    return true;
  };

  if (exists) {
    // Only the export runs.
  } else if (!is_cloud && (type == 1 || type == 3)) {
    // A card time line, or an NVR stream (time value 2); either is made for this task
    // alone and released by it.
    const bool nvr = type == 3;
    plan.source = MakeTimelineSource(clientPtr, nvr);
    plan.ownSource = plan.source != nullptr;
    if (plan.source && nvr) (void)app_source_set_time(plan.source.get(), 2);
    // The low byte of param selects the channel: 0x0102 gives 2. With 0 the source keeps its own
    // choice.
    if (plan.source && !nvr && (param & 0xFF) != 0) (void)app_source_set_channel(plan.source.get(), param & 0xFF, 0);
    if (plan.source && !record_into_file(nvr ? "Open NVR file:%s" : "Open file:%s",
                                         nvr ? "Failed to open NVR file:%s" : "Failed to open file:%s")) {
      // No task will run to clean up, so the source is released first and then the file it was to
      // fill is removed.
      Release(plan.source);
      (void)RemoveCacheFile(plan.writingPath);
      return false;
    }
  } else if (!is_cloud && type == 2) {
    // Type 2 is served from the cache alone; there is no source to load it from.
    SendCacheEvent(s, "CacheRecordSourceFailedLocalCacheNotFound", cache_path, 0, param);
    return false;
  } else if (!is_cloud && type == 0) {
    {
      // If the replay already has this recording open, its source is shared. ownSource stays
      // false, so the task will not stop or destroy it under the replay. The mutex keeps the
      // source and its names consistent during the comparison.
      std::lock_guard<std::mutex> guard(recordMutex);
      if (recordSource && (cache_name == record.recordFileName || cache_name == record.recordPlayingName)) {
        plan.source = recordSource;
      }
    }
    if (!plan.source) {
      int64_t handle = clientPtr;
      int64_t record_size = size;
      int32_t head_flag = param;
      void* arguments[] = {&handle, &record_size, &head_flag};
      plan.source = app_source_create(APP_SOURCE_CARD, arguments, 1, nullptr);
      plan.ownSource = plan.source != nullptr;
    }
  } else if (is_cloud && addresses.empty()) {
    PLAYER_LOG(error, "CacheRecordSource failed: cloud source urls not found for file=%s", cache_name.c_str());
    SendCacheEvent(s, "CacheRecordSourceFailedCloudUrlNotFound", cache_name, 0, param);
    return false;
  } else if (is_cloud) {
    plan.source = CreateSourceFromFileList(type, addresses, cache_path);
    plan.ownSource = plan.source != nullptr;
    if (plan.source && type == 1) app_source_set_track_count(plan.source.get(), interleave);
  }

  // A null source is fine only when the file exists and just the export is left.
  if (!plan.source && !exists) {
    PLAYER_LOG(error, "CacheRecordSource failed: could not create or reuse source, type=%d file=%s is_cloud=%d", type,
               cache_name.c_str(), is_cloud ? 1 : 0);
    SendCacheEvent(s, "CacheRecordSourceFailedCreateSource", cache_name, 0, param);
    return false;
  }
  // Sent before the submission, so that it precedes every event of the task.
  SendCacheEvent(s, "CacheRecordSourceStart", cache_path, 0, param);

  // Flag and id are set before the submission. A quick task clears the id when it ends, and
  // setting it afterwards would leave a finished task looking active.
  cacheCancel[s] = 0;
  cacheTaskId[s] = task_id;
  auto& texts = cache.cacheText[s];
  texts[0] = export_wanted ? export_name : "";
  texts[1] = export_wanted ? cache_path : "";
  texts[2] = cache_name;
  texts[3] = cache_path;
  const std::string task_name =
      "CacheRecordSource-" + std::to_string(clientPtr) + "-" + ScopeName(s) + "-" + cache_name;
  // The task uses this device through `this`, so the device must outlive it; StopCacheTasks waits
  // for that. The shared future lets it wait on a copy.
  cache.cacheTask[s] =
      TolmThreadPool::getInstance().submit(kReplayPriority, task_name, [this, plan] { cacheRecordSourceTask(plan); })
          .share();
  return true;
}

// Only requests the end and returns at once; the task itself sends the cancelled event. False
// means that the scope has no active task.
bool RUVDevice::CancelCacheRecordSource(bool is_cloud) {
  const int32_t s = is_cloud ? kCloudCacheScope : kLocalCacheScope;
  std::lock_guard<std::mutex> scope_lock(cache.cacheTaskMutex[s]);
  if (cacheTaskId[s] == 0) {
    PLAYER_LOG(warn, "CancelCacheRecordSource skipped: no active task in %s scope, client=%lld",
               cache_record_source::ScopeName(s), static_cast<long long>(clientPtr));
    return false;
  }
  // A local task sees the flag at its next pass. A cloud source is also aborted, so that the task
  // does not go on waiting for the network.
  cacheCancel[s] = 1;
  if (is_cloud) {
    std::lock_guard<std::mutex> guard(cache.cacheSourceMutex[s]);
    if (cache.cacheSource[s]) app_source_abort(cache.cacheSource[s].get());
  }
  PLAYER_LOG(warn, "CancelCacheRecordSource requested, scope=%s task_id=%llu client=%lld",
             cache_record_source::ScopeName(s), static_cast<unsigned long long>(cacheTaskId[s].load()),
             static_cast<long long>(clientPtr));
  return true;
}

// Flags, aborts and then waits, one scope after the other. The wait is outside the lock, so other
// callers of the scope are not blocked for as long as the task takes to finish.
void RUVDevice::StopCacheTasks() {
  for (int32_t s = 0; s < kCacheScopes; ++s) {
    std::shared_future<void> task;
    {
      std::lock_guard<std::mutex> scope_lock(cache.cacheTaskMutex[s]);
      cacheCancel[s] = 1;
      {
        std::lock_guard<std::mutex> guard(cache.cacheSourceMutex[s]);
        if (cache.cacheSource[s]) app_source_abort(cache.cacheSource[s].get());
      }
      task = cache.cacheTask[s];
    }
    // A scope that never ran a task has an invalid future, which must not be waited on.
    if (task.valid()) task.wait();
  }
}

}  // namespace device_player
