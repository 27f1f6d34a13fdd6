#include "audio_playback.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "pcm_pipeline.h"

namespace rtc::detail {

namespace {

// What the probe and the canceller take: 16-bit mono at 48 kHz.
constexpr const char* kProbeCaps = "audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=1";
// Sound queued ahead of the output before the oldest is dropped.
constexpr guint64 kQueuedNs = 400 * GST_MSECOND;

double clampVolume(double volume) { return std::clamp(volume, 0.0, kMaxOutputVolume); }

}  // namespace

std::unique_ptr<Playback> Playback::open(JackLookout& jack, const std::string& deviceId, const std::string& probeName, double volume,
                                         std::string* error) {
  int channels = 0;
  GstElement* sink = openAudioEndpoint(jack, AudioDirection::output, deviceId, &channels, error);
  if (sink == nullptr) return nullptr;
  std::vector<GstElement*> chain = makeElements({"appsrc", "audioconvert", "audioresample", "capsfilter", "volume",
                                                 "webrtcechoprobe", "audioconvert", "audioresample", "capsfilter"},
                                                nullptr);
  if (chain.empty()) {
    gst_object_unref(sink);
    *error = "an element of sound playback is missing";
    return nullptr;
  }
  chain.push_back(sink);
  GstElement* appsrc = chain[0];
  GstElement* volumeElement = chain[4];
  g_object_set(appsrc, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE, "max-time", kQueuedNs,
               "leaky-type", 2 /* drop the oldest */, nullptr);
  CapsRef probeCaps(gst_caps_from_string(kProbeCaps));
  g_object_set(chain[3], "caps", probeCaps.get(), nullptr);
  g_object_set(volumeElement, "volume", clampVolume(volume), nullptr);
  gst_object_set_name(GST_OBJECT(chain[5]), probeName.c_str());
  CapsRef outCaps(channels > 0 ? gst_caps_new_simple("audio/x-raw", "channels", G_TYPE_INT, channels, nullptr)
                               : gst_caps_new_any());
  g_object_set(chain[8], "caps", outCaps.get(), nullptr);
  // Played as it comes: the sender's pace is the clock, the output's buffer the jitter room.
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "sync") != nullptr) {
    g_object_set(sink, "sync", FALSE, nullptr);
  }

  GstElement* pipeline = linkPipeline("corvane-sound-output", chain);
  if (pipeline == nullptr) {
    *error = "sound playback cannot be linked";
    return nullptr;
  }
  GstRef<GstBus> bus(gst_element_get_bus(pipeline));
  gst_bus_set_sync_handler(
      bus.get(), [](GstBus*, GstMessage*, gpointer) { return GST_BUS_DROP; }, nullptr, nullptr);
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    *error = "sound output \"" + deviceId + "\" cannot be opened";
    return nullptr;
  }
  return std::unique_ptr<Playback>(new Playback(pipeline, appsrc, volumeElement));
}

Playback::~Playback() { stopSoundPipeline(pipeline_); }

void Playback::push(const int16_t* pcm, int32_t sampleRate, size_t channels, size_t frames) {
  (void)feed_.push(pcm, sampleRate, channels, frames);  // a stopping output drops it
}

void Playback::setVolume(double volume) { g_object_set(volume_, "volume", clampVolume(volume), nullptr); }

std::shared_ptr<GstAudioOutput> GstAudioOutput::create(std::shared_ptr<JackLookout> jack, const std::string& deviceId,
                                                       std::string probeName, std::string* error) {
  std::shared_ptr<Playback> playback = Playback::open(*jack, deviceId, probeName, 1.0, error);
  if (playback == nullptr) return nullptr;
  return std::shared_ptr<GstAudioOutput>(
      new GstAudioOutput(std::move(jack), std::move(playback), std::move(probeName)));
}

std::shared_ptr<Playback> GstAudioOutput::current() {
  std::lock_guard<std::mutex> lock(mutex_);
  return playback_;
}

void GstAudioOutput::onAudioData(const int16_t* pcm, int32_t bits, int32_t sampleRate, size_t channels,
                                 size_t frames) {
  if (pcm == nullptr || bits != 16 || sampleRate < 8000 || sampleRate > 192000 || channels < 1 || channels > 8 ||
      frames == 0 || frames > static_cast<size_t>(sampleRate)) {
    return;
  }
  const std::shared_ptr<Playback> playback = current();
  if (playback) playback->push(pcm, sampleRate, channels, frames);
}

void GstAudioOutput::setVolume(double volume) {
  if (std::isnan(volume)) return;
  volume_ = clampVolume(volume);
  if (const auto playback = current()) playback->setVolume(volume_);
}

bool GstAudioOutput::setDevice(const std::string& deviceId) {
  std::lock_guard<std::mutex> moving(moveMutex_);
  std::string error;
  std::shared_ptr<Playback> next = Playback::open(*jack_, deviceId, probeName_, volume_, &error);
  if (next == nullptr) return false;
  std::shared_ptr<Playback> previous;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    previous = std::exchange(playback_, std::move(next));
  }
  return true;  // `previous` stops here, or with the last push that still holds it
}

}  // namespace rtc::detail
