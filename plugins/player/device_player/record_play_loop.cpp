// The record replay task: up to eight video tracks and the sound of the record
// source, pushed into the record cells at the pace of the frames' rate and the
// replay speed, with progress, pause, missing sound and end reported to the app.
// A source that still loads but brings nothing for the stall time is a stalled
// device: the replay and its download end as broken ("RecordFileLoadBreak_"). So does
// one whose load ended broken (the session closed under it): what came is played out,
// but a transfer that did not complete is never reported as the recording's end.
#include <obs.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "basedeps/thread_pool.h"
#include "device_player/replay_audio.h"
#include "device_player/stall_watch.h"
#include "device_player/ruv_device.h"
#include "device_player/sound_clock.h"
#include "plugin/player_log.h"
#include "scene/video_layout_manager.h"

namespace device_player {

namespace record_play_loop {

constexpr int kMaxTracks = 8;
constexpr int kSeekAttempts = 12;
constexpr int64_t kNoAudioWaitMs = 1500;
constexpr uint32_t kProgressEveryMs = 1000;
// A paused pass waits this long, so that a paused replay does not spin a core.
constexpr int64_t kPausedPassMs = 20;

int32_t FrameRateOf(const media::DeviceFrameHead& head) { return head.rate >= 1 && head.rate <= 60 ? head.rate : 0; }

}  // namespace record_play_loop

void RUVDevice::playRecordFileSource(int32_t frame_rate) {
  {
    std::lock_guard<std::mutex> guard(recordMutex);
    if (!recordSource) return;
  }
  if (TaskStillRunning(recordPlayTask)) {
    InvokeRecordCallback("record_playing", clientPtr, -1, -1, 0);
    PLAYER_LOG(warn, "Record has playing!");
    return;
  }
  recordPlaying = 1;
  const int32_t rate = std::clamp(frame_rate, 1, 120);
  recordPlayTask = TolmThreadPool::getInstance()
                       .submit(kReplayPriority, "RecordPlay-" + std::to_string(clientPtr),
                               [this, rate] { recordPlayLoop(rate); })
                       .share();
}

std::optional<int64_t> RUVDevice::ReleaseRecordCell(int32_t channel, const std::function<void()>& locked) {
  player::VideoLayoutManager& layouts = *player::VideoLayoutManager::GetInstance();
  RenderTarget& target = renderTargets[1][channel];
  std::lock_guard<std::mutex> guard(target.mutex);
  if (target.source == nullptr) return std::nullopt;
  if (locked) locked();
  layouts.UnregisterTexture(target.textureId, nullptr);
  layouts.UncacheTexture(target.textureId);
  layouts.UpdateSourceFrameState(target.source, 1, player::kPlaceholderEmpty, "");
  return target.textureId;
}

void RUVDevice::ReleaseRecordCells() {
  for (int32_t c = 0; c < kChannels; ++c) {
    const std::optional<int64_t> texture_id = ReleaseRecordCell(c);
    if (!texture_id) continue;
    InvokeRecordCallback("RecordModeTextureSizeChanged", *texture_id, -1, c, 0);
    renderTargets[1][c].Reset();
  }
}

void RUVDevice::recordPlayLoop(int32_t frame_rate) {
  using namespace record_play_loop;
  ReplayAudio audio;
  audio.queue.volume = &audioVolume[1];
  const int32_t channel_mode = record.filePlayActive != 0 && record.recordAudioChannels == 2 ? 2 : 1;
  const int tracks = record.filePlayActive != 0 ? std::clamp(record.recordStreamCount, 1, kMaxTracks) : 4;
  std::array<app_source_frame, kMaxTracks> frames;
  uint32_t base = 0;
  uint32_t last = 0;
  const int64_t start = SoundNowMs();
  int seek_failures = 0;
  bool paused = false;
  bool end_reported = false;
  bool no_sound_reported = false;
  bool sound_queued = false;
  bool load_finished = false;  // the replay's own view: the download task owns the status
  bool load_broken = false;
  // A start while this task plays replaces the source under it: the new source is read
  // as loading until it gives a frame or ends its load, so that its first empty reads
  // (or the moment with no source) are not taken for the end of the recording.
  std::optional<uint64_t> source_generation;
  bool awaiting_source = false;
  double interval_ms = 1000.0 / frame_rate;
  StallWatch stall(start);
  std::optional<int64_t> stalled_ms;
  std::optional<int64_t> broken_ms;
  auto reset_sound = [&audio] {
    CloseReplayAudio(audio.stream, audio.queue);
    audio.stretch.Reset();
    audio.pending = false;
  };

  auto packed_results = [](const std::array<int, kMaxTracks>& results) {
    int64_t packed = 0;
    for (int j = 0; j < 4; ++j) packed |= int64_t{static_cast<uint8_t>(results[j] & 0xFF)} << (8 * j);
    return packed;
  };
  // Time lines show each track from its first key frame on.
  auto gated = [this](int track, const app_source_frame& frame) {
    if (recordType != 1 || track > 3) return true;
    uint8_t& need = record.timelineNeedKey[static_cast<size_t>(track)];
    if (need == 0) return true;
    if (need == 1 && media::IsKeyFrameType(frame.head.type) && frame.head.type != media::kFrameJpeg) {
      need = 0;
      return true;
    }
    return false;
  };

  while (!taskStop && recordRun != 0) {
    const int64_t pass_start = SoundNowMs();
    const bool pause_now = recordPauseMask.load() != 0;
    std::unique_lock<std::mutex> lock(recordMutex);
    app_source* source = recordSource.get();
    if (source == nullptr) {
      // Between the sources of a new start.
      lock.unlock();
      CurrentSoundClock().SleepMs(kPausedPassMs);
      continue;
    }
    if (source_generation != recordSourceGeneration) {
      if (source_generation) {
        load_finished = false;
        load_broken = false;
        awaiting_source = true;
      }
      source_generation = recordSourceGeneration;
    }
    if (!load_finished && source != nullptr) {
      app_source_description info;
      load_finished = app_source_info(source, &info) && info.loadingStatus != APP_SOURCE_LOADING;
      load_broken = load_finished && info.loadingStatus == APP_SOURCE_BROKEN;
    }
    const bool loading = (recordLoading != 0 || awaiting_source) && !load_finished;
    const int32_t seek_to = record.recordStartPos.load();
    if (seek_to != -1 && recordType != 1 && source != nullptr) {
      const int64_t reached = app_source_seek(source, static_cast<uint32_t>(std::max(0, seek_to)), 0, 0);
      if (reached >= 0) ShowNextPicturesAtOnce(1);
      if (reached >= 0 || ++seek_failures >= kSeekAttempts) {
        seek_failures = 0;
        record.recordStartPos = -1;
        reset_sound();
      }
    }
    if (pause_now) {
      const bool first = !paused;
      if (first) reset_sound();
      paused = true;
      (void)stall.Pass(false, SoundNowMs());
      lock.unlock();
      if (first) InvokeRecordCallback("LocalPauseState", renderTargets[1][0].textureId, 1, 0, 0);
      CurrentSoundClock().SleepMs(kPausedPassMs);
      continue;
    }
    const bool resumed = paused;
    paused = false;
    std::array<int, kMaxTracks> results{};
    for (int j = 0; j < tracks; ++j) {
      results[j] = source != nullptr ? app_source_video_read_track(source, &frames[j], j) : -1;
    }
    if (audioOn[1] != 0 && source != nullptr) {
      const int32_t before = audio.queue.BufferedMs();
      const int64_t w = results[0] > 0 ? int64_t{frames[0].head.time} : last != 0 ? int64_t{last} : -1;
      ReplayAudioStep step;
      step.label = "Local replay";
      step.videoMs = w;
      step.speed = EffectiveAudioSpeed(recordSpeed.load(), w > base ? w - base : -1, start, SoundNowMs());
      step.channelMode = channel_mode;
      PumpReplayAudio(source, audio, audioOn[1], step);
      if (audio.queue.BufferedMs() > before) sound_queued = true;
      if (audioOn[1] == 0) reset_sound();
    }
    lock.unlock();
    if (resumed) InvokeRecordCallback("LocalPauseState", renderTargets[1][0].textureId, 0, 0, 0);
    const bool any_frame = std::any_of(results.begin(), results.begin() + tracks, [](int r) { return r > 0; });
    if (any_frame || load_finished) awaiting_source = false;
    stalled_ms = stall.Pass(loading && !any_frame, SoundNowMs());
    if (stalled_ms) break;

    int32_t own_rate = 0;
    if (results[0] > 0) {
      const app_source_frame& frame = frames[0];
      if (end_reported || record.recordResyncClock != 0) {
        base = frame.head.time;
        record.recordResyncClock = 0;
      }
      own_rate = FrameRateOf(frame.head);
      end_reported = false;
      if (gated(0, frame)) (void)PushRecordFrame(&frame, 0, 1);
      if (media::IsKeyFrameType(frame.head.type) || frame.head.time >= last + kProgressEveryMs) {
        InvokeRecordCallback("RecordFilePlayProgress_" + record.recordPlayingName,
                             int64_t{frame.head.time} - int64_t{base}, packed_results(results), frame.head.channel, 0);
      }
      last = frame.head.time;
    }
    for (int j = 1; j < tracks; ++j) {
      if (results[j] > 0 && gated(j, frames[j])) (void)PushRecordFrame(&frames[j], static_cast<uint32_t>(j), 1);
    }

    if (results[0] > 0) interval_ms = 1000.0 / (own_rate > 0 ? own_rate : frame_rate) / recordSpeed.load();
    const int64_t spent = SoundNowMs() - pass_start;
    if (interval_ms > static_cast<double>(spent)) {
      CurrentSoundClock().SleepMs(static_cast<int64_t>(interval_ms - static_cast<double>(spent) + 0.5));
    }

    bool all_ended = true;
    bool all_empty = true;
    for (int j = 0; j < tracks; ++j) {
      all_ended = all_ended && results[j] == -1;
      all_empty = all_empty && results[j] == 0;
    }
    const bool at_end = all_ended || (all_empty && !loading);
    if (!at_end) continue;
    if (load_broken) {
      broken_ms = stall.QuietMs(SoundNowMs());
      break;
    }
    const int64_t waited = std::max<int64_t>(SoundNowMs() - start, int64_t{last} - int64_t{base});
    if (audioOn[1] != 0 && !sound_queued && !no_sound_reported &&
        (record.filePlayActive == 0 || waited >= kNoAudioWaitMs)) {
      audioOn[1] = 0;
      no_sound_reported = true;
      InvokeRecordCallback("RecordFileNoAudio_" + record.recordPlayingName, 0, 0, 0, 0);
      reset_sound();
    }
    if (end_reported) continue;
    end_reported = true;
    if (record.filePlayActive != 0) record.recordEnded = 1;
    InvokeRecordCallback("RecordFilePlayEnd_" + record.recordPlayingName, 0, 0, 0, 0);
    reset_sound();
    record.recordPlayingName.clear();
  }
  if (stalled_ms) EndBrokenRecordReplay(*stalled_ms, "stalled");
  if (broken_ms) EndBrokenRecordReplay(*broken_ms, "load broken");
  recordPlaying = 0;
  ReleaseRecordCells();
  reset_sound();
}

// The download task ends with the replay (a stalled or broken source must not start it again);
// its source stays until the next start or quit.
void RUVDevice::EndBrokenRecordReplay(int64_t quiet_ms, const char* why) {
  const std::string name = record.recordPlayingName;
  PLAYER_LOG(warn, "Record replay %s: client=%lld record=%s no picture for %lld ms", why,
             static_cast<long long>(clientPtr), name.c_str(), static_cast<long long>(quiet_ms));
  recordLoading = 0;
  int32_t progress = 0;
  {
    std::lock_guard<std::mutex> guard(recordMutex);
    app_source_description info;
    if (recordSource && app_source_info(recordSource.get(), &info)) progress = info.cacheProgress;
  }
  InvokeRecordCallback("RecordFileLoadBreak_" + name, progress, quiet_ms, 0, 0);
  record.recordPlayingName.clear();
}

}  // namespace device_player
