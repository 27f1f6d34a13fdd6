// The sound devices of this machine for a receiving peer: listing the inputs and
// outputs, playing received sound on one output at a volume, and capturing a
// microphone (echo cancellation, noise suppression and gain control) into a local
// audio source that a peer connection sends.
//
// Threads: `AudioOutput::onAudioData` is called on the library's threads (it is a
// remote track's sink); the rest may be called from any one thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rtc/peer.h"

namespace rtc {

struct MediaDeviceInfo {
  std::string kind;      // "audioinput" or "audiooutput"
  std::string deviceId;  // stable while the device is present
  std::string label;
};

struct MicrophoneConstraints {
  std::string deviceId;  // empty: the default input
  bool echoCancellation = true;
  bool noiseSuppression = true;
  bool autoGainControl = true;
};

// Plays the PCM a remote audio track hands it on one output.
class AudioOutput : public AudioSink {
 public:
  // 0.0 to 1.5; values outside are clamped.
  virtual void setVolume(double volume) = 0;
  // Moves playback to another output (empty: the default one). False when that output
  // cannot be opened; playback then stays where it was.
  [[nodiscard]] virtual bool setDevice(const std::string& deviceId) = 0;
};

// Captures until destroyed: 10 ms blocks of 48 kHz mono go to the source given.
class MicrophoneCapture {
 public:
  virtual ~MicrophoneCapture() = default;
};

class AudioDevices {
 public:
  virtual ~AudioDevices() = default;
  virtual std::vector<MediaDeviceInfo> listDevices() = 0;
  // Null, with `error` set when given, when the output cannot be opened.
  virtual std::shared_ptr<AudioOutput> createOutput(const std::string& deviceId, std::string* error) = 0;
  // Null, with `error` set when given, when the input cannot be opened. The echo
  // canceller takes what this object's outputs play as its reference.
  virtual std::unique_ptr<MicrophoneCapture> startMicrophone(const MicrophoneConstraints& constraints,
                                                            std::shared_ptr<AudioSource> source,
                                                            std::string* error) = 0;
};

// The devices over the media framework; null when the framework or an element it needs
// is missing.
std::shared_ptr<AudioDevices> makeAudioDevices();

}  // namespace rtc
