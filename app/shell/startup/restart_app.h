// Ending the running app and starting it again: page shares and live extension windows
// are stopped first (other machines and processes depend on them), then a new copy of
// the executable is started detached, without arguments, and this process ends.
#pragma once

#include <chrono>
#include <functional>

namespace QCoro {
template <typename T>
class Task;
}

namespace shell {

class RestartApp {
 public:
  static constexpr std::chrono::milliseconds kCloseExtensionWindowsLimit{8000};
  static constexpr std::chrono::milliseconds kExitDelay{500};

  // Starts the new process; false when it could not be started. The default runs
  // QCoreApplication::applicationFilePath() with no arguments through
  // QProcess::startDetached (no shell).
  using Launcher = std::function<bool()>;
  static Launcher setLauncher(Launcher launcher);  // tests; empty restores the default
};

// Does not return: the process ends with code 0 (a failed start of the new process
// still ends this one; the new main window's port retries cover the overlap).
QCoro::Task<void> restartApp();

}  // namespace shell
