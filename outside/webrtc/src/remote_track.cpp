/*
 * Turns one RTP pad of webrtcbin into decoded samples for the application. attach picks a chain by
 * the pad's encoding, builds it in the pipeline and links the pad last; from then on GStreamer's
 * streaming threads drive the code through onSample and deliver, and through the counting probes.
 * These callbacks hold weak references, so the pipeline does not keep a track alive, and samples
 * that arrive after its end are pulled and dropped. The mutex guards the sink lists alone;
 * counters and the enabled flag are atomic.
 */
#include "remote_track.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video-frame.h>

#include <algorithm>

namespace rtc::detail {

namespace {

// deliver tells audio sinks 16 bits, 48000 Hz and one channel as constants, without reading the
// sample's caps, so this string and that call must change together.
constexpr const char* kAudioCaps = "audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=1";
constexpr const char* kVideoCaps = "video/x-raw,format=I420";

std::string encodingOf(GstPad* pad) {
  CapsRef caps(gst_pad_get_current_caps(pad));
  // A pad has no current caps before negotiation; the query then tells what it could carry. Empty
  // caps have no structure to read, hence the early return.
  if (!caps) caps.reset(gst_pad_query_caps(pad, nullptr));
  if (!caps || gst_caps_is_empty(caps.get())) return {};
  const gchar* name = gst_structure_get_string(gst_caps_get_structure(caps.get(), 0), "encoding-name");
  return name != nullptr ? name : "";
}

// Copies the live sinks out as strong references and drops the expired ones. The mutex is free
// again before a sink is called, so a sink may add or remove sinks from its callback without
// deadlock. The price is that a sink removed just after the copy can still get the current sample.
template <class Sink>
std::vector<std::shared_ptr<Sink>> lockAll(std::mutex& mutex, std::vector<std::weak_ptr<Sink>>& sinks) {
  std::vector<std::shared_ptr<Sink>> locked;
  std::lock_guard<std::mutex> lock(mutex);
  std::erase_if(sinks, [](const std::weak_ptr<Sink>& s) { return s.expired(); });
  for (const auto& s : sinks) {
    if (auto strong = s.lock()) locked.push_back(std::move(strong));
  }
  return locked;
}

}  // namespace

std::shared_ptr<RemoteTrack> RemoteTrack::attach(GstElement* pipeline, GstPad* pad) {
  const std::string encoding = encodingOf(pad);
  const bool video = encoding == "VP8";
  if (!video && encoding != "OPUS") return nullptr;
  static const std::vector<const char*> kVideoChain{"rtpvp8depay", "vp8dec", "videoconvert", "capsfilter", "appsink"};
  static const std::vector<const char*> kAudioChain{"rtpopusdepay",  "opusdec",    "audioconvert",
                                                    "audioresample", "capsfilter", "appsink"};
  const std::vector<const char*>& factories = video ? kVideoChain : kAudioChain;
  std::vector<GstElement*> chain;
  for (const char* factory : factories) {
    GstElement* element = makeElement(factory);
    if (element == nullptr) {
      for (GstElement* made : chain) gst_object_unref(made);
      return nullptr;
    }
    // Sinking the floating reference makes it ours, so the error path above can free the elements
    // made so far. gst_bin_add later takes a reference of its own, and ours is dropped after the
    // linking.
    chain.push_back(GST_ELEMENT(gst_object_ref_sink(element)));
  }
  // The caps filter stands second to last in both chains: index 3 of the 5 video elements, index 4
  // of the 6 audio elements. Keep it there when changing a chain.
  GstElement* filter = chain[chain.size() - 2];
  GstElement* appsink = chain.back();
  CapsRef caps(gst_caps_from_string(video ? kVideoCaps : kAudioCaps));
  g_object_set(filter, "caps", caps.get(), nullptr);
  // Samples are handed on as soon as they are decoded, not at their clock time. With four waiting,
  // the oldest is dropped, so a slow sink loses samples instead of stalling the branch.
  g_object_set(appsink, "sync", FALSE, "max-buffers", 4u, "drop", TRUE, nullptr);

  gchar* padName = gst_pad_get_name(pad);
  std::shared_ptr<RemoteTrack> track(new RemoteTrack(video, padName != nullptr ? padName : ""));
  g_free(padName);

  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = [](GstAppSink* sink, gpointer data) { return onSample(GST_ELEMENT(sink), data); };
  // The heap-allocated weak pointer belongs to the appsink, which frees it through the destroy
  // callback.
  gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, new std::weak_ptr<RemoteTrack>(track),
                             [](gpointer data) { delete static_cast<std::weak_ptr<RemoteTrack>*>(data); });

  // Needs the track to be owned by a shared_ptr already, because countAt calls weak_from_this. The
  // probes are in place before any data can flow, so the first frame is counted too.
  if (video) track->countAt(chain[0], chain[1]);
  for (GstElement* element : chain) gst_bin_add(GST_BIN(pipeline), element);
  bool linked = true;
  for (size_t i = 1; i < chain.size() && linked; ++i) linked = gst_element_link(chain[i - 1], chain[i]);
  // Elements added to a running pipeline do not take over its state by themselves. The loop also
  // runs after a failed link, because our references must be dropped either way.
  for (GstElement* element : chain) {
    gst_element_sync_state_with_parent(element);
    gst_object_unref(element);
  }
  if (!linked) return nullptr;
  GstRef<GstPad> sinkPad(gst_element_get_static_pad(chain.front(), "sink"));
  // Linked last, so that data meets a complete chain whose elements have already been told to
  // follow the pipeline's state.
  if (gst_pad_link(pad, sinkPad.get()) != GST_PAD_LINK_OK) return nullptr;
  return track;
}

RemoteTrack::~RemoteTrack() = default;

// Puts a buffer probe behind the depayloader and one behind the decoder. Each probe gets its own
// weak pointer, since each frees its data separately.
void RemoteTrack::countAt(GstElement* depayloader, GstElement* decoder) {
  using Weak = std::weak_ptr<RemoteTrack>;
  const auto freeWeak = [](gpointer data) { delete static_cast<Weak*>(data); };
  GstRef<GstPad> depayloaded(gst_element_get_static_pad(depayloader, "src"));
  gst_pad_add_probe(
      depayloaded.get(), GST_PAD_PROBE_TYPE_BUFFER,
      [](GstPad*, GstPadProbeInfo* info, gpointer data) {
        if (const auto track = static_cast<Weak*>(data)->lock()) {
          track->framesReceived_.fetch_add(1);
          GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
          // A buffer without the delta flag can be decoded on its own, which makes it a key frame.
          if (buffer != nullptr && !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT)) {
            track->keyFramesReceived_.fetch_add(1);
          }
        }
        return GST_PAD_PROBE_OK;
      },
      new Weak(weak_from_this()), freeWeak);
  GstRef<GstPad> decoded(gst_element_get_static_pad(decoder, "src"));
  gst_pad_add_probe(
      decoded.get(), GST_PAD_PROBE_TYPE_BUFFER,
      [](GstPad*, GstPadProbeInfo*, gpointer data) {
        if (const auto track = static_cast<Weak*>(data)->lock()) track->framesDecoded_.fetch_add(1);
        return GST_PAD_PROBE_OK;
      },
      new Weak(weak_from_this()), freeWeak);
}

void RemoteTrack::addAudioSink(std::weak_ptr<AudioSink> sink) {
  // A sink of the wrong kind is ignored silently. A sink added twice is called twice per sample,
  // and one removal takes out both entries.
  if (video_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  audioSinks_.push_back(std::move(sink));
}

void RemoteTrack::removeAudioSink(const AudioSink* sink) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(audioSinks_, [sink](const std::weak_ptr<AudioSink>& s) {
    // Expired entries go as well, since they can no longer be compared by address.
    const auto strong = s.lock();
    return strong == nullptr || strong.get() == sink;
  });
}

void RemoteTrack::addVideoSink(std::weak_ptr<VideoSink> sink) {
  if (!video_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  videoSinks_.push_back(std::move(sink));
}

void RemoteTrack::removeVideoSink(const VideoSink* sink) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(videoSinks_, [sink](const std::weak_ptr<VideoSink>& s) {
    const auto strong = s.lock();
    return strong == nullptr || strong.get() == sink;
  });
}

GstFlowReturn RemoteTrack::onSample(GstElement* appsink, gpointer data) {
  // The sample is pulled even when the track is gone, so the queue keeps emptying. Null comes at
  // end of stream or when the sink is stopped, and is not treated as an error.
  GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(appsink));
  if (sample == nullptr) return GST_FLOW_OK;
  if (const auto track = static_cast<std::weak_ptr<RemoteTrack>*>(data)->lock()) track->deliver(sample);
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

void RemoteTrack::deliver(GstSample* sample) {
  // Counted before the enabled test, so a disabled track still shows that media arrives.
  decoded_.fetch_add(1);
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  if (buffer == nullptr || !enabled_) return;
  CallbackScope scope;
  if (video_) {
    GstVideoInfo info;
    GstVideoFrame frame;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) ||
        !gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
      return;
    }
    // The plane pointers lead into the mapped buffer and end with the unmap below, so a sink that
    // needs the picture later must copy it. Rows are stride bytes apart, which can be more than
    // the width.
    const I420Frame picture{GST_VIDEO_FRAME_WIDTH(&frame),
                            GST_VIDEO_FRAME_HEIGHT(&frame),
                            static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                            GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0),
                            static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 1)),
                            GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 1),
                            static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 2)),
                            GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 2)};
    for (const auto& sink : lockAll(mutex_, videoSinks_)) sink->onFrame(picture);
    gst_video_frame_unmap(&frame);
    return;
  }
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
  const auto* pcm = reinterpret_cast<const int16_t*>(map.data);
  // With one channel a frame is one 16-bit sample: 1920 bytes give 960 frames, or 20 ms at 48 kHz.
  const size_t frames = map.size / sizeof(int16_t);
  for (const auto& sink : lockAll(mutex_, audioSinks_)) sink->onAudioData(pcm, 16, 48000, 1, frames);
  gst_buffer_unmap(buffer, &map);
}

}  // namespace rtc::detail
