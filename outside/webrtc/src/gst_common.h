// Shared helpers of the GStreamer peer: owned element references, element creation
// and the marker of threads that run inside one of our callbacks.
#pragma once

#ifndef GST_USE_UNSTABLE_API
#define GST_USE_UNSTABLE_API
#endif
#include <gst/gst.h>

#include <memory>
#include <string>

namespace rtc::detail {

struct GstObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) gst_object_unref(object);
  }
};
template <class T>
using GstRef = std::unique_ptr<T, GstObjectUnref>;

struct CapsUnref {
  void operator()(GstCaps* caps) const {
    if (caps != nullptr) gst_caps_unref(caps);
  }
};
using CapsRef = std::unique_ptr<GstCaps, CapsUnref>;

// An element of the named factory, or null when the plugin is missing.
GstElement* makeElement(const char* factory);

// Whether this thread is inside a call from the library into user code: a teardown
// asked for there must not wait for the library's own threads.
bool insideCallback();

class CallbackScope {
 public:
  CallbackScope();
  ~CallbackScope();
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;

 private:
  bool previous_;
};

// Sets the pipeline to NULL and drops the reference; off a library thread when
// called from inside a callback.
void tearDownPipeline(GstElement* pipeline);

// RTP caps of a codec name ("VP8", "OPUS"); null for other names.
CapsRef rtpCapsOf(const std::string& codec);

constexpr int kVp8PayloadType = 96;
constexpr int kOpusPayloadType = 97;

}  // namespace rtc::detail
