/*
 * Wraps webrtcbin's pads and transceivers in handles that hold their own GObject references, so a
 * handle's pointers stay valid for as long as the application keeps it. A sender keeps one wire
 * source for life; changing its audio track only reroutes which source feeds that wire, and
 * markRemoved ends this for good. Transceiver handles store no state of webrtcbin's but read kind,
 * mid and preferences from its properties on each call.
 */
#include "rtp_handles.h"

#include <algorithm>
#include <cctype>

namespace rtc::detail {

namespace {

// The layer's codec name of a W3C MIME type, or "" for one it does not carry.
std::string codecOfMimeType(std::string mime) {
  // The parameter is unsigned char because tolower is undefined for negative values.
  std::transform(mime.begin(), mime.end(), mime.begin(), [](unsigned char c) { return std::tolower(c); });
  if (mime == "video/vp8") return "VP8";
  if (mime == "audio/opus") return "OPUS";
  return {};
}

}  // namespace

GstRtpSender::GstRtpSender(std::shared_ptr<MediaTrack> track, std::shared_ptr<LocalSource> wire, GstPad* sinkPad,
                           GstWebRTCRTPTransceiver* transceiver)
    : track_(std::move(track)),
      wire_(std::move(wire)),
      sinkPad_(GST_PAD(gst_object_ref(sinkPad))),
      transceiver_(GST_WEBRTC_RTP_TRANSCEIVER(gst_object_ref(transceiver))) {}

GstRtpSender::~GstRtpSender() {
  gst_object_unref(sinkPad_);
  gst_object_unref(transceiver_);
}

std::shared_ptr<MediaTrack> GstRtpSender::track() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return track_;
}

// Changes what feeds the wire and leaves the pad and transceiver alone. The new track must be a
// LocalTrack with an audio source; null is allowed and leaves an audio sender silent. The type
// checks come before the lock since they touch only the argument and the constant wire_.
bool GstRtpSender::replaceTrack(std::shared_ptr<MediaTrack> track) {
  const auto wire = std::dynamic_pointer_cast<GstAudioSource>(wire_);
  std::shared_ptr<GstAudioSource> incoming;
  if (track != nullptr) {
    const auto* local = dynamic_cast<LocalTrack*>(track.get());
    if (local == nullptr) return false;
    incoming = std::dynamic_pointer_cast<GstAudioSource>(local->source());
    if (incoming == nullptr) return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (removed_) return false;
  // Tested before the wire's kind, so a video sender still accepts the track it already has.
  if (track == track_) return true;
  if (wire == nullptr) return false;  // pictures keep their track
  if (track_ != nullptr) {
    const auto* old = dynamic_cast<LocalTrack*>(track_.get());
    const auto oldSource = old != nullptr ? std::dynamic_pointer_cast<GstAudioSource>(old->source()) : nullptr;
    // Two tracks can share one source; that source must not be cut off when it is also the
    // incoming one. Otherwise the old source lets go before the new one is routed.
    if (oldSource != nullptr && oldSource != incoming) oldSource->routeTo(nullptr);
  }
  if (incoming != nullptr) incoming->routeTo(wire);
  track_ = std::move(track);
  return true;
}

// Setting the flag and stopping the sound happen under one lock, so a concurrent replaceTrack
// either finishes first and is undone here, or sees removed_ and refuses.
bool GstRtpSender::markRemoved() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (removed_) return false;
  removed_ = true;
  if (const auto* local = dynamic_cast<LocalTrack*>(track_.get())) {
    if (const auto source = std::dynamic_pointer_cast<GstAudioSource>(local->source())) source->routeTo(nullptr);
  }
  track_.reset();
  return true;
}

std::optional<MediaKind> transceiverKind(GstWebRTCRTPTransceiver* transceiver) {
  GstWebRTCKind kind = GST_WEBRTC_KIND_UNKNOWN;
  g_object_get(transceiver, "kind", &kind, nullptr);
  if (kind == GST_WEBRTC_KIND_AUDIO) return MediaKind::audio;
  if (kind == GST_WEBRTC_KIND_VIDEO) return MediaKind::video;
  return std::nullopt;
}

bool hasMLine(GstWebRTCRTPTransceiver* transceiver) {
  guint mline = G_MAXUINT;
  g_object_get(transceiver, "mlineindex", &mline, nullptr);
  // G_MAXUINT stands for "no m-line yet"; it is also the start value, so a failed read counts as
  // none.
  return mline != G_MAXUINT;
}

GstRtpTransceiver::GstRtpTransceiver(GstWebRTCRTPTransceiver* transceiver, MediaKind fallback)
    : transceiver_(GST_WEBRTC_RTP_TRANSCEIVER(gst_object_ref(transceiver))), fallback_(fallback) {}

GstRtpTransceiver::~GstRtpTransceiver() { gst_object_unref(transceiver_); }

MediaKind GstRtpTransceiver::kind() const { return transceiverKind(transceiver_).value_or(fallback_); }

std::string GstRtpTransceiver::mid() const {
  gchar* text = nullptr;
  g_object_get(transceiver_, "mid", &text, nullptr);
  std::string mid = text != nullptr ? text : "";
  g_free(text);
  return mid;
}

// All or nothing: one codec that is unknown or of the other kind returns false before the property
// is touched. The order of the list becomes the order of the caps, which is the order of
// preference.
bool GstRtpTransceiver::setCodecPreferences(const std::vector<RtpCodecCapability>& codecs) {
  const char* kindName = kind() == MediaKind::video ? "video" : "audio";
  // A codec the current preferences name keeps its payload type there: those of an
  // m-line a remote offer made are the offer's.
  CapsRef current;
  g_object_get(transceiver_, "codec-preferences", &current, nullptr);
  CapsRef caps(gst_caps_new_empty());
  for (const RtpCodecCapability& codec : codecs) {
    const std::string name = codecOfMimeType(codec.mimeType);
    CapsRef one = rtpCapsOf(name);
    if (!one) return false;
    GstStructure* structure = gst_caps_get_structure(one.get(), 0);
    if (gst_structure_get_string(structure, "media") != std::string(kindName)) return false;
    for (guint i = 0; current && i < gst_caps_get_size(current.get()); ++i) {
      const GstStructure* known = gst_caps_get_structure(current.get(), i);
      const gchar* encoding = gst_structure_get_string(known, "encoding-name");
      gint pt = 0;
      // For example, if the present preferences list OPUS with payload 111, the new entry for
      // audio/opus gets 111 too instead of the default from rtpCapsOf. The first match wins.
      if (encoding != nullptr && g_ascii_strcasecmp(encoding, name.c_str()) == 0 &&
          gst_structure_get_int(known, "payload", &pt)) {
        gst_structure_set(structure, "payload", G_TYPE_INT, pt, nullptr);
        break;
      }
    }
    // gst_caps_append takes ownership of the appended caps, hence the release.
    gst_caps_append(caps.get(), one.release());
  }
  // An empty list clears the preferences; setting empty caps instead would mean that no codec is
  // acceptable.
  g_object_set(transceiver_, "codec-preferences", codecs.empty() ? nullptr : caps.get(), nullptr);
  return true;
}

}  // namespace rtc::detail
