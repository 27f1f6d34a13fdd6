// The receiver's one WebRTC peer for a joined share. The sender offers its page's
// picture (VP8) and its devices' sound; this service answers, trickles ICE both ways
// through the guest service's signalling socket, binds the remote tracks to the
// renderer, follows the states (15 s to connect), plays the sound at the stored
// volume while listening or talking is on, adds the microphone for talk by an offer
// of its own, and samples the inbound statistics once a second, failing a stream
// that makes no progress for three polls. A failure reaches the guest service once
// per session; every step of an old session does nothing once `stop` raised the
// generation. UI thread only; the library's callbacks are brought here.
#pragma once

#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/rx.h"
#include "rtc/audio_devices.h"
#include "rtc/peer.h"
#include "services/page_share_guest/page_share_guest_media_async.h"
#include "services/page_share_guest/page_share_guest_media_diagnostics.h"
#include "services/page_share_guest/page_share_guest_media_port.h"
#include "services/page_share_guest/page_share_guest_media_signal.h"
#include "services/page_share_guest/page_share_guest_media_stream.h"
#include "services/page_share_guest/page_share_guest_stats_poller.h"
#include "services/page_share_guest/page_share_guest_talk_microphone.h"
#include "services/page_share_guest/page_share_guest_video_renderer.h"
#include "shell/startup/services/page_share_services.h"

namespace core {
class KvStore;
}

namespace services {

enum class PageShareGuestMediaState { idle, negotiating, connected, failed };

inline constexpr const char* kPageShareGuestVolumeKey = "page_share_guest_remote_audio_volume";
inline constexpr std::chrono::milliseconds kPageShareGuestConnectTimeout{15000};

// The names the diagnostics show for the library's states.
std::string pageShareConnectionStateName(rtc::PeerConnectionState state);
std::string pageShareIceStateName(rtc::IceConnectionState state);

class PageShareGuestMediaService final : public QObject,
                                         public PageShareGuestMediaPort,
                                         public shell::IPageShareGuestMediaService {
 public:
  static constexpr const char* kTypeName = "PageShareGuestMediaService";

  // `settings` gives the process kind's settings box (the volume; null when none), asked
  // when needed since the box opens later in the start-up; `peerConfig` the local
  // addresses ICE gathers on besides the machine's own.
  using SettingsBox = std::function<core::KvStore*()>;
  PageShareGuestMediaService(std::shared_ptr<rtc::PeerFactory> factory, std::shared_ptr<rtc::AudioDevices> devices,
                             SettingsBox settings, rtc::PeerConfig peerConfig = {});
  ~PageShareGuestMediaService() override;

  core::Rx<PageShareGuestMediaState> state{PageShareGuestMediaState::idle};
  core::Rx<double> remoteAudioVolume{1.0};
  core::Rx<PageShareGuestMediaDiagnostics> diagnostics;
  PageShareGuestVideoRenderer& renderer() { return renderer_; }

  QCoro::Task<void> initialize() override;
  QCoro::Task<void> prepare(PageShareGuestMediaContext context) override;
  QCoro::Task<page_share::PageShareCheck> authorize(std::string accessToken) override;
  bool isMediaSignal(const page_share::Json& message) const override;
  QCoro::Task<page_share::PageShareCheck> handleSignal(page_share::Json message) override;
  QCoro::Task<void> stop() override;
  QCoro::Task<void> shutdown() override;
  void setRemoteAudioEnabled(bool enabled) override;
  QCoro::Task<bool> setTalkMicrophoneEnabled(bool enabled) override;
  // 0.0 to 1.5; with `persist` also stored (the end of a slider drag).
  void setRemoteAudioVolume(double volume, bool persist = false);

  // Queued media signals before authorisation (tests and the log).
  size_t pendingSignalCount() const { return pendingSignals_.size(); }

 private:
  class PeerEvents;
  struct SignalStep;
  template <typename T>
  using Reply = PageShareGuestReply<T>;

  QCoro::Task<void> runSignalChain();
  QCoro::Task<page_share::PageShareCheck> handleSignalNow(page_share::Json message, uint64_t generation);
  QCoro::Task<page_share::PageShareCheck> acceptOffer(std::string sdp, uint64_t generation);
  page_share::PageShareCheck applyCodecPreferences(rtc::PeerConnection& connection);
  void addCandidateNow(rtc::PeerConnection& connection, const PageShareGuestRemoteCandidate& candidate);
  page_share::PageShareCheck addCandidate(PageShareGuestRemoteCandidate candidate);
  void send(const std::string& type, page_share::OrderedJson fields);
  void onLocalCandidate(const std::shared_ptr<rtc::PeerConnection>& connection, const rtc::IceCandidate& candidate);
  void onConnectionState(const std::shared_ptr<rtc::PeerConnection>& connection, rtc::PeerConnectionState value,
                         uint64_t generation);
  void onIceState(const std::shared_ptr<rtc::PeerConnection>& connection, rtc::IceConnectionState value);
  void attachRemoteTrack(const std::shared_ptr<rtc::PeerConnection>& connection,
                         std::shared_ptr<rtc::MediaTrack> track);
  void startConnectionTimeout(const std::shared_ptr<rtc::PeerConnection>& connection, uint64_t generation);
  void handleConnectionTimeout(const std::shared_ptr<rtc::PeerConnection>& connection, uint64_t generation);
  void markFailed(const std::string& code);
  void disposeConnectionResources(const std::shared_ptr<rtc::PeerConnection>& connection,
                                  const std::shared_ptr<PageShareGuestMediaStream>& stream);
  std::shared_ptr<PageShareGuestMediaStream> newLocalStream() const;
  void configureRemoteAudioOutput();
  QCoro::Task<void> shutdownRenderer();
  void resetDiagnostics();
  std::string sessionText() const { return sessionId_.value_or(""); }

  std::shared_ptr<rtc::PeerFactory> factory_;
  std::shared_ptr<rtc::AudioDevices> devices_;
  SettingsBox settings_;
  rtc::PeerConfig peerConfig_;
  PageShareGuestVideoRenderer renderer_;

  std::vector<page_share::Json> pendingSignals_;
  std::vector<PageShareGuestRemoteCandidate> pendingCandidates_;
  std::shared_ptr<rtc::PeerConnection> peerConnection_;
  std::shared_ptr<PeerEvents> peerEvents_;
  std::shared_ptr<PageShareGuestMediaStream> remoteStream_;
  std::vector<std::shared_ptr<rtc::MediaTrack>> remoteAudioTracks_;
  bool remoteAudioEnabled_ = false;
  std::function<void(const page_share::OrderedJson&)> sendSignal_;
  std::optional<std::string> sessionId_;
  std::optional<std::string> receiverId_;
  std::optional<std::string> accessToken_;
  std::deque<std::shared_ptr<SignalStep>> signalQueue_;
  bool signalChainRunning_ = false;
  uint32_t signalSequence_ = 0;
  uint64_t generation_ = 0;
  uint64_t receivedSignalCount_ = 0;
  bool remoteDescriptionSet_ = false;
  core::TimerHandle connectionTimeoutTimer_;
  std::shared_ptr<Reply<bool>> connectionCleanup_;
  std::shared_ptr<Reply<bool>> shutdownDone_;
  std::function<void(const std::string&)> onConnectionFailure_;
  bool failureNotified_ = false;
  bool audioOutputConfigurationInFlight_ = false;
  uint64_t audioOutputConfigurationSequence_ = 0;
  std::optional<std::string> configuredAudioOutputId_;
  PageShareGuestTalkMicrophone talk_;
  PageShareGuestStatsPoller stats_;
};

}  // namespace services
