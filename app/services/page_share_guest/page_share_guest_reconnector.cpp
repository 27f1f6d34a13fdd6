/*
 * Decides when a broken share is joined again. A reason enters through schedule, which starts one
 * timer; the timer starts run, which asks the port to rejoin and either finishes or schedules the
 * next attempt. Timer, attempt count, generation and pending reason are shared by all of these, so
 * at most one timer is active at a time.
 */
#include "services/page_share_guest/page_share_guest_reconnector.h"

#include <chrono>
#include <utility>

#include "basedeps/durations.h"
#include "core/coro.h"
#include "logging/kq_log.h"

namespace services {

PageShareGuestReconnector::PageShareGuestReconnector(PageShareGuestReconnectPort& port) : port_(port) {}

PageShareGuestReconnector::~PageShareGuestReconnector() { timer_.cancel(); }

void PageShareGuestReconnector::schedule(const std::string& reason) {
  const auto sessionId = port_.activeSessionId();
  if (!sessionId) {
    // Without an active session there is nothing to rejoin yet; the reason waits for joinAccepted
    // if a join is running and is dropped otherwise.
    if (port_.joinRunning()) pendingReason_ = reason;
    return;
  }
  if (running_) {
    pendingReason_ = reason;
    return;
  }
  // The attempt already waiting serves this reason too, so a burst of failures uses up one
  // attempt.
  if (timer_.isActive()) return;
  if (attempts_ >= kPageShareGuestReconnectAttempts) {
    port_.setLastErrorCode("auto_reconnect_exhausted");
    KQLog::warn("游客分页分享自动重连次数耗尽 session=" + *sessionId + " error=" + reason);
    return;
  }
  // The shift uses the count before it is raised: with a first wait of 1000 ms, the third attempt
  // has attempts_ 2 and waits 4000 ms.
  const std::chrono::milliseconds delay = basedeps::clientDuration("pageShareRejoinFirstWaitMs") * (1 << attempts_);
  ++attempts_;
  const uint64_t generation = ++generation_;
  // The scheduled reconnection covers any reason noted before it.
  pendingReason_.reset();
  port_.showReconnecting();
  KQLog::warn("游客分页分享准备自动重连 session=" + *sessionId + " attempt=" + std::to_string(attempts_) +
              " delay=" + std::to_string(delay.count()) + "ms error=" + reason);
  timer_ = core::Clock::instance().singleShot(delay, this,
                                              [this, generation, session = *sessionId] { timerFired(generation, session); });
}

void PageShareGuestReconnector::cancel() {
  // running_ stays set, since the coroutine cannot be stopped here; it notices the new generation
  // after its await.
  ++generation_;
  timer_.cancel();
  timer_ = {};
  attempts_ = 0;
  pendingReason_.reset();
}

void PageShareGuestReconnector::joinAccepted() {
  attempts_ = 0;
  timer_.cancel();
  timer_ = {};
  if (!pendingReason_ || running_) return;
  const std::string reason = *std::exchange(pendingReason_, std::nullopt);
  schedule(reason);
}

void PageShareGuestReconnector::activeSocketClosed() {
  if (!port_.activeSessionId() || running_) return;
  port_.setLastErrorCode("connection_closed");
  schedule("connection_closed");
}

void PageShareGuestReconnector::timerFired(uint64_t generation, const std::string& sessionId) {
  timer_ = {};
  if (generation != generation_ || !port_.activeSessionId()) return;
  core::launch(run(generation, sessionId), "page share guest reconnection");
}

QCoro::Task<void> PageShareGuestReconnector::run(uint64_t generation, std::string sessionId) {
  auto self = core::guard(this);
  running_ = true;
  const PageShareGuestRejoinOutcome outcome = co_await port_.rejoin(sessionId);
  CORE_GUARD_OR_RETURN(self);
  // Cleared before the schedule calls below, which would otherwise only note their reason as
  // pending.
  running_ = false;
  if (generation != generation_) {
    co_await port_.leaveActiveShare();
    co_return;
  }
  if (outcome.accepted) {
    KQLog::info("游客分页分享自动重连成功 session=" + sessionId);
    // joinAccepted ran inside rejoin while running_ was set and so left this reason for now.
    if (pendingReason_) {
      const std::string reason = *std::exchange(pendingReason_, std::nullopt);
      schedule(reason);
    }
    co_return;
  }
  if (!port_.activeSessionId() || attempts_ >= kPageShareGuestReconnectAttempts) {
    port_.setLastErrorCode("auto_reconnect_exhausted");
    KQLog::warn("游客分页分享自动重连失败且不再重试 session=" + sessionId + " status=" + outcome.statusName);
    co_return;
  }
  schedule("join_" + outcome.statusName);
}

}  // namespace services
