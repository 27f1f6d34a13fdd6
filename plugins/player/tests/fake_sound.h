// A sound device and a clock for tests: the device opens streams that the test
// drives by calling their callbacks; the clock moves only when told to (sleeps move
// it too, and can be held at a gate).
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>
#include <mutex>
#include <string>
#include <vector>

#include "device_player/sound_clock.h"
#include "device_player/sound_system.h"

namespace fakesound {

class FakeStream;

class FakeSoundSystem final : public device_player::SoundSystem {
 public:
  FakeSoundSystem() { previous_ = device_player::SetSoundSystem(this); }
  ~FakeSoundSystem() override { device_player::SetSoundSystem(previous_); }
  FakeSoundSystem(const FakeSoundSystem&) = delete;
  FakeSoundSystem& operator=(const FakeSoundSystem&) = delete;

  int Initialize() override {
    std::lock_guard<std::mutex> guard(mutex);
    ++initializations;
    return initError;
  }
  void Terminate() override {
    std::lock_guard<std::mutex> guard(mutex);
    ++terminations;
  }
  std::string ErrorText(int code) override { return "fake error " + std::to_string(code); }
  device_player::HostError LastHostError() override { return {}; }
  int DeviceCount() override { return hasOutput + hasInput; }
  int HostApiCount() override { return 1; }
  device_player::SoundDeviceInfo DefaultOutput() override { return Device(hasOutput, 0); }
  device_player::SoundDeviceInfo DefaultInput() override { return Device(hasInput, 1); }
  int Open(const device_player::SoundStreamRequest& request, std::unique_ptr<device_player::SoundStream>* stream) override;

  // The most recent stream's request, and whether it is still open.
  device_player::SoundStreamRequest lastRequest() {
    std::lock_guard<std::mutex> guard(mutex);
    return requests.empty() ? device_player::SoundStreamRequest{} : requests.back();
  }
  int openStreams() {
    std::lock_guard<std::mutex> guard(mutex);
    return open;
  }

  std::mutex mutex;
  int initError = 0;
  int openError = 0;
  int startError = 0;
  bool hasOutput = true;
  bool hasInput = true;
  int initializations = 0;
  int terminations = 0;
  int open = 0;
  std::vector<device_player::SoundStreamRequest> requests;

 private:
  static device_player::SoundDeviceInfo Device(bool present, int index) {
    device_player::SoundDeviceInfo info;
    if (!present) return info;
    info.index = index;
    info.hasInfo = true;
    info.name = "fake";
    info.maxInputChannels = 1;
    info.maxOutputChannels = 2;
    info.defaultSampleRate = 48000;
    info.hostApi = "fake api";
    return info;
  }
  device_player::SoundSystem* previous_ = nullptr;
};

class FakeStream final : public device_player::SoundStream {
 public:
  FakeStream(FakeSoundSystem& system, int start_error) : system_(system), startError_(start_error) {}
  ~FakeStream() override {
    std::lock_guard<std::mutex> guard(system_.mutex);
    --system_.open;
  }
  FakeStream(const FakeStream&) = delete;
  FakeStream& operator=(const FakeStream&) = delete;
  int Start() override {
    active_ = startError_ == 0;
    return startError_;
  }
  int Stop() override {
    active_ = false;
    return 0;
  }
  int Abort() override { return Stop(); }
  bool IsActive() override { return active_; }

 private:
  FakeSoundSystem& system_;
  int startError_;
  bool active_ = false;
};

inline int FakeSoundSystem::Open(const device_player::SoundStreamRequest& request,
                                 std::unique_ptr<device_player::SoundStream>* stream) {
  std::lock_guard<std::mutex> guard(mutex);
  if (openError != 0) return openError;
  if (request.outputChannels > 0 && !hasOutput) return -9996;
  if (request.inputChannels > 0 && !hasInput) return -9996;
  requests.push_back(request);
  ++open;
  *stream = std::make_unique<FakeStream>(*this, startError);
  return 0;
}

class FakeSoundClock final : public device_player::SoundClock {
 public:
  FakeSoundClock() { previous_ = device_player::SetSoundClock(this); }
  ~FakeSoundClock() override { device_player::SetSoundClock(previous_); }
  FakeSoundClock(const FakeSoundClock&) = delete;
  FakeSoundClock& operator=(const FakeSoundClock&) = delete;

  int64_t NowMs() override {
    std::lock_guard<std::mutex> guard(mutex_);
    return now_;
  }
  // Moves the clock by the sleep, after waiting while the gate is closed.
  void SleepMs(int64_t ms) override {
    std::unique_lock<std::mutex> lock(mutex_);
    sleeps_.push_back(ms);
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
    now_ += ms;
  }
  void advance(int64_t ms) {
    std::lock_guard<std::mutex> guard(mutex_);
    now_ += ms;
  }
  void holdSleeps(bool hold) {
    std::lock_guard<std::mutex> guard(mutex_);
    open_ = !hold;
    changed_.notify_all();
  }
  std::vector<int64_t> sleeps() {
    std::lock_guard<std::mutex> guard(mutex_);
    return sleeps_;
  }
  // Waits (at most 20 s) until `count` sleeps were asked for.
  bool waitForSleeps(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return sleeps_.size() >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int64_t now_ = 100000;
  bool open_ = true;
  std::vector<int64_t> sleeps_;
  device_player::SoundClock* previous_ = nullptr;
};

// A clock that runs `factor` times faster than the steady clock, its sleeps a
// `factor`th of their time: a wait of the player's seconds passes in a fraction of
// them while the order of its paced steps stays as it is.
class FastSoundClock final : public device_player::SoundClock {
 public:
  explicit FastSoundClock(int64_t factor) : factor_(factor) { previous_ = device_player::SetSoundClock(this); }
  ~FastSoundClock() override { device_player::SetSoundClock(previous_); }
  FastSoundClock(const FastSoundClock&) = delete;
  FastSoundClock& operator=(const FastSoundClock&) = delete;

  int64_t NowMs() override {
    const auto real = std::chrono::steady_clock::now() - begun_;
    return std::chrono::duration_cast<std::chrono::microseconds>(real).count() * factor_ / 1000;
  }
  void SleepMs(int64_t ms) override { std::this_thread::sleep_for(std::chrono::microseconds(ms * 1000 / factor_)); }

 private:
  const int64_t factor_;
  const std::chrono::steady_clock::time_point begun_ = std::chrono::steady_clock::now();
  device_player::SoundClock* previous_ = nullptr;
};

}  // namespace fakesound
