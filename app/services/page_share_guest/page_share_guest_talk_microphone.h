// The receiver's talk microphone: captured through the echo canceller, added to the one
// peer by an offer of the receiver's own (the sender answers with
// "webrtcRenegotiationAnswer" within 12 s), and kept as a sender that a later talk reuses
// by replacing its track. Owned by the media session, which it asks for the current peer
// and through which it signals.
#pragma once

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "page_share/page_share_error.h"
#include "page_share/page_share_json.h"
#include "rtc/audio_devices.h"
#include "rtc/peer.h"
#include "services/page_share_guest/page_share_guest_media_async.h"

namespace services {

inline constexpr std::chrono::milliseconds kPageShareGuestTalkAnswerTimeout{12000};

class PageShareGuestTalkMicrophone {
 public:
  // What the microphone asks of its media session.
  struct Session {
    // The peer of the joined share, once it is connected and authorised; null otherwise.
    std::function<std::shared_ptr<rtc::PeerConnection>()> readyPeer;
    // The peer as it is now (null when stopped); a switch-on that finds another one gives up.
    std::function<std::shared_ptr<rtc::PeerConnection>()> currentPeer;
    std::function<void(const std::string& type, page_share::OrderedJson fields)> send;
    std::function<std::string()> sessionText;
  };

  // `context` (the session that owns this) carries the library's callbacks and timers.
  PageShareGuestTalkMicrophone(QObject* context, std::shared_ptr<rtc::PeerFactory> factory,
                               std::shared_ptr<rtc::AudioDevices> devices, Session session);
  ~PageShareGuestTalkMicrophone();
  PageShareGuestTalkMicrophone(const PageShareGuestTalkMicrophone&) = delete;
  PageShareGuestTalkMicrophone& operator=(const PageShareGuestTalkMicrophone&) = delete;

  // True when the microphone sends (after the renegotiation, the first time).
  QCoro::Task<bool> enable();
  // The track off and its capture released; a sender not yet negotiated is removed when
  // asked (a failed switch-on), else it keeps no track and is reused.
  void disable(bool removeUnnegotiatedSender);
  // The sender's answer to the talk offer was applied.
  void renegotiationAnswered();
  // The session's peer ended: its sender goes with it.
  void forgetSender() { sender_.reset(); }

 private:
  struct Capture;

  QObject* context_;
  std::shared_ptr<rtc::PeerFactory> factory_;
  std::shared_ptr<rtc::AudioDevices> devices_;
  Session session_;
  std::shared_ptr<Capture> capture_;
  std::shared_ptr<rtc::MediaTrack> track_;
  std::shared_ptr<rtc::RtpSender> sender_;
  std::shared_ptr<PageShareGuestReply<page_share::PageShareCheck>> answer_;
  uint64_t trackSerial_ = 0;
};

}  // namespace services
