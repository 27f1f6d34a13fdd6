// The sound library itself: PortAudio's default devices and streams.
#include <portaudio.h>

#include "device_player/sound_system.h"

namespace device_player {

namespace {

std::string TextOrNull(const char* text) { return text != nullptr ? text : "<null>"; }

class PortAudioStream final : public SoundStream {
 public:
  explicit PortAudioStream(PaStream* stream) : stream_(stream) {}
  ~PortAudioStream() override { Pa_CloseStream(stream_); }
  PortAudioStream(const PortAudioStream&) = delete;
  PortAudioStream& operator=(const PortAudioStream&) = delete;
  int Start() override { return Pa_StartStream(stream_); }
  int Stop() override { return Pa_StopStream(stream_); }
  int Abort() override { return Pa_AbortStream(stream_); }
  bool IsActive() override { return Pa_IsStreamActive(stream_) == 1; }

 private:
  PaStream* stream_;
};

struct CallbackBridge {
  static int Call(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                  PaStreamCallbackFlags, void* user) {
    const auto* request = static_cast<const SoundStreamRequest*>(user);
    return request->callback(input, output, frames, request->user);
  }
};

SoundDeviceInfo Describe(PaDeviceIndex index) {
  SoundDeviceInfo info;
  if (index == paNoDevice || index < 0) return info;
  info.index = index;
  const PaDeviceInfo* device = Pa_GetDeviceInfo(index);
  if (device == nullptr) return info;
  info.hasInfo = true;
  info.name = TextOrNull(device->name);
  info.maxInputChannels = device->maxInputChannels;
  info.maxOutputChannels = device->maxOutputChannels;
  info.defaultSampleRate = device->defaultSampleRate;
  info.defaultLowInputLatency = device->defaultLowInputLatency;
  const PaHostApiInfo* api = Pa_GetHostApiInfo(device->hostApi);
  if (api != nullptr) info.hostApi = TextOrNull(api->name);
  return info;
}

class PortAudioSystem final : public SoundSystem {
 public:
  int Initialize() override { return Pa_Initialize(); }
  void Terminate() override { Pa_Terminate(); }
  std::string ErrorText(int code) override { return TextOrNull(Pa_GetErrorText(code)); }
  HostError LastHostError() override {
    HostError error;
    const PaHostErrorInfo* info = Pa_GetLastHostErrorInfo();
    if (info == nullptr) return error;
    error.api = info->hostApiType;
    error.code = info->errorCode;
    error.text = TextOrNull(info->errorText);
    return error;
  }
  int DeviceCount() override { return Pa_GetDeviceCount(); }
  int HostApiCount() override { return Pa_GetHostApiCount(); }
  SoundDeviceInfo DefaultOutput() override { return Describe(Pa_GetDefaultOutputDevice()); }
  SoundDeviceInfo DefaultInput() override { return Describe(Pa_GetDefaultInputDevice()); }

  int Open(const SoundStreamRequest& request, std::unique_ptr<SoundStream>* stream) override {
    // PortAudio keeps the user pointer for the stream's life: the request lives in
    // the stream object.
    auto owned = std::make_unique<OwnedRequestStream>(request);
    PaStream* pa = nullptr;
    PaError error = paNoError;
    if (request.inputChannels > 0) {
      const PaDeviceIndex device = Pa_GetDefaultInputDevice();
      if (device == paNoDevice) return paDeviceUnavailable;
      PaStreamParameters input{};
      input.device = device;
      input.channelCount = request.inputChannels;
      input.sampleFormat = paInt16;
      input.suggestedLatency = request.inputLatency;
      error = Pa_OpenStream(&pa, &input, nullptr, request.sampleRate, request.framesPerBuffer, paClipOff,
                            &CallbackBridge::Call, &owned->request);
    } else {
      error = Pa_OpenDefaultStream(&pa, 0, request.outputChannels, paInt16, request.sampleRate,
                                   request.framesPerBuffer == 0 ? paFramesPerBufferUnspecified : request.framesPerBuffer,
                                   &CallbackBridge::Call, &owned->request);
    }
    if (error != paNoError) return error;
    owned->stream = std::make_unique<PortAudioStream>(pa);
    *stream = std::move(owned);
    return 0;
  }

 private:
  struct OwnedRequestStream final : SoundStream {
    explicit OwnedRequestStream(const SoundStreamRequest& r) : request(r) {}
    int Start() override { return stream->Start(); }
    int Stop() override { return stream->Stop(); }
    int Abort() override { return stream->Abort(); }
    bool IsActive() override { return stream->IsActive(); }
    SoundStreamRequest request;
    std::unique_ptr<PortAudioStream> stream;
  };
};

}  // namespace

SoundSystem& PortAudioSoundSystem() {
  static PortAudioSystem system;
  return system;
}

}  // namespace device_player
