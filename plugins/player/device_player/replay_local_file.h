// One NVR channel's file player (record type 4): plays the channel's cached recording
// `<device-recording cache>/<id>_<channel>/<day>/<name>.kq` on its own task
// ("ReplayLocalFileInfo-Play_<channel>"), one frame per 60 ms at most, with load,
// progress, missing sound and end reported for its channel and its own sound output.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "device_player/record_audio_processor.h"
#include "p2p/app_source.h"
#include "plugin/player_callbacks.h"

namespace device_player {

class ReplayLocalFileInfo : public std::enable_shared_from_this<ReplayLocalFileInfo> {
 public:
  // Pushes a frame into the channel's record cell; true when it was pushed.
  using FrameHandler = std::function<bool(const app_source_frame& frame, int32_t channel, int32_t mode)>;
  // The end of the task: (its source, whether it still ran, event name, channel).
  using StateHandler = std::function<void(app_source* source, bool running, const std::string& event, int32_t channel)>;

  ReplayLocalFileInfo(std::string device_id, player::LiveEventCallback callback);
  ~ReplayLocalFileInfo();
  ReplayLocalFileInfo(const ReplayLocalFileInfo&) = delete;
  ReplayLocalFileInfo& operator=(const ReplayLocalFileInfo&) = delete;

  // A channel of 16 or more does nothing; the same file again only changes the key.
  void Play(const std::string& file_name, int32_t key, int32_t channel, FrameHandler on_frame, StateHandler on_state);
  // Ends the task (waited for, unless called from it) and mutes the sound.
  void Stop();
  void SetPause(int32_t paused);
  void SetVolume(float volume);
  void SetSoundOn(bool on);
  void RequestSeek(int32_t seconds) { seekRequest_ = seconds; }
  bool running() const { return taskRunning_ != 0; }

 private:
  void playLoop(FrameHandler on_frame, StateHandler on_state);
  void Send(const std::string& event, int64_t a, int64_t b, int32_t c, int32_t d) const;

  const std::string deviceId_;
  const player::LiveEventCallback callback_;
  std::mutex mutex_;
  app_source_ptr source_;
  std::atomic<int32_t> channel_{-1};
  std::string fileName_;
  std::string folder_;
  std::shared_future<void> task_;
  std::atomic<std::thread::id> taskThread_{};
  std::atomic<uint8_t> soundOn_{0};
  std::atomic<uint8_t> paused_{0};
  std::atomic<uint8_t> playRequested_{0};
  std::atomic<uint8_t> taskRunning_{0};
  std::atomic<uint8_t> stopRequest_{0};
  std::atomic<int32_t> key_{0};
  std::atomic<int32_t> seekRequest_{-1};
  int64_t firstTime_ = -1;
  std::atomic<float> volume_{1.0f};
  std::unique_ptr<RecordAudioProcessor> audio_;
};

}  // namespace device_player
