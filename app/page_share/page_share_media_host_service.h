// The process's page-share media: one publisher per share with an admitted receiver,
// the native events routed to it, and the receiver's answers, candidates and
// renegotiation offers accepted only from that receiver with its token. The native event
// stream is listened to exactly while a publisher exists. Also the session service's
// audio publisher (talk and listening targets). UI thread only.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/subscription.h"
#include "page_share/page_share_audio_desk.h"
#include "page_share/page_share_media_publisher.h"

namespace page_share {

class PageShareMediaHostService : public PageShareAudioPublisher,
                                  public std::enable_shared_from_this<PageShareMediaHostService> {
 public:
  // The process-wide host over the process's bridge.
  static PageShareMediaHostService& instance();
  static std::shared_ptr<PageShareMediaHostService> create(PageShareNativeVideoBridge& bridge);
  PageShareMediaHostService(const PageShareMediaHostService&) = delete;
  PageShareMediaHostService& operator=(const PageShareMediaHostService&) = delete;

  // Replaces a publisher of the same share; fails "native page share WebRTC publisher
  // failed to start" (or the channel's error) and leaves nothing behind.
  QCoro::Task<PageShareCheck> startPublisher(std::string accessToken, std::string receiverId,
                                             PageShareSignalSender sendSignal, PageShareSession session);
  QCoro::Task<void> stopPublisher(std::string sessionId);
  QCoro::Task<void> stopAll();

  QCoro::Task<PageShareCheck> handleAnswer(std::string accessToken, std::string receiverId, std::string sdp,
                                           std::string sessionId);
  QCoro::Task<PageShareCheck> handleCandidate(std::string accessToken, std::string candidate, std::string receiverId,
                                              int64_t mLineIndex, std::string mid, std::string sessionId);
  QCoro::Task<PageShareCheck> handleRenegotiationOffer(std::string accessToken, std::string receiverId, std::string sdp,
                                                       std::string sessionId);

  // False without a running publisher of the share (nothing is sent), else the native answer.
  QCoro::Task<bool> setTalkTarget(std::string sessionId, std::optional<PageShareDeviceTarget> target) override;
  QCoro::Task<bool> setListeningTarget(std::string sessionId, std::optional<PageShareDeviceTarget> target) override;

  // Told the share's id when the native side lost the share's talk to another user.
  void setTalkPreemptedHandler(std::function<void(const std::string&)> handler) {
    talkPreemptedHandler_ = std::move(handler);
  }

  // "media-<µs since the epoch>-<sequence>", the sequence counting up in 31 bits.
  std::string nextSignalId();
  bool listeningToEvents() const { return eventSubscription_.has_value(); }
  bool hasPublisher(const std::string& sessionId) const { return publishers_.count(sessionId) != 0; }

 private:
  explicit PageShareMediaHostService(PageShareNativeVideoBridge& bridge) : bridge_(bridge) {}
  using Publisher = std::shared_ptr<PageShareMediaPublisher>;
  // The share's publisher when the receiver and its token are the admitted ones.
  Publisher authorizedPublisher(const std::string& sessionId, const std::string& receiverId,
                                const std::string& accessToken) const;
  Publisher runningPublisher(const std::string& sessionId) const;
  void routeNativeEvent(const PageShareNativeWebRtcEvent& event);
  void cancelEventSubscriptionIfIdle();

  PageShareNativeVideoBridge& bridge_;
  std::map<std::string, Publisher> publishers_;
  std::optional<core::Subscription> eventSubscription_;
  uint32_t signalSequence_ = 0;
  std::function<void(const std::string&)> talkPreemptedHandler_;
};

}  // namespace page_share
