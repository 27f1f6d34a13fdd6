#include "microphone_capture.h"

#include <gst/app/gstappsink.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "audio_endpoints.h"
#include "pcm_pipeline.h"

namespace rtc::detail {

namespace {

constexpr const char* kCaptureCaps = "audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=1";
// How long a start waits for the input's first sound or its error.
constexpr auto kFirstSoundWait = std::chrono::seconds(1);

}  // namespace

// Shared by the capture, the app sink's callback and the bus handler: the source, the
// part of a block not yet full, and what the start waits for. It outlives a capture
// whose pipeline stops on a thread of its own.
struct GstMicrophoneCapture::Delivery {
  std::recursive_mutex mutex;  // the source may end the capture from inside its call
  std::shared_ptr<AudioSource> source;
  std::vector<int16_t> partial;

  std::mutex startMutex;
  std::condition_variable started;
  bool sounded = false;
  std::string error;

  void deliver(const int16_t* pcm, size_t frames) {
    {
      std::lock_guard<std::recursive_mutex> lock(mutex);
      if (!source) return;
      const std::shared_ptr<AudioSource> keep = source;  // its call may end the capture
      CallbackScope scope;
      while (frames > 0) {
        const size_t take = std::min(frames, kCaptureBlockFrames - partial.size());
        partial.insert(partial.end(), pcm, pcm + take);
        pcm += take;
        frames -= take;
        if (partial.size() == kCaptureBlockFrames) {
          keep->captureFrame(partial.data(), 16, kCaptureRate, 1, kCaptureBlockFrames);
          partial.clear();
          if (!source) return;
        }
      }
    }
    signal({});
  }
  void signal(const std::string& failure) {
    std::lock_guard<std::mutex> lock(startMutex);
    if (sounded || !error.empty()) return;
    if (failure.empty()) {
      sounded = true;
    } else {
      error = failure;
    }
    started.notify_all();
  }
  void stop() {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    source.reset();
  }
};

std::unique_ptr<GstMicrophoneCapture> GstMicrophoneCapture::start(JackLookout& jack,
                                                                  const MicrophoneConstraints& constraints,
                                                                  const std::string& probeName,
                                                                  std::shared_ptr<AudioSource> source,
                                                                  std::string* error) {
  if (source == nullptr) {
    *error = "no audio source to capture into";
    return nullptr;
  }
  int channels = 0;
  GstElement* input = openAudioEndpoint(jack, AudioDirection::input, constraints.deviceId, &channels, error);
  if (input == nullptr) return nullptr;
  std::string missing;
  std::vector<GstElement*> chain = makeElements({"audioconvert", "audioresample", "capsfilter", "webrtcdsp", "appsink"},
                                                &missing);
  if (chain.empty()) {
    gst_object_unref(input);
    *error = "the element " + missing + " is missing";
    return nullptr;
  }
  chain.insert(chain.begin(), input);
  CapsRef caps(gst_caps_from_string(kCaptureCaps));
  g_object_set(chain[3], "caps", caps.get(), nullptr);
  GstElement* dsp = chain[4];
  const bool cancelEcho = constraints.echoCancellation && !probeName.empty();
  g_object_set(dsp, "echo-cancel", cancelEcho, "noise-suppression", constraints.noiseSuppression, "gain-control",
               constraints.autoGainControl, "delay-agnostic", TRUE, "extended-filter", TRUE, nullptr);
  if (cancelEcho) g_object_set(dsp, "probe", probeName.c_str(), nullptr);
  // Some inputs (JACK's) mark every period as a discontinuity, and the canceller drops
  // what it holds at each one: with periods under 10 ms it would never give a block.
  // A microphone's gap is only a gap, so the blocks go on across it.
  GstRef<GstPad> dspInput(gst_element_get_static_pad(dsp, "sink"));
  gst_pad_add_probe(
      dspInput.get(), GST_PAD_PROBE_TYPE_BUFFER,
      [](GstPad*, GstPadProbeInfo* info, gpointer) {
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT)) {
          buffer = gst_buffer_make_writable(buffer);
          GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_DISCONT);
          GST_PAD_PROBE_INFO_DATA(info) = buffer;
        }
        return GST_PAD_PROBE_OK;
      },
      nullptr, nullptr);
  GstElement* appsink = chain[5];
  g_object_set(appsink, "sync", FALSE, "max-buffers", 8u, "drop", TRUE, nullptr);

  auto delivery = std::make_shared<Delivery>();
  delivery->source = std::move(source);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = [](GstAppSink* sink, gpointer data) {
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (sample == nullptr) return GST_FLOW_OK;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      (*static_cast<std::shared_ptr<Delivery>*>(data))
          ->deliver(reinterpret_cast<const int16_t*>(map.data), map.size / sizeof(int16_t));
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
  };
  gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, new std::shared_ptr<Delivery>(delivery),
                             [](gpointer data) { delete static_cast<std::shared_ptr<Delivery>*>(data); });

  GstElement* pipeline = linkPipeline("corvane-microphone", chain);
  if (pipeline == nullptr) {
    *error = "capture cannot be linked";
    return nullptr;
  }
  GstRef<GstBus> bus(gst_element_get_bus(pipeline));
  gst_bus_set_sync_handler(
      bus.get(),
      [](GstBus*, GstMessage* message, gpointer data) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
          GError* failure = nullptr;
          gst_message_parse_error(message, &failure, nullptr);
          (*static_cast<std::shared_ptr<Delivery>*>(data))->signal(failure != nullptr && failure->message != nullptr ? failure->message
                                                                                                 : "input error");
          g_clear_error(&failure);
        }
        return GST_BUS_DROP;
      },
      new std::shared_ptr<Delivery>(delivery),
      [](gpointer data) { delete static_cast<std::shared_ptr<Delivery>*>(data); });

  auto capture = std::unique_ptr<GstMicrophoneCapture>(new GstMicrophoneCapture(pipeline, delivery));
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    *error = "sound input \"" + constraints.deviceId + "\" cannot be opened";
    return nullptr;
  }
  std::unique_lock<std::mutex> lock(delivery->startMutex);
  delivery->started.wait_for(lock, kFirstSoundWait, [&] { return delivery->sounded || !delivery->error.empty(); });
  if (!delivery->error.empty()) {
    *error = "sound input \"" + constraints.deviceId + "\" failed: " + delivery->error;
    lock.unlock();
    return nullptr;
  }
  return capture;
}

GstMicrophoneCapture::~GstMicrophoneCapture() {
  delivery_->stop();
  stopSoundPipeline(pipeline_);
}

}  // namespace rtc::detail
