// Hands tasks from any thread to the UI thread (the thread that created it), in
// order of posting. After Shutdown() tasks are dropped, not run.
//
// Tasks run in turns. A turn runs the queued tasks, also those posted while it runs
// (a method call's reply, an event a handler sent), so they need no further pass of
// the event loop; after kTurnLimit tasks the rest waits for the next turn, so a task
// that keeps posting cannot hold the event loop. A post from another thread, or from
// the UI thread outside a turn, posts one Qt event that starts a turn (unless one is
// pending). A post from inside a turn posts none: the running turn takes the task,
// and if the running task enters a nested event loop instead, that loop's next pass
// (the event dispatcher's awake / aboutToBlock) posts the event.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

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
  // UI thread: runs `first`, then the queued tasks, as one turn (a watched
  // descriptor's handler, so what it sends is delivered at once).
  void RunTurnWith(const std::function<void()>& first);
  // UI thread. Drops pending tasks; later posts are dropped too.
  void Shutdown();

 private:
  // Leaves a Qt event pending that starts a turn. mutex_ held.
  void RequestTurnLocked();
  // A pass of the event loop began (possibly nested inside a running task).
  void OnLoopPass();
  // UI thread: the queued tasks, up to kTurnLimit; ends the turn Enter() began.
  void Enter();
  void Drain();

  const std::thread::id ui_thread_;
  std::mutex mutex_;
  QObject* context_ = nullptr;
  std::deque<std::function<void()>> tasks_;
  bool event_pending_ = false;  // a turn's Qt event is posted and has not started
  int running_ = 0;             // turns running on the UI thread (nested ones count too)
  bool loop_hooked_ = false;    // OnLoopPass is connected: posts inside a turn can skip the event
};

}  // namespace engine::detail
