// What the guest service needs of the receiver's media session: one WebRTC peer per
// joined share, prepared before "join" goes out, authorised when the join is accepted,
// fed the media signals that arrive on the signalling socket, and told when the
// devices' sound plays and when the talk microphone sends. The media service
// implements it; the guest service's tests script it.
#pragma once

#include <QCoroTask>

#include <functional>
#include <string>

#include "page_share/page_share_error.h"
#include "page_share/page_share_json.h"

namespace services {

// Why the media of a session failed; each is reported at most once per session.
inline constexpr const char* kPageShareGuestMediaConnectionTimeout = "media_connection_timeout";
inline constexpr const char* kPageShareGuestMediaConnectionFailed = "media_connection_failed";
inline constexpr const char* kPageShareGuestMediaNegotiationFailed = "media_negotiation_failed";
inline constexpr const char* kPageShareGuestMediaStalled = "media_stalled";

struct PageShareGuestMediaContext {
  std::string sessionId;
  std::string receiverId;
  // Sends one media message to the sender through the signalling socket.
  std::function<void(const page_share::OrderedJson& message)> sendSignal;
  // The session's media failed with one of the codes above; the guest service reconnects.
  std::function<void(const std::string& code)> onConnectionFailure;
};

class PageShareGuestMediaPort {
 public:
  virtual ~PageShareGuestMediaPort() = default;
  // Once per renderer life: restores the listening volume and readies the renderer.
  virtual QCoro::Task<void> initialize() = 0;
  // Stops any previous session and stores this one's context (state negotiating).
  virtual QCoro::Task<void> prepare(PageShareGuestMediaContext context) = 0;
  // Stores the join's access token and handles the signals queued before it, in order.
  virtual QCoro::Task<page_share::PageShareCheck> authorize(std::string accessToken) = 0;
  // "webrtcOffer", "webrtcCandidate" or "webrtcRenegotiationAnswer".
  virtual bool isMediaSignal(const page_share::Json& message) const = 0;
  // Completes when this message has been handled (queued before authorisation).
  virtual QCoro::Task<page_share::PageShareCheck> handleSignal(page_share::Json message) = 0;
  // Ends the session and returns to idle.
  virtual QCoro::Task<void> stop() = 0;
  // The first call stops and releases the renderer; later calls await the first.
  virtual QCoro::Task<void> shutdown() = 0;
  // The devices' sound plays while listening or talking is on.
  virtual void setRemoteAudioEnabled(bool enabled) = 0;
  // On: true when the microphone now sends. Off: always true.
  virtual QCoro::Task<bool> setTalkMicrophoneEnabled(bool enabled) = 0;
};

}  // namespace services
