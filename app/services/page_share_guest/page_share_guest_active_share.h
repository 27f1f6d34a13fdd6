// The joined share while it runs: the sender's pushes ("sessionUpdated",
// "deviceTargetsUpdated", "talkPreempted", the answers to audio requests) keep the
// connection, the device cells and the history entry in step, and the receiver's audio
// requests ask the sender to let it hear a cell's device or talk to it. Owns no socket:
// the guest service hands it the active socket's messages and sends for it. UI thread only.
#pragma once

#include <QCoroTask>
#include <QObject>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "page_share/page_share_completer.h"
#include "page_share/page_share_enums.h"
#include "page_share/page_share_json.h"
#include "page_share/page_share_receiver_records.h"
#include "services/page_share_guest/page_share_guest_active_share_reader.h"
#include "services/page_share_guest/page_share_guest_media_port.h"
#include "services/page_share_guest/page_share_guest_state.h"

namespace services {

class PageShareGuestConnectionHistory;

inline constexpr int64_t kPageShareGuestAudioAnswerWaitMs = 125000;

// Error codes of audio requests and pushes (besides the sender's own refusal codes).
inline constexpr const char* kPageShareGuestAudioRejected = "audio_control_rejected";
inline constexpr const char* kPageShareGuestAudioTimeout = "audio_control_timeout";
inline constexpr const char* kPageShareGuestAudioConnectionClosed = "connection_closed";
inline constexpr const char* kPageShareGuestMicrophoneUnavailable = "microphone_unavailable";
inline constexpr const char* kPageShareGuestTalkPreempted = "talk_preempted_by_sender";

// What the active share needs of the guest service.
class PageShareGuestActiveSharePort {
 public:
  virtual ~PageShareGuestActiveSharePort() = default;
  // Seals and sends the map on the active socket; false when no active socket is open.
  virtual bool sendOnActiveSocket(const page_share::OrderedJson& message) = 0;
  // Replaces the history entry of the entry's stable key in place, sorts the history and
  // stores it without waiting.
  virtual void replaceHistoryEntry(const PageShareGuestHistoryEntry& entry) = 0;
};

class PageShareGuestActiveShare final : public QObject {
 public:
  // The history is read from the state's mirror of it.
  PageShareGuestActiveShare(PageShareGuestState& state, PageShareGuestMediaPort& media,
                            PageShareGuestActiveSharePort& port);
  ~PageShareGuestActiveShare() override;

  // A message of the active socket while a connection is active; `sessionId` is the
  // joined session. True when the message type is one of the active share's.
  bool handle(const page_share::Json& message, const std::string& sessionId);

  // True when the sender approved the change.
  QCoro::Task<bool> setListeningTarget(page_share::PageShareDeviceTarget target, bool enabled);
  // True when the sender approved and, for a start, the microphone sends.
  QCoro::Task<bool> setTalkTarget(page_share::PageShareDeviceTarget target, bool enabled);
  // True when `targetId` names the target or a cell of the same sound source.
  bool matchesAudioControlTarget(const std::optional<std::string>& targetId,
                                 const page_share::PageShareDeviceTarget& target) const;

  // Leaving or the share's end: nothing heard or talked to, no cells, every waiting
  // audio request answered refused with "connection_closed".
  void resetAudioControlState();
  // The sender's sound plays exactly while listening or talk is on.
  void syncRemoteAudioPlayback();

  // Audio requests waiting for their answer.
  size_t waitingRequests() const { return waiters_.size(); }

 private:
  using Answer = page_share::PageShareCompleter<PageShareGuestAudioAnswer>;

  void applySessionUpdate(const page_share::Json& message, const std::string& sessionId);
  void applyDeviceTargetUpdate(const page_share::Json& message, const std::string& sessionId);
  void handleTalkPreempted(const std::string& sessionId);
  void completeAudioRequest(const page_share::Json& message);
  void updateHistoryEntry(const PageShareGuestConnection& connection, const PageShareGuestSessionUpdate& update,
                          const std::optional<std::string>& token);
  void switchMicrophoneOffLater();
  bool stillJoined(const std::string& sessionId) const;

  QCoro::Task<bool> sendAudioControl(page_share::PageShareAudioControlKind kind, page_share::PageShareDeviceTarget target,
                                     bool start);
  QCoro::Task<bool> stopListening(page_share::PageShareDeviceTarget target);
  QCoro::Task<bool> stopTalk(page_share::PageShareDeviceTarget target);
  // The target of an active id when it is among the cells and is not `target`.
  std::optional<page_share::PageShareDeviceTarget> otherActiveCell(const std::optional<std::string>& activeId,
                                                                   const page_share::PageShareDeviceTarget& target) const;
  bool sameConnection(uint64_t generation) const { return generation == generation_; }

  PageShareGuestState& state_;
  PageShareGuestMediaPort& media_;
  PageShareGuestActiveSharePort& port_;
  std::map<std::string, Answer> waiters_;  // request id → the answer awaited
  uint64_t generation_ = 0;                 // raised by every reset
};

}  // namespace services
