/*
 * Feeds 16-bit PCM through SoundTouch as floats and turns the result back into 16-bit samples.
 * Prepare comes before Put and Receive, which use its channel count to convert frames to samples;
 * floats_ is scratch space for both.
 */
#include "device_player/time_stretch.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>

namespace device_player {

struct TimeStretch::Processor {
  soundtouch::SoundTouch touch;
};

TimeStretch::TimeStretch() : processor_(std::make_unique<Processor>()) {}
// Defined here because unique_ptr needs the complete Processor to delete it.
TimeStretch::~TimeStretch() = default;

void TimeStretch::Reset() {
  processor_->touch.clear();
  sampleRate = 0;
  channels = 1;
  tempo = 1.0;
  active = false;
  output.clear();
}

void TimeStretch::Prepare(int32_t rate, int32_t channel_count, double new_tempo) {
  soundtouch::SoundTouch& touch = processor_->touch;
  // Samples queued in the old format would be misread in the new one, so they are dropped; a tempo
  // change alone keeps them.
  if (!active || sampleRate != rate || channels != channel_count) {
    touch.clear();
    touch.setSampleRate(static_cast<unsigned>(rate));
    touch.setChannels(static_cast<unsigned>(channel_count));
    touch.setPitchSemiTones(0);
    sampleRate = rate;
    channels = channel_count;
  }
  // Compared with the tempo last applied, so 1.00005 after 1.0 is skipped, but slow drift still
  // takes effect once it adds up to more than 0.0001.
  if (!active || std::fabs(tempo - new_tempo) > 0.0001) {
    touch.setTempo(new_tempo);
    tempo = new_tempo;
  }
  active = true;
}

void TimeStretch::Put(const int16_t* samples, size_t frames) {
  const size_t count = frames * static_cast<size_t>(channels);
  floats_.resize(count);
  for (size_t i = 0; i < count; ++i) floats_[i] = static_cast<float>(samples[i]) / 32768.0f;
  processor_->touch.putSamples(floats_.data(), static_cast<unsigned>(frames));
}

size_t TimeStretch::FramesReady() const { return processor_->touch.numSamples(); }

size_t TimeStretch::Receive() {
  const size_t ready = FramesReady();
  // The buffer grows but does not shrink here, so samples past the returned frame count are stale.
  const size_t count = std::max<size_t>(4096, ready * static_cast<size_t>(channels));
  if (output.size() < count) output.resize(count);
  floats_.resize(output.size());
  const size_t frames = processor_->touch.receiveSamples(
      floats_.data(), static_cast<unsigned>(std::min(ready, output.size() / static_cast<size_t>(channels))));
  for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) {
    // A float of 1.0 scales to 32768, one past the int16_t range, and is clamped to 32767.
    output[i] = static_cast<int16_t>(std::clamp(std::lround(floats_[i] * 32768.0f), -32768L, 32767L));
  }
  return frames;
}

}  // namespace device_player
