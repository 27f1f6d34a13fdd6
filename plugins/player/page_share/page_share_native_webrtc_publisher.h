// One shared page sent to one viewer over a WebRTC peer connection: the page's
// pictures as the video track, a chosen device's sound as the audio track, and the
// viewer's sound into a chosen device's talk path. Signalling is the app logic's:
// the publisher emits its offer, candidates and states as events and takes the
// viewer's answer, offers and candidates as calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "page_share/page_share_frames.h"
#include "plugin/player_services.h"
#include "rtc/peer.h"

namespace app_player_desktop {

using player::DevicePlayer;
using player::PageShareEventCallback;
using player::PageShareNativeWebRtcEvent;

class PageShareNativeWebRtcPublisher final : public rtc::PeerObserver,
                                             public rtc::AudioSink,
                                             public player::PageSharePublisher,
                                             public std::enable_shared_from_this<PageShareNativeWebRtcPublisher> {
 public:
  static constexpr size_t kMaxPendingCandidates = 64;

  // `network` holds the ICE settings (extra local addresses); its bandwidths are set here.
  PageShareNativeWebRtcPublisher(std::shared_ptr<rtc::PeerFactory> factory, const player::PublisherSettings& settings,
                                 PageShareEventCallback emitter, std::shared_ptr<PageShareFrameHooks> frames,
                                 rtc::PeerConfig network);
  ~PageShareNativeWebRtcPublisher() override;
  PageShareNativeWebRtcPublisher(const PageShareNativeWebRtcPublisher&) = delete;
  PageShareNativeWebRtcPublisher& operator=(const PageShareNativeWebRtcPublisher&) = delete;

  bool Start() override;
  void Stop() override;
  bool SetRemoteAnswer(const std::string& sdp) override;
  bool SetRemoteOffer(const std::string& sdp) override;
  bool AddRemoteCandidate(const std::string& candidate, const std::string& sdp_mid, int32_t index) override;
  bool SetTalkTarget(std::shared_ptr<DevicePlayer> device, int64_t client_handle, int32_t channel) override;
  bool SetListeningTarget(std::shared_ptr<DevicePlayer> device, int64_t client_handle, int32_t channel) override;

  // Library callbacks.
  void onConnectionState(rtc::PeerConnectionState state) override;
  void onIceConnectionState(rtc::IceConnectionState state) override;
  void onIceCandidate(const rtc::IceCandidate& candidate) override;
  void onTrack(std::shared_ptr<rtc::MediaTrack> track) override;
  void onTrackRemoved(std::shared_ptr<rtc::MediaTrack> track) override;
  void onAudioData(const int16_t* pcm, int32_t bits, int32_t sample_rate, size_t channels, size_t frames) override;

  // The listener given to the listening target, and the preemption callback given to
  // the talk target (each through a weak reference).
  void PushDeviceAudio(const int16_t* samples, size_t count, int32_t sample_rate, int32_t channels);
  void OnTalkPreempted();

  uint64_t submittedFrames() const { return submittedFrames_.load(); }

 private:
  struct PendingCandidate {
    std::string candidate;
    std::string sdpMid;
    int32_t sdpMLineIndex = 0;
  };

  std::shared_ptr<rtc::PeerConnection> LivePeer();
  void StartFrameSource();
  void SubmitI420Frame(const std::vector<uint8_t>& bytes, int32_t width, int32_t height);
  void CreateLocalOffer();
  void CreateRenegotiationAnswer();
  // Normalises a description the library made, sets it as the local one and emits
  // `event_type` with its text; `fail_code` when the library refuses it.
  void SetLocalAndEmit(const std::string& type, const std::string& sdp, const char* event_type, const char* fail_code);
  // The library's description of the text with its end made CR LF; none with the
  // error text set when it does not parse.
  std::optional<rtc::SessionDescription> NormalizeSessionDescription(const std::string& type, const std::string& sdp,
                                                                     std::string* error);
  void EmitEvent(PageShareNativeWebRtcEvent event);
  void EmitError(const std::string& text);
  // The library's message, or `code` when it gave none.
  void EmitFailure(const std::string& message, const char* code);
  void AttachRemoteAudioTrack(const std::shared_ptr<rtc::MediaTrack>& track);
  std::weak_ptr<PageShareNativeWebRtcPublisher> Weak() { return weak_from_this(); }

  std::shared_ptr<rtc::PeerFactory> factory_;
  const std::string sessionId_;
  const int64_t textureId_;
  const uint32_t width_;
  const uint32_t height_;
  const uint32_t framesPerSecond_;
  const uint32_t bitrate_;
  std::shared_ptr<PageShareFrameHooks> frames_;
  rtc::PeerConfig network_;

  std::mutex stateLock_;  // guards emit_ and everything from peerConnection_ to remoteDescriptionSet_ but the PCM
  PageShareEventCallback emit_;
  std::shared_ptr<rtc::PeerConnection> peerConnection_;
  std::shared_ptr<rtc::VideoSource> videoSource_;
  std::shared_ptr<rtc::MediaTrack> videoTrack_;
  std::shared_ptr<rtc::AudioSource> audioSource_;
  std::shared_ptr<rtc::MediaTrack> audioTrack_;
  std::shared_ptr<rtc::MediaTrack> remoteAudioTrack_;
  std::shared_ptr<DevicePlayer> listeningTarget_;
  std::shared_ptr<DevicePlayer> talkTarget_;
  std::vector<PendingCandidate> pendingCandidates_;
  bool remoteDescriptionSet_ = false;

  std::mutex audioLock_;  // guards pcmBuffer_ and pcmRate_
  std::vector<int16_t> pcmBuffer_;
  int32_t pcmRate_ = 0;

  std::atomic<bool> stopped_{false};
  std::atomic<bool> frameSourceStarted_{false};
  std::atomic<uint64_t> submittedFrames_{0};
};

}  // namespace app_player_desktop
