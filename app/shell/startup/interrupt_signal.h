// The process's interrupt signals (SIGINT and SIGTERM) delivered to the UI thread.
// The signal handler only writes the signal number into a pipe (async-signal-safe);
// a socket notifier reads it on the event loop and calls the registered action.
#pragma once

#include <functional>

namespace shell {

class InterruptSignal {
 public:
  // Installs the handlers and replaces the action. False when the pipe or the handlers
  // cannot be set up (the signals then keep their default effect).
  [[nodiscard]] static bool watch(std::function<void(int signal)> onSignal);
  // Restores the default handlers and drops the action.
  static void stop();
};

}  // namespace shell
