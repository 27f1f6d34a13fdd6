// One share's connection to its admitted receiver: turns the native publisher's events
// into signalling messages for that receiver and hands the receiver's messages to the
// native publisher. Stopped once; a stopped publisher ignores events and refuses
// messages. At most one "mediaError" is sent. UI thread only.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "page_share/page_share_error.h"
#include "page_share/page_share_json.h"
#include "page_share/page_share_native_video_bridge.h"
#include "page_share/page_share_session_records.h"

namespace page_share {

// Limits of the receiver's messages, in characters.
inline constexpr size_t kPageShareMaxSdpLength = 49152;
inline constexpr size_t kPageShareMaxCandidateLength = 2048;

using PageShareSignalSender = std::function<void(const Json& message)>;

class PageShareMediaPublisher {
 public:
  struct Hooks {
    PageShareSignalSender sendSignal;
    std::function<std::string()> nextSignalId;
    std::function<void(const std::string& sessionId)> talkPreempted;  // may be empty
  };
  PageShareMediaPublisher(PageShareNativeVideoBridge& bridge, PageShareSession session, std::string receiverId,
                          std::string accessToken, Hooks hooks);

  const std::string& sessionId() const { return session_.sessionId; }
  const std::string& receiverId() const { return receiverId_; }
  bool stopped() const { return stopped_; }
  // The receiver id and, compared in constant time, its token.
  bool admits(const std::string& receiverId, const std::string& accessToken) const;

  QCoro::Task<PageShareCheck> start();
  QCoro::Task<void> stop();
  QCoro::Task<PageShareCheck> applyAnswer(std::string sdp);
  QCoro::Task<PageShareCheck> addCandidate(std::string candidate, int64_t mLineIndex, std::string mid);
  QCoro::Task<PageShareCheck> applyRenegotiationOffer(std::string sdp);
  // The talk target as the native side took it (the id goes with a later "talkPreempted").
  void rememberTalkTarget(std::optional<std::string> targetId) { talkTargetId_ = std::move(targetId); }

  void handle(const PageShareNativeWebRtcEvent& event);

  int localCandidates() const { return localCandidateCount_; }
  int remoteCandidates() const { return remoteCandidateCount_; }

 private:
  Json message(const char* type) const;
  Json receiverMessage(const char* type) const;
  void signalMediaFailure(const std::string& code);

  PageShareNativeVideoBridge& bridge_;
  PageShareSession session_;
  std::string receiverId_;
  std::string accessToken_;
  Hooks hooks_;
  std::optional<std::string> talkTargetId_;
  bool stopped_ = false;
  bool failureSignaled_ = false;
  int localCandidateCount_ = 0;
  int remoteCandidateCount_ = 0;
};

}  // namespace page_share
