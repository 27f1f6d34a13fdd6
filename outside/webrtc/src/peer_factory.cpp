/*
 * Gives the application its entry point: a factory for peer connections, local sources and tracks,
 * handed out only when GStreamer starts and has the elements the library builds its pipelines
 * from. makePeerFactory runs that check once per process and keeps the verdict for later calls.
 * The factories it returns hold no state of their own, so several can exist side by side; each
 * call is passed on to the GStreamer classes in rtc::detail.
 */
#include <mutex>

#include "gst_common.h"
#include "local_media.h"
#include "peer_connection.h"
#include "rtc/peer.h"

namespace rtc {

namespace {

using detail::GstAudioSource;
using detail::GstVideoSource;
using detail::LocalSource;
using detail::LocalTrack;

// Includes the elements of both receiving chains in RemoteTrack::attach. An element newly used in
// a chain belongs here too, so that its absence shows at start and not when a track arrives.
constexpr const char* kNeededElements[] = {"webrtcbin",     "nicesrc",      "appsrc",       "vp8enc",
                                           "rtpvp8pay",     "rtpvp8depay",  "vp8dec",       "opusenc",
                                           "opusdec",       "rtpopuspay",   "rtpopusdepay", "audioconvert",
                                           "audioresample", "videoconvert", "appsink",      "capsfilter"};

class GstPeerFactory final : public PeerFactory {
 public:
  std::shared_ptr<PeerConnection> createPeerConnection(const PeerConfig& config) override {
    return detail::GstPeerConnection::create(config);
  }
  std::shared_ptr<VideoSource> createVideoSource(const std::string& label) override {
    return GstVideoSource::create(label);
  }
  std::shared_ptr<MediaTrack> createVideoTrack(std::shared_ptr<VideoSource> source,
                                               const std::string& trackId) override {
    // The cast gives null for a null source as well as for another implementation of VideoSource,
    // so one test covers both.
    auto local = std::dynamic_pointer_cast<GstVideoSource>(source);
    if (local == nullptr || trackId.empty()) return nullptr;
    return std::make_shared<LocalTrack>(std::static_pointer_cast<LocalSource>(local), trackId);
  }
  std::shared_ptr<AudioSource> createAudioSource(const std::string& label) override {
    return GstAudioSource::create(label);
  }
  std::shared_ptr<MediaTrack> createAudioTrack(std::shared_ptr<AudioSource> source,
                                               const std::string& trackId) override {
    auto local = std::dynamic_pointer_cast<GstAudioSource>(source);
    if (local == nullptr || trackId.empty()) return nullptr;
    return std::make_shared<LocalTrack>(std::static_pointer_cast<LocalSource>(local), trackId);
  }
  std::vector<RtpCodecCapability> receiverCapabilities(MediaKind kind) override {
    const bool video = kind == MediaKind::video;
    const char* depayloader = video ? "rtpvp8depay" : "rtpopusdepay";
    const char* decoder = video ? "vp8dec" : "opusdec";
    detail::GstRef<GstElementFactory> depay(gst_element_factory_find(depayloader));
    detail::GstRef<GstElementFactory> dec(gst_element_factory_find(decoder));
    // Both halves of the receiving chain must be there; an empty list says that this kind cannot
    // be received.
    if (!depay || !dec) return {};
    if (video) return {{"video/VP8", 90000, 0}};
    return {{"audio/opus", 48000, 2}};
  }
};

bool startFramework() {
  GError* error = nullptr;
  // The checking variant returns an error, where plain gst_init would end the process.
  if (!gst_init_check(nullptr, nullptr, &error)) {
    g_clear_error(&error);
    return false;
  }
  for (const char* name : kNeededElements) {
    detail::GstRef<GstElementFactory> factory(gst_element_factory_find(name));
    if (!factory) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<PeerFactory> makePeerFactory() {
  static std::once_flag once;
  static bool started = false;
  // call_once makes concurrent first callers wait until the check is done, so none reads started
  // too early. A failed check is final: it is not repeated later in the process.
  std::call_once(once, [] { started = startFramework(); });
  if (!started) return nullptr;
  return std::make_shared<GstPeerFactory>();
}

}  // namespace rtc
