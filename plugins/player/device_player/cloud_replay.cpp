// Cloud replay control of the device player: a recording's cache file or a local
// copy when usable, else a source over its cloud addresses that writes the cache
// while it plays; the download task that follows it; the quit, which removes a
// cache the stop left incomplete.
#include <algorithm>
#include <filesystem>

#include "basedeps/thread_pool.h"
#include "device_player/record_file_writer.h"
#include "device_player/record_folders.h"
#include "device_player/ruv_device.h"
#include "media/path_component.h"
#include "plugin/player_log.h"

namespace device_player {

namespace cloud_replay {

constexpr int32_t kCloudMode = 2;
constexpr int64_t kShortCacheBytes = 10240;
constexpr int32_t kMaxTracks = 8;
constexpr int32_t kDefaultStreamCount = 4;

bool EndsWithMp4(const std::string& name) { return name.size() >= 4 && name.compare(name.size() - 4, 4, ".mp4") == 0; }

}  // namespace cloud_replay

void RUVDevice::InvokeCloudCallback(const std::string& event, int64_t a, int64_t b, int32_t c, int32_t d) {
  if (cloudCallback) cloudCallback(event, a, b, c, d);
}

// Ends both tasks before the source goes. The cleared flags end their loops, and the waits run
// without cloudMutex because the replay loop takes it on each pass: waiting with it held would
// deadlock. The source is destroyed only once neither task can still use it.
void RUVDevice::StopCloudSession() {
  cloudActive = 0;
  cloudPlaying = 0;
  {
    std::lock_guard<std::mutex> guard(cloudMutex);
    if (cloudSource) app_source_stop(cloudSource.get());
  }
  if (cloudPlayTask.valid()) cloudPlayTask.wait();
  if (cloud.cloudDownloadTask.valid()) cloud.cloudDownloadTask.wait();
  std::lock_guard<std::mutex> guard(cloudMutex);
  if (cloudSource) app_source_destroy(cloudSource.get());
  cloudSource.reset();
}

// Returns 0 once the download task is submitted, 1 when the same recording is still downloading
// (only its offset is changed), and -1 for a refused name or when no source could be made. The
// order is: settle the stream count, stop or keep the session, choose file or addresses, then
// start the task, which later starts the replay itself.
int32_t RUVDevice::CloudReplay(int32_t format, int32_t request_offset, const std::string& name,
                               const std::vector<std::string>& files, const std::string& local_path,
                               player::LiveEventCallback callback) {
  using namespace cloud_replay;
  std::lock_guard<std::recursive_mutex> play(playMutex);
  const bool standard = format == 1;
  const int32_t interleave = CloudInterleaveCount(description.Snapshot()->info);
  const int32_t capped = std::min(interleave, kMaxTracks);
  if (!files.empty()) {
    const int32_t count = std::clamp(static_cast<int32_t>(files.size()), 1, kMaxTracks);
    // In format 1 a single address may carry several interleaved streams, so the device's count
    // applies; several addresses count one each. One address with an interleave of 2 gives 2,
    // three addresses give 3, twelve give 8. Other formats take 4.
    cloud.cloudStreamCount = standard ? (count == 1 ? capped : count) : kDefaultStreamCount;
  }
  // The first callback stays: one passed by a later call is ignored while one is set.
  if (!cloudCallback && callback) cloudCallback = std::move(callback);
  // The name is the recording's cache file: a plain file name, or none at all.
  if (!name.empty() && !media::IsSafePathComponent(name)) {
    PLAYER_LOG(error, "CloudReplay refused, cloud record name is not a plain file name: %s", name.c_str());
    return -1;
  }
  if (!name.empty() && !files.empty()) {
    std::lock_guard<std::mutex> guard(cloudMutex);
    cloud.cloudFiles[name] = files;
  }
  // Another recording ends the old session. The same one keeps its source, and the new offset
  // reaches the replay loop as a seek.
  if (name != CloudPlayingName()) {
    StopCloudSession();
  } else {
    cloud.cloudRequestOffset = request_offset;
    if (TaskStillRunning(cloud.cloudDownloadTask)) {
      InvokeCloudCallback("cloud_dowloading", clientPtr, -1, -1, 0);
      PLAYER_LOG(warn, "Cloud record has dowloading,cpid:%ld fname:%s", static_cast<long>(clientPtr), name.c_str());
      return 1;
    }
  }

  bool have_source = false;
  {
    std::lock_guard<std::mutex> guard(cloudMutex);
    have_source = cloudSource != nullptr;
  }
  if (!have_source) {
    // Nonzero while a cloud cache task runs. Its file may be half written, so below it is neither
    // deleted nor written by this replay.
    const bool cache_task_running = cacheTaskId[kCloudCacheScope] != 0;
    const std::optional<std::string> cache_folder =
        name.empty() ? std::nullopt : UsrCacheFolder(name, true, -1);
    const std::string cache_path = cache_folder ? *cache_folder + "/" + name : "";
    if (cache_folder) cloud.cloudDir = *cache_folder;
    const bool local_copy = !local_path.empty() && CacheFileExists(local_path);
    std::string path = local_copy ? local_path : cache_path;
    // A local copy wins over the cache, and CleanRecordFile is then not called at all.
    bool usable = local_copy || (!name.empty() && CleanRecordFile(name, kCloudMode, kShortCacheBytes));
    // Files of the cache may be deleted here; a local copy elsewhere is the user's.
    const bool deletable = !path.empty() && (!local_copy || NormalizeFilePath(path) == NormalizeFilePath(cache_path));
    std::vector<int32_t> streams;
    bool probed = false;
    if (usable && standard) {
      uint8_t has_audio = 0;
      probed = ProbeStandardMedia(path, streams, has_audio, nullptr);
      // Without addresses there is nothing to stream instead, so a local copy with at least one
      // readable track plays even if it lacks the mark of a complete multi-track cache.
      const bool local_playable = !cache_task_running && local_copy && files.empty() && probed && !streams.empty();
      // A one-track file of a device that interleaves two or more streams is fetched again,
      // provided there are addresses. The removal stands last in the condition, so it runs only
      // when all the rest holds; if it fails, the next branch judges the file.
      if (interleave >= 2 && !cache_task_running && !files.empty() && probed && streams.size() == 1 && deletable &&
          RemoveCacheFile(path)) {
        PLAYER_LOG(warn, "Upgrade legacy single-track cloud cache before replay: %s", path.c_str());
        usable = false;
      } else if (!IsStandardMultiTrackCache(path) && !local_playable) {
        // Whether or not the file may be deleted, it is not played: the replay falls back to the
        // addresses.
        const bool clean = !cache_task_running && deletable;
        if (clean) (void)RemoveCacheFile(path);
        PLAYER_LOG(warn, "%s incomplete standard cloud cache before replay: %s", clean ? "Clean" : "Ignore active",
                   path.c_str());
        usable = false;
      }
    }
    if (usable) {
      std::unique_lock<std::mutex> guard(cloudMutex);
      void* arguments[] = {const_cast<char*>(path.c_str())};
      cloudSource = app_source_create(standard ? 6 : APP_SOURCE_FILE, arguments, standard ? 1 : 0, nullptr);
      if (!cloudSource) {
        // The lock protects only cloudSource, so it is released before the log and the file
        // removal.
        guard.unlock();
        PLAYER_LOG(error, "CloudReplay failed: cannot open the cloud file %s", path.c_str());
        if (standard && deletable) (void)RemoveCacheFile(path);
        return -1;
      }
      // Marks a replay from a file: the quit then leaves that file alone, and a broken status does
      // not end the download loop.
      cloud.cloudFromUrls = 0;
      cloud.cloudOwnsCache = true;
      if (standard) {
        const int32_t count = std::clamp(static_cast<int32_t>(streams.size()), 1, kMaxTracks);
        // A failed probe or a single track says nothing about interleaved streams, so the device's
        // count is used; a file with two tracks gives 2.
        cloud.cloudStreamCount = !probed || count == 1 ? capped : count;
      } else {
        cloud.cloudStreamCount = std::clamp(CountRecordingVideoStreams(path), 1, 4);
      }
    } else {
      // A running cloud cache task owns the cache file: the replay only streams.
      const std::string writes = standard && !cache_task_running ? cache_path : "";
      app_source_ptr source = CreateSourceFromFileList(format, files, writes);
      if (!source) {
        PLAYER_LOG(error, "CloudReplay failed: no source for %s (%d addresses)", name.c_str(),
                   static_cast<int>(files.size()));
        return -1;
      }
      // The source is built before the lock is taken; only the handover needs it.
      std::lock_guard<std::mutex> guard(cloudMutex);
      cloudSource = std::move(source);
      cloud.cloudFromUrls = 1;
      // False when a format 1 replay writes no file, because a cache task runs or there is no
      // cache path. The download loop and the quit then leave the cache file untouched.
      cloud.cloudOwnsCache = !standard || !writes.empty();
    }
  }

  {
    std::lock_guard<std::mutex> guard(cloudMutex);
    if (standard) {
      const int32_t tracks = std::min(app_source_video_track_count(cloudSource.get()), kMaxTracks);
      // The source's own track count replaces the estimate only above 1; 0 or 1 keeps the count
      // chosen before.
      if (tracks > 1) cloud.cloudStreamCount = tracks;
      PLAYER_LOG(info, "Cloud source video tracks=%d playback channels=%d", tracks, cloud.cloudStreamCount);
    }
    app_source_set_track_count(cloudSource.get(), standard ? capped : 1);
  }
  for (int32_t i = 0; i < std::min(cloud.cloudStreamCount, kChannels); ++i) {
    RenderTarget& target = renderTargets[kCloudMode][i];
    if (target.source == nullptr) target.position = i;
  }
  cloud.cloudFileName = name;
  {
    std::lock_guard<std::mutex> guard(cloudMutex);
    // Set under the lock, since the replay loop clears this name at the end of the file while
    // other threads may read it.
    cloud.cloudPlayingName = name;
  }
  // Must precede the submit: the download loop runs only while this is nonzero.
  cloudActive = 1;
  const int32_t layout = standard ? 1 : 0;
  cloud.cloudDownloadTask = TolmThreadPool::getInstance()
                                .submit(kLivePriority, "CloudDownloading-" + std::to_string(clientPtr),
                                        [this, layout, request_offset] { cloudDownloadLoop(layout, request_offset); })
                                .share();
  return 0;
}

void RUVDevice::QuitCloudReplay() {
  using namespace cloud_replay;
  std::lock_guard<std::recursive_mutex> play(playMutex);
  std::string check;
  // Decided before the stop, which clears cloudActive. The download loop clears it too once the
  // recording is complete, so a nonzero value here means the cache was still being written.
  if (cloud.cloudFromUrls != 0 && cloud.cloudOwnsCache && cloudActive != 0 && EndsWithMp4(cloud.cloudFileName) &&
      media::IsSafePathComponent(cloud.cloudFileName)) {
    check = cloud.cloudDir + "/" + cloud.cloudFileName;
  }
  StopCloudSession();
  // Looked at after the stop, when the source that wrote the file is gone. A download that
  // completed during the stop has marked its file, which is then kept.
  if (!check.empty() && CacheFileExists(check) && !IsStandardMultiTrackCache(check)) {
    (void)RemoveCacheFile(check);
    PLAYER_LOG(warn, "Clean canceled cloud replay cache: %s", check.c_str());
  }
  for (auto& target : renderTargets[kCloudMode]) target.Reset();
  cloud.cloudStreamCount = kDefaultStreamCount;
}

}  // namespace device_player
