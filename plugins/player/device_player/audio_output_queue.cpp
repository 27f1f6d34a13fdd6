#include "device_player/audio_output_queue.h"

#include <chrono>

#include "plugin/player_log.h"

namespace device_player {

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void AudioOutputQueue::PushLive(const uint8_t* pcm, size_t bytes, int32_t limit_ms) {
  if (pcm == nullptr || bytes == 0) return;
  blocks.push_back(Block{std::vector<uint8_t>(pcm, pcm + bytes), 0});
  lastEnqueueMs = NowMs();
  while (limit_ms != 0 && BufferedMs() > limit_ms && !blocks.empty()) {
    blocks.pop_front();
    const int64_t now = NowMs();
    if (now - lastTrimLogMs >= 1000) {
      PLAYER_LOG(warn, "%s live audio buffer trim buffered_ms=%d queue=%zu sample_rate=%d",
                 label != nullptr ? label : "Live", BufferedMs(), blocks.size(), sampleRate);
      lastTrimLogMs = now;
    }
  }
}

int32_t AudioOutputQueue::BufferedMs() const {
  if (sampleRate <= 0) return 0;
  size_t bytes = 0;
  for (const Block& block : blocks) bytes += block.pcm.size() - block.offset;
  const size_t frame_bytes = channels == 2 ? 4 : 2;
  return static_cast<int32_t>(bytes * 1000 / (frame_bytes * static_cast<size_t>(sampleRate)));
}

void AudioOutputQueue::ResetLocked() {
  active = false;
  sampleRate = 0;
  channels = 1;
  lastEnqueueMs = 0;
  lastUnderrunLogMs = 0;
  lastTrimLogMs = 0;
  blocks.clear();
}

bool DiscardingSoundOutput::Open(AudioOutputQueue& queue) {
  queue_ = &queue;
  return true;
}

void DiscardingSoundOutput::Consume() {
  if (queue_ != nullptr) queue_->Drain();
}

}  // namespace device_player
