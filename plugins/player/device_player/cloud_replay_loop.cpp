// The cloud replay tasks: the download task reports load progress, starts the
// replay and keeps the finished recording in the cache with its duration; the
// replay task pushes up to eight tracks into the cloud cells at the pace of the
// file's frame rate and the replay speed, plays the sound, and reports pause,
// progress and end. A download that still loads but brings no picture for the stall
// time ends both tasks as broken off ("CloudFileLoadBreak_"), never as the file's end.
#include <algorithm>
#include <array>

#include "basedeps/thread_pool.h"
#include "device_player/record_folders.h"
#include "device_player/replay_cache.h"
#include "device_player/replay_audio.h"
#include "device_player/stall_watch.h"
#include "device_player/ruv_device.h"
#include "device_player/sound_clock.h"
#include "plugin/player_log.h"
#include "scene/video_layout_manager.h"

namespace device_player {

namespace cloud_replay_loop {

constexpr int32_t kCloudMode = 2;
constexpr int kMaxTracks = 8;
constexpr int kSeekAttempts = 12;
constexpr int32_t kTrackWaitMs = 1200;
constexpr int64_t kPollMs = 100;
// A paused pass waits this long, so that a paused replay does not spin a core.
constexpr int64_t kPausedPassMs = 20;

// A missing or zero frame rate counts as 15, so callers can divide by the result.
int32_t FpsOf(const app_source_description& info) { return info.frameRate > 0 ? info.frameRate : 15; }

}  // namespace cloud_replay_loop

// Called by the download loop, not by CloudReplay. Does nothing without a source and only reports
// when a replay task still runs, so one session never has two replay loops.
void RUVDevice::playCloudRecordFileSource(int32_t) {
  {
    std::lock_guard<std::mutex> guard(cloudMutex);
    if (!cloudSource) return;
  }
  if (TaskStillRunning(cloudPlayTask)) {
    InvokeCloudCallback("cloud_playing", clientPtr, -1, -1, 0);
    PLAYER_LOG(warn, "Cloud has playing!");
    return;
  }
  // Set before the submit: the replay loop ends at once on 0, and the download loop takes 0 as a
  // sign that the replay has yet to be started.
  cloudPlaying = 1;
  cloudPlayTask = TolmThreadPool::getInstance()
                      .submit(kReplayPriority, "CloudPlay-" + std::to_string(clientPtr), [this] { cloudPlayLoop(); })
                      .share();
}

void RUVDevice::cloudDownloadLoop(int32_t layout, int32_t start_offset) {
  using namespace cloud_replay_loop;
  app_source_ptr source;
  {
    std::lock_guard<std::mutex> guard(cloudMutex);
    // The loop polls its own copy of the pointer, so cloudMutex need not be held while it asks for
    // information or sleeps.
    source = cloudSource;
    if (source) app_source_start(source.get());
  }
  if (!source) return;
  // Gives the tracks up to 1200 ms to appear, because the replay loop fixes its number of tracks
  // when it begins.
  if (layout == 1) WaitForSourceTracks(source.get(), cloud.cloudStreamCount, kTrackWaitMs);
  cloud.cloudRequestOffset.exchange(start_offset);
  if (taskStop) return;
  int64_t polls = 0;
  const std::string name = cloud.cloudFileName;
  while (cloudActive != 0 && !taskStop) {
    app_source_description info;
    const bool have = app_source_info(source.get(), &info);
    cloud.cloudFps = have ? FpsOf(info) : 15;
    ++polls;
    if (have) {
      // Progress is reported once per as many polls as the file has frames a second: at 15 that is
      // every 15th poll of 100 ms, about 1.5 seconds.
      const bool report = polls % cloud.cloudFps == 0;
      if (report) InvokeCloudCallback("CloudFileLoadProgress_" + name, info.cacheProgress, 100, 0, 0);
      if (report || polls == 1 || info.loadingStatus == APP_SOURCE_COMPLETE) {
        PLAYER_LOG(warn,
                   "Cloud 'video_read' info: cache_duration=%d  cache_progress=%d  frame_rate=%d  loading_status=%d \n",
                   info.cacheDuration, info.cacheProgress, static_cast<int>(info.frameRate), info.loadingStatus);
      }
    }
    CurrentSoundClock().SleepMs(kPollMs);
    if (cloudPlaying == 0 && cloudActive != 0) {
      // The start offset is asked for before the play loop runs: asked for after, it
      // would seek back over frames the loop has already shown.
      cloud.cloudRequestOffset = start_offset;
      playCloudRecordFileSource(cloud.cloudFps);
    }
    // Without information there is no status to judge, so the loop just polls again.
    if (!have) continue;
    if (info.loadingStatus == APP_SOURCE_COMPLETE) {
      int32_t duration = 0;
      // A recording without a name has no cache file.
      if (!name.empty() && checkUsrCacheDir(name, true, -1)) {
        const std::string path = cloud.cloudDir + "/" + name;
        if (cloud.cloudFromUrls == 0 && layout == 0) {
          // The duration goes out with the done event only when EnsureDurationAttribute returns
          // false; otherwise it stays 0.
          if (!EnsureDurationAttribute(path, info.cacheDuration)) duration = info.cacheDuration;
        } else if (layout == 1) {
          // Not when a cloud cache task owns the file (the replay only streamed).
          if (cloud.cloudOwnsCache && CacheFileExists(path)) {
            (void)MarkStandardMultiTrackCache(path, info.cacheDuration);
            duration = info.cacheDuration;
            KeepInReplayCache(path, CacheRoot(true));
          }
        } else {
          // Format 0 from addresses: the recording is saved from the source here, under the lock
          // that the replay loop also reads it with. A negative duration becomes 0 before the
          // unsigned cast.
          std::lock_guard<std::mutex> guard(cloudMutex);
          SaveSourceToFile(source.get(), name, static_cast<uint32_t>(std::max(0, info.cacheDuration)), true, "");
        }
      }
      InvokeCloudCallback("CloudFileLoadDone_" + name, info.cacheProgress, 100, 0, duration);
      // Only the download is over. The replay loop depends on cloudPlaying and plays on, and a
      // quit from now on sees a finished cache.
      cloudActive = 0;
      return;
    }
    // Only a source over addresses breaks off here; one opened from a file is polled on.
    if (info.loadingStatus == APP_SOURCE_BROKEN && cloud.cloudFromUrls != 0) {
      cloudActive = 0;
      cloudPlaying = 0;
      InvokeCloudCallback("CloudFileLoadBreak_" + name, info.cacheProgress, 100, 0, 0);
      return;
    }
  }
}

std::string RUVDevice::CloudPlayingName() {
  std::lock_guard<std::mutex> guard(cloudMutex);
  return cloud.cloudPlayingName;
}

// Runs at the end of the replay loop. Each cell with a source loses its texture and shows the
// empty placeholder. The texture id is copied under the cell's lock because the event is sent
// after that lock is released, and the cell is reset last.
void RUVDevice::ReleaseCloudCells() {
  player::VideoLayoutManager& layouts = *player::VideoLayoutManager::GetInstance();
  for (int32_t c = 0; c < kChannels; ++c) {
    RenderTarget& target = renderTargets[cloud_replay_loop::kCloudMode][c];
    int64_t texture_id = 0;
    {
      std::lock_guard<std::mutex> guard(target.mutex);
      if (target.source == nullptr) continue;
      texture_id = target.textureId;
      layouts.UnregisterTexture(texture_id, nullptr);
      layouts.UncacheTexture(texture_id);
      layouts.UpdateSourceFrameState(target.source, cloud_replay_loop::kCloudMode, player::kPlaceholderEmpty, "");
    }
    InvokeCloudCallback("CloudModeTextureSizeChanged", texture_id, -1, c, 0);
    target.Reset();
  }
}

// Each pass handles a wanted seek, then pause, then reads one frame per track and feeds the sound,
// all under cloudMutex; frames are pushed and most events sent after the unlock. It ends on a
// stop, a broken download or a stall, not at the end of the file, so a later seek can play on.
void RUVDevice::cloudPlayLoop() {
  using namespace cloud_replay_loop;
  ReplayAudio audio;
  audio.queue.volume = &audioVolume[kCloudMode];
  // Read once: a stream count changed later does not reach a running loop.
  const int tracks = std::clamp(cloud.cloudStreamCount, 1, kMaxTracks);
  std::array<app_source_frame, kMaxTracks> frames;
  // The time of the first frame shown and of the newest one, -1 until track 0 has given a frame.
  int64_t base = -1;
  int64_t last = -1;
  const int64_t start = SoundNowMs();
  int seek_failures = 0;
  bool paused = false;
  bool end_reported = false;
  auto reset_sound = [&audio] {
    CloseReplayAudio(audio.stream, audio.queue);
    audio.stretch.Reset();
    audio.pending = false;
  };
  auto cell0 = [this] { return renderTargets[kCloudMode][0].textureId; };
  StallWatch stall(start);

  while (cloudPlaying != 0 && !taskStop) {
    const bool pause_now = cloudPauseMask.load() != 0;
    std::unique_lock<std::mutex> lock(cloudMutex);
    app_source* source = cloudSource.get();
    const int32_t seek_to = cloud.cloudRequestOffset.load();
    // -1 means no seek is wanted. This stands before the pause check, so a seek is also carried
    // out while paused.
    if (source != nullptr && seek_to != -1) {
      const int64_t reached = app_source_seek(source, static_cast<uint32_t>(std::max(0, seek_to)), 0, 0);
      if (reached >= 0) ShowNextPicturesAtOnce(kCloudMode);
      // A failed seek leaves the request in place and is tried again on the next pass; after 12
      // failures it is dropped. Either way the sound is reset, so that audio queued from the old
      // position is not played on.
      if (reached >= 0 || ++seek_failures >= kSeekAttempts) {
        PLAYER_LOG(warn, "cloud app_source_seek offset=%d request_offset=%d", static_cast<int>(reached), seek_to);
        seek_failures = 0;
        cloud.cloudRequestOffset = -1;
        reset_sound();
      }
    }
    if (pause_now) {
      // The pause event goes out on the first paused pass only, and its counterpart on the first
      // pass after it.
      const bool first = !paused;
      paused = true;
      (void)stall.Pass(false, SoundNowMs());
      lock.unlock();
      if (first) InvokeCloudCallback("CloudPauseState", cell0(), 1, 0, 0);
      CurrentSoundClock().SleepMs(kPausedPassMs);
      continue;
    }
    if (paused) InvokeCloudCallback("CloudPauseState", cell0(), 0, 0, 0);
    paused = false;
    std::array<int, kMaxTracks> results{};
    for (int j = 0; j < tracks; ++j) {
      results[j] = source != nullptr ? app_source_video_read_track(source, &frames[j], j) : -1;
    }
    app_source_description info;
    const bool have_info = source != nullptr && app_source_info(source, &info);
    // Broken counts as complete here too, so a file source that breaks can still reach the end
    // event once no frames come.
    const bool complete = have_info && info.loadingStatus != APP_SOURCE_LOADING;
    if (audioOn[kCloudMode] != 0 && source != nullptr) {
      const int64_t media_ms = results[0] > 0 ? int64_t{frames[0].head.time} : last;
      // Time played since the first frame, or -1 when unknown: before the first frame, or after a
      // seek to before it. With a base of 5000, a frame at 7000 gives 2000 and one at 3000 gives
      // -1.
      const int64_t elapsed = base < 0 || base > media_ms ? -1 : media_ms - base;
      ReplayAudioStep step;
      step.label = "Cloud replay";
      step.targetMs = 100;
      step.leadMs = 180;
      step.videoMs = media_ms;
      step.speed = EffectiveAudioSpeed(cloudSpeed.load(), elapsed, start, SoundNowMs());
      step.channelMode = 1;
      PumpReplayAudio(source, audio, audioOn[kCloudMode], step);
      if (audioOn[kCloudMode] == 0) reset_sound();
    }
    lock.unlock();
    // Ends silently: the download loop sees the same status and sends the break event.
    if (have_info && info.loadingStatus == APP_SOURCE_BROKEN && cloud.cloudFromUrls != 0) {
      cloudPlaying = 0;
      break;
    }
    const bool any_frame = std::any_of(results.begin(), results.begin() + tracks, [](int r) { return r > 0; });
    // Only a pass that is still loading and got no frame on any track counts towards a stall; one
    // picture on one track is enough to prevent it.
    if (const auto quiet = stall.Pass(have_info && !complete && !any_frame, SoundNowMs())) {
      EndStalledCloudReplay(*quiet, info.cacheProgress);
      break;
    }
    if (results[0] > 0) {
      const app_source_frame& frame = frames[0];
      // Frames after a reported end, as after a seek back, let the end be reported again.
      end_reported = false;
      if (base < 0) base = frame.head.time;
      last = frame.head.time;
      (void)PushRecordFrame(&frame, 0, kCloudMode);
      if (frame.head.type == media::kFrameH264Key || frame.head.type == media::kFrameH265Key) {
        int64_t packed = 0;
        // Packs the read results of the first four tracks, one byte each with track 0 lowest.
        // Results 1, 1, 0, -1 become 0xFF000101.
        for (int j = 0; j < 4; ++j) packed |= int64_t{static_cast<uint8_t>(results[j] & 0xFF)} << (8 * j);
        InvokeCloudCallback("CloudFilePlayProgress_" + CloudPlayingName(), frame.head.time, packed, 0, 0);
      }
    }
    for (int j = 1; j < tracks; ++j) {
      if (results[j] > 0) (void)PushRecordFrame(&frames[j], static_cast<uint32_t>(j), kCloudMode);
    }
    const int32_t fps = std::max(1, cloud.cloudFps);
    const double speed = cloudSpeed.load() > 0 ? cloudSpeed.load() : 1.0;
    // Sleeps nine tenths of a frame's time, leaving the rest for the work of the pass. At 25
    // frames and double speed that is 40 * 0.9 / 2 = 18 ms.
    CurrentSoundClock().SleepMs(static_cast<int64_t>((1000 / fps) * 0.9 / speed));
    if (!end_reported && complete && !any_frame) {
      end_reported = true;
      reset_sound();
      // Sent before the lock is taken, because CloudPlayingName takes cloudMutex itself and would
      // deadlock under it.
      InvokeCloudCallback("CloudFilePlayEnd_" + CloudPlayingName(), 0, 0, 0, 0);
      std::lock_guard<std::mutex> guard(cloudMutex);
      // With the name cleared, a new request for this recording no longer matches and starts a
      // fresh session.
      cloud.cloudPlayingName.clear();
    }
  }
  cloudPlaying = 0;
  // Needs cloudMutex to be free for the events' receivers, which it is here: every way out of the
  // loop has released it.
  ReleaseCloudCells();
  reset_sound();
}

// The download task is ended first, so that it neither starts the replay again nor
// reports the download as done.
void RUVDevice::EndStalledCloudReplay(int64_t quiet_ms, int32_t progress) {
  // Source and playing name are left in place, so a new request for the same recording goes on
  // with this source once the download task has ended.
  const std::string name = cloud.cloudFileName;
  PLAYER_LOG(warn, "Cloud replay stalled: client=%lld file=%s no picture for %lld ms",
             static_cast<long long>(clientPtr), name.c_str(), static_cast<long long>(quiet_ms));
  cloudActive = 0;
  cloudPlaying = 0;
  InvokeCloudCallback("CloudFileLoadBreak_" + name, progress, 100, 0, 0);
}

}  // namespace device_player
