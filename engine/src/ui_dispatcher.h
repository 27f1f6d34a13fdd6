// Hands tasks from any thread to the UI thread (the thread that created it), in
// order of posting. After Shutdown() tasks are dropped, not run.
//
// Tasks run in turns: one posted Qt event starts a turn, and the turn runs the queued
// tasks, also those posted while it runs (a method call's reply, an event a handler
// sent), up to kTurnLimit tasks; what is left gets a turn of its own, so a task that
// keeps posting cannot hold the event loop. A post that finds a turn pending or
// running adds no Qt event (and wakes nobody).
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

class QObject;

namespace engine::detail {

class UiDispatcher {
 public:
  static constexpr std::size_t kTurnLimit = 64;

  UiDispatcher();
  ~UiDispatcher();
  UiDispatcher(const UiDispatcher&) = delete;
  UiDispatcher& operator=(const UiDispatcher&) = delete;

  // Any thread.
  void Post(std::function<void()> task);
  // UI thread. Drops pending tasks; later posts are dropped too.
  void Shutdown();

 private:
  // Posts the Qt event of a turn unless one is pending or running. mutex_ held.
  void RequestTurnLocked();
  // UI thread: one turn.
  void RunTurn();

  std::mutex mutex_;
  QObject* context_ = nullptr;
  std::deque<std::function<void()>> tasks_;
  bool turn_requested_ = false;  // a turn's event is posted or its turn runs
};

}  // namespace engine::detail
