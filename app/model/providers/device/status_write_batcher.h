// Groups the per-device store writes of the device list into few transactions: a list
// load or a refresh round commits its values once at its end, and status replies that
// arrive outside a round are gathered and committed together a short while after the
// first of them (through core::Clock). A failed commit leaves the models as set and is
// logged.
#pragma once

#include <QObject>
#include <chrono>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "stores/device_manager.h"

namespace model {

class StatusWriteBatcher : public std::enable_shared_from_this<StatusWriteBatcher> {
 public:
  static constexpr std::chrono::milliseconds kGatherDelay{200};

  explicit StatusWriteBatcher(QObject* context, std::chrono::milliseconds gatherDelay = kGatherDelay);
  ~StatusWriteBatcher();
  StatusWriteBatcher(const StatusWriteBatcher&) = delete;
  StatusWriteBatcher& operator=(const StatusWriteBatcher&) = delete;

  // While a Round lives, every store write joins one transaction, committed when the
  // last Round ends. A Round keeps its batcher (held by a shared_ptr) alive.
  class Round {
   public:
    explicit Round(StatusWriteBatcher& batcher);
    ~Round();
    Round(const Round&) = delete;
    Round& operator=(const Round&) = delete;

   private:
    std::shared_ptr<StatusWriteBatcher> batcher_;
  };
  Round round() { return Round(*this); }

  // Before the writes of a reply outside a round: they join the gathered transaction.
  void gather();
  // Commits what is gathered now (the end of a round, the timer, tear-down).
  void flush();
  bool inRound() const { return rounds_ > 0; }
  int commits() const { return commits_; }

 private:
  void open();

  QObject* context_;
  std::chrono::milliseconds gatherDelay_;
  std::optional<stores::DeviceManager::Batch> batch_;
  core::TimerHandle timer_;
  int rounds_ = 0;
  int commits_ = 0;
};

}  // namespace model
