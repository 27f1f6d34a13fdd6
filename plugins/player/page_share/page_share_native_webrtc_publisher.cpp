#include "page_share/page_share_native_webrtc_publisher.h"

#include <algorithm>
#include <array>
#include <utility>

#include "page_share/session_description_text.h"
#include "plugin/player_log.h"

namespace app_player_desktop {

namespace {

constexpr std::array<const char*, 6> kConnectionStateNames{"new",          "connecting", "connected",
                                                           "disconnected", "failed",     "closed"};
constexpr std::array<const char*, 8> kIceStateNames{"new",    "checking",     "completed", "connected",
                                                    "failed", "disconnected", "closed",    "max"};

template <size_t N>
const char* NameOf(const std::array<const char*, N>& names, int value) {
  return value >= 0 && static_cast<size_t>(value) < N ? names[static_cast<size_t>(value)] : "unknown";
}

PageShareNativeWebRtcEvent EventOf(const char* type) {
  PageShareNativeWebRtcEvent event;
  event.type = type;
  return event;
}

uint32_t Unsigned(int32_t value) { return value > 0 ? static_cast<uint32_t>(value) : 0; }

}  // namespace

PageShareNativeWebRtcPublisher::PageShareNativeWebRtcPublisher(std::shared_ptr<rtc::PeerFactory> factory,
                                                               const player::PublisherSettings& settings,
                                                               PageShareEventCallback emitter,
                                                               std::shared_ptr<PageShareFrameHooks> frames,
                                                               rtc::PeerConfig network)
    : factory_(std::move(factory)),
      sessionId_(settings.sessionId),
      textureId_(settings.textureId),
      width_(Unsigned(settings.width)),
      height_(Unsigned(settings.height)),
      framesPerSecond_(Unsigned(settings.framesPerSecond)),
      bitrate_(Unsigned(settings.bitrate)),
      frames_(std::move(frames)),
      network_(std::move(network)),
      emit_(std::move(emitter)) {}

PageShareNativeWebRtcPublisher::~PageShareNativeWebRtcPublisher() { Stop(); }

bool PageShareNativeWebRtcPublisher::Start() {
  if (factory_ == nullptr || stopped_.load()) return false;
  rtc::PeerConfig config = network_;
  config.audioBandwidthKbps = 128;
  config.videoBandwidthKbps = std::max<uint32_t>(bitrate_ / 1000, 128);
  config.videoFramesPerSecond = framesPerSecond_;
  std::shared_ptr<rtc::PeerConnection> peer = factory_->createPeerConnection(config);
  if (peer == nullptr) {
    EmitError("create_peer_connection_failed");
    return false;
  }
  const auto fail = [&](const char* code) {
    peer->close();
    EmitError(code);
    return false;
  };
  std::shared_ptr<rtc::VideoSource> video_source = factory_->createVideoSource("page-share-source-" + sessionId_);
  if (video_source == nullptr) return fail("create_video_source_failed");
  std::shared_ptr<rtc::MediaTrack> video_track =
      factory_->createVideoTrack(video_source, "page-share-track-" + sessionId_);
  if (video_track == nullptr) return fail("create_video_track_failed");
  std::shared_ptr<rtc::AudioSource> audio_source = factory_->createAudioSource("page-share-audio-source-" + sessionId_);
  std::shared_ptr<rtc::MediaTrack> audio_track =
      audio_source != nullptr ? factory_->createAudioTrack(audio_source, "page-share-audio-track-" + sessionId_)
                              : nullptr;
  if (audio_track == nullptr) return fail("create_audio_track_failed");
  const std::vector<std::string> streams{"page-share-stream-" + sessionId_};
  if (!peer->addTrack(video_track, streams)) return fail("add_video_transceiver_failed");
  if (!peer->addTrack(audio_track, streams)) return fail("add_audio_track_failed");
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    if (stopped_.load()) {
      peer->close();
      return false;
    }
    peerConnection_ = peer;
    videoSource_ = std::move(video_source);
    videoTrack_ = std::move(video_track);
    audioSource_ = std::move(audio_source);
    audioTrack_ = std::move(audio_track);
  }
  peer->registerObserver(std::static_pointer_cast<rtc::PeerObserver>(shared_from_this()));
  CreateLocalOffer();
  PLAYER_LOG(info, "[PageShare][NativeWebRTC] publisher started session=%s texture=%lld", sessionId_.c_str(),
             static_cast<long long>(textureId_));
  return true;
}

std::shared_ptr<rtc::PeerConnection> PageShareNativeWebRtcPublisher::LivePeer() {
  std::lock_guard<std::mutex> lock(stateLock_);
  return stopped_.load() ? nullptr : peerConnection_;
}

void PageShareNativeWebRtcPublisher::CreateLocalOffer() {
  const std::shared_ptr<rtc::PeerConnection> peer = LivePeer();
  if (peer == nullptr) return;
  const auto weak = Weak();
  const auto on_offer = [weak](const std::string& sdp, const std::string& type) {
    if (const auto self = weak.lock()) self->SetLocalAndEmit(type, sdp, "offer", "set_local_description_failed");
  };
  const auto on_failure = [weak](const std::string& message) {
    if (const auto self = weak.lock()) self->EmitFailure(message, "create_offer_failed");
  };
  peer->createOffer(rtc::OfferOptions{true, false}, on_offer, on_failure);
}

void PageShareNativeWebRtcPublisher::SetLocalAndEmit(const std::string& type, const std::string& sdp,
                                                     const char* event_type, const char* fail_code) {
  if (stopped_.load()) return;
  std::string error;
  const auto description = NormalizeSessionDescription(type, sdp, &error);
  if (!description) return EmitError(error);
  if (type == "offer") {
    PLAYER_LOG(info, "[PageShare][NativeWebRTC] local offer normalized session=%s raw=%zu normalized=%zu",
               sessionId_.c_str(), sdp.size(), description->sdp.size());
  }
  const std::shared_ptr<rtc::PeerConnection> live = LivePeer();
  if (live == nullptr) return;
  const auto weak = Weak();
  const std::string text = description->sdp;
  live->setLocalDescription(
      description->sdp, description->type,
      [weak, text, event_type] {
        const auto self = weak.lock();
        if (self == nullptr || self->stopped_.load()) return;
        PageShareNativeWebRtcEvent event = EventOf(event_type);
        event.sdp = text;
        self->EmitEvent(std::move(event));
      },
      [weak, fail_code](const std::string& message) {
        if (const auto self = weak.lock()) self->EmitFailure(message, fail_code);
      });
}

std::optional<rtc::SessionDescription> PageShareNativeWebRtcPublisher::NormalizeSessionDescription(
    const std::string& type, const std::string& sdp, std::string* error) {
  rtc::SdpParseError parse_error;
  std::optional<rtc::SessionDescription> description =
      rtc::parseSessionDescription(type, WithCrLfEnd(sdp), &parse_error);
  if (description) return description;
  if (error != nullptr) {
    *error = "parse_session_description_failed";
    if (!parse_error.line.empty()) *error += ": line=" + parse_error.line;
    if (!parse_error.description.empty()) *error += ", description=" + parse_error.description;
  }
  return std::nullopt;
}

bool PageShareNativeWebRtcPublisher::SetRemoteAnswer(const std::string& sdp) {
  const std::shared_ptr<rtc::PeerConnection> peer = LivePeer();
  if (peer == nullptr || sdp.empty()) return false;
  std::string error;
  const auto description = NormalizeSessionDescription("answer", sdp, &error);
  if (!description) {
    EmitError(error);
    return false;
  }
  PLAYER_LOG(info, "[PageShare][NativeWebRTC] remote answer normalized session=%s raw=%zu normalized=%zu",
             sessionId_.c_str(), sdp.size(), description->sdp.size());
  const auto weak = Weak();
  peer->setRemoteDescription(
      description->sdp, description->type,
      [weak] {
        const auto self = weak.lock();
        if (self == nullptr) return;
        std::vector<PendingCandidate> taken;
        std::shared_ptr<rtc::PeerConnection> live;
        {
          std::lock_guard<std::mutex> lock(self->stateLock_);
          if (self->stopped_.load()) return;
          self->remoteDescriptionSet_ = true;
          taken = std::exchange(self->pendingCandidates_, {});
          live = self->peerConnection_;
        }
        for (const PendingCandidate& c : taken) {
          if (live != nullptr) (void)live->addIceCandidate(c.sdpMid, c.sdpMLineIndex, c.candidate);
        }
        self->EmitEvent(EventOf("answerApplied"));
      },
      [weak](const std::string& message) {
        if (const auto self = weak.lock()) self->EmitFailure(message, "set_remote_description_failed");
      });
  return true;
}

bool PageShareNativeWebRtcPublisher::SetRemoteOffer(const std::string& sdp) {
  const std::shared_ptr<rtc::PeerConnection> peer = LivePeer();
  if (peer == nullptr || sdp.empty()) return false;
  std::string error;
  const auto description = NormalizeSessionDescription("offer", sdp, &error);
  if (!description) {
    EmitError(error);
    return false;
  }
  const auto weak = Weak();
  peer->setRemoteDescription(
      description->sdp, "offer",
      [weak] {
        if (const auto self = weak.lock()) self->CreateRenegotiationAnswer();
      },
      [weak](const std::string& message) {
        if (const auto self = weak.lock()) self->EmitFailure(message, "set_remote_offer_failed");
      });
  return true;
}

void PageShareNativeWebRtcPublisher::CreateRenegotiationAnswer() {
  const std::shared_ptr<rtc::PeerConnection> peer = LivePeer();
  if (peer == nullptr) return;
  const auto weak = Weak();
  const auto on_answer = [weak](const std::string& sdp, const std::string& type) {
    if (const auto self = weak.lock()) {
      self->SetLocalAndEmit(type, sdp, "renegotiationAnswer", "set_local_answer_failed");
    }
  };
  const auto on_failure = [weak](const std::string& message) {
    if (const auto self = weak.lock()) self->EmitFailure(message, "create_answer_failed");
  };
  peer->createAnswer(on_answer, on_failure);
}

bool PageShareNativeWebRtcPublisher::AddRemoteCandidate(const std::string& candidate, const std::string& sdp_mid,
                                                        int32_t index) {
  std::shared_ptr<rtc::PeerConnection> peer;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    if (peerConnection_ == nullptr || stopped_.load() || candidate.empty()) return false;
    if (!remoteDescriptionSet_) {
      if (pendingCandidates_.size() >= kMaxPendingCandidates) pendingCandidates_.erase(pendingCandidates_.begin());
      pendingCandidates_.push_back({candidate, sdp_mid, index});
      return true;
    }
    peer = peerConnection_;
  }
  (void)peer->addIceCandidate(sdp_mid, index, candidate);
  return true;
}

void PageShareNativeWebRtcPublisher::onConnectionState(rtc::PeerConnectionState state) {
  const int value = static_cast<int>(state);
  const char* name = NameOf(kConnectionStateNames, value);
  PLAYER_LOG(info, "[PageShare][NativeWebRTC] connection state session=%s state=%s", sessionId_.c_str(), name);
  PageShareNativeWebRtcEvent event = EventOf("connectionState");
  event.state = name;
  EmitEvent(std::move(event));
  if (state == rtc::PeerConnectionState::connected) StartFrameSource();
}

void PageShareNativeWebRtcPublisher::onIceConnectionState(rtc::IceConnectionState state) {
  const char* name = NameOf(kIceStateNames, static_cast<int>(state));
  PLAYER_LOG(info, "[PageShare][NativeWebRTC] ICE state session=%s state=%s", sessionId_.c_str(), name);
  PageShareNativeWebRtcEvent event = EventOf("iceState");
  event.state = name;
  EmitEvent(std::move(event));
}

void PageShareNativeWebRtcPublisher::onIceCandidate(const rtc::IceCandidate& candidate) {
  PageShareNativeWebRtcEvent event = EventOf("candidate");
  event.candidate = candidate.candidate;
  event.sdpMid = candidate.sdpMid;
  event.sdpMLineIndex = candidate.sdpMLineIndex;
  EmitEvent(std::move(event));
}

void PageShareNativeWebRtcPublisher::onTrack(std::shared_ptr<rtc::MediaTrack> track) {
  if (track != nullptr) AttachRemoteAudioTrack(track);
}

void PageShareNativeWebRtcPublisher::onTrackRemoved(std::shared_ptr<rtc::MediaTrack> track) {
  if (track == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    if (remoteAudioTrack_ != track) return;
    remoteAudioTrack_.reset();
  }
  track->removeAudioSink(this);
}

void PageShareNativeWebRtcPublisher::AttachRemoteAudioTrack(const std::shared_ptr<rtc::MediaTrack>& track) {
  if (track->kind() != "audio") return;
  std::shared_ptr<rtc::MediaTrack> old;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    if (stopped_.load()) return;
    old = std::exchange(remoteAudioTrack_, track);
  }
  if (old == track) return;
  if (old != nullptr) old->removeAudioSink(this);
  track->addAudioSink(std::static_pointer_cast<rtc::AudioSink>(shared_from_this()));
}

void PageShareNativeWebRtcPublisher::StartFrameSource() {
  if (stopped_.load() || frameSourceStarted_.exchange(true)) return;
  const auto weak = Weak();
  const auto on_frame = [weak](const std::string&, std::vector<uint8_t> bytes, int64_t, int32_t width, int32_t height) {
    if (const auto self = weak.lock()) self->SubmitI420Frame(bytes, width, height);
  };
  const bool started =
      frames_ != nullptr && frames_->StartPageShareFrameSource(textureId_, sessionId_, static_cast<int32_t>(width_),
                                                               static_cast<int32_t>(height_),
                                                               static_cast<int32_t>(framesPerSecond_), on_frame);
  if (started) return;
  frameSourceStarted_.store(false);
  EmitError("start_i420_frame_source_failed");
}

void PageShareNativeWebRtcPublisher::SubmitI420Frame(const std::vector<uint8_t>& bytes, int32_t width, int32_t height) {
  std::shared_ptr<rtc::VideoSource> source;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    source = videoSource_;
  }
  if (source == nullptr || stopped_.load() || width <= 0 || height <= 0) return;
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  const size_t luma = w * h;
  const size_t chroma = (w / 2) * (h / 2);
  if (bytes.size() < luma + 2 * chroma) return;
  const int32_t half = width / 2;
  const rtc::I420Frame frame{
      width, height, bytes.data(), width, bytes.data() + luma, half, bytes.data() + luma + chroma, half};
  if (!source->pushFrame(frame)) return;
  const uint64_t count = submittedFrames_.fetch_add(1) + 1;
  const uint64_t every = framesPerSecond_ * 5 > 0 ? static_cast<uint64_t>(framesPerSecond_) * 5 : 1;
  if (count == 1 || count % every == 0) {
    PLAYER_LOG(info, "[PageShare][NativeWebRTC] submitted I420 frames session=%s count=%llu size=%dx%d",
               sessionId_.c_str(), static_cast<unsigned long long>(count), width, height);
  }
}

void PageShareNativeWebRtcPublisher::EmitEvent(PageShareNativeWebRtcEvent event) {
  PageShareEventCallback emitter;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    emitter = emit_;
  }
  if (!emitter || stopped_.load()) return;
  event.sessionId = sessionId_;
  emitter(event);
}

void PageShareNativeWebRtcPublisher::EmitError(const std::string& text) {
  PLAYER_LOG(error, "[PageShare][NativeWebRTC] error session=%s detail=%s", sessionId_.c_str(),
             WithoutDescriptionLine(text).c_str());
  PageShareNativeWebRtcEvent event = EventOf("error");
  event.error = text;
  EmitEvent(std::move(event));
}

void PageShareNativeWebRtcPublisher::EmitFailure(const std::string& message, const char* code) {
  EmitError(message.empty() ? std::string(code) : message);
}

void PageShareNativeWebRtcPublisher::Stop() {
  if (stopped_.exchange(true)) return;
  if (frameSourceStarted_.exchange(false) && frames_ != nullptr) {
    (void)frames_->StopPageShareCapture(textureId_, sessionId_);
  }
  std::shared_ptr<rtc::PeerConnection> peer;
  std::shared_ptr<rtc::MediaTrack> remote_audio;
  std::shared_ptr<DevicePlayer> listening;
  std::shared_ptr<DevicePlayer> talk;
  PageShareEventCallback emitter;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    peer = std::move(peerConnection_);
    remote_audio = std::move(remoteAudioTrack_);
    listening = std::move(listeningTarget_);
    talk = std::move(talkTarget_);
    videoSource_.reset();
    videoTrack_.reset();
    audioSource_.reset();
    audioTrack_.reset();
    pendingCandidates_.clear();
    remoteDescriptionSet_ = false;
    emitter = std::move(emit_);
    emit_ = nullptr;
  }
  emitter = nullptr;  // destroyed outside the lock
  if (remote_audio != nullptr) remote_audio->removeAudioSink(this);
  if (listening != nullptr) listening->RemoveAudioListener(sessionId_);
  if (talk != nullptr) talk->ReleaseTalk(sessionId_);
  if (peer != nullptr) {
    peer->deregisterObserver();
    peer->close();
  }
  PLAYER_LOG(info, "[PageShare][NativeWebRTC] publisher stopped session=%s", sessionId_.c_str());
}

// The viewer's sound and the device's sound.

bool PageShareNativeWebRtcPublisher::SetListeningTarget(std::shared_ptr<DevicePlayer> device, int64_t,
                                                        int32_t channel) {
  std::shared_ptr<DevicePlayer> previous;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    if (stopped_.load()) return false;
    previous = std::exchange(listeningTarget_, device);
  }
  // Also for the same device: another channel registers the listener anew.
  if (previous != nullptr) previous->RemoveAudioListener(sessionId_);
  if (device == nullptr) {
    std::lock_guard<std::mutex> lock(audioLock_);
    pcmBuffer_.clear();
    pcmRate_ = 0;
    return true;
  }
  const auto weak = Weak();
  const bool added = device->AddAudioListener(
      sessionId_, channel, [weak](const int16_t* samples, size_t count, int32_t sample_rate, int32_t channels) {
        if (const auto self = weak.lock()) self->PushDeviceAudio(samples, count, sample_rate, channels);
      });
  if (!added) {
    std::lock_guard<std::mutex> lock(stateLock_);
    if (listeningTarget_ == device) listeningTarget_.reset();
  }
  return added;
}

void PageShareNativeWebRtcPublisher::PushDeviceAudio(const int16_t* samples, size_t count, int32_t sample_rate,
                                                     int32_t channels) {
  // Below 100 Hz no 10 ms chunk exists: such sound is dropped rather than piled up.
  if (samples == nullptr || count == 0 || sample_rate < 100 || channels != 1 || stopped_.load()) return;
  std::shared_ptr<rtc::AudioSource> source;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    source = audioSource_;
  }
  if (source == nullptr) return;
  const size_t chunk = static_cast<size_t>(sample_rate / 100);
  std::vector<std::vector<int16_t>> chunks;
  {
    std::lock_guard<std::mutex> lock(audioLock_);
    if (sample_rate != pcmRate_) {
      pcmBuffer_.clear();
      pcmRate_ = sample_rate;
    }
    pcmBuffer_.insert(pcmBuffer_.end(), samples, samples + count);
    size_t taken = 0;
    while (pcmBuffer_.size() - taken >= chunk) {
      const auto begin = pcmBuffer_.begin() + static_cast<ptrdiff_t>(taken);
      chunks.emplace_back(begin, begin + static_cast<ptrdiff_t>(chunk));
      taken += chunk;
    }
    pcmBuffer_.erase(pcmBuffer_.begin(), pcmBuffer_.begin() + static_cast<ptrdiff_t>(taken));
  }
  for (const auto& block : chunks) source->captureFrame(block.data(), 16, sample_rate, 1, block.size());
}

bool PageShareNativeWebRtcPublisher::SetTalkTarget(std::shared_ptr<DevicePlayer> device, int64_t, int32_t) {
  std::shared_ptr<DevicePlayer> previous;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    if (stopped_.load()) return false;
    previous = std::exchange(talkTarget_, device);
  }
  if (previous != nullptr && previous == device) return true;
  if (previous != nullptr) previous->ReleaseTalk(sessionId_);
  if (device == nullptr) return true;
  const auto weak = Weak();
  const bool acquired = device->AcquireTalk(sessionId_, [weak] {
    if (const auto self = weak.lock()) self->OnTalkPreempted();
  });
  if (!acquired) {
    std::lock_guard<std::mutex> lock(stateLock_);
    if (talkTarget_ == device) talkTarget_.reset();
  }
  return acquired;
}

void PageShareNativeWebRtcPublisher::onAudioData(const int16_t* pcm, int32_t bits, int32_t sample_rate, size_t channels,
                                                 size_t frames) {
  std::shared_ptr<DevicePlayer> talk;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    talk = talkTarget_;
  }
  if (talk != nullptr) talk->PushTalkPcm(sessionId_, pcm, bits, sample_rate, channels, frames);
}

void PageShareNativeWebRtcPublisher::OnTalkPreempted() {
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    // The device has dropped this owner already: no release.
    if (talkTarget_ == nullptr) return;
    talkTarget_.reset();
  }
  EmitEvent(EventOf("talkPreempted"));
}

}  // namespace app_player_desktop
