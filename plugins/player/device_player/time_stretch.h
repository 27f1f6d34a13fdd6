// Tempo change without a change of pitch for replayed sound (SoundTouch), on 16-bit
// interleaved PCM.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace device_player {

class TimeStretch {
 public:
  TimeStretch();
  ~TimeStretch();
  TimeStretch(const TimeStretch&) = delete;
  TimeStretch& operator=(const TimeStretch&) = delete;

  // Processor cleared; rate 0, mono, tempo 1, inactive, no output kept.
  void Reset();
  // Sets the processor up for `tempo` at the rate and channels (re-set when they
  // change); the block that follows is stretched.
  void Prepare(int32_t rate, int32_t channels, double tempo);
  void Put(const int16_t* samples, size_t frames);
  size_t FramesReady() const;
  // Receives up to the frames ready into `output` (interleaved); the frame count.
  size_t Receive();

  bool active = false;
  int32_t sampleRate = 0;
  int32_t channels = 1;
  double tempo = 1.0;
  std::vector<int16_t> output;

 private:
  struct Processor;
  std::unique_ptr<Processor> processor_;
  std::vector<float> floats_;
};

}  // namespace device_player
