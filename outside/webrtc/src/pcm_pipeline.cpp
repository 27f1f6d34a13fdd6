/*
 * Builds GStreamer chains and feeds PCM into them. Elements come out of makeElements as owned
 * references, and linkPipeline moves that ownership into a pipeline. The pipeline ends in
 * stopSoundPipeline, which hands the blocking stop to a thread of its own. PcmFeed works beside
 * them, turning blocks of samples into timed buffers.
 */
#include "pcm_pipeline.h"

#include <gst/app/gstappsrc.h>

#include <future>
#include <memory>
#include <thread>

namespace rtc::detail {

std::vector<GstElement*> makeElements(std::initializer_list<const char*> factories, std::string* missing) {
  std::vector<GstElement*> made;
  for (const char* factory : factories) {
    GstElement* element = makeElement(factory);
    if (element == nullptr) {
      for (GstElement* e : made) gst_object_unref(e);
      if (missing != nullptr) *missing = factory;
      return {};
    }
    // A new element is floating; sinking it gives a real reference, which the early return above
    // must drop.
    made.push_back(GST_ELEMENT(gst_object_ref_sink(element)));
  }
  return made;
}

GstElement* linkPipeline(const char* name, const std::vector<GstElement*>& chain) {
  GstElement* pipeline = gst_pipeline_new(name);
  gst_object_ref_sink(pipeline);
  for (GstElement* element : chain) gst_bin_add(GST_BIN(pipeline), element);
  bool linked = true;
  for (size_t i = 1; i < chain.size() && linked; ++i) linked = gst_element_link(chain[i - 1], chain[i]);
  // The bin holds its own references by now, so dropping the pipeline frees the elements too.
  for (GstElement* element : chain) gst_object_unref(element);
  if (!linked) {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return nullptr;
  }
  return pipeline;
}

void stopSoundPipeline(GstElement* pipeline) {
  if (pipeline == nullptr) return;
  // Shared with the thread, which may still set it after the wait here has timed out.
  auto stopped = std::make_shared<std::promise<void>>();
  std::future<void> done = stopped->get_future();
  std::thread([pipeline, stopped] {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    stopped->set_value();
  }).detach();
  if (!insideCallback()) done.wait_for(std::chrono::seconds(2));
}

bool PcmFeed::push(const int16_t* pcm, int32_t sampleRate, size_t channels, size_t frames) {
  bool capsChanged = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Both fields start at 0, so the first block sets the caps.
    capsChanged = sampleRate != rate_ || channels != channels_;
    rate_ = sampleRate;
    channels_ = channels;
  }
  if (capsChanged) {
    CapsRef caps(gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING,
                                     "interleaved", "rate", G_TYPE_INT, sampleRate, "channels", G_TYPE_INT,
                                     static_cast<int>(channels), nullptr));
    gst_app_src_set_caps(GST_APP_SRC(appsrc_), caps.get());
  }
  const size_t bytes = frames * channels * sizeof(int16_t);
  GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
  if (buffer == nullptr) return false;
  gst_buffer_fill(buffer, 0, pcm, bytes);
  // 480 stereo frames at 48000 Hz make 1920 bytes lasting 10 ms; the rate divides, so it must not
  // be 0.
  GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(frames, GST_SECOND, static_cast<guint64>(sampleRate));
  return gst_app_src_push_buffer(GST_APP_SRC(appsrc_), buffer) == GST_FLOW_OK;
}

}  // namespace rtc::detail
