// The receiver's media reconnection: when the media breaks, the sender reports a media
// error or the joined socket is lost, the share is joined again after 1, 2, 4, 8 and
// 16 s (the first wait the client's duration "pageShareRejoinFirstWaitMs", each next
// twice the one before), at most five times between accepted joins. Generation numbers make a timer or
// a reconnection overtaken by a cancellation or a newer scheduling do nothing; a
// reason that comes while a join runs is kept and acted on when it ends.
#pragma once

#include <optional>
#include <string>

#include <QCoroTask>
#include <QObject>

#include "core/clock.h"

namespace services {

inline constexpr int kPageShareGuestReconnectAttempts = 5;

struct PageShareGuestRejoinOutcome {
  bool accepted = false;
  std::string statusName;  // the join status ("rejected", "sessionUnavailable" ...)
};

// What the reconnection needs of the guest service.
class PageShareGuestReconnectPort {
 public:
  virtual ~PageShareGuestReconnectPort() = default;
  // The session id of the active connection; none while no share is joined.
  virtual std::optional<std::string> activeSessionId() const = 0;
  // A user's join runs (a joining socket, or the join state connecting or waiting).
  virtual bool joinRunning() const = 0;
  // The join state becomes connecting and the last error "media_reconnecting".
  virtual void showReconnecting() = 0;
  virtual void setLastErrorCode(const std::string& code) = 0;
  // Joins the session again, keeping the active connection until the new socket is
  // accepted, recording nothing; an accepted join calls joinAccepted() itself.
  virtual QCoro::Task<PageShareGuestRejoinOutcome> rejoin(std::string sessionId) = 0;
  virtual QCoro::Task<void> leaveActiveShare() = 0;
};

class PageShareGuestReconnector final : public QObject {
 public:
  explicit PageShareGuestReconnector(PageShareGuestReconnectPort& port);
  ~PageShareGuestReconnector() override;

  // The media service's failure callback; also a "mediaError" push of the sender.
  void schedule(const std::string& reason);
  // Leaving, cancelling a join, the share's end: nothing scheduled, nothing pending,
  // a running reconnection leaves the share when it ends.
  void cancel();
  // Every accepted join: attempts start again and a pending reason is scheduled now,
  // or kept while a reconnection runs.
  void joinAccepted();
  // The active socket's messages ended or failed.
  void activeSocketClosed();

  int attempts() const { return attempts_; }
  bool isScheduled() const { return timer_.isActive(); }
  bool isRunning() const { return running_; }
  const std::optional<std::string>& pendingReason() const { return pendingReason_; }

 private:
  void timerFired(uint64_t generation, const std::string& sessionId);
  QCoro::Task<void> run(uint64_t generation, std::string sessionId);

  PageShareGuestReconnectPort& port_;
  core::TimerHandle timer_;
  int attempts_ = 0;
  uint64_t generation_ = 0;
  bool running_ = false;
  std::optional<std::string> pendingReason_;
};

}  // namespace services
