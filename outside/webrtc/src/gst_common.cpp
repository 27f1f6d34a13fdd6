#include "gst_common.h"

#include <thread>

namespace rtc::detail {

namespace {
thread_local bool t_insideCallback = false;
}

GstElement* makeElement(const char* factory) { return gst_element_factory_make(factory, nullptr); }

bool insideCallback() { return t_insideCallback; }

CallbackScope::CallbackScope() : previous_(t_insideCallback) { t_insideCallback = true; }
CallbackScope::~CallbackScope() { t_insideCallback = previous_; }

void tearDownPipeline(GstElement* pipeline) {
  if (pipeline == nullptr) return;
  const auto stop = [pipeline] {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  };
  // A streaming or signalling thread of this pipeline cannot wait for itself.
  if (insideCallback()) {
    std::thread(stop).detach();
  } else {
    stop();
  }
}

CapsRef rtpCapsOf(const std::string& codec) {
  if (codec == "VP8") {
    return CapsRef(gst_caps_from_string("application/x-rtp,media=video,encoding-name=VP8,clock-rate=90000,payload=96"));
  }
  if (codec == "OPUS") {
    return CapsRef(gst_caps_from_string(
        "application/x-rtp,media=audio,encoding-name=OPUS,clock-rate=48000,encoding-params=(string)2,payload=97"));
  }
  return nullptr;
}

}  // namespace rtc::detail
