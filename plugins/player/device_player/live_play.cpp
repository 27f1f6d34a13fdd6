// Live play of a device: start, quit, positions, recording switch and the loop
// that reads the live source, binds each channel to a live cell, pushes every
// frame into the cell's camera source, plays and records the sound, and puts the
// cells back to a placeholder at its end. A stream that brings no picture for
// "liveStallMs" (the client's durations) while live play is on ends as broken down,
// as a failed read does, and says so ("livePlayStalled"), so that the page starts it
// again; one bound channel that stops while others go on breaks down alone and is
// bound anew by its next picture.
#include <obs.h>

#include <chrono>
#include <thread>

#include "basedeps/durations.h"
#include "basedeps/thread_pool.h"
#include "device_player/capture_showing.h"
#include "device_player/live_sound_output.h"
#include "device_player/ruv_device.h"
#include "device_player/snapshot_path.h"
#include "device_player/sound_clock.h"
#include "media/voice_coder.h"
#include "plugin/player_log.h"
#include "scene/source_entry.h"
#include "scene/video_layout_manager.h"

namespace device_player {

namespace {

// Room for one decoded sound block: 32000 samples of 16 bits.
constexpr size_t kPcmBytes = 64000;
constexpr int32_t kLiveSoundLimitMs = 300;
// The queue is not marked active before this much sound is buffered, so that playing does not
// begin on a nearly empty queue.
constexpr int32_t kLiveSoundStartMs = 120;
// Sound with this stream tag is played only when its channel is the one in audioChannel[0]; sound
// with another tag is played whatever its channel.
constexpr uint8_t kChannelTaggedSound = 144;
// A live stream without a picture for this long (a paused one excepted) is broken.
int64_t LiveStallMs() { return basedeps::clientDuration("liveStallMs").count(); }

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

player::VideoLayoutManager& PlayLayouts() { return *player::VideoLayoutManager::GetInstance(); }

// The descriptor points into the frame's payload without copying it, so the frame must stay
// unchanged until the call returns.
int32_t Push(obs_source_t* source, const app_source_frame& frame, uint32_t flags, void* owner) {
  const corvane_frame_desc desc{frame.head.type, static_cast<uint32_t>(frame.payload.size()), flags,
                                frame.payload.data()};
  return corvane_source_user_func(source, &desc, desc.length, 0, owner);
}

}  // namespace

// Copies the counted pointer under the lock, so the caller keeps the source object alive even
// after TakeLiveSource has emptied the field.
app_source_ptr RUVDevice::LiveSourceRef() const {
  std::lock_guard<std::mutex> guard(liveSourceMutex);
  return liveSource;
}

// Reads and empties the field in one locked step: when a quit and an ending loop both come here,
// only one gets the source, and it is destroyed once.
app_source_ptr RUVDevice::TakeLiveSource() {
  std::lock_guard<std::mutex> guard(liveSourceMutex);
  return std::exchange(liveSource, nullptr);
}

// Starts a run, or returns 1 when the task of an earlier one is still going. The mask and
// positions are taken over before that check, so a call during a run changes which channels pass
// and where newly bound ones go; cells already bound stay where they are.
int32_t RUVDevice::LivePlay(const std::vector<int32_t>& positions, player::LiveEventCallback callback,
                            int64_t live_mask) {
  if (!liveCallback && callback) liveCallback = std::move(callback);
  // A negative argument leaves the stored mask alone. A stored mask below 0 means that the loop
  // does not filter channels.
  if (live_mask >= 0) liveChannelMask = live_mask;
  if (!positions.empty()) {
    std::lock_guard<std::mutex> guard(liveChannelsMutex);
    liveChannels = positions;
  }
  if (TaskStillRunning(liveTask)) {
    if (liveCallback) liveCallback("live_playing", clientPtr, -1, -1, -1);
    PLAYER_LOG(warn, "Live has playing!");
    return 1;
  }
  int64_t handle = clientPtr;
  void* arguments[] = {&handle};
  app_source_ptr source = app_source_create(APP_SOURCE_LIVE, arguments, 1, nullptr);
  if (!source) return 0;
  {
    std::lock_guard<std::mutex> guard(liveSourceMutex);
    liveSource = source;
  }
  // Flag and source must be in place before the task is submitted: the loop leaves at its first
  // pass when either is missing.
  liveActive = 1;
  app_source_start(source.get());
  try {
    // The task works on this device, so the device must outlive it; QuitLivePlay waits on the
    // shared future for that.
    liveTask = TolmThreadPool::getInstance()
                   .submit(kLivePriority, "LivePlay-" + std::to_string(clientPtr), [this] { livePlayLoop(); })
                   .share();
  } catch (const std::exception& e) {
    PLAYER_LOG(error, "Failed to schedule LivePlay, client_id:%lld error:%s", static_cast<long long>(clientPtr),
               e.what());
    // No loop will run to end this source, so it is taken out and destroyed here.
    if (app_source_ptr taken = TakeLiveSource()) app_source_destroy(taken.get());
  }
  return 0;
}

// A channel in range gives up its own cell first, and the run goes on while another live cell is
// bound. Otherwise, or with a channel such as -1, the whole run stops. The reason decides what End
// leaves in the cells: -1 for the last picture, else a placeholder. A call that stops the run must
// not come from the loop's own task, for instance out of a live callback, since it waits for that
// task.
void RUVDevice::QuitLivePlay(int32_t channel, int32_t reason) {
  liveEndFrame = reason;
  if (channel >= 0 && channel < kChannels) {
    {
      // With a mask in force, bit and cell change under one lock: 6 without channel 1 becomes 4.
      // HandleVideo looks at the mask under the same lock before it binds, so a frame already read
      // cannot bring the channel back.
      std::lock_guard<std::mutex> binding(liveBindMutex);
      liveChannelMask.fetch_and(~(int64_t{1} << channel));
      ReleaseLiveTexture(channel);
    }
    for (RenderTarget& target : renderTargets[0]) {
      std::lock_guard<std::mutex> guard(target.mutex);
      if (target.bound) return;
    }
  }
  if (appTalkActive != 0) CloseMicrophone();
  liveActive = 0;
  {
    std::lock_guard<std::mutex> guard(liveAudioQueue.mutex);
    liveAudioQueue.active = false;
  }
  // The loop may be in mid-pass with its own counted reference; its next pass finds the flag down
  // or the field empty and leaves.
  if (app_source_ptr source = TakeLiveSource()) app_source_destroy(source.get());
  // End runs in that task and still uses the cells, so they are reset only after the wait.
  if (liveTask.valid()) liveTask.wait();
  for (RenderTarget& target : renderTargets[0]) target.Reset();
}

// Reads the positions from the sources' settings first and merges them under the other mutex
// afterwards, so the two locks are never held together here. A channel without a source keeps its
// stored position: {5} with channel 2 read as 7 becomes {5, 0, 7}.
std::vector<int32_t> RUVDevice::GetLivePositions() {
  std::array<int32_t, kChannels> read{};
  std::array<bool, kChannels> has{};
  for (int32_t c = 0; c < kChannels; ++c) {
    RenderTarget& target = renderTargets[0][c];
    std::lock_guard<std::mutex> guard(target.mutex);
    if (target.source == nullptr) continue;
    obs_data_t* settings = obs_source_get_settings(target.source);
    target.position = static_cast<int32_t>(obs_data_get_int(settings, "position_id"));
    // obs_source_get_settings adds a reference, which has to be given back.
    obs_data_release(settings);
    read[c] = target.position;
    has[c] = true;
  }
  std::lock_guard<std::mutex> guard(liveChannelsMutex);
  for (int32_t c = 0; c < kChannels; ++c) {
    if (!has[c]) continue;
    if (liveChannels.size() < static_cast<size_t>(c) + 1) liveChannels.resize(c + 1, 0);
    liveChannels[c] = read[c];
  }
  return liveChannels;
}

// For an NVR each bit also switches the writer of its channel: bits 5 (binary 101) turn on writers
// 0 and 2 and turn the others off. A writer that is turned off keeps its earlier limit.
void RUVDevice::SwitchRecordLive(int64_t bits, int32_t limit_seconds) {
  liveRecordFile.enabled = static_cast<int32_t>(bits & 0xFFFFFFFF);
  const int32_t limit = limit_seconds <= 0 ? RecordFileWriter::kDefaultLimitSeconds : limit_seconds;
  liveRecordFile.limitSeconds = limit;
  if (!isNvrDevice()) return;
  if (bits < 0) {
    PLAYER_LOG(error, "BitField value should be non-negative.");
    return;
  }
  // RecordFrame picks the writer by this mask, so it has to agree with the enabled flags set below
  // from the same bits.
  nvrRecordMask = static_cast<uint32_t>(bits);
  for (size_t i = 0; i < nvrRecordFiles.size() && i < 32; ++i) {
    const bool on = ((bits >> i) & 1) != 0;
    nvrRecordFiles[i]->enabled = on ? 1 : 0;
    if (on) nvrRecordFiles[i]->limitSeconds = limit;
  }
}

// ---- the loop ----

// The run's own state; one per loop run.
class LivePlayLoop {
 public:
  explicit LivePlayLoop(RUVDevice& device) : d_(device), pcm_(kPcmBytes, 0) {}
  ~LivePlayLoop() {
    if (coder_ != nullptr) app_voice_coder_destroy(coder_);
  }
  void Run();

 private:
  // kNext starts another pass at once, kVideo goes on to the picture part of this pass, kLeave
  // ends the loop.
  enum class Pass { kNext, kVideo, kLeave };
  Pass ReadPass(app_source* source, bool video, bool nvr);
  void HandleSound(bool nvr);
  void CloseSound();
  void RecordFrame(const app_source_frame& frame, int32_t channel, bool nvr, const std::string& device_id);
  void HandleVideo(int32_t channel, uint64_t pause_mask, bool nvr, const std::string& device_id);
  bool Bind(int32_t channel, int32_t codec_id);
  void ReleaseStalledChannels(uint64_t pause_mask);
  void End();

  RUVDevice& d_;
  std::vector<uint8_t> pcm_;
  app_source_frame video_;
  app_source_frame audio_;
  app_voice_coder* coder_ = nullptr;
  uint8_t lastAudioType_ = 0;
  LiveSoundOutput output_;
  // The source each channel was bound to in this run. Null means that the run has not bound it yet
  // or has let it go as stalled; HandleVideo then pushes nothing.
  std::array<obs_source_t*, kChannels> runSources_{};
  // True while the last pause state told to the page is "paused", so that each change is reported
  // once and not with every frame.
  std::array<bool, kChannels> pauseReported_{};
  // Sound is recorded under this channel, that of the picture handled last in an earlier pass.
  int32_t lastVideoChannel_ = 0;
  bool readError_ = false;
  int64_t lastPictureMs_ = 0;  // on the player's clock
  std::array<int64_t, kChannels> channelPictureMs_{};
  bool stalled_ = false;
};

void RUVDevice::livePlayLoop() {
  LivePlayLoop loop(*this);
  loop.Run();
}

// A pass reads one picture at most, filters it by the channel mask, updates the stall clocks, lets
// ReadPass deal with the sound and then hands the picture to HandleVideo. Whatever stops the loop,
// be it taskStop, a quit, a read error or a stall, leads on to End.
void LivePlayLoop::Run() {
  d_.liveRecordFile.Reset();
  d_.liveRecordFile.SetCacheDir(d_.CacheRoot(false));
  for (auto& writer : d_.nvrRecordFiles) writer->SetCacheDir(d_.CacheRoot(false));
  {
    std::lock_guard<std::mutex> guard(d_.liveAudioQueue.mutex);
    d_.liveAudioQueue.ResetLocked();
    d_.liveAudioQueue.label = "Live";
  }
  // The stall clock starts here, so a stream that never brings a picture also gets the full stall
  // time.
  lastPictureMs_ = SoundNowMs();
  while (!d_.taskStop) {
    if (d_.liveActive == 0) break;
    const uint64_t pause_mask = d_.livePauseMask.load();
    // A counted reference for the pass: a quit may take the source out meanwhile.
    const app_source_ptr source = d_.LiveSourceRef();
    if (!source) break;
    // One snapshot serves the pass, so the NVR flag and the device id given to HandleVideo belong
    // together even if the description changes meanwhile.
    const std::shared_ptr<const DeviceFacts> facts = d_.description.Snapshot();
    const int video = app_source_video_read(source.get(), &video_);
    if (video < 0) {
      PLAYER_LOG(warn, "Live 'app_source_video_read' err! ret:%d", video);
      readError_ = true;
      break;
    }
    const int32_t channel = video > 0 ? app_source_frame_stream(&video_) : -1;
    const int64_t channel_mask = d_.liveChannelMask.load();
    // Only an NVR's live start gives a mask; it filters whether or not the device's
    // description (which the pages give for recording and talk) said NVR yet.
    if (video > 0 && channel_mask >= 0 &&
        (channel >= kChannels || ((channel_mask >> channel) & 1) == 0)) {
      // Dropped before the stall clock is touched, so pictures of unwanted channels do not count
      // as a sign of life. Mask 5 (binary 101) lets channels 0 and 2 through.
      SleepMs(1);
      continue;
    }
    // A single paused channel holds the clock of the whole stream, since pictures may rightly stay
    // away during a pause.
    if (video > 0 || pause_mask != 0) {
      lastPictureMs_ = SoundNowMs();
      if (video > 0 && channel >= 0 && channel < kChannels) channelPictureMs_[channel] = lastPictureMs_;
      // Reached only when a picture came or a channel is paused, so one channel is let go alone
      // only while the stream counts as alive; a wholly quiet stream ends in the branch below.
      ReleaseStalledChannels(pause_mask);
    } else if (const int64_t quiet = SoundNowMs() - lastPictureMs_; quiet >= LiveStallMs()) {
      PLAYER_LOG(warn, "Live stream stalled: client=%lld no picture for %lld ms", static_cast<long long>(d_.clientPtr),
                 static_cast<long long>(quiet));
      stalled_ = true;
      break;
    }
    const Pass pass = ReadPass(source.get(), video > 0, facts->isNvr);
    if (pass == Pass::kLeave) break;
    if (pass == Pass::kNext) continue;
    if (video == 0) {
      SleepMs(5);
      continue;
    }
    lastVideoChannel_ = channel;
    HandleVideo(channel, pause_mask, facts->isNvr, facts->deviceId);
  }
  End();
}

// Steps of the sound in one pass; kVideo when the pass goes on to the video frame.
LivePlayLoop::Pass LivePlayLoop::ReadPass(app_source* source, bool video, bool nvr) {
  AudioOutputQueue& queue = d_.liveAudioQueue;
  // The queue may have been switched off from another thread, as QuitLivePlay does. The stream is
  // closed after the lock is released, so stopping it never happens with the queue locked.
  if (output_.isOpen()) {
    bool inactive = false;
    {
      std::lock_guard<std::mutex> guard(queue.mutex);
      inactive = !queue.active;
      if (inactive) queue.Drain();
    }
    if (inactive) output_.Close();
  }
  const bool listeners = d_.audioListenerCount.load() > 0;
  // With sound off, the pass goes on only for a picture or for listeners, who get decoded sound
  // even when none is played.
  if (d_.audioOn[0] == 0) {
    CloseSound();
    if (!video && !listeners) {
      if (!nvr) SleepMs(5);
      return Pass::kNext;
    }
  }
  // Bit 0 of the pause mask stops the reading of sound for the whole stream, whichever channel the
  // sound belongs to.
  const bool paused0 = (d_.livePauseMask.load() & 1) != 0;
  int audio = 0;
  if ((d_.audioOn[0] != 0 || listeners) && !paused0) {
    audio = app_source_voice_read(source, &audio_);
    if (audio < 0) {
      PLAYER_LOG(warn, "Live 'app_source_voice_read' err! ret:%d", audio);
      readError_ = true;
      return Pass::kLeave;
    }
  }
  if (audio > 0) {
    HandleSound(nvr);
    RecordFrame(audio_, lastVideoChannel_, nvr, d_.description.Snapshot()->deviceId);
  } else if (d_.audioOn[0] == 0) {
    CloseSound();
  }
  return Pass::kVideo;
}

// May run in every pass: with the stream closed and the queue idle it only puts audioChannel[0]
// back to -1, after which channel-tagged sound is not played until a channel is chosen again. The
// stream is stopped before the queue it feeds on is drained.
void LivePlayLoop::CloseSound() {
  AudioOutputQueue& queue = d_.liveAudioQueue;
  output_.Close();
  {
    std::lock_guard<std::mutex> guard(queue.mutex);
    if (queue.active || !queue.blocks.empty()) {
      queue.active = false;
      queue.Drain();
    }
  }
  d_.audioChannel[0] = -1;
}

// Decodes a frame once for both uses, the listeners and the output queue, and not at all when
// neither wants it. Playing starts over several calls: with blocks of 40 ms the third brings the
// queue to 120 ms and marks it active, and the fourth opens the output.
void LivePlayLoop::HandleSound(bool nvr) {
  AudioOutputQueue& queue = d_.liveAudioQueue;
  const uint8_t type = audio_.head.type;
  // Blocks in the queue came from the old coder and may have another rate, so the output and the
  // queue start over together with the coder.
  if (coder_ != nullptr && lastAudioType_ > 0 && type != lastAudioType_) {
    app_voice_coder_destroy(coder_);
    coder_ = nullptr;
    output_.Close();
    {
      std::lock_guard<std::mutex> guard(queue.mutex);
      queue.ResetLocked();
    }
    d_.audioChannel[0] = -1;
  }
  if (coder_ == nullptr) {
    coder_ = app_voice_coder_create_for_frame(type, 1);
    if (coder_ != nullptr) {
      PLAYER_LOG(warn, "Live create_voice_coder type:%d", type);
    } else {
      // Playing is switched off, but while listeners remain the next sound frame tries again to
      // make a coder.
      d_.audioOn[0] = 0;
      PLAYER_LOG(warn, "Live 'create_voice_coder' err! ");
    }
  }
  const int32_t channel = audio_.head.channel;
  const bool played =
      audio_.head.streamTag != kChannelTaggedSound || (d_.audioChannel[0] != -1 && d_.audioChannel[0] == channel);
  const bool listener = d_.audioListenerCount.load() > 0 && d_.HasAudioListenerFor(nvr, channel);
  int bytes = 0;
  int rate = 0;
  if (coder_ != nullptr && (played || listener)) {
    bytes = app_voice_coder_process(coder_, &audio_, audio_.payload.data(), static_cast<int>(audio_.payload.size()),
                                    pcm_.data(), static_cast<int>(pcm_.size()));
    rate = app_voice_coder_sample_rate(coder_);
    if (bytes > 0 && listener) {
      // The count is in 16-bit samples: 640 bytes are 320 samples.
      d_.DispatchLiveAudio(channel, reinterpret_cast<const int16_t*>(pcm_.data()), static_cast<size_t>(bytes) / 2,
                           rate);
    }
  }
  if (d_.audioOn[0] != 0 && played && !output_.isOpen()) {
    bool active = false;
    {
      std::lock_guard<std::mutex> guard(queue.mutex);
      active = queue.active;
    }
    // An active queue without a stream means that enough sound is buffered. A failed open turns
    // the sound off, so it is not tried again with each frame.
    if (active && !output_.Open(queue, rate)) d_.audioOn[0] = 0;
  }
  if (d_.audioOn[0] != 0 && played && bytes > 0) {
    std::lock_guard<std::mutex> guard(queue.mutex);
    queue.PushLive(pcm_.data(), static_cast<size_t>(bytes), kLiveSoundLimitMs);
    // Open sets the rate only when the stream is to start, but BufferedMs is asked earlier and
    // needs one to turn bytes into time.
    if (queue.sampleRate <= 0) queue.sampleRate = rate;
    if (output_.isOpen() || queue.BufferedMs() >= kLiveSoundStartMs) queue.active = true;
  }
  lastAudioType_ = type;
}

// Picks one writer per frame: the channel's own, named like "id_3", when the device is an NVR and
// the channel's bit is set in nvrRecordMask; otherwise the device's common writer, where a channel
// below 0 counts as 0.
void LivePlayLoop::RecordFrame(const app_source_frame& frame, int32_t channel, bool nvr, const std::string& device_id) {
  if (nvr && channel >= 0 && channel < 32 && ((d_.nvrRecordMask.load() >> channel) & 1) != 0 &&
      static_cast<size_t>(channel) < d_.nvrRecordFiles.size()) {
    d_.nvrRecordFiles[channel]->Write(frame, static_cast<unsigned>(channel), device_id + "_" + std::to_string(channel));
    return;
  }
  d_.liveRecordFile.Write(frame, static_cast<unsigned>(channel < 0 ? 0 : channel), device_id);
}

// Gives a channel its scene item, fills the cell and tells the page. The caller holds
// liveBindMutex but not the cell's mutex, which is locked here. The callbacks run under the bind
// lock, so they must not wait for something that takes it, such as QuitLivePlay for a channel.
bool LivePlayLoop::Bind(int32_t channel, int32_t codec_id) {
  RenderTarget& cell = d_.renderTargets[0][channel];
  int32_t position = 0;
  {
    std::lock_guard<std::mutex> guard(d_.liveChannelsMutex);
    const auto& wanted = d_.liveChannels;
    // With liveChannels {4, 6}, channel 1 gets position 6 and channel 3 falls back to the first
    // entry, 4; an empty list gives 0.
    position = static_cast<size_t>(channel) < wanted.size() ? wanted[channel] : !wanted.empty() ? wanted[0] : 0;
  }
  const std::string key = "-" + std::to_string(d_.clientPtr) + "-" + std::to_string(channel);
  obs_sceneitem_t* item = PlayLayouts().BindPlaySource(key, position, 0);
  if (item == nullptr) return false;
  {
    std::lock_guard<std::mutex> guard(d_.liveChannelsMutex);
    // Stores the position really used, so that a later binding of the channel lands in the same
    // place: {4} becomes {4, 0, 4} for channel 2.
    if (d_.liveChannels.size() < static_cast<size_t>(channel) + 1) d_.liveChannels.resize(channel + 1, 0);
    d_.liveChannels[channel] = position;
  }
  obs_source_t* source = obs_sceneitem_get_source(item);
  // Each binding gets a new id, so a channel bound again is not mixed up with its earlier texture.
  const int64_t texture_id = ++PlayLayouts().nextSourceTextureId();
  {
    std::lock_guard<std::mutex> guard(cell.mutex);
    cell.position = position;
    cell.renderToBuffer = false;
    cell.bound = true;
    cell.source = source;
    cell.HoldSceneItem(item);
    cell.textureId = texture_id;
  }
  runSources_[channel] = source;
  channelPictureMs_[channel] = SoundNowMs();
  PlayLayouts().CacheTexture(texture_id, source);
  if (d_.liveCallback) d_.liveCallback("LivePlayOK", texture_id, position, channel, 0);
  // This is the source's own settings object, so the values set below reach the source without an
  // update call.
  obs_data_t* settings = obs_source_get_settings(source);
  obs_data_set_int(settings, "decode_id", codec_id);
  obs_data_set_int(settings, "sensor_id", channel);
  obs_data_set_int(settings, "client_pid", d_.clientPtr);
  obs_data_set_int(settings, "play_type", 0);
  obs_data_set_string(settings, "currentFrame", obs_data_get_string(settings, "loaddingFrame"));
  obs_data_release(settings);
  Push(source, video_, PushFlagsOfFrameType(video_.head.type), &d_);
  if (d_.liveCallback) d_.liveCallback("LivePauseState", texture_id, 0, channel, 0);
  return true;
}

// A bound channel without a picture for the stall time while others bring theirs: its
// cell shows the disconnected picture and is let go as a broken-down one; a picture
// of the channel later binds it again ("LivePlayOK" at the same position).
void LivePlayLoop::ReleaseStalledChannels(uint64_t pause_mask) {
  const int64_t now = SoundNowMs();
  for (int32_t c = 0; c < kChannels; ++c) {
    // The clock moves along during a pause, so the channel has the full stall time again after it
    // resumes.
    if (((pause_mask >> c) & 1) != 0) channelPictureMs_[c] = now;
    if (runSources_[c] == nullptr || now - channelPictureMs_[c] < LiveStallMs()) continue;
    RenderTarget& cell = d_.renderTargets[0][c];
    int64_t texture = 0;
    {
      // Bind lock first, then the cell's, the same order as in HandleVideo with Bind; the reverse
      // order could deadlock.
      std::lock_guard<std::mutex> binding(d_.liveBindMutex);
      std::lock_guard<std::mutex> guard(cell.mutex);
      runSources_[c] = nullptr;
      // A quit has already released this cell, so there is nothing left to show or report.
      if (cell.source == nullptr || !cell.bound) continue;
      // Kept for the callback, which is made after both locks are released.
      texture = cell.textureId;
      PlayLayouts().UpdateSourceFrameState(cell.source, 0, player::kPlaceholderDisconnected, "");
      PlayLayouts().UnregisterTexture(texture, nullptr);
      PlayLayouts().UncacheTexture(texture);
      cell.bound = false;
    }
    PLAYER_LOG(warn, "Live channel stalled: client=%lld channel=%d no picture for %lld ms",
               static_cast<long long>(d_.clientPtr), c, static_cast<long long>(now - channelPictureMs_[c]));
    pauseReported_[c] = false;
    if (d_.liveCallback) d_.liveCallback("livePlayBreakDown", texture, 0, c, 0);
    cell.Reset();
  }
}

// Recording comes first, so a frame is passed to a writer even when its channel is out of the
// cells' range or gets no cell.
void LivePlayLoop::HandleVideo(int32_t channel, uint64_t pause_mask, bool nvr, const std::string& device_id) {
  RecordFrame(video_, channel, nvr, device_id);
  if (channel < 0 || channel >= kChannels) return;
  RenderTarget& cell = d_.renderTargets[0][channel];
  bool free_cell = false;
  {
    std::lock_guard<std::mutex> guard(cell.mutex);
    // Only looked up here: the cell's lock must be free again before the bind lock is taken, and
    // Bind locks the cell itself.
    free_cell = cell.source == nullptr;
  }
  if (free_cell) {
    // A channel that left the mask while this frame was read gets no new cell.
    std::lock_guard<std::mutex> binding(d_.liveBindMutex);
    const int64_t mask = d_.liveChannelMask.load();
    if (mask >= 0 && ((mask >> channel) & 1) == 0) return;
    if (!Bind(channel, CodecIdOfFrameType(video_.head.type))) return;
  }
  // The push happens under the cell's lock: a quit of the channel that releases the
  // cell meanwhile leaves its source alone.
  std::unique_lock<std::mutex> lock(cell.mutex);
  // Checked anew, since the cell was unlocked after the first look and may have been released by
  // then.
  if (!cell.bound || cell.source == nullptr || runSources_[channel] == nullptr) return;
  const uint32_t flags = PushFlagsOfFrameType(video_.head.type);
  if (((pause_mask >> channel) & 1) != 0) {
    if (!pauseReported_[channel]) {
      // The cell's lock is held during this callback, so it must not wait for code that locks the
      // cell, such as GetLivePositions.
      if (d_.liveCallback) d_.liveCallback("LivePauseState", cell.textureId, 1, channel, 0);
      pauseReported_[channel] = true;
    }
    // A paused channel's frames still reach the source, marked as paused, instead of being dropped
    // here.
    Push(cell.source, video_, flags | CORVANE_FRAME_PAUSED, &d_);
    return;
  }
  if (pauseReported_[channel]) {
    pauseReported_[channel] = false;
    if (d_.liveCallback) d_.liveCallback("LivePauseState", cell.textureId, 0, channel, 0);
  }
  Push(cell.source, video_, flags, &d_);
  lock.unlock();
  d_.CaptureRenderTarget(0, channel);
}

// Closes the run: record files, last pictures, the cells' end state and textures, then the sound.
// After a breakdown it also closes the microphone, destroys the source and resets the cells; after
// a quit those steps belong to QuitLivePlay.
void LivePlayLoop::End() {
  d_.liveRecordFile.Reset();
  if (d_.isNvrDevice()) {
    d_.nvrRecordMask = 0;
    for (auto& writer : d_.nvrRecordFiles) writer->Reset();
  }
  // A quit lowers the flag and takes the source out; if neither has happened, the loop ended by
  // itself. An end through taskStop counts as a breakdown too.
  const bool broke_down = d_.liveActive != 0 && d_.LiveSourceRef() != nullptr;
  const int32_t state = broke_down ? player::kPlaceholderDisconnected : d_.liveEndFrame.load();
  std::string base_path;
  {
    std::lock_guard<std::mutex> guard(d_.snapshotMutex);
    base_path = d_.snapshotPath;
  }
  // Cells on no shown page are shown for a few canvas frames so that their last
  // pictures can be taken.
  std::array<obs_source_t*, kChannels> shown_for_capture{};
  if (state == -1 && !base_path.empty()) {
    bool any = false;
    for (int32_t c = 0; c < kChannels; ++c) {
      RenderTarget& cell = d_.renderTargets[0][c];
      std::lock_guard<std::mutex> guard(cell.mutex);
      if (!cell.bound || cell.source == nullptr || IsOnShownPage(cell.source)) continue;
      ShowForCapture(cell.source, cell.sceneItem);
      shown_for_capture[c] = cell.source;
      any = true;
    }
    // One wait serves all the cells shown above, instead of one for each.
    if (any) std::this_thread::sleep_for(CaptureWarmUp());
  }
  for (int32_t c = 0; c < kChannels; ++c) {
    RenderTarget& cell = d_.renderTargets[0][c];
    if (pauseReported_[c] && d_.liveCallback) d_.liveCallback("LivePauseState", cell.textureId, 0, c, 0);
    std::unique_lock<std::mutex> lock(cell.mutex);
    if (cell.source == nullptr) continue;
    if (cell.bound) {
      if (state == -1) {
        // Channel 0 uses the base path as it stands; the others get a path made from it and their
        // number.
        const std::string path = base_path.empty() ? "" : c == 0 ? base_path : MakeChannelSnapshotPath(base_path, c);
        if (!path.empty()) {
          lock.unlock();
          // The exchange hands the showing over and clears the entry, so the clean-up after the
          // loop does not end it a second time.
          d_.CaptureShownCell(c, path, std::exchange(shown_for_capture[c], nullptr));
          PlayLayouts().UpdateSourceFrameState(cell.source, 0, -1, path);
          lock.lock();
        } else {
          PLAYER_LOG(warn, "Live timeout snapshot path unavailable, fallback to timeout frame: client=%lld channel=%zu",
                     static_cast<long long>(d_.clientPtr), static_cast<size_t>(c));
          PlayLayouts().UpdateSourceFrameState(cell.source, 0, player::kPlaceholderTimeOut, "");
        }
      } else {
        PlayLayouts().UpdateSourceFrameState(cell.source, 0, state, "");
      }
    }
    PlayLayouts().UnregisterTexture(cell.textureId, nullptr);
    PlayLayouts().UncacheTexture(cell.textureId);
    // A quit releases the cell (the loop may get here before the quit has taken the
    // source out); a breakdown reports it below.
    if (!broke_down && d_.liveCallback) d_.liveCallback("LiveModeTextureSizeChanged", cell.textureId, -1, c, 0);
    // The texture id stays in the cell, because the breakdown report below still reads it before
    // Reset.
    cell.bound = false;
  }
  for (obs_source_t* source : shown_for_capture) EndShowing(source);  // cells that were not captured
  obs_source_t* still_shown = nullptr;
  {
    std::lock_guard<std::mutex> guard(d_.snapshotMutex);
    // Taken out under the lock so that it is ended once, and ended after the lock is released.
    if (d_.snapshotMode == -1) still_shown = std::exchange(d_.snapshotShownSource, nullptr);
  }
  EndShowing(still_shown);
  // Cleared so that this quit's reason does not carry over to the next run.
  d_.liveEndFrame = 0;
  CloseSound();
  if (!broke_down) return;
  if (d_.appTalkActive != 0) d_.CloseMicrophone();
  if (app_source_ptr source = d_.TakeLiveSource()) app_source_destroy(source.get());
  for (int32_t c = 0; c < kChannels; ++c) {
    RenderTarget& cell = d_.renderTargets[0][c];
    // Sent for every channel, bound or not.
    if (d_.liveCallback) d_.liveCallback("livePlayBreakDown", cell.textureId, 0, c, 0);
    cell.Reset();
  }
  // Concerns the whole stream, hence channel -1; the stall time stands where other events carry a
  // texture id.
  if (stalled_ && d_.liveCallback) d_.liveCallback("livePlayStalled", LiveStallMs(), 0, -1, 0);
}

}  // namespace device_player
