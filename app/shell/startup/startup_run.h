// What one start-up run carries from step to step, and the start-up of each kind.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <string>

#include "core/navigator.h"
#include "shell/startup/process_kind_choice.h"
#include "shell/startup/startup_window.h"

namespace engine {
class BinaryMessenger;
}
namespace QCoro {
template <typename T>
class Task;
}

namespace shell {

// Shared by the start-up coroutine and the process-wide state, so that a run that is
// still waiting (for the port) never outlives what it uses.
struct StartupRun {
  QStringList arguments;
  engine::BinaryMessenger* messenger = nullptr;
  std::unique_ptr<StartupWindow> ownedWindow;
  StartupWindow* window = nullptr;  // ownedWindow
  QDateTime start;  // stamped into the log file name
  StartupChoice choice;
  std::string pendingError;  // logged once the kind's log is open
  QPointer<core::Navigator> root;
};

QCoro::Task<void> startLiveExtensionWindow(StartupRun& run);
QCoro::Task<void> startSubWindow(StartupRun& run);
QCoro::Task<void> startPageShareReceiver(StartupRun& run);
QCoro::Task<void> startFilePlayer(StartupRun& run);
QCoro::Task<void> startMainWindow(StartupRun& run);

}  // namespace shell
