/*
 * At most one transaction is open at a time, and nested rounds and gathered replies share it. A
 * flush commits it, whether called by the last Round's end, the timer, the destructor or directly.
 * Flushing with nothing open only cancels the timer.
 */
#include "model/providers/device/status_write_batcher.h"

#include "logging/kq_log.h"

namespace model {

StatusWriteBatcher::StatusWriteBatcher(QObject* context, std::chrono::milliseconds gatherDelay)
    : context_(context), gatherDelay_(gatherDelay) {}

StatusWriteBatcher::~StatusWriteBatcher() { flush(); }

StatusWriteBatcher::Round::Round(StatusWriteBatcher& batcher) : batcher_(batcher.shared_from_this()) {
  batcher_->open();
  ++batcher_->rounds_;
}

StatusWriteBatcher::Round::~Round() {
  if (--batcher_->rounds_ == 0) batcher_->flush();
}

void StatusWriteBatcher::open() {
  if (!batch_) batch_.emplace(stores::DeviceManager::getInstance().preferences());
}

void StatusWriteBatcher::gather() {
  if (batch_) return;
  open();
  timer_ = core::Clock::instance().singleShot(gatherDelay_, context_, [this] {
    // With a round live the batch stays open; the last Round commits it.
    if (rounds_ == 0) flush();
  });
}

void StatusWriteBatcher::flush() {
  timer_.cancel();
  if (!batch_) return;
  const bool stored = batch_->commit();
  batch_.reset();
  ++commits_;
  if (!stored) KQLog::error("device status values were not stored (the store refused the transaction)", "API");
}

}  // namespace model
