// The engine's UI thread as a plugin sees it: tasks handed to it from any thread, and
// descriptors it watches. Both run in the engine's turns, with the channel messages:
// what a handler sends on a channel is delivered in the same turn, without a further
// pass of the event loop.
#pragma once

#include <functional>
#include <memory>

namespace engine {

// Ends its watch when destroyed (on the UI thread).
class ReadableWatch {
 public:
  virtual ~ReadableWatch() = default;
};

class UiThread {
 public:
  virtual ~UiThread() = default;
  // Any thread. Runs `task` on the UI thread, in order of posting; dropped once the
  // engine shut down.
  virtual void Post(std::function<void()> task) = 0;
  // UI thread. Calls `on_readable` on the UI thread while `fd` is readable (it should
  // read what is there), until the watch is destroyed. The descriptor stays the
  // caller's and must stay open while watched.
  virtual std::unique_ptr<ReadableWatch> WatchReadable(int fd, std::function<void()> on_readable) = 0;
};

}  // namespace engine
