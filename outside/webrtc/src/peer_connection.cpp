/*
 * Runs a WebRTC connection on a webrtcbin inside a pipeline of its own. Calls from the application
 * become webrtcbin signals, and their results come back through promises on the library's threads,
 * where completePromise or completeStats passes them to the caller's callbacks. Signals from
 * webrtcbin take the other way, through the static handlers to the observer. Both ways hold the
 * connection by a weak pointer, so a late callback finds it gone instead of keeping it alive. One
 * mutex guards the closed flag, the observer and the lists of tracks, and is released before
 * observers are called or the pipeline is torn down.
 */
#include "peer_connection.h"

#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "stats_reports.h"

namespace rtc::detail {

namespace {

using WeakSelf = std::weak_ptr<GstPeerConnection>;

// The data is the heap-held weak pointer made in connectSignals. The result is null once the
// connection is gone, and otherwise keeps it alive for the length of the handler.
std::shared_ptr<GstPeerConnection> selfOf(gpointer data) { return static_cast<WeakSelf*>(data)->lock(); }

// Destroy notification of the signal closure: GLib calls it when the handler is disconnected or
// webrtcbin is finalized, so each weak pointer is freed with its own handler.
void freeWeakSelf(gpointer data, GClosure*) { delete static_cast<WeakSelf*>(data); }

GstWebRTCRTPTransceiverDirection directionOf(Direction direction) {
  switch (direction) {
    case Direction::sendRecv:
      return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV;
    case Direction::sendOnly:
      return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY;
    case Direction::recvOnly:
      return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY;
    // Leaves the switch for the return below, which also catches a value outside the enum.
    case Direction::inactive:
      break;
  }
  return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_INACTIVE;
}

IceConnectionState iceStateOf(GstWebRTCICEConnectionState state) {
  switch (state) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_NEW:
      return IceConnectionState::initial;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING:
      return IceConnectionState::checking;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED:
      return IceConnectionState::connected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED:
      return IceConnectionState::completed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED:
      return IceConnectionState::failed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED:
      return IceConnectionState::disconnected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED:
      break;
  }
  return IceConnectionState::closed;
}

// The reply's error message: empty when there is none, or when the library gave
// an error without text.
bool replyFailed(GstPromise* promise, std::string& message) {
  // Inside a change callback the promise is already settled, so this does not block. An
  // interrupted or expired promise counts as failed, with the message left empty.
  if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) return true;
  const GstStructure* reply = gst_promise_get_reply(promise);
  GError* error = nullptr;
  if (reply != nullptr && gst_structure_has_field(reply, "error") &&
      gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr)) {
    if (error != nullptr && error->message != nullptr) message = error->message;
    // gst_structure_get handed out a copy of the error, which is freed here after its text was
    // taken.
    g_clear_error(&error);
    return true;
  }
  // A reply without a structure is a success here, since setting a description has no value to
  // return. Callers that need a value check the reply themselves.
  return false;
}

// What a pending promise needs to report back. A task carries either onSdp, for creating a
// description, or onDone, for setting one; completePromise tells the two apart by which is set.
// The promise owns the task and deletes it through its destroy notification.
struct PromiseTask {
  WeakSelf peer;
  std::string type;  // the description type asked for: "offer" or "answer"
  SdpCallback onSdp;
  DoneCallback onDone;
  FailureCallback onFailure;
};

// Completes a create-offer, create-answer or set-description promise on the
// library's thread; nothing once the connection is closed or gone.
void completePromise(GstPromise* promise, gpointer data) {
  auto* task = static_cast<PromiseTask*>(data);
  // First, so that it outlasts `peer`: a last reference dropped here ends the
  // connection without waiting for this thread.
  CallbackScope scope;
  // Held to the end of the function, so the connection cannot be destroyed while a callback runs.
  // If it is already gone, neither success nor failure is reported.
  const auto peer = task->peer.lock();
  if (peer == nullptr) return;
  std::string message;
  const bool failed = replyFailed(promise, message);
  std::string sdp;
  if (!failed && task->onSdp) {
    GstWebRTCSessionDescription* description = nullptr;
    // The reply stores the new description under a field named like its type, so task->type serves
    // as the key as well as the value given to the caller.
    const GstStructure* reply = gst_promise_get_reply(promise);
    if (reply == nullptr ||
        !gst_structure_get(reply, task->type.c_str(), GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr) ||
        description == nullptr) {
      // Leaves sdp empty, which the test below turns into a failure without text.
      message.clear();
    } else {
      gchar* text = gst_sdp_message_as_text(description->sdp);
      sdp = text != nullptr ? text : "";
      g_free(text);
      gst_webrtc_session_description_free(description);
    }
  }
  // An empty description counts as a failure too, so onSdp is not called with an empty string.
  if (failed || (task->onSdp && sdp.empty())) {
    if (task->onFailure) task->onFailure(message);
  } else if (task->onSdp) {
    task->onSdp(sdp, task->type);
  } else if (task->onDone) {
    task->onDone();
  }
}

// The returned reference belongs to the caller, who drops it after emitting the signal; webrtcbin
// holds its own for as long as the request is pending.
GstPromise* promiseFor(PromiseTask* task) {
  return gst_promise_new_with_change_func(completePromise, task,
                                          [](gpointer data) { delete static_cast<PromiseTask*>(data); });
}

}  // namespace

// Null when the webrtcbin element cannot be made or the pipeline refuses to start. On success the
// connection is already playing with its signals connected.
std::shared_ptr<GstPeerConnection> GstPeerConnection::create(const PeerConfig& config) {
  GstElement* webrtc = makeElement("webrtcbin");
  if (webrtc == nullptr) return nullptr;
  GstElement* pipeline = gst_pipeline_new(nullptr);
  // Turns the floating reference into an owned one, which close() later hands to tearDownPipeline.
  gst_object_ref_sink(pipeline);
  gst_bin_add(GST_BIN(pipeline), webrtc);
  // No STUN or TURN server: host candidates only, for the local network.
  g_object_set(webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "ice-transport-policy",
               GST_WEBRTC_ICE_TRANSPORT_POLICY_ALL, nullptr);
  // With addresses given, the ICE agent is told which local ones to use. With none, it is left to
  // find the interfaces by itself.
  if (!config.localAddresses.empty()) {
    GstWebRTCICE* ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    if (ice != nullptr) {
      for (const std::string& address : config.localAddresses) {
        gboolean added = FALSE;
        g_signal_emit_by_name(ice, "add-local-ip-address", address.c_str(), &added);
      }
      // g_object_get returned a new reference to the agent; webrtcbin keeps its own.
      gst_object_unref(ice);
    }
  }
  // Messages are not watched: the connection reports through its states.
  GstRef<GstBus> bus(gst_element_get_bus(pipeline));
  gst_bus_set_sync_handler(
      bus.get(), [](GstBus*, GstMessage*, gpointer) { return GST_BUS_DROP; }, nullptr, nullptr);
  std::shared_ptr<GstPeerConnection> peer(new GstPeerConnection(config, pipeline, webrtc));
  // Cannot move into the constructor: weak_from_this gives a usable pointer only once a shared_ptr
  // owns the object. It comes before the state change so that signals raised while starting are
  // not missed.
  peer->connectSignals();
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    // Takes the pipeline down at once; the close() in the destructor then finds the flag set and
    // does nothing.
    peer->close();
    return nullptr;
  }
  return peer;
}

GstPeerConnection::GstPeerConnection(const PeerConfig& config, GstElement* pipeline, GstElement* webrtc)
    : config_(config), pipeline_(pipeline), webrtc_(webrtc) {}

GstPeerConnection::~GstPeerConnection() { close(); }

void GstPeerConnection::connectSignals() {
  // Each handler gets its own weak pointer. A shared one would let the element keep the connection
  // alive, and the connection would then not reach the destructor that stops the element.
  const auto connect = [this](const char* signal, GCallback callback) {
    g_signal_connect_data(webrtc_, signal, callback, new WeakSelf(weak_from_this()), freeWeakSelf,
                          static_cast<GConnectFlags>(0));
  };
  connect("on-ice-candidate", G_CALLBACK(onIceCandidate));
  connect("notify::connection-state", G_CALLBACK(onConnectionState));
  connect("notify::ice-connection-state", G_CALLBACK(onIceConnectionState));
  connect("pad-added", G_CALLBACK(onPadAdded));
  connect("pad-removed", G_CALLBACK(onPadRemoved));
}

// Null after close() or when the observer itself has died. The lock ends with this call, so the
// handlers call the observer without it and the observer may call back into the connection.
std::shared_ptr<PeerObserver> GstPeerConnection::observer() {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_ ? nullptr : observer_.lock();
}

bool GstPeerConnection::isClosed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}

void GstPeerConnection::adoptOfferedMLines() {
  GstWebRTCSignalingState signaling = GST_WEBRTC_SIGNALING_STATE_STABLE;
  g_object_get(webrtc_, "signaling-state", &signaling, nullptr);
  // In the other signaling states there is no remote offer waiting for an answer, so there is
  // nothing to adopt.
  if (signaling != GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_OFFER) return;
  GstWebRTCSessionDescription* remote = nullptr;
  g_object_get(webrtc_, "remote-description", &remote, nullptr);
  if (remote == nullptr) return;
  GArray* all = nullptr;
  g_signal_emit_by_name(webrtc_, "get-transceivers", &all);
  // Borrowed pointers: the array holds the references, so it is released only at the end of the
  // function.
  std::vector<GstWebRTCRTPTransceiver*> existing;
  if (all != nullptr) {
    for (guint i = 0; i < all->len; ++i) existing.push_back(g_array_index(all, GstWebRTCRTPTransceiver*, i));
  }
  std::vector<OwnTransceiver> own;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Works on a copy, so that the mutex is not held through the calls into webrtcbin below.
    own = transceivers_;
  }
  // Asks the transceiver first and falls back to the kind recorded when it was added here. It can
  // still come out empty, and then matches neither audio nor video.
  const auto kindOf = [&own](GstWebRTCRTPTransceiver* t) -> std::optional<MediaKind> {
    if (const auto kind = transceiverKind(t)) return kind;
    const auto mine = std::find_if(own.begin(), own.end(), [t](const OwnTransceiver& o) { return o.transceiver == t; });
    return mine != own.end() ? std::optional<MediaKind>(mine->kind) : std::nullopt;
  };
  // Marks the transceivers already matched to an m-line, so that one of them cannot cover two
  // lines: two offered video lines need two video transceivers.
  std::vector<bool> taken(existing.size(), false);
  const guint medias = gst_sdp_message_medias_len(remote->sdp);
  for (guint index = 0; index < medias; ++index) {
    const std::string media = gst_sdp_media_get_media(gst_sdp_message_get_media(remote->sdp, index));
    // Other sections, such as the application one of a data channel, have no transceiver.
    if (media != "video" && media != "audio") continue;
    const MediaKind kind = media == "video" ? MediaKind::video : MediaKind::audio;
    bool covered = false;
    for (size_t i = 0; i < existing.size() && !covered; ++i) {
      // A start value that no m-line index reaches, so a property left unset matches nothing.
      guint mline = G_MAXUINT;
      g_object_get(existing[i], "mlineindex", &mline, nullptr);
      if (mline == index) covered = taken[i] = true;
    }
    // Second pass, for a line no transceiver is bound to yet: the first free one of the same kind
    // will do. The exact matches come first, since a bound transceiver cannot move to another
    // line.
    for (size_t i = 0; i < existing.size() && !covered; ++i) {
      if (taken[i] || hasMLine(existing[i]) || kindOf(existing[i]) != kind) continue;
      covered = taken[i] = true;
    }
    if (covered) continue;
    const char* codec = kind == MediaKind::video ? "VP8" : "OPUS";
    CapsRef caps = rtpCapsOf(codec);
    // The offer's payload type of the codec: an answer and a later offer keep it.
    const GstSDPMedia* offered = gst_sdp_message_get_media(remote->sdp, index);
    // Looks for the codec among the line's formats. If the line lists 96 for H264 and 97 for VP8,
    // the caps get payload 97. Without a match they keep what rtpCapsOf gave.
    for (guint f = 0; f < gst_sdp_media_formats_len(offered); ++f) {
      const gint pt = std::atoi(gst_sdp_media_get_format(offered, f));
      CapsRef format(gst_sdp_media_get_caps_from_media(offered, pt));
      const gchar* name =
          format ? gst_structure_get_string(gst_caps_get_structure(format.get(), 0), "encoding-name") : nullptr;
      // The name points into the format caps, so it is valid only within this turn of the loop.
      if (name != nullptr && g_ascii_strcasecmp(name, codec) == 0) {
        gst_caps_set_simple(caps.get(), "payload", G_TYPE_INT, pt, nullptr);
        break;
      }
    }
    GstWebRTCRTPTransceiver* added = nullptr;
    g_signal_emit_by_name(webrtc_, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, caps.get(),
                          &added);
    // A refused transceiver leaves this one line uncovered; the remaining lines are still handled.
    if (added == nullptr) continue;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      transceivers_.push_back({added, kind, false});
    }
    own.push_back({added, kind, false});
    // Drops the reference the signal returned; webrtcbin holds its own, and the list above stores
    // a plain pointer.
    gst_object_unref(added);
  }
  if (all != nullptr) g_array_unref(all);
  gst_webrtc_session_description_free(remote);
}

// The number for the next requested pad: with two transceivers, whichever side they came from, it
// is 2 and the pad is called sink_2.
guint GstPeerConnection::nextSinkSerial() {
  GArray* all = nullptr;
  g_signal_emit_by_name(webrtc_, "get-transceivers", &all);
  if (all == nullptr) return 0;
  const guint next = all->len;
  g_array_unref(all);
  return next;
}

// Sends a local track through a new transceiver. Null for a null or non-local track, a closed
// connection, a source that refuses the claim, or a pad that cannot be had or linked.
std::shared_ptr<RtpSender> GstPeerConnection::addTrack(std::shared_ptr<MediaTrack> track,
                                                       const std::vector<std::string>& streamIds) {
  (void)streamIds;  // one stream per connection: the streams are not told apart
  auto* local = dynamic_cast<LocalTrack*>(track.get());
  if (local == nullptr || isClosed()) return nullptr;
  const std::shared_ptr<LocalSource>& source = local->source();
  const bool video = source->kind() == MediaKind::video;
  // Comes before the pad request, so a refusal leaves webrtcbin as it was.
  if (!source->claim({video ? config_.videoBandwidthKbps : config_.audioBandwidthKbps, config_.videoFramesPerSecond})) {
    return nullptr;
  }
  // A transceiver of its own, on a new m-line, also after a negotiation: webrtcbin
  // cannot turn the direction of a negotiated m-line (a receive-only sound line into
  // one that also sends). The pad is named after the transceivers there are, so that
  // it takes none of them.
  GstRef<GstPad> sink;
  const std::string name = "sink_" + std::to_string(nextSinkSerial());
  sink.reset(gst_element_request_pad_simple(webrtc_, name.c_str()));
  if (!sink) return nullptr;
  GstWebRTCRTPTransceiver* transceiver = nullptr;
  g_object_get(sink.get(), "transceiver", &transceiver, nullptr);
  // Takes over the reference g_object_get returned, so each way out below drops it.
  GstRef<GstWebRTCRTPTransceiver> transceiverRef(transceiver);
  // A transceiver that does not know its kind yet passes, because value_or puts the source's kind
  // in its place. Only a known, different kind is turned away, and the requested pad is given
  // back.
  if (transceiver == nullptr || transceiverKind(transceiver).value_or(source->kind()) != source->kind()) {
    gst_element_release_request_pad(webrtc_, sink.get());
    return nullptr;
  }
  CapsRef caps = rtpCapsOf(source->codec());
  // Puts the source's SSRC into the preferred caps, so that the negotiated description is made
  // from the one the source reports.
  gst_caps_set_simple(caps.get(), "ssrc", G_TYPE_UINT, source->ssrc(), nullptr);
  g_object_set(transceiver, "codec-preferences", caps.get(), "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV,
               nullptr);
  // Must come before the link: GStreamer refuses to link pads whose elements do not share a
  // parent.
  gst_bin_add(GST_BIN(pipeline_), source->bin());
  GstRef<GstPad> src(gst_element_get_static_pad(source->bin(), "src"));
  const bool linked = gst_pad_link(src.get(), sink.get()) == GST_PAD_LINK_OK;
  // The bin joins a pipeline that is already playing and does not follow its state unaided. The
  // source counts as attached only if that state change was accepted.
  if (linked) source->setAttached(gst_element_sync_state_with_parent(source->bin()) != FALSE);
  std::shared_ptr<GstRtpSender> sender;
  if (linked) sender = std::make_shared<GstRtpSender>(track, source, sink.get(), transceiver);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sources_.push_back(source);
    if (linked) {
      // Updates the entry when the transceiver is already listed, so that it does not appear
      // twice; applyOfferOptions picks the ones to send by this flag.
      const auto own = std::find_if(transceivers_.begin(), transceivers_.end(),
                                    [transceiver](const OwnTransceiver& t) { return t.transceiver == transceiver; });
      if (own != transceivers_.end()) {
        own->sending = true;
      } else {
        transceivers_.push_back({transceiver, source->kind(), true});
      }
      senders_.push_back(sender);
    }
  }
  return sender;
}

// Undoes addTrack for a sender of this connection. False for a foreign sender, a closed
// connection, or a second removal of the same one, as the first took it off the list.
bool GstPeerConnection::removeTrack(const std::shared_ptr<RtpSender>& sender) {
  const auto own = std::dynamic_pointer_cast<GstRtpSender>(sender);
  if (own == nullptr) return false;
  GstElement* pipeline = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = std::find(senders_.begin(), senders_.end(), own);
    if (closed_ || it == senders_.end()) return false;
    senders_.erase(it);
    for (OwnTransceiver& t : transceivers_) {
      if (t.transceiver == own->transceiver()) t.sending = false;
    }
    std::erase(sources_, own->wire());
    // An extra reference, so that a close() on another thread cannot free the pipeline while the
    // bin is being taken out of it.
    pipeline = GST_ELEMENT(gst_object_ref(pipeline_));
  }
  (void)own->markRemoved();
  own->wire()->setAttached(false);
  GstElement* bin = own->wire()->bin();
  GstRef<GstPad> src(gst_element_get_static_pad(bin, "src"));
  // The order matters from here: the link is cut first, then the bin stops while still in the
  // pipeline, and the pad is given back last, when nothing feeds it any more.
  gst_pad_unlink(src.get(), own->sinkPad());
  gst_element_set_state(bin, GST_STATE_NULL);
  gst_bin_remove(GST_BIN(pipeline), bin);
  gst_element_release_request_pad(webrtc_, own->sinkPad());
  // The transceiver and its m-line stay; they only stop sending, so the other side's media can
  // still arrive on them.
  g_object_set(own->transceiver(), "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, nullptr);
  gst_object_unref(pipeline);
  return true;
}

std::vector<std::shared_ptr<RtpTransceiver>> GstPeerConnection::transceivers() {
  std::vector<std::shared_ptr<RtpTransceiver>> out;
  if (isClosed()) return out;
  // Comes first, so that lines of a pending offer already show up in the list read below.
  adoptOfferedMLines();
  GArray* all = nullptr;
  g_signal_emit_by_name(webrtc_, "get-transceivers", &all);
  if (all == nullptr) return out;
  std::vector<OwnTransceiver> own;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    own = transceivers_;
  }
  for (guint i = 0; i < all->len; ++i) {
    auto* t = g_array_index(all, GstWebRTCRTPTransceiver*, i);
    const auto mine = std::find_if(own.begin(), own.end(), [t](const OwnTransceiver& o) { return o.transceiver == t; });
    // The recorded kind goes along with the transceiver; one that is not on record is handed over
    // as audio.
    out.push_back(std::make_shared<GstRtpTransceiver>(t, mine != own.end() ? mine->kind : MediaKind::audio));
  }
  g_array_unref(all);
  return out;
}

// Adds a transceiver that does not send a local track. One unknown codec, or one of the other kind
// such as OPUS for video, refuses the whole call before webrtcbin is touched.
bool GstPeerConnection::addTransceiver(MediaKind kind, Direction direction, const std::vector<std::string>& codecs) {
  if (isClosed()) return false;
  CapsRef caps(gst_caps_new_empty());
  for (const std::string& codec : codecs) {
    CapsRef one = rtpCapsOf(codec);
    if (!one) return false;
    const gchar* media = gst_structure_get_string(gst_caps_get_structure(one.get(), 0), "media");
    if (media != std::string(kind == MediaKind::video ? "video" : "audio")) return false;
    // Appending takes ownership of the caps, hence the release. The order of the list is kept and
    // is the order of preference.
    gst_caps_append(caps.get(), one.release());
  }
  // No codecs named means the default of the kind, not an empty preference.
  if (codecs.empty()) caps = rtpCapsOf(kind == MediaKind::video ? "VP8" : "OPUS");
  GstWebRTCRTPTransceiver* transceiver = nullptr;
  g_signal_emit_by_name(webrtc_, "add-transceiver", directionOf(direction), caps.get(), &transceiver);
  if (transceiver == nullptr) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded as not sending, so applyOfferOptions leaves its direction as it was asked for here.
    transceivers_.push_back({transceiver, kind, false});
  }
  gst_object_unref(transceiver);
  return true;
}

void GstPeerConnection::registerObserver(std::weak_ptr<PeerObserver> observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  observer_ = std::move(observer);
}

void GstPeerConnection::deregisterObserver() {
  std::lock_guard<std::mutex> lock(mutex_);
  observer_.reset();
}

// The send transceivers go both ways only where the offer asks to receive their
// kind; a kind to receive without a transceiver gets a receiving one.
void GstPeerConnection::applyOfferOptions(const OfferOptions& options) {
  std::vector<OwnTransceiver> own;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    own = transceivers_;
  }
  bool haveAudio = false;
  bool haveVideo = false;
  // With one sending video transceiver and both kinds to receive, the video goes both ways and a
  // receive-only audio transceiver is added. Next time the audio one is on record, so no second is
  // made.
  for (const OwnTransceiver& t : own) {
    const bool video = t.kind == MediaKind::video;
    (video ? haveVideo : haveAudio) = true;
    // One that does not send still counts as present for its kind, but keeps its direction.
    if (!t.sending) continue;
    const bool receive = video ? options.receiveVideo : options.receiveAudio;
    g_object_set(
        t.transceiver, "direction",
        receive ? GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV : GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY,
        nullptr);
  }
  if (options.receiveAudio && !haveAudio) (void)addTransceiver(MediaKind::audio, Direction::recvOnly, {"OPUS"});
  if (options.receiveVideo && !haveVideo) (void)addTransceiver(MediaKind::video, Direction::recvOnly, {"VP8"});
}

void GstPeerConnection::createOffer(const OfferOptions& options, SdpCallback onSuccess, FailureCallback onFailure) {
  if (isClosed()) {
    if (onFailure) onFailure("closed");
    return;
  }
  // Directions and added transceivers must be in place before the signal, because the offer is
  // built from them.
  applyOfferOptions(options);
  GstPromise* promise =
      promiseFor(new PromiseTask{weak_from_this(), "offer", std::move(onSuccess), {}, std::move(onFailure)});
  g_signal_emit_by_name(webrtc_, "create-offer", nullptr, promise);
  // Only this function's reference goes; the answer comes later on a library thread. The closed
  // case above instead calls back at once on the caller's thread.
  gst_promise_unref(promise);
}

void GstPeerConnection::createAnswer(SdpCallback onSuccess, FailureCallback onFailure) {
  if (isClosed()) {
    if (onFailure) onFailure("closed");
    return;
  }
  // Without this an offered line that has no transceiver would have nothing here to receive it
  // when the answer is built.
  adoptOfferedMLines();
  GstPromise* promise =
      promiseFor(new PromiseTask{weak_from_this(), "answer", std::move(onSuccess), {}, std::move(onFailure)});
  g_signal_emit_by_name(webrtc_, "create-answer", nullptr, promise);
  gst_promise_unref(promise);
}

// Common part of setting the local and the remote description. Bad input is reported at once
// through onFailure; the rest is decided by webrtcbin and comes back through completePromise.
void GstPeerConnection::describe(bool local, const std::string& sdp, const std::string& type, DoneCallback onSuccess,
                                 FailureCallback onFailure) {
  // Refers to onFailure itself, so it can be used only until the callback is moved into the task
  // below.
  const auto fail = [&onFailure](const char* message) {
    if (onFailure) onFailure(message);
  };
  if (isClosed()) return fail("closed");
  GstWebRTCSDPType sdpType = GST_WEBRTC_SDP_TYPE_OFFER;
  if (type == "answer") {
    sdpType = GST_WEBRTC_SDP_TYPE_ANSWER;
  } else if (type == "pranswer") {
    sdpType = GST_WEBRTC_SDP_TYPE_PRANSWER;
  } else if (type != "offer") {
    return fail("unknown description type");
  }
  GstSDPMessage* message = nullptr;
  if (gst_sdp_message_new_from_text(sdp.c_str(), &message) != GST_SDP_OK || message == nullptr) {
    if (message != nullptr) gst_sdp_message_free(message);
    return fail("unreadable session description");
  }
  // The description takes over the parsed message, so from here on freeing the description frees
  // both.
  GstWebRTCSessionDescription* description = gst_webrtc_session_description_new(sdpType, message);
  // onSdp stays empty, which makes completePromise skip the reply's description and call onDone.
  GstPromise* promise =
      promiseFor(new PromiseTask{weak_from_this(), type, {}, std::move(onSuccess), std::move(onFailure)});
  g_signal_emit_by_name(webrtc_, local ? "set-local-description" : "set-remote-description", description, promise);
  gst_promise_unref(promise);
  gst_webrtc_session_description_free(description);
}

void GstPeerConnection::setLocalDescription(const std::string& sdp, const std::string& type, DoneCallback onSuccess,
                                            FailureCallback onFailure) {
  describe(true, sdp, type, std::move(onSuccess), std::move(onFailure));
}

void GstPeerConnection::setRemoteDescription(const std::string& sdp, const std::string& type, DoneCallback onSuccess,
                                             FailureCallback onFailure) {
  describe(false, sdp, type, std::move(onSuccess), std::move(onFailure));
}

bool GstPeerConnection::addIceCandidate(const std::string& sdpMid, int32_t sdpMLineIndex,
                                        const std::string& candidate) {
  (void)sdpMid;  // candidates go by m-line index
  // A negative index must stop here: cast to unsigned, -1 would become 4294967295. True means only
  // that the candidate was handed to webrtcbin, not that it was usable.
  if (candidate.empty() || sdpMLineIndex < 0 || isClosed()) return false;
  g_signal_emit_by_name(webrtc_, "add-ice-candidate", static_cast<guint>(sdpMLineIndex), candidate.c_str());
  return true;
}

PeerStats GstPeerConnection::stats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  PeerStats stats;
  // Starts from the totals of tracks already removed, then adds the live ones: 300 frames of a
  // removed video track and 50 of a current one give 350.
  stats.videoFramesDecoded = decodedVideo_;
  stats.audioBlocksDecoded = decodedAudio_;
  for (const auto& source : sources_) {
    (source->kind() == MediaKind::video ? stats.videoFramesSent : stats.audioBlocksSent) += source->pushed();
  }
  for (const auto& [pad, track] : remote_) {
    (track->kind() == "video" ? stats.videoFramesDecoded : stats.audioBlocksDecoded) += track->decoded();
  }
  return stats;
}

namespace {

// The counterpart of PromiseTask for statistics, likewise owned and deleted by its promise.
struct StatsTask {
  WeakSelf peer;
  StatsCallback onStats;
  FailureCallback onFailure;
};

void completeStats(GstPromise* promise, gpointer data) {
  auto* task = static_cast<StatsTask*>(data);
  CallbackScope scope;  // outlasts `peer` (see completePromise)
  const auto peer = task->peer.lock();
  if (peer == nullptr) return;
  std::string message;
  // Unlike for a set description, a missing reply is a failure here, since there would be nothing
  // to convert.
  if (replyFailed(promise, message) || gst_promise_get_reply(promise) == nullptr) {
    if (task->onFailure) task->onFailure(message.empty() ? "no statistics" : message);
    return;
  }
  std::vector<StatsReport> reports = statsReportsOf(gst_promise_get_reply(promise));
  // Done before the caller sees the reports, as it corrects their kinds and fills in the frame
  // counts.
  peer->addFrameCounts(reports);
  if (task->onStats) task->onStats(reports);
}

}  // namespace

void GstPeerConnection::getStats(StatsCallback onStats, FailureCallback onFailure) {
  if (isClosed()) {
    if (onFailure) onFailure("closed");
    return;
  }
  GstPromise* promise = gst_promise_new_with_change_func(
      completeStats, new StatsTask{weak_from_this(), std::move(onStats), std::move(onFailure)},
      [](gpointer data) { delete static_cast<StatsTask*>(data); });
  // The null stands for the pad to report on, and so asks for the whole connection.
  g_signal_emit_by_name(webrtc_, "get-stats", nullptr, promise);
  gst_promise_unref(promise);
}

// Completes webrtcbin's reports with what the remote tracks know. The kinds are corrected first,
// because the second loop finds the video report by its kind.
void GstPeerConnection::addFrameCounts(std::vector<StatsReport>& reports) const {
  RemoteTrack::FrameCounts counts;
  bool any = false;
  std::map<int64_t, std::string> kindBySsrc;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [pad, track] : remote_) {
      // Null until the pad has negotiated caps; such a track adds its frames to the sum but cannot
      // correct a kind.
      const CapsRef caps(gst_pad_get_current_caps(pad));
      guint ssrc = 0;
      if (caps && !gst_caps_is_empty(caps.get()) &&
          gst_structure_get_uint(gst_caps_get_structure(caps.get(), 0), "ssrc", &ssrc)) {
        kindBySsrc[ssrc] = track->kind();
      }
      if (track->kind() != "video") continue;
      const RemoteTrack::FrameCounts one = track->frameCounts();
      counts.received += one.received;
      counts.keyReceived += one.keyReceived;
      counts.decoded += one.decoded;
      any = true;
    }
  }
  // webrtcbin gives every stream of a bundle the codec and kind of one of its pads (a
  // picture stream can read "audio"): the stream's own kind is that of the remote
  // track whose pad carries its SSRC.
  for (StatsReport& report : reports) {
    if (report.type != "inbound-rtp") continue;
    const auto ssrc = report.values.find("ssrc");
    // Stays null when the report has no SSRC or holds it as another type, and the report then
    // keeps its kind.
    const int64_t* number = ssrc == report.values.end() ? nullptr : std::get_if<int64_t>(&ssrc->second);
    const auto known = number == nullptr ? kindBySsrc.end() : kindBySsrc.find(*number);
    if (known != kindBySsrc.end()) report.values["kind"] = known->second;
  }
  // Without a remote video track the reports keep their own numbers instead of getting zeros.
  if (!any) return;
  for (StatsReport& report : reports) {
    const auto kind = report.values.find("kind");
    if (report.type != "inbound-rtp" || kind == report.values.end() ||
        std::get_if<std::string>(&kind->second) == nullptr || std::get<std::string>(kind->second) != "video") {
      continue;
    }
    const auto asValue = [](uint64_t n) { return StatsValue(static_cast<int64_t>(n)); };
    // The counts are sums over the remote video tracks and go into the first inbound video report
    // only; the return below keeps them from being repeated in others. With 100 received, 4 of
    // them key frames, and 97 decoded, it reads 4 key frames decoded and 3 dropped.
    report.values["framesReceived"] = asValue(counts.received);
    report.values["framesDecoded"] = asValue(counts.decoded);
    // Key frames are counted as received, so the number is capped: one key frame in and nothing
    // decoded yet gives 0.
    report.values["keyFramesDecoded"] = asValue(std::min(counts.keyReceived, counts.decoded));
    // A frame the depayloader gave that the decoder never put out.
    report.values["framesDropped"] = asValue(counts.received > counts.decoded ? counts.received - counts.decoded : 0);
    return;
  }
}

PeerConnectionState GstPeerConnection::connectionState() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Answered from the flag, as webrtcbin must not be asked once close() has given the pipeline
  // away.
  if (closed_) return PeerConnectionState::closed;
  GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
  g_object_get(webrtc_, "connection-state", &state, nullptr);
  // A plain cast, so PeerConnectionState must keep the values of the library's enum; the ICE state
  // goes through iceStateOf instead.
  return static_cast<PeerConnectionState>(state);
}

IceConnectionState GstPeerConnection::iceConnectionState() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return IceConnectionState::closed;
  GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
  g_object_get(webrtc_, "ice-connection-state", &state, nullptr);
  return iceStateOf(state);
}

// May be called repeatedly, and the destructor calls it too; only the first call does the work.
// The sources and remote tracks are not cleared here, so stats() can still count them.
void GstPeerConnection::close() {
  GstElement* pipeline = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    closed_ = true;
    observer_.reset();
    transceivers_.clear();
    senders_.clear();
    pipeline = pipeline_;
    pipeline_ = nullptr;
  }
  // Outside the lock, because stopping the pipeline can raise signals whose handlers take the same
  // mutex, and waiting for them with it held would deadlock.
  tearDownPipeline(pipeline);
}

void GstPeerConnection::onIceCandidate(GstElement* webrtc, guint mline, gchar* candidate, gpointer data) {
  CallbackScope scope;  // outlasts `self` (see completePromise)
  const auto self = selfOf(data);
  if (self == nullptr || candidate == nullptr) return;
  std::string mid;
  GstWebRTCRTPTransceiver* transceiver = nullptr;
  // The signal brings only the m-line index, so the mid is read from that line's transceiver. It
  // stays empty when there is no transceiver or it has no mid yet.
  g_signal_emit_by_name(webrtc, "get-transceiver", static_cast<gint>(mline), &transceiver);
  if (transceiver != nullptr) {
    gchar* text = nullptr;
    g_object_get(transceiver, "mid", &text, nullptr);
    if (text != nullptr) mid = text;
    g_free(text);
    gst_object_unref(transceiver);
  }
  const auto observer = self->observer();
  if (observer == nullptr) return;
  observer->onIceCandidate({candidate, mid, static_cast<int32_t>(mline)});
}

void GstPeerConnection::onConnectionState(GObject* webrtc, GParamSpec*, gpointer data) {
  CallbackScope scope;  // outlasts `self` (see completePromise)
  const auto self = selfOf(data);
  if (self == nullptr) return;
  GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
  // The notification carries no value; the state is read now, so two quick changes may both report
  // the later one.
  g_object_get(webrtc, "connection-state", &state, nullptr);
  const auto observer = self->observer();
  if (observer == nullptr) return;
  observer->onConnectionState(static_cast<PeerConnectionState>(state));
}

void GstPeerConnection::onIceConnectionState(GObject* webrtc, GParamSpec*, gpointer data) {
  CallbackScope scope;  // outlasts `self` (see completePromise)
  const auto self = selfOf(data);
  if (self == nullptr) return;
  GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
  g_object_get(webrtc, "ice-connection-state", &state, nullptr);
  const auto observer = self->observer();
  if (observer == nullptr) return;
  observer->onIceConnectionState(iceStateOf(state));
}

void GstPeerConnection::onPadAdded(GstElement*, GstPad* pad, gpointer data) {
  CallbackScope scope;  // outlasts `self` (see completePromise)
  const auto self = selfOf(data);
  // Sink pads requested by addTrack are announced here too; only source pads bring remote media.
  if (self == nullptr || GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  GstElement* pipeline = nullptr;
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    if (self->closed_) return;
    // Keeps the pipeline alive while the track is attached without the lock, even if close() runs
    // meanwhile.
    pipeline = GST_ELEMENT(gst_object_ref(self->pipeline_));
  }
  std::shared_ptr<RemoteTrack> track = RemoteTrack::attach(pipeline, pad);
  gst_object_unref(pipeline);
  if (track == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    // Stored before the observer hears of the track and also when there is no observer, so its
    // frames are counted either way. The pad pointer is the key by which onPadRemoved finds it.
    self->remote_[pad] = track;
  }
  const auto observer = self->observer();
  if (observer == nullptr) return;
  observer->onTrack(track);
}

void GstPeerConnection::onPadRemoved(GstElement*, GstPad* pad, gpointer data) {
  CallbackScope scope;  // outlasts `self` (see completePromise)
  const auto self = selfOf(data);
  if (self == nullptr) return;
  std::shared_ptr<RemoteTrack> track;
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    const auto it = self->remote_.find(pad);
    // Pads that never got a track, such as the sink pads of senders, end here.
    if (it == self->remote_.end()) return;
    track = std::move(it->second);
    // The track leaves the map and its count joins the totals under one lock, so stats() sees its
    // frames exactly once. The local pointer keeps the track alive for the observer.
    self->remote_.erase(it);
    (track->kind() == "video" ? self->decodedVideo_ : self->decodedAudio_) += track->decoded();
  }
  const auto observer = self->observer();
  if (observer == nullptr) return;
  observer->onTrackRemoved(track);
}

}  // namespace rtc::detail
