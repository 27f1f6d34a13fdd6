// The live sound's output stream: the default output device, mono 16-bit at the
// live queue's rate, fed by the queue's callback. Open and Close are called
// without the queue's mutex held (stopping waits for a running callback).
#pragma once

#include <memory>

#include "device_player/audio_output_queue.h"
#include "device_player/sound_system.h"

namespace device_player {

class LiveSoundOutput {
 public:
  LiveSoundOutput() = default;
  ~LiveSoundOutput() { Close(); }
  LiveSoundOutput(const LiveSoundOutput&) = delete;
  LiveSoundOutput& operator=(const LiveSoundOutput&) = delete;

  // Starts the sound library, stores `rate` in the queue and opens and starts the
  // stream. False (every failure logged) when live sound cannot play.
  [[nodiscard]] bool Open(AudioOutputQueue& queue, int rate);
  bool isOpen() const { return stream_ != nullptr; }
  // Stops and closes an open stream and leaves the sound library.
  void Close();

 private:
  std::unique_ptr<SoundStream> stream_;
};

}  // namespace device_player
