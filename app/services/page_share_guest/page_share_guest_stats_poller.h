// The media session's statistics: the connected peer's inbound reports read once a
// second into the diagnostics, and a stream that makes no progress for three polls
// reported as stalled. Owned by the media session; a read of an old peer or of a
// stopped poll is dropped.
#pragma once

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/rx.h"
#include "rtc/peer.h"
#include "services/page_share_guest/page_share_guest_media_diagnostics.h"

namespace services {

inline constexpr std::chrono::milliseconds kPageShareGuestStatsInterval{1000};

class PageShareGuestStatsPoller {
 public:
  // What the poller asks of its media session.
  struct Session {
    // Whether `connection` of `generation` is still the session's peer.
    std::function<bool(const std::shared_ptr<rtc::PeerConnection>& connection, uint64_t generation)> isCurrent;
    std::function<std::string()> sessionText;
    // The stream made no progress for three polls.
    std::function<void()> onStalled;
  };

  // `context` (the session that owns this) carries the timer and the library's callbacks.
  PageShareGuestStatsPoller(QObject* context, core::Rx<PageShareGuestMediaDiagnostics>& diagnostics, Session session);
  ~PageShareGuestStatsPoller();
  PageShareGuestStatsPoller(const PageShareGuestStatsPoller&) = delete;
  PageShareGuestStatsPoller& operator=(const PageShareGuestStatsPoller&) = delete;

  // A first read at once, then one a second, from a fresh baseline.
  void start(const std::shared_ptr<rtc::PeerConnection>& connection, uint64_t generation);
  // No further reads (a failed peer); the read in flight still lands.
  void pause() { timer_.cancel(); }
  // No further reads, the one in flight dropped, the baseline cleared.
  void stop();

 private:
  QCoro::Task<void> collect(std::shared_ptr<rtc::PeerConnection> connection, uint64_t generation,
                            uint64_t pollGeneration);

  QObject* context_;
  core::Rx<PageShareGuestMediaDiagnostics>& diagnostics_;
  Session session_;
  core::TimerHandle timer_;
  uint64_t pollGeneration_ = 0;
  PageShareGuestStatsBaseline baseline_;
  bool inFlight_ = false;
};

}  // namespace services
