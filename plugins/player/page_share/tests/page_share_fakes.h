// The publisher's neighbours in tests: the frame source of the composition manager,
// a device player's sound and talk, and the plugin's event hand-off.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "page_share/page_share_frames.h"
#include "player_fakes.h"
#include "plugin/player_callbacks.h"

namespace page_share_test {

// The most any signalling step may take: a loaded machine makes the certificates and
// the offer slowly.
inline constexpr std::chrono::seconds kSignalling{20};

class EventLog {
 public:
  player::PageShareEventCallback callback() {
    return [this](const player::PageShareNativeWebRtcEvent& e) {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back(e);
      changed_.notify_all();
    };
  }
  std::vector<player::PageShareNativeWebRtcEvent> all() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  std::vector<std::string> types() {
    std::vector<std::string> out;
    for (const auto& e : all()) out.push_back(e.type);
    return out;
  }
  int count(const std::string& type, const std::string& state = {}) {
    int n = 0;
    for (const auto& e : all()) n += e.type == type && (state.empty() || e.state == state) ? 1 : 0;
    return n;
  }
  // Waits for an event of the type (and state); gives the first one.
  std::optional<player::PageShareNativeWebRtcEvent> wait(const std::string& type, std::chrono::milliseconds timeout,
                                                         const std::string& state = {}) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::optional<player::PageShareNativeWebRtcEvent> found;
    changed_.wait_for(lock, timeout, [&] {
      for (const auto& e : events_) {
        if (e.type == type && (state.empty() || e.state == state)) {
          found = e;
          return true;
        }
      }
      return false;
    });
    return found;
  }
  // Candidates not taken before.
  std::vector<player::PageShareNativeWebRtcEvent> takeCandidates() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<player::PageShareNativeWebRtcEvent> out;
    for (; taken_ < events_.size(); ++taken_) {
      if (events_[taken_].type == "candidate") out.push_back(events_[taken_]);
    }
    return out;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<player::PageShareNativeWebRtcEvent> events_;
  size_t taken_ = 0;
};

// The frame source: records starts and stops; the test pushes frames through the
// callback it got.
class FakeFrames final : public app_player_desktop::PageShareFrameHooks {
 public:
  bool StartPageShareFrameSource(int64_t texture, const std::string& session, int32_t w, int32_t h, int32_t fps,
                                 app_player_desktop::I420FrameCallback on_frame) override {
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(playertest::Call("Start", texture, session, w, h, fps));
    if (refuse > 0) {
      --refuse;
      return false;
    }
    callback = std::move(on_frame);
    started.notify_all();
    return true;
  }
  // The publisher starts its frame source on the library's thread right after it
  // reported "connected": waits for that start.
  bool waitStarted(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex);
    return started.wait_for(lock, timeout, [this] { return callback != nullptr; });
  }
  bool StopPageShareCapture(int64_t texture, const std::string& session) override {
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(playertest::Call("Stop", texture, session));
    callback = nullptr;
    return true;
  }
  app_player_desktop::I420FrameCallback frameCallback() {
    std::lock_guard<std::mutex> lock(mutex);
    return callback;
  }
  std::vector<std::string> calls() {
    std::lock_guard<std::mutex> lock(mutex);
    return log;
  }
  std::mutex mutex;
  std::condition_variable started;
  int refuse = 0;  // starts to refuse before one is taken
  std::vector<std::string> log;
  app_player_desktop::I420FrameCallback callback;
};

// A device player's listener and talk operations, written into the call log.
class FakeTalkDevice final : public playertest::FakeDevice {
 public:
  FakeTalkDevice(playertest::CallLog& log, int64_t handle) : FakeDevice(log, handle), log_(log) {}
  bool AddAudioListener(const std::string& id, int32_t channel, player::AudioSamplesCallback callback) override {
    log_.Add(playertest::Call("AddAudioListener", id, channel));
    std::lock_guard<std::mutex> lock(mutex_);
    listener_ = std::move(callback);
    return acceptListener;
  }
  void RemoveAudioListener(const std::string& id) override { log_.Add(playertest::Call("RemoveAudioListener", id)); }
  bool AcquireTalk(const std::string& owner, player::TalkPreemptedCallback preempted) override {
    log_.Add(playertest::Call("AcquireTalk", owner));
    std::lock_guard<std::mutex> lock(mutex_);
    preempted_ = std::move(preempted);
    return acceptTalk;
  }
  void ReleaseTalk(const std::string& owner) override { log_.Add(playertest::Call("ReleaseTalk", owner)); }
  void PushTalkPcm(const std::string& owner, const int16_t* samples, int32_t bits, int32_t rate, uint64_t channels,
                   uint64_t frames) override {
    std::lock_guard<std::mutex> lock(mutex_);
    talkOwner_ = owner;
    talkBits_ = bits;
    talkRate_ = rate;
    talkChannels_ = channels;
    talk_.insert(talk_.end(), samples, samples + frames * channels);
  }
  player::AudioSamplesCallback listener() {
    std::lock_guard<std::mutex> lock(mutex_);
    return listener_;
  }
  // The device's local user takes the talk: the owner is dropped and told.
  void preempt() {
    player::TalkPreemptedCallback callback;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      callback = preempted_;
    }
    if (callback) callback();
  }
  size_t talkSamples() {
    std::lock_guard<std::mutex> lock(mutex_);
    return talk_.size();
  }
  std::vector<int16_t> talk() {
    std::lock_guard<std::mutex> lock(mutex_);
    return talk_;
  }
  std::string talkFormat() {
    std::lock_guard<std::mutex> lock(mutex_);
    return talkOwner_ + " " + std::to_string(talkBits_) + " " + std::to_string(talkRate_) + " " +
           std::to_string(talkChannels_);
  }
  bool acceptListener = true;
  bool acceptTalk = true;

 private:
  playertest::CallLog& log_;
  std::mutex mutex_;
  player::AudioSamplesCallback listener_;
  player::TalkPreemptedCallback preempted_;
  std::vector<int16_t> talk_;
  std::string talkOwner_;
  int32_t talkBits_ = 0;
  int32_t talkRate_ = 0;
  uint64_t talkChannels_ = 0;
};

}  // namespace page_share_test
