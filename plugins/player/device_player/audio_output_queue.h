// Decoded sound waiting for an output stream: PCM blocks, oldest first, with the
// live time limit. The caller holds `mutex` around PushLive, BufferedMs and Drain.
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

  // Appends a copy; while more than `limit_ms` is held (0: no limit) the oldest
  // blocks go.
  void PushLive(const uint8_t* pcm, size_t bytes, int32_t limit_ms);
  int32_t BufferedMs() const;
  void Drain() { blocks.clear(); }
  // Lock held: inactive, no rate, nothing queued.
  void ResetLocked();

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

// The live sound output until the sound library joins: it opens at the queue's
// rate and takes (and discards) whatever the queue holds, so that the loop decodes
// and records sound as it will with a real output.
class DiscardingSoundOutput {
 public:
  [[nodiscard]] bool Open(AudioOutputQueue& queue);
  bool isOpen() const { return queue_ != nullptr; }
  // Takes what the queue holds (the caller holds the queue's mutex).
  void Consume();
  void Close() { queue_ = nullptr; }

 private:
  AudioOutputQueue* queue_ = nullptr;
};

}  // namespace device_player
