// Holds the sink of the last listen on one event channel, under its own lock, so
// that senders on any thread and listen/cancel on the UI thread do not race.
#pragma once

#include <memory>
#include <mutex>

#include "engine/event_channel.h"

namespace runner {

class EventSinkHolder {
 public:
  // The new sink replaces (and destroys) the held one.
  void Replace(std::unique_ptr<engine::EventSink> sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
  }
  void Clear() { Replace(nullptr); }
  bool HasSink() const {
    std::lock_guard lock(mutex_);
    return sink_ != nullptr;
  }
  // Sends one success event while holding the lock. False (event dropped) when no
  // one listens.
  bool SendSuccess(const engine::EncodableValue& event) {
    std::lock_guard lock(mutex_);
    if (!sink_) return false;
    sink_->Success(event);
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<engine::EventSink> sink_;
};

}  // namespace runner
