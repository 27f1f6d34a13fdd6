// The sound library behind a thin interface: the PortAudio calls the player makes
// (start and end, default devices, streams, error texts). The plugin uses PortAudio;
// tests put a fake device in its place to drive the callbacks themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace device_player {

// PortAudio's callback shape: 0 continue, 1 complete.
using SoundCallback = int (*)(const void* input, void* output, unsigned long frames, void* user);

// The last error of the host API; api -1 and code 0 when there is none.
struct HostError {
  long api = -1;
  long code = 0;
  std::string text = "<null>";
};

struct SoundDeviceInfo {
  int index = -1;             // -1: no such default device
  bool hasInfo = false;
  std::string name = "<null>";
  int maxInputChannels = 0;
  int maxOutputChannels = 0;
  double defaultSampleRate = 0;
  double defaultLowInputLatency = 0.02;
  std::string hostApi = "<null>";
};

struct SoundStreamRequest {
  int inputChannels = 0;       // input from the default input device
  int outputChannels = 0;      // output to the default output device
  int sampleRate = 8000;
  unsigned long framesPerBuffer = 0;  // 0: left to the library
  double inputLatency = 0;     // input only
  SoundCallback callback = nullptr;
  void* user = nullptr;
};

// An open stream; closed when destroyed.
class SoundStream {
 public:
  virtual ~SoundStream() = default;
  virtual int Start() = 0;
  virtual int Stop() = 0;
  virtual int Abort() = 0;
  virtual bool IsActive() = 0;
};

class SoundSystem {
 public:
  virtual ~SoundSystem() = default;
  virtual int Initialize() = 0;  // 0 or an error code
  virtual void Terminate() = 0;
  virtual std::string ErrorText(int code) = 0;
  virtual HostError LastHostError() = 0;
  virtual int DeviceCount() = 0;
  virtual int HostApiCount() = 0;
  virtual SoundDeviceInfo DefaultOutput() = 0;
  virtual SoundDeviceInfo DefaultInput() = 0;
  // 0 and the stream, or an error code.
  virtual int Open(const SoundStreamRequest& request, std::unique_ptr<SoundStream>* stream) = 0;
};

// PortAudio unless a test device is set.
SoundSystem& CurrentSoundSystem();
// Sets the device (nullptr: PortAudio again); returns the previous one.
SoundSystem* SetSoundSystem(SoundSystem* system);

// The process-wide count of sound users: the first user starts the library (and is
// counted only when that worked), the last one to leave ends it. 0 or the error.
int AcquirePortAudio();
void ReleasePortAudio();
int PortAudioUsers();

// "%s: no default output device ..." / "%s: output device index=..." / "... info
// unavailable", for an output that could not be opened.
void LogOutputDeviceDiagnostics(const char* prefix);
// The same for the default input device.
void LogInputDeviceDiagnostics(const char* prefix);

}  // namespace device_player
