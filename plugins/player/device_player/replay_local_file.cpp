/*
 * Plays one recorded ".kq" file of a device on a pool thread. `Play` opens the source and starts
 * the loop, or swaps the source under a loop that is still running; the other calls mostly set
 * flags that the loop reads on its next pass. Each pass handles load state, seek, sound and one
 * picture under `mutex_`, then hands the picture on without it. Progress, load and end are told
 * through the callback, with the file name in the event.
 */
#include "device_player/replay_local_file.h"

#include <algorithm>
#include <chrono>

#include "basedeps/thread_pool.h"
#include "device_player/record_folders.h"
#include "device_player/session_tables.h"
#include "device_player/sound_clock.h"
#include "media/device_frame_head.h"
#include "plugin/player_log.h"

namespace device_player {

namespace replay_local_file {

constexpr int32_t kChannels = 16;
constexpr int kSeekAttempts = 12;
constexpr int64_t kFramePassMs = 60;
constexpr int64_t kEmptyPassMs = 10;
constexpr int64_t kPausedPassMs = 200;

// Sleeps what is left of a pass: of 60 ms with 25 spent, 35. A pass that overran does not sleep.
void SleepRest(int64_t pass_ms, int64_t started) {
  const int64_t rest = pass_ms - (SoundNowMs() - started);
  if (rest > 0) CurrentSoundClock().SleepMs(rest);
}

}  // namespace replay_local_file

ReplayLocalFileInfo::ReplayLocalFileInfo(std::string device_id, player::LiveEventCallback callback)
    : deviceId_(std::move(device_id)), callback_(std::move(callback)) {}

ReplayLocalFileInfo::~ReplayLocalFileInfo() { Stop(); }

void ReplayLocalFileInfo::Send(const std::string& event, int64_t a, int64_t b, int32_t c, int32_t d) const {
  if (callback_) callback_(event, a, b, c, d);
}

void ReplayLocalFileInfo::Play(const std::string& file_name, int32_t key, int32_t channel, FrameHandler on_frame,
                               StateHandler on_state) {
  if (channel < 0 || channel >= replay_local_file::kChannels) return;
  std::unique_lock<std::mutex> lock(mutex_);
  key_ = key;
  // The source is tested too, because after a failed open `fileName_` still holds the former name
  // and the same file must be allowed to open again.
  if (file_name == fileName_ && source_) return;
  if (source_) {
    app_source_stop(source_.get());
    app_source_destroy(source_.get());
    source_.reset();
  }
  std::string folder;
  if (!checkUsrCacheDirStatic(deviceId_, folder, file_name, false, channel)) return;
  const std::string path = folder + "/" + file_name + ".kq";
  void* arguments[] = {const_cast<char*>(path.c_str())};
  app_source_ptr source = app_source_create(APP_SOURCE_FILE, arguments, 0, nullptr);
  if (!source) return;
  app_source_start(source.get());
  source_ = std::move(source);
  folder_ = folder;
  channel_ = channel;
  fileName_ = file_name;
  // Clears what an earlier `Stop` or file left behind before the loop can look at it; -1 stands
  // for no first time yet and no seek wanted.
  playRequested_ = 1;
  stopRequest_ = 0;
  firstTime_ = -1;
  seekRequest_ = -1;
  // A running loop picks up the new source on its next pass and goes on with the handlers it was
  // started with.
  if (TaskStillRunning(task_)) return;
  lock.unlock();
  // The task holds a shared reference, so the object outlives the loop; it must therefore be owned
  // by a `shared_ptr`.
  task_ = TolmThreadPool::getInstance()
              .submit(4, "ReplayLocalFileInfo-Play_" + std::to_string(channel),
                      [self = shared_from_this(), on_frame = std::move(on_frame), on_state = std::move(on_state)] {
                        self->playLoop(on_frame, on_state);
                      })
              .share();
}

void ReplayLocalFileInfo::Stop() {
  soundOn_ = 0;
  playRequested_ = 0;
  stopRequest_ = 1;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (audio_) (void)audio_->SetMuted(1);
  }
  // A handler may call this on the loop's own thread, where waiting would never end. The wait is
  // done without `mutex_`, which the loop needs to finish its pass, and the sound is freed only
  // after the loop has stopped using it.
  if (taskThread_.load() != std::this_thread::get_id() && task_.valid()) {
    task_.wait();
    std::lock_guard<std::mutex> guard(mutex_);
    audio_.reset();
  }
}

void ReplayLocalFileInfo::SetPause(int32_t paused) {
  paused_ = paused != 0 ? 1 : 0;
  std::lock_guard<std::mutex> guard(mutex_);
  if (audio_) (void)audio_->SetMuted(paused != 0 ? 1 : 0);
}

void ReplayLocalFileInfo::SetVolume(float volume) {
  // Stored as well as applied, since the loop creates the sound later and gives it this value. 2.0
  // becomes 1.5.
  volume_ = std::clamp(volume, 0.0f, 1.5f);
  std::lock_guard<std::mutex> guard(mutex_);
  if (audio_) audio_->SetVolume(volume_);
}

void ReplayLocalFileInfo::SetSoundOn(bool on) { soundOn_ = on ? 1 : 0; }

void ReplayLocalFileInfo::playLoop(FrameHandler on_frame, StateHandler on_state) {
  using namespace replay_local_file;
  taskThread_ = std::this_thread::get_id();
  taskRunning_ = 1;
  app_source_frame frame;
  bool load_done = false;
  bool end_reported = false;
  bool no_sound_reported = false;
  bool sound_queued = false;
  int seek_failures = 0;
  int last_stream = 0;
  while (stopRequest_ == 0 && playRequested_ != 0 && taskRunning_ != 0) {
    const int64_t started = SoundNowMs();
    if (paused_ != 0) {
      // Stop flags are checked again after each short sleep, so a paused replay can still be
      // stopped.
      CurrentSoundClock().SleepMs(kPausedPassMs);
      continue;
    }
    // Held while the source is in use, so `Play` cannot destroy it in the middle of a pass.
    std::unique_lock<std::mutex> lock(mutex_);
    app_source* source = source_.get();
    const int32_t channel = channel_.load();
    const std::string name = fileName_;
    app_source_description info;
    if (!load_done && source != nullptr && app_source_info(source, &info) &&
        info.loadingStatus == APP_SOURCE_COMPLETE) {
      // The last value is 0 when the duration attribute is there, else the duration the source
      // reports.
      const bool present = EnsureDurationAttribute(folder_ + "/" + name + ".kq", info.cacheDuration);
      Send("RecordFileLoadDone_" + name, info.cacheProgress, 0, channel, present ? 0 : info.cacheDuration);
      load_done = true;
    }
    const int32_t seek_to = seekRequest_.load();
    // Only -1 means no request; any other negative offset seeks to 0. A failed seek stays
    // requested and is tried again on later passes, up to the twelfth failure.
    if (seek_to != -1 && source != nullptr) {
      const int64_t reached = app_source_seek_channel(source, static_cast<uint32_t>(std::max(0, seek_to)), last_stream);
      if (reached > 0 || ++seek_failures >= kSeekAttempts) {
        PLAYER_LOG(warn, "nvr app_source_seek offset=%d request_offset=%d", static_cast<int>(reached), seek_to);
        seek_failures = 0;
        seekRequest_ = -1;
        // After a seek there may be pictures again, so the end can be reported once more.
        end_reported = false;
      }
    }
    if (soundOn_ != 0 && source != nullptr) {
      if (!audio_) {
        audio_ = std::make_unique<RecordAudioProcessor>(source, &stopRequest_, &soundOn_, &channel_);
        audio_->SetVolume(volume_);
      }
      const int32_t before = audio_->BufferedMs();
      audio_->Feed(source);
      if (audio_->BufferedMs() > before) sound_queued = true;
    }
    const int result = source != nullptr ? app_source_video_read(source, &frame) : -1;
    lock.unlock();
    if (result < 1) {
      // Without a picture, 0 while still loading just means waiting. It counts as the end at -1,
      // which a missing source gives too, or once the file is loaded whole.
      if ((result == -1 || load_done) && !end_reported) {
        // Sound was wanted but nothing was ever queued: this is told once, ahead of the end event.
        if (soundOn_ != 0 && !sound_queued && !no_sound_reported) {
          soundOn_ = 0;
          no_sound_reported = true;
          Send("RecordFileNoAudio_" + name, 0, 0, channel, 0);
        }
        {
          std::lock_guard<std::mutex> guard(mutex_);
          if (audio_) audio_->Flush();
        }
        soundOn_ = 0;
        Send("RecordFilePlayEnd_" + name, 0, 0, channel, 0);
        end_reported = true;
      }
      SleepRest(kEmptyPassMs, started);
      continue;
    }
    last_stream = app_source_frame_stream_masked(&frame);
    if (firstTime_ < 0) firstTime_ = frame.head.time;
    (void)on_frame(frame, channel, 1);
    // Progress is sent on key frames only, relative to the first picture: first time 5000 and a
    // key frame at 7000 give 2000.
    if (frame.head.type == media::kFrameH264Key || frame.head.type == media::kFrameH265Key) {
      Send("RecordFilePlayProgress_" + name, int64_t{frame.head.time} - firstTime_,
           static_cast<int64_t>(frame.payload.size()), channel, 0);
    }
    SleepRest(kFramePassMs, started);
  }
  app_source_ptr source;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Taken out under the lock, so other calls no longer find it while the state handler and the
    // closing run without the lock. The handler gets the source before it is stopped.
    source = std::move(source_);
  }
  if (on_state) on_state(source.get(), taskRunning_ != 0, "nvrRecordPlayBreakDown", channel_.load());
  if (source) {
    app_source_stop(source.get());
    app_source_destroy(source.get());
  }
  std::lock_guard<std::mutex> guard(mutex_);
  soundOn_ = 0;
  taskRunning_ = 0;
  seekRequest_ = -1;
  firstTime_ = -1;
  fileName_.clear();
  paused_ = 0;
  // The pool may reuse this thread for other work, which must not be taken for the loop.
  taskThread_ = std::thread::id{};
}

}  // namespace device_player
