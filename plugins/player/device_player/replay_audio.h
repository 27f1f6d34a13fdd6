// The sound of card, local and cloud replays: read, decode, stretch for the replay
// speed without a change of pitch, and queue for the loop's output stream, keeping
// the sound within its lead of the picture.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "device_player/audio_output_queue.h"
#include "device_player/session_tables.h"
#include "device_player/sound_system.h"
#include "device_player/time_stretch.h"
#include "p2p/app_source.h"

namespace device_player {

// What a replay loop keeps for its sound between passes. An output still open when
// it ends is closed, and its hold on the sound library released, with it.
struct ReplayAudio {
  ReplayAudio() = default;
  ~ReplayAudio();
  ReplayAudio(const ReplayAudio&) = delete;
  ReplayAudio& operator=(const ReplayAudio&) = delete;

  app_source_frame frame;  // reused for every read
  bool pending = false;    // read but not yet played
  std::unique_ptr<app_voice_coder, app_voice_coder_deleter> coder;
  uint8_t lastType = 0;
  std::vector<uint8_t> pcm = std::vector<uint8_t>(64000);
  std::unique_ptr<SoundStream> stream;
  AudioOutputQueue queue;
  TimeStretch stretch;
};

struct ReplayAudioStep {
  const char* label = "Local replay";
  int32_t targetMs = 100;       // stop reading at this much queued
  int64_t videoMs = -1;         // the picture's position; negative: unknown
  int32_t leadMs = 180;         // how far the sound may run ahead of the picture
  double speed = 1.0;
  int32_t channelMode = 1;      // 2: stereo
  bool stretch = true;          // false: no time stretch (the state is not used)
};

// Plays what the replay's sound needs now; clears `sound_on` when the sound cannot
// play (no coder, no sound library, no output).
void PumpReplayAudio(app_source* source, ReplayAudio& audio, std::atomic<uint8_t>& sound_on, const ReplayAudioStep& step);
// The rate a replayed frame's decoder is made with: the head's rate field, else 16000
// for types 12, 13 and 15 and 8000 for the others.
int32_t ReplayDecodeRate(const media::DeviceFrameHead& head);
// Closes the stream (aborted, closed, sound library left) and empties the queue.
void CloseReplayAudio(std::unique_ptr<SoundStream>& stream, AudioOutputQueue& queue);
// The tempo for the requested speed: the picture's real progress when it lags,
// never below a quarter.
double EffectiveAudioSpeed(double requested, int64_t played_ms, int64_t start_ms, int64_t now_ms);

}  // namespace device_player
