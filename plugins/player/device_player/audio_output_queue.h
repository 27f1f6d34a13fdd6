// Decoded sound waiting for an output stream: PCM blocks, oldest first, drained by
// the stream's callback. PushLive, BufferedMs and Drain expect the caller to hold
// `mutex`; PushReplay and OutputCallback take it themselves.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace device_player {

class AudioOutputQueue {
 public:
  struct Block {
    std::vector<uint8_t> pcm;
    size_t offset = 0;
  };

  // The output stream's callback (user data: the queue): plays the queued PCM with
  // the volume, silence where the queue runs dry; 1 (complete) while inactive.
  static int OutputCallback(const void* input, void* output, unsigned long frames, void* queue);
  // Appends a copy; while more than `limit_ms` is held (0: no limit) the oldest
  // blocks go, with one trim line a second.
  void PushLive(const uint8_t* pcm, size_t bytes, int32_t limit_ms);
  // Appends a copy (locking), with the jitter line, keeping at most `max_blocks`.
  void PushReplay(const uint8_t* pcm, size_t bytes, size_t max_blocks);
  int32_t BufferedMs() const;
  // Lock held: copies up to `wanted` bytes from the oldest blocks on, freeing the
  // finished ones; the bytes copied.
  size_t CopyOutLocked(uint8_t* out, size_t wanted);
  void Drain() { blocks.clear(); }
  // Lock held: inactive, no rate, mono, no times, nothing queued.
  void ResetLocked();
  size_t FrameBytes() const { return channels == 2 ? 4 : 2; }

  std::mutex mutex;
  std::deque<Block> blocks;
  bool active = false;
  const char* label = nullptr;
  int32_t sampleRate = 0;
  int32_t channels = 1;
  int64_t lastEnqueueMs = 0;
  int64_t lastUnderrunLogMs = 0;
  int64_t lastTrimLogMs = 0;
  const std::atomic<float>* volume = nullptr;
  float defaultVolume = 1.0f;
};

// Multiplies each sample by the gain, truncated toward zero and kept within 16 bits;
// a gain within 0.999..1.001 changes nothing.
void ApplyPcmGain(int16_t* samples, size_t count, float gain);

}  // namespace device_player
