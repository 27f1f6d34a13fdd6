// The record cache task: follows the download of its source, reports progress,
// fails a stalled cloud download, honours cancellation, keeps the finished file in
// the cache with its duration and exports it. Every source the task was given is
// released when it ends: those made for it are destroyed, a reused replay source
// only stops recording into the cache.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "basedeps/file_placing.h"
#include "device_player/record_folders.h"
#include "device_player/replay_cache.h"
#include "device_player/ruv_device.h"
#include "device_player/sound_clock.h"
#include "media/kq_mp4_export.h"
#include "plugin/file_attributes.h"
#include "plugin/player_log.h"

namespace device_player {

namespace cache_record_task {

// A pass that reports progress sleeps 100 ms after the event and 400 ms at its end, so such events
// come about twice a second.
constexpr int64_t kProgressPauseMs = 100;
constexpr int64_t kPassMs = 400;

std::string LowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace cache_record_task

// Runs in three stages: load the source until it completes, breaks or is stopped; release the
// source and remove unfinished files; send the closing event. `failed` means that a specific
// failure event has already gone out, `done` that everything wanted was achieved, and `cached`
// that the file under the final name is whole and must survive the cleanup.
void RUVDevice::cacheRecordSourceTask(CacheTaskPlan plan) {
  using namespace cache_record_task;
  const int32_t s = plan.scope;
  const std::string& name = plan.recordName;
  auto send = [&](const char* event, const std::string& text, int32_t value) {
    SendCacheEvent(s, event, text, value, plan.eventValue);
  };
  auto should_stop = [&] { return CacheTaskShouldStop(s, plan.taskId, taskStop); };
  bool export_skipped = false;  // cancelled before the export
  bool failed = false;
  bool cached = plan.alreadyCached;
  bool done = false;

  // The export after the cache file is there: skipped when cancelled first.
  auto run_export = [&](bool after_download) {
    if (should_stop()) {
      export_skipped = true;
      return;
    }
    // The export sends its own failure event, so only the flag is set here.
    if (!exportCacheRecordSource(plan, plan.cachePath)) {
      failed = true;
      return;
    }
    if (after_download) send("ExportCacheRecordSourceDone", plan.exportPath, 0);
    done = true;
  };

  if (plan.alreadyCached) {
    if (plan.exportWanted) {
      run_export(false);
    } else {
      done = true;
    }
  } else {
    app_source* source = plan.source.get();
    // Made visible to cancel requests before the start, so that an abort can reach the source from
    // its first moment. Local sources are not entered and end through the flag alone.
    if (plan.cloud && plan.ownSource) {
      std::lock_guard<std::mutex> guard(cache.cacheSourceMutex[s]);
      cache.cacheSource[s] = plan.source;
    }
    app_source_start(source);
    CacheStallWatch stall(SoundNowMs());
    NvrCacheProgress nvr;
    ByteCacheProgress bytes;
    uint32_t last_stamp = 0;
    int32_t progress = 0;
    while (!should_stop()) {
      app_source_description info;
      if (!app_source_info(source, &info)) {
        send("CacheRecordSourceFailedGetSourceInfo", name, 0);
        PLAYER_LOG(error, "CacheRecordSource failed: app_source_info failed for file %s", name.c_str());
        failed = true;
        break;
      }
      if (plan.recordType == 3) {
        // For NVR recordings this field holds a time stamp, not a percentage. Progress is worked
        // out from it and the recording's size, and an unchanged stamp sends nothing.
        const auto stamp = static_cast<uint32_t>(info.cacheProgress);
        if (stamp != last_stamp) {
          progress = nvr.Update(stamp, plan.recordSize);
          send("CacheRecordSourceProgress", name, progress);
          CurrentSoundClock().SleepMs(kProgressPauseMs);
          PLAYER_LOG(warn, "CacheRecordSource NVR progress: %d%% start_ts:%lld cur_ts:%u duration:%lld file %s",
                     progress, static_cast<long long>(nvr.start()), stamp,
                     static_cast<long long>(plan.recordSize), name.c_str());
          last_stamp = stamp;
        }
      } else if (plan.cloud) {
        progress = std::clamp(info.cacheProgress, 0, 100);
        send("CacheRecordSourceProgress", name, progress);
        CurrentSoundClock().SleepMs(kProgressPauseMs);
        // Judged by percentage, received bytes and time together, since a large file can receive
        // data for a while without reaching the next percent.
        const CacheStallWatch::Verdict verdict = stall.Update(progress, info.receivedBytes, SoundNowMs());
        if (verdict == CacheStallWatch::Verdict::kStalled) {
          send("CacheRecordSourceFailedStalled", name, progress);
          PLAYER_LOG(error, "CacheRecordSource failed: cloud source stalled at %d%% for file %s", progress,
                     name.c_str());
          failed = true;
          break;
        }
        if (verdict == CacheStallWatch::Verdict::kProgressed) {
          PLAYER_LOG(warn, "CacheRecordSource cloud source progress: %d%% for file %s", progress, name.c_str());
        }
      } else if (plan.recordSize > 0 && info.receivedBytes > 0) {
        progress = bytes.Add(info.receivedBytes, plan.recordSize);
        send("CacheRecordSourceProgress", name, progress);
        CurrentSoundClock().SleepMs(kProgressPauseMs);
        PLAYER_LOG(warn, "CacheRecordSource progress: %d%% for file %s", progress, name.c_str());
      }

      // Checked after the progress part, so the last progress event still goes out before the file
      // is finished.
      if (info.loadingStatus == APP_SOURCE_COMPLETE || info.loadingStatus == APP_SOURCE_END_MARKER) {
        PLAYER_LOG(warn, "CacheRecordSource finished %d, progress %d , record_size %d for file %s",
                   info.loadingStatus, progress, static_cast<int>(plan.recordSize), name.c_str());
        // A negative duration becomes 0; cast directly, -1 would turn into 4294967295.
        const auto duration = static_cast<uint32_t>(std::max(0, info.cacheDuration));
        if (!CacheFileExists(plan.cachePath) && plan.recordType == 0) {
          // A type 0 source may be shared with the replay, so it is saved under the mutex of its
          // side. The result is not needed, as the check for the file below decides.
          std::lock_guard<std::mutex> guard(plan.cloud ? cloudMutex : recordMutex);
          (void)SaveSourceToPath(source, plan.cachePath, duration);
        }
        if (plan.recordType == 1 || plan.recordType == 3) {
          // Stopped before the file gets its duration and final name, so that nothing more is
          // recorded into it.
          app_source_record_stop(source);
          // True only for local time lines. A cloud recording has no temporary path and takes the
          // other branch, its file being already under the final name.
          if (CacheFileExists(plan.writingPath)) {
            // The recording is complete: it takes its duration and its final name.
            (void)player::WriteFileAttribute(plan.writingPath, "duration", std::to_string(duration));
            std::error_code ec;
            // The duration is written before the rename, so the file never appears in the cache
            // without it. A failed rename is only logged here: the final name is then missing,
            // which the check below reports, and the cleanup removes the temporary file.
            std::filesystem::rename(plan.writingPath, plan.cachePath, ec);
            if (ec) PLAYER_LOG(error, "CacheRecordSource failed: rename %s: %s", plan.cachePath.c_str(),
                               ec.message().c_str());
            PLAYER_LOG(warn, "SetAttribute 'duration: %d '", static_cast<int>(duration));
          } else if (CacheFileExists(plan.cachePath)) {
            // This mark is what CacheRecordSource looks for later; without it the file would be
            // deleted and loaded again.
            if (plan.cloud && plan.recordType == 1) {
              (void)MarkStandardMultiTrackCache(plan.cachePath, static_cast<int32_t>(duration));
            } else {
              (void)player::WriteFileAttribute(plan.cachePath, "duration", std::to_string(duration));
            }
            PLAYER_LOG(warn, "SetAttribute 'duration: %d '", static_cast<int>(duration));
          }
        }
        // One check for every way of saving: whatever went wrong before, a missing file ends here
        // as a failure.
        if (!CacheFileExists(plan.cachePath)) {
          send("CacheRecordSourceFailedSaveCache", plan.cachePath, 0);
          PLAYER_LOG(error, "CacheRecordSource failed: failed to save cache for file %s", name.c_str());
          failed = true;
          break;
        }
        // From here on the file stays, even if the export fails or is cancelled.
        cached = true;
        PLAYER_LOG(warn, "CacheRecordSource cached file: %s", plan.cachePath.c_str());
        if (plan.exportWanted) {
          run_export(true);
          // Downloaded for the export only: the cache's bound may take it later.
          KeepInReplayCache(plan.cachePath, CacheRoot(plan.cloud));
        } else {
          ClaimCachedFile(plan.cachePath);  // cached on purpose: out of the bound's reach
          done = true;
        }
        break;
      }
      if (info.loadingStatus == APP_SOURCE_BROKEN) {
        send("CacheRecordSourceFailedDownload", name, 0);
        PLAYER_LOG(error, "CacheRecordSource failed: failed to download file %s", name.c_str());
        failed = true;
        break;
      }
      CurrentSoundClock().SleepMs(kPassMs);
    }
  }

  // A stop that arrives after the work is done does not count. For a file cached beforehand, only
  // a skipped export makes the task cancelled.
  const bool cancelled = export_skipped || (!plan.alreadyCached && !done && should_stop());
  if (plan.source) {
    if (plan.cloud && plan.ownSource) {
      // The entry is cleared under the mutex before the source is destroyed below, so that a
      // cancel request cannot abort a destroyed source. The comparison leaves another task's entry
      // alone.
      std::lock_guard<std::mutex> guard(cache.cacheSourceMutex[s]);
      if (cache.cacheSource[s] == plan.source) {
        app_source_abort(plan.source.get());
        cache.cacheSource[s].reset();
      }
    }
    app_source_record_stop(plan.source.get());
    if (plan.ownSource) {
      app_source_stop(plan.source.get());
      app_source_destroy(plan.source.get());
    }
  }
  // A successful rename leaves nothing under this name, so a file found here is unfinished.
  if (!plan.writingPath.empty() && CacheFileExists(plan.writingPath)) {
    (void)RemoveCacheFile(plan.writingPath);
    PLAYER_LOG(warn, "Clean incomplete cache task file: %s", plan.writingPath.c_str());
  }
  // A cloud source is given the final path from the start, so a broken download would pass for a
  // cached file. Files that are whole or were there before have `cached` set and are kept.
  if (plan.cloud && plan.ownSource && !cached && (cancelled || failed) && CacheFileExists(plan.cachePath)) {
    (void)RemoveCacheFile(plan.cachePath);
    PLAYER_LOG(warn, "Clean incomplete cloud cache task file: %s", plan.cachePath.c_str());
  }
  // Clears the id only if it is still this task's: when task 7 ends, an 8 entered meanwhile stays.
  // It comes before the closing event, so a cancel request made in answer to that event finds no
  // active task.
  uint64_t expected = plan.taskId;
  (void)cacheTaskId[s].compare_exchange_strong(expected, 0);
  // Cancellation is tested first, so a failure during a stop, such as a download broken off by the
  // abort, also closes with the cancelled event. A plain failure gets no second event.
  if (cancelled) {
    send("CacheRecordSourceCanceled", name, 0);
    PLAYER_LOG(warn, "CacheRecordSource task canceled for file %s", name.c_str());
  } else if (!failed) {
    send("CacheRecordSourceFinished", name, 0);
    PLAYER_LOG(warn, "CacheRecordSource task finished for file %s", name.c_str());
  }
}

// Writes the cached file to the export path and sends the event for its own success or failure.
// The cached file is only read, so a failed export can be repeated from it.
bool RUVDevice::exportCacheRecordSource(const CacheTaskPlan& plan, const std::string& cached_path) {
  using namespace cache_record_task;
  const std::string& target = plan.exportPath;
  auto send = [&](const char* event) { SendCacheEvent(plan.scope, event, target, 0, plan.eventValue); };
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  std::error_code ec;
  // A target without a folder part has an empty parent, and nothing is created for it.
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    // Creation without an error is not enough: if the path is still no folder, an error is set so
    // that the check below reports it.
    if (!ec && !std::filesystem::is_directory(folder)) ec = std::make_error_code(std::errc::not_a_directory);
  }
  if (ec) {
    PLAYER_LOG(error, "CacheRecordSource failed: create export dir failed, path=%s err=%s", folder.string().c_str(),
               ec.message().c_str());
    send("CacheRecordSourceFailedCreateExportDir");
    return false;
  }
  // The export has no name in the folder until it is whole; then it takes the target's
  // name, or the next free one beside a file that is there (which stays as it was). The
  // cached copy is held meanwhile, out of the cache bound's reach.
  const FileReadLock reading(cached_path);
  std::vector<int32_t> streams;
  uint8_t has_audio = 0;
  std::optional<std::filesystem::path> placed;
  // A file that is already standard media with at least one stream is copied as it is. All others,
  // and .kq files without being probed, are converted to MP4.
  if (LowerExtension(cached_path) != ".kq" && ProbeStandardMedia(cached_path, streams, has_audio, nullptr) &&
      !streams.empty()) {
    placed = basedeps::copyToPlace(cached_path, target, basedeps::WhenTaken::nextFreeName, ec);
    if (!placed) {
      PLAYER_LOG(error, "CacheRecordSource failed: copy standard media failed, src=%s dst=%s err=%s",
                 cached_path.c_str(), target.c_str(), ec.message().c_str());
      send("CacheRecordSourceFailedExport");
      return false;
    }
  } else {
    const auto pending = basedeps::PendingFile::create(folder, std::filesystem::path(target).filename().string(), ec);
    if (pending && app_source_save_mp4(cached_path.c_str(), pending->writePath().c_str(), 255, 0, 0) >= 0)
      placed = pending->place(target, basedeps::WhenTaken::nextFreeName, ec);
    // Reached with no pending file, a failed conversion or a failed placing. A failed conversion
    // leaves `ec` empty, hence the fixed text in the log line.
    if (!placed) {
      PLAYER_LOG(error, "CacheRecordSource failed: kq all-stream export failed, src=%s dst=%s err=%s",
                 cached_path.c_str(), target.c_str(), ec ? ec.message().c_str() : "app_source_save_mp4(all streams) failed");
      send("CacheRecordSourceFailedMergeExport");
      return false;
    }
  }
  if (placed->string() != target)
    PLAYER_LOG(warn, "CacheRecordSource export target exists, kept it and saved as %s", placed->c_str());
  send("CacheRecordSourceExportDone");
  return true;
}

}  // namespace device_player
