/*
 * Carries 16-bit PCM from the pushing side to an output stream's callback. Both push methods
 * append copied blocks at the back, and the callback consumes from the front, where a partly
 * played block waits with its offset advanced. Delay is bounded by dropping whole blocks from the
 * front, by milliseconds for live sound and by block count for replay. The volume is applied to
 * the output buffer only, so queued samples stay unscaled.
 */
#include "device_player/audio_output_queue.h"

#include <algorithm>
#include <cstring>

#include "device_player/sound_clock.h"
#include "plugin/player_log.h"

namespace device_player {

void ApplyPcmGain(int16_t* samples, size_t count, float gain) {
  if (samples == nullptr || count == 0 || (gain > 0.999f && gain < 1.001f)) return;
  for (size_t i = 0; i < count; ++i) {
    const float scaled = static_cast<float>(samples[i]) * gain;
    // Clamped as 32-bit before narrowing, so loud samples saturate and do not wrap: 20000 at gain
    // 2.0 is 40000 and becomes 32767.
    samples[i] = static_cast<int16_t>(std::clamp(static_cast<int32_t>(scaled), -32768, 32767));
  }
}

int AudioOutputQueue::OutputCallback(const void*, void* output, unsigned long frames, void* user) {
  auto* queue = static_cast<AudioOutputQueue*>(user);
  if (queue == nullptr || !queue->active) return 1;
  auto* out = static_cast<uint8_t*>(output);
  const size_t wanted = static_cast<size_t>(frames) * (queue->channels == 2 ? 4 : 2);
  // Silence goes in first, so whatever the queue cannot fill needs no further handling.
  std::memset(out, 0, wanted);
  size_t written = 0;
  {
    std::lock_guard<std::mutex> guard(queue->mutex);
    written = queue->CopyOutLocked(out, wanted);
    if (written < wanted && queue->label != nullptr) {
      const int64_t now = SoundNowMs();
      if (now - queue->lastUnderrunLogMs >= 1000) {
        queue->lastUnderrunLogMs = now;
        PLAYER_LOG(warn, "%s audio underrun requested=%zu written=%zu queue=%zu sample_rate=%d", queue->label, wanted,
                   written, queue->blocks.size(), queue->sampleRate);
      }
    }
  }
  // Read anew for each buffer, so a volume change is heard from the next callback on.
  const float gain = queue->volume != nullptr ? queue->volume->load() : queue->defaultVolume;
  if (written >= 2) ApplyPcmGain(reinterpret_cast<int16_t*>(out), written / 2, gain);
  return 0;
}

size_t AudioOutputQueue::CopyOutLocked(uint8_t* out, size_t wanted) {
  size_t written = 0;
  while (written < wanted && !blocks.empty()) {
    Block& block = blocks.front();
    // With two blocks of 600 bytes and 960 wanted, the first gives 600 and is freed; the second
    // gives 360 and stays with offset 360.
    const size_t n = std::min(wanted - written, block.pcm.size() - block.offset);
    std::memcpy(out + written, block.pcm.data() + block.offset, n);
    written += n;
    block.offset += n;
    if (block.offset >= block.pcm.size()) blocks.pop_front();
  }
  return written;
}

void AudioOutputQueue::PushLive(const uint8_t* pcm, size_t bytes, int32_t limit_ms) {
  if (pcm == nullptr || bytes == 0) return;
  blocks.push_back(Block{std::vector<uint8_t>(pcm, pcm + bytes), 0});
  lastEnqueueMs = SoundNowMs();
  // Whole blocks go, so a new block that alone exceeds the limit is dropped too. Without a sample
  // rate BufferedMs is 0 and nothing is trimmed.
  while (limit_ms != 0 && BufferedMs() > limit_ms && !blocks.empty()) {
    blocks.pop_front();
    const int64_t now = SoundNowMs();
    if (now - lastTrimLogMs >= 1000) {
      PLAYER_LOG(warn, "%s live audio buffer trim buffered_ms=%d queue=%zu sample_rate=%d",
                 label != nullptr ? label : "Live", BufferedMs(), blocks.size(), sampleRate);
      lastTrimLogMs = now;
    }
  }
}

void AudioOutputQueue::PushReplay(const uint8_t* pcm, size_t bytes, size_t max_blocks) {
  if (pcm == nullptr || bytes == 0) return;
  std::lock_guard<std::mutex> guard(mutex);
  // Playing time of this block: 640 bytes of mono at 16000 Hz are 20 ms.
  const int64_t expected =
      sampleRate > 0 ? static_cast<int64_t>(bytes * 1000 / (FrameBytes() * static_cast<size_t>(sampleRate))) : 0;
  const int64_t now = SoundNowMs();
  const int64_t delta = now - lastEnqueueMs;
  // For 20 ms blocks, gaps above 50 ms or below 10 ms are logged. The first block after a reset
  // has no predecessor and is not judged.
  if (label != nullptr && lastEnqueueMs > 0 && expected > 0 &&
      (delta > std::max(2 * expected, expected + 30) || delta < std::max<int64_t>(expected / 2, 1))) {
    PLAYER_LOG(warn, "%s audio enqueue jitter delta=%lldms expected=%lldms pcm=%zub queue_before=%zu sample_rate=%d",
               label, static_cast<long long>(delta), static_cast<long long>(expected), bytes, blocks.size(),
               sampleRate);
  }
  lastEnqueueMs = now;
  blocks.push_back(Block{std::vector<uint8_t>(pcm, pcm + bytes), 0});
  while (blocks.size() > max_blocks) {
    blocks.pop_front();
    if (label != nullptr && now - lastTrimLogMs >= 1000) {
      PLAYER_LOG(warn, "%s audio queue trim queue=%zu max=%zu pcm=%zub sample_rate=%d", label, blocks.size(),
                 max_blocks, bytes, sampleRate);
      lastTrimLogMs = now;
    }
  }
}

int32_t AudioOutputQueue::BufferedMs() const {
  if (sampleRate <= 0) return 0;
  size_t bytes = 0;
  // Only the unplayed rest of a block counts.
  for (const Block& block : blocks) bytes += block.pcm.size() - block.offset;
  return static_cast<int32_t>(bytes * 1000 / (FrameBytes() * static_cast<size_t>(sampleRate)));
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

}  // namespace device_player
