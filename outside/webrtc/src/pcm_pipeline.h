// Pieces shared by the layer's PCM pipelines: making a chain of elements, linking it
// into a pipeline, and feeding 16-bit PCM into an appsrc.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "gst_common.h"

namespace rtc::detail {

// Elements of the named factories, each a reference the caller owns; empty when one is
// missing, with *missing (when given) its factory.
std::vector<GstElement*> makeElements(std::initializer_list<const char*> factories, std::string* missing);

// A new pipeline holding `chain` linked in order; it takes over the caller's
// references to the elements. Null when a link fails.
GstElement* linkPipeline(const char* name, const std::vector<GstElement*>& chain);

// Sets a sound pipeline to NULL and drops the reference, waiting at most 2 s: a device
// whose driver stopped answering (a sound server that dropped its client) can hold
// the stop for ever, and the caller is often the UI thread. Inside one of the
// layer's callbacks it does not wait at all.
void stopSoundPipeline(GstElement* pipeline);

// Interleaved signed 16-bit PCM into an appsrc, whose caps follow a change of rate or
// channel count; the buffers carry their duration.
class PcmFeed {
 public:
  explicit PcmFeed(GstElement* appsrc) : appsrc_(appsrc) {}
  // False when the appsrc did not take the block (stopped, or out of memory).
  [[nodiscard]] bool push(const int16_t* pcm, int32_t sampleRate, size_t channels, size_t frames);

 private:
  GstElement* appsrc_;
  std::mutex mutex_;
  int32_t rate_ = 0;
  size_t channels_ = 0;
};

}  // namespace rtc::detail
