// The app's own talk: "switchInputAudio" opens the default input device (mono
// 16-bit, 20 ms callbacks at the talk rate) and feeds the talk path; the app's
// microphone always takes the talk from a page-share owner.
#include <algorithm>
#include <cstring>
#include <thread>

#include "device_player/ruv_device.h"
#include "device_player/sound_clock.h"
#include "plugin/player_log.h"

namespace device_player {

namespace {

constexpr int kLiveRateChecks = 50;
constexpr int64_t kLiveRateCheckMs = 20;

void Reply(const player::MicrophoneEventCallback& reply, const char* event, int64_t value) {
  if (reply) reply(event, value);
}

}  // namespace

bool RUVDevice::SwitchInputAudio(bool on, player::MicrophoneEventCallback reply) {
  if (!on) {
    if (micStream != nullptr) CloseMicrophone();
    Reply(reply, "CloseAudioInputOK", 1);
    return true;
  }
  player::TalkPreemptedCallback preempted;
  std::string preempted_id;
  {
    std::lock_guard<std::mutex> guard(talk.talkMutex);
    if (talk.talkOwned != 0) {
      preempted = std::move(talk.talkPreempted);
      preempted_id = std::exchange(talk.talkOwnerId, std::string());
      talk.talkOwned = 0;
      talk.talkPreempted = nullptr;
      CloseTalkEncoder();
      talk.talkPreemptingId = preempted_id;
      talk.talkPreemptingThread = std::this_thread::get_id();
    }
    appTalkActive = 1;
    talk.micEvents = reply;
    talk.talkStalled = 0;
  }
  if (!preempted_id.empty()) {
    if (preempted) preempted();
    {
      std::lock_guard<std::mutex> guard(talk.talkMutex);
      talk.talkPreemptingId.clear();
      talk.talkPreemptingThread = std::thread::id();
    }
    talk.talkPreemptDone.notify_all();
  }
  {
    std::lock_guard<std::mutex> guard(talk.talkPcmMutex);
    if (!EnsureTalkCoder()) {
      PLAYER_LOG(warn, "AudioInput talk coder unavailable");  // the callback then drops the samples
    }
  }
  if (micStream != nullptr || !LiveSourceRef()) {
    if (LiveSourceRef()) {
      Reply(reply, "AudioInputAlreadyOpened", 1);
      return true;
    }
    Reply(reply, "AudioInputErr.client_ptr.nullptr", -2);
    appTalkActive = 0;
    return false;
  }
  SoundSystem& system = CurrentSoundSystem();
  const int started = AcquirePortAudio();
  if (started != 0) {
    Reply(reply, "AudioInputErr.portaudio.init", -1);
    const HostError host = system.LastHostError();
    PLAYER_LOG(error, "AudioInputErr initialize:%s hostError(api=%ld code=%ld text=%s)",
               system.ErrorText(started).c_str(), host.api, host.code, host.text.c_str());
    appTalkActive = 0;
    return false;
  }
  const SoundDeviceInfo device = system.DefaultInput();
  if (device.index < 0) {
    LogInputDeviceDiagnostics("AudioInput no default input device");
    ReleasePortAudio();
    Reply(reply, "NoAudioInputDevice", -1);
    appTalkActive = 0;
    return false;
  }
  int32_t live_rate = 0;
  for (int check = 0;; ++check) {
    {
      std::lock_guard<std::mutex> guard(liveAudioQueue.mutex);
      live_rate = liveAudioQueue.sampleRate;
    }
    if (live_rate > 0 || audioOn[0] == 0 || check >= kLiveRateChecks) break;
    CurrentSoundClock().SleepMs(kLiveRateCheckMs);
  }
  const int32_t device_rate = description.Snapshot()->audioRate;
  const int32_t rate = device_rate == 16000 || live_rate == 16000 ? 16000 : 8000;
  const unsigned long frames_per_callback = rate == 16000 ? 320 : 160;
  {
    std::lock_guard<std::mutex> guard(talk.talkPcmMutex);
    talk.talkSampleRate = rate;
  }
  PLAYER_LOG(info,
             "AudioInput sample_rate:%d preferred_sample_rate:%d live_sample_rate:%d frame_size:%zu input_device:%s "
             "default_sample_rate:%.0f host_api:%s",
             rate, device_rate, live_rate, talk.talkChunkBytes, device.name.c_str(), device.defaultSampleRate,
             device.hostApi.c_str());
  {
    std::lock_guard<std::mutex> guard(talk.talkPcmMutex);
    if (talk.talkPcmBuffer.empty()) talk.talkPcmBuffer.assign(kTalkPayloadBytes, 0);
    ResetTalkRing();
  }
  StartTalkSender();
  SoundStreamRequest request;
  request.inputChannels = 1;
  request.sampleRate = rate;
  request.framesPerBuffer = frames_per_callback;
  request.inputLatency = device.hasInfo ? device.defaultLowInputLatency : 0.02;
  request.callback = &RUVDevice::MicrophoneCallback;
  request.user = this;
  talk.micState = 0;
  const char* step = "open";
  int error = system.Open(request, &micStream);
  if (error == 0) {
    step = "start";
    error = micStream->Start();
  }
  if (error == 0) {
    Reply(reply, "AudioInputOK", 1);
    return true;
  }
  StopTalkSender();
  {
    std::lock_guard<std::mutex> guard(talk.talkPcmMutex);
    if (talk.talkRingReady != 0) ring_buffer_deinit(&talk.talkRing);
    talk.talkRingReady = 0;
  }
  micStream.reset();
  LogInputDeviceDiagnostics("AudioInput open failed");
  const HostError host = system.LastHostError();
  PLAYER_LOG(error,
             "AudioInputErr step:%s error:%s sample_rate:%d frames_per_callback:%lu hostError(api=%ld code=%ld "
             "text=%s)",
             step, system.ErrorText(error).c_str(), rate, frames_per_callback, host.api, host.code, host.text.c_str());
  ReleasePortAudio();
  Reply(reply, "AudioInputErr", -1);
  appTalkActive = 0;
  return false;
}

int RUVDevice::MicrophoneCallback(const void* input, void*, unsigned long frames, void* user) {
  auto* d = static_cast<RUVDevice*>(user);
  if (d == nullptr || d->talk.micState == -1) return 1;
  TalkState& t = d->talk;
  if (input == nullptr || !t.talkCoder || t.talkPcmBuffer.empty() || t.talkRingReady == 0 || frames == 0 ||
      !d->LiveSourceRef()) {
    return 0;
  }
  const size_t bytes = std::min<size_t>(static_cast<size_t>(frames) * 2, t.talkScratch.size());
  std::memcpy(t.talkScratch.data(), input, bytes);
  ApplyPcmGain(reinterpret_cast<int16_t*>(t.talkScratch.data()), bytes / 2, d->micGain.load());
  ring_buffer_write(&t.talkRing, t.talkScratch.data(), bytes);
  d->EncodeTalkRing();
  return 0;
}

void RUVDevice::CloseMicrophone() {
  talk.micState = -1;
  if (micStream != nullptr) {
    micStream->Stop();
    while (micStream->IsActive()) CurrentSoundClock().SleepMs(10);
    micStream.reset();
    ReleasePortAudio();
  }
  talk.micState = 0;
  {
    std::lock_guard<std::mutex> guard(talk.talkMutex);
    appTalkActive = 0;
    talk.micEvents = nullptr;
  }
  CloseTalkEncoder();
}

}  // namespace device_player
