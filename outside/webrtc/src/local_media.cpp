#include "local_media.h"

#include <gst/app/gstappsrc.h>
#include <gst/video/video-info.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <random>

namespace rtc::detail {

namespace {

// A bin of the chain `appsrc ! <middle...> ! payloader` with its last pad ghosted as
// "src"; null when an element is missing. `elements` receives the chain in order.
GstElement* makeChain(const std::string& label, std::initializer_list<const char*> factories,
                      std::vector<GstElement*>& elements) {
  GstElement* bin = gst_bin_new(label.c_str());
  for (const char* factory : factories) {
    GstElement* element = makeElement(factory);
    if (element == nullptr) {
      gst_object_unref(gst_object_ref_sink(bin));
      return nullptr;
    }
    gst_bin_add(GST_BIN(bin), element);
    if (!elements.empty() && !gst_element_link(elements.back(), element)) {
      gst_object_unref(gst_object_ref_sink(bin));
      return nullptr;
    }
    elements.push_back(element);
  }
  GstRef<GstPad> last(gst_element_get_static_pad(elements.back(), "src"));
  gst_element_add_pad(bin, gst_ghost_pad_new("src", last.get()));
  gst_object_ref_sink(bin);
  return bin;
}

void configureLiveAppSrc(GstElement* appsrc) {
  g_object_set(appsrc, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE, "max-buffers",
               static_cast<guint64>(4), "leaky-type", 2 /* drop the oldest */, nullptr);
}

}  // namespace

LocalSource::LocalSource(MediaKind kind, GstElement* bin, GstElement* appsrc, GstElement* encoder,
                         GstElement* payloader)
    : appsrc_(appsrc), encoder_(encoder), kind_(kind), bin_(bin), ssrc_(0) {
  std::random_device random;
  while (ssrc_ == 0) ssrc_ = static_cast<uint32_t>(random());
  g_object_set(payloader, "ssrc", ssrc_, nullptr);
}

LocalSource::~LocalSource() {
  gst_element_set_state(bin_, GST_STATE_NULL);
  gst_object_unref(bin_);
}

bool LocalSource::claim(const EncoderSettings& settings) {
  if (claimed_.exchange(true)) return false;
  applySettings(settings);
  return true;
}

std::shared_ptr<GstVideoSource> GstVideoSource::create(const std::string& label) {
  std::vector<GstElement*> e;
  GstElement* bin = makeChain(label, {"appsrc", "vp8enc", "rtpvp8pay"}, e);
  if (bin == nullptr) return nullptr;
  configureLiveAppSrc(e[0]);
  // Real time: no look-ahead, the fastest deadline, one thread.
  g_object_set(e[1], "deadline", static_cast<gint64>(1), "lag-in-frames", 0, "cpu-used", 8, "threads", 1, "end-usage",
               1 /* constant bitrate */, nullptr);
  g_object_set(e[2], "pt", kVp8PayloadType, nullptr);
  return std::shared_ptr<GstVideoSource>(new GstVideoSource(bin, e[0], e[1], e[2]));
}

GstVideoSource::GstVideoSource(GstElement* bin, GstElement* appsrc, GstElement* encoder, GstElement* payloader)
    : LocalSource(MediaKind::video, bin, appsrc, encoder, payloader) {}

void GstVideoSource::applySettings(const EncoderSettings& settings) {
  const uint32_t fps = std::max<uint32_t>(settings.framesPerSecond, 1);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    framesPerSecond_ = fps;
  }
  g_object_set(encoder_, "target-bitrate", static_cast<int>(std::max<uint32_t>(settings.bitrateKbps, 128) * 1000),
               "keyframe-max-dist", static_cast<int>(fps * 2), nullptr);
}

bool GstVideoSource::pushFrame(const I420Frame& frame) {
  if (frame.width <= 0 || frame.height <= 0 || frame.y == nullptr || frame.u == nullptr || frame.v == nullptr) {
    return false;
  }
  GstVideoInfo info;
  if (!gst_video_info_set_format(&info, GST_VIDEO_FORMAT_I420, static_cast<guint>(frame.width),
                                 static_cast<guint>(frame.height))) {
    return false;
  }
  bool capsChanged = false;
  uint32_t fps = 30;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    capsChanged = frame.width != width_ || frame.height != height_;
    width_ = frame.width;
    height_ = frame.height;
    fps = framesPerSecond_;
  }
  if (capsChanged) {
    info.fps_n = static_cast<gint>(fps);
    info.fps_d = 1;
    CapsRef caps(gst_video_info_to_caps(&info));
    gst_app_src_set_caps(GST_APP_SRC(appsrc_), caps.get());
  }
  GstBuffer* buffer = gst_buffer_new_allocate(nullptr, info.size, nullptr);
  GstMapInfo map;
  if (buffer == nullptr || !gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
    if (buffer != nullptr) gst_buffer_unref(buffer);
    return false;
  }
  const std::array<const uint8_t*, 3> planes{frame.y, frame.u, frame.v};
  const std::array<int32_t, 3> strides{frame.strideY, frame.strideU, frame.strideV};
  for (guint plane = 0; plane < 3; ++plane) {
    const auto rows = static_cast<int32_t>(GST_VIDEO_INFO_COMP_HEIGHT(&info, plane));
    const auto bytes = static_cast<size_t>(GST_VIDEO_INFO_COMP_WIDTH(&info, plane));
    uint8_t* out = map.data + GST_VIDEO_INFO_PLANE_OFFSET(&info, plane);
    const auto outStride = static_cast<size_t>(GST_VIDEO_INFO_PLANE_STRIDE(&info, plane));
    for (int32_t row = 0; row < rows; ++row) {
      std::memcpy(out + static_cast<size_t>(row) * outStride,
                  planes[plane] + static_cast<ptrdiff_t>(row) * strides[plane], bytes);
    }
  }
  gst_buffer_unmap(buffer, &map);
  if (gst_app_src_push_buffer(GST_APP_SRC(appsrc_), buffer) != GST_FLOW_OK) return false;
  pushed_.fetch_add(1);
  return true;
}

std::shared_ptr<GstAudioSource> GstAudioSource::create(const std::string& label) {
  std::vector<GstElement*> e;
  GstElement* bin = makeChain(label, {"appsrc", "audioconvert", "audioresample", "opusenc", "rtpopuspay"}, e);
  if (bin == nullptr) return nullptr;
  configureLiveAppSrc(e[0]);
  g_object_set(e[4], "pt", kOpusPayloadType, nullptr);
  return std::shared_ptr<GstAudioSource>(new GstAudioSource(bin, e[0], e[3], e[4]));
}

GstAudioSource::GstAudioSource(GstElement* bin, GstElement* appsrc, GstElement* encoder, GstElement* payloader)
    : LocalSource(MediaKind::audio, bin, appsrc, encoder, payloader), feed_(appsrc) {}

void GstAudioSource::applySettings(const EncoderSettings& settings) {
  g_object_set(encoder_, "bitrate", static_cast<int>(std::clamp<uint32_t>(settings.bitrateKbps, 6, 510) * 1000),
               nullptr);
}

void GstAudioSource::captureFrame(const int16_t* pcm, int32_t bits, int32_t sampleRate, size_t channels,
                                  size_t frames) {
  if (pcm == nullptr || bits != 16 || sampleRate <= 0 || channels < 1 || channels > 2 || frames == 0) return;
  if (!enabled_) return;
  Route route = Route::own;
  std::shared_ptr<GstAudioSource> other;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    route = route_;
    other = other_.lock();
  }
  if (route == Route::own) {
    encode(pcm, sampleRate, channels, frames);
  } else if (route == Route::other && other != nullptr) {
    other->encode(pcm, sampleRate, channels, frames);
  }
}

void GstAudioSource::routeTo(const std::shared_ptr<GstAudioSource>& wire) {
  std::lock_guard<std::mutex> lock(mutex_);
  route_ = wire == nullptr ? Route::none : wire.get() == this ? Route::own : Route::other;
  other_ = route_ == Route::other ? wire : nullptr;
}

void GstAudioSource::encode(const int16_t* pcm, int32_t sampleRate, size_t channels, size_t frames) {
  if (!attached()) return;
  if (feed_.push(pcm, sampleRate, channels, frames)) pushed_.fetch_add(1);
}

void LocalTrack::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (auto* audio = dynamic_cast<GstAudioSource*>(source_.get())) audio->setEnabled(enabled);
}

}  // namespace rtc::detail
