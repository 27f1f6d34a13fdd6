#include "peer_connection.h"

#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <algorithm>

namespace rtc::detail {

namespace {

using WeakSelf = std::weak_ptr<GstPeerConnection>;

std::shared_ptr<GstPeerConnection> selfOf(gpointer data) { return static_cast<WeakSelf*>(data)->lock(); }

void freeWeakSelf(gpointer data, GClosure*) { delete static_cast<WeakSelf*>(data); }

GstWebRTCRTPTransceiverDirection directionOf(Direction direction) {
  switch (direction) {
    case Direction::sendRecv:
      return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV;
    case Direction::sendOnly:
      return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY;
    case Direction::recvOnly:
      return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY;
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
  if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) return true;
  const GstStructure* reply = gst_promise_get_reply(promise);
  GError* error = nullptr;
  if (reply != nullptr && gst_structure_has_field(reply, "error") &&
      gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr)) {
    if (error != nullptr && error->message != nullptr) message = error->message;
    g_clear_error(&error);
    return true;
  }
  return false;
}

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
  const auto peer = task->peer.lock();
  if (peer == nullptr) return;
  std::string message;
  const bool failed = replyFailed(promise, message);
  std::string sdp;
  if (!failed && task->onSdp) {
    GstWebRTCSessionDescription* description = nullptr;
    const GstStructure* reply = gst_promise_get_reply(promise);
    if (reply == nullptr ||
        !gst_structure_get(reply, task->type.c_str(), GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr) ||
        description == nullptr) {
      message.clear();
    } else {
      gchar* text = gst_sdp_message_as_text(description->sdp);
      sdp = text != nullptr ? text : "";
      g_free(text);
      gst_webrtc_session_description_free(description);
    }
  }
  if (failed || (task->onSdp && sdp.empty())) {
    if (task->onFailure) task->onFailure(message);
  } else if (task->onSdp) {
    task->onSdp(sdp, task->type);
  } else if (task->onDone) {
    task->onDone();
  }
}

GstPromise* promiseFor(PromiseTask* task) {
  return gst_promise_new_with_change_func(completePromise, task,
                                          [](gpointer data) { delete static_cast<PromiseTask*>(data); });
}

}  // namespace

std::shared_ptr<GstPeerConnection> GstPeerConnection::create(const PeerConfig& config) {
  GstElement* webrtc = makeElement("webrtcbin");
  if (webrtc == nullptr) return nullptr;
  GstElement* pipeline = gst_pipeline_new(nullptr);
  gst_object_ref_sink(pipeline);
  gst_bin_add(GST_BIN(pipeline), webrtc);
  // No STUN or TURN server: host candidates only, for the local network.
  g_object_set(webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "ice-transport-policy",
               GST_WEBRTC_ICE_TRANSPORT_POLICY_ALL, nullptr);
  if (!config.localAddresses.empty()) {
    GstWebRTCICE* ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    if (ice != nullptr) {
      for (const std::string& address : config.localAddresses) {
        gboolean added = FALSE;
        g_signal_emit_by_name(ice, "add-local-ip-address", address.c_str(), &added);
      }
      gst_object_unref(ice);
    }
  }
  // Messages are not watched: the connection reports through its states.
  GstRef<GstBus> bus(gst_element_get_bus(pipeline));
  gst_bus_set_sync_handler(
      bus.get(), [](GstBus*, GstMessage*, gpointer) { return GST_BUS_DROP; }, nullptr, nullptr);
  std::shared_ptr<GstPeerConnection> peer(new GstPeerConnection(config, pipeline, webrtc));
  peer->connectSignals();
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    peer->close();
    return nullptr;
  }
  return peer;
}

GstPeerConnection::GstPeerConnection(const PeerConfig& config, GstElement* pipeline, GstElement* webrtc)
    : config_(config), pipeline_(pipeline), webrtc_(webrtc) {}

GstPeerConnection::~GstPeerConnection() { close(); }

void GstPeerConnection::connectSignals() {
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

std::shared_ptr<PeerObserver> GstPeerConnection::observer() {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_ ? nullptr : observer_.lock();
}

bool GstPeerConnection::isClosed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}

bool GstPeerConnection::addTrack(std::shared_ptr<MediaTrack> track, const std::vector<std::string>& streamIds) {
  (void)streamIds;  // one stream per connection: the streams are not told apart
  auto* local = dynamic_cast<LocalTrack*>(track.get());
  if (local == nullptr || isClosed()) return false;
  const std::shared_ptr<LocalSource>& source = local->source();
  const bool video = source->kind() == MediaKind::video;
  if (!source->claim({video ? config_.videoBandwidthKbps : config_.audioBandwidthKbps, config_.videoFramesPerSecond})) {
    return false;
  }
  GstRef<GstPad> sink(gst_element_request_pad_simple(webrtc_, "sink_%u"));
  if (!sink) return false;
  GstWebRTCRTPTransceiver* transceiver = nullptr;
  g_object_get(sink.get(), "transceiver", &transceiver, nullptr);
  if (transceiver == nullptr) {
    gst_element_release_request_pad(webrtc_, sink.get());
    return false;
  }
  CapsRef caps = rtpCapsOf(source->codec());
  gst_caps_set_simple(caps.get(), "ssrc", G_TYPE_UINT, source->ssrc(), nullptr);
  g_object_set(transceiver, "codec-preferences", caps.get(), "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV,
               nullptr);
  gst_bin_add(GST_BIN(pipeline_), source->bin());
  GstRef<GstPad> src(gst_element_get_static_pad(source->bin(), "src"));
  const bool linked = gst_pad_link(src.get(), sink.get()) == GST_PAD_LINK_OK;
  if (linked) gst_element_sync_state_with_parent(source->bin());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sources_.push_back(source);
    if (linked) transceivers_.push_back({transceiver, source->kind(), true});
  }
  gst_object_unref(transceiver);
  return linked;
}

bool GstPeerConnection::addTransceiver(MediaKind kind, Direction direction, const std::vector<std::string>& codecs) {
  if (isClosed()) return false;
  CapsRef caps(gst_caps_new_empty());
  for (const std::string& codec : codecs) {
    CapsRef one = rtpCapsOf(codec);
    if (!one) return false;
    const gchar* media = gst_structure_get_string(gst_caps_get_structure(one.get(), 0), "media");
    if (media != std::string(kind == MediaKind::video ? "video" : "audio")) return false;
    gst_caps_append(caps.get(), one.release());
  }
  if (codecs.empty()) caps = rtpCapsOf(kind == MediaKind::video ? "VP8" : "OPUS");
  GstWebRTCRTPTransceiver* transceiver = nullptr;
  g_signal_emit_by_name(webrtc_, "add-transceiver", directionOf(direction), caps.get(), &transceiver);
  if (transceiver == nullptr) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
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
  for (const OwnTransceiver& t : own) {
    const bool video = t.kind == MediaKind::video;
    (video ? haveVideo : haveAudio) = true;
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
  applyOfferOptions(options);
  GstPromise* promise =
      promiseFor(new PromiseTask{weak_from_this(), "offer", std::move(onSuccess), {}, std::move(onFailure)});
  g_signal_emit_by_name(webrtc_, "create-offer", nullptr, promise);
  gst_promise_unref(promise);
}

void GstPeerConnection::createAnswer(SdpCallback onSuccess, FailureCallback onFailure) {
  if (isClosed()) {
    if (onFailure) onFailure("closed");
    return;
  }
  GstPromise* promise =
      promiseFor(new PromiseTask{weak_from_this(), "answer", std::move(onSuccess), {}, std::move(onFailure)});
  g_signal_emit_by_name(webrtc_, "create-answer", nullptr, promise);
  gst_promise_unref(promise);
}

void GstPeerConnection::describe(bool local, const std::string& sdp, const std::string& type, DoneCallback onSuccess,
                                 FailureCallback onFailure) {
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
  GstWebRTCSessionDescription* description = gst_webrtc_session_description_new(sdpType, message);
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
  if (candidate.empty() || sdpMLineIndex < 0 || isClosed()) return false;
  g_signal_emit_by_name(webrtc_, "add-ice-candidate", static_cast<guint>(sdpMLineIndex), candidate.c_str());
  return true;
}

PeerStats GstPeerConnection::stats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  PeerStats stats;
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

void GstPeerConnection::close() {
  GstElement* pipeline = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    closed_ = true;
    observer_.reset();
    transceivers_.clear();
    pipeline = pipeline_;
    pipeline_ = nullptr;
  }
  tearDownPipeline(pipeline);
}

void GstPeerConnection::onIceCandidate(GstElement* webrtc, guint mline, gchar* candidate, gpointer data) {
  CallbackScope scope;  // outlasts `self` (see completePromise)
  const auto self = selfOf(data);
  if (self == nullptr || candidate == nullptr) return;
  std::string mid;
  GstWebRTCRTPTransceiver* transceiver = nullptr;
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
  if (self == nullptr || GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  GstElement* pipeline = nullptr;
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    if (self->closed_) return;
    pipeline = GST_ELEMENT(gst_object_ref(self->pipeline_));
  }
  std::shared_ptr<RemoteTrack> track = RemoteTrack::attach(pipeline, pad);
  gst_object_unref(pipeline);
  if (track == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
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
    if (it == self->remote_.end()) return;
    track = std::move(it->second);
    self->remote_.erase(it);
    (track->kind() == "video" ? self->decodedVideo_ : self->decodedAudio_) += track->decoded();
  }
  const auto observer = self->observer();
  if (observer == nullptr) return;
  observer->onTrackRemoved(track);
}

}  // namespace rtc::detail
