// The app logic's start-up: picks the process kind from the command line and runs
// that kind's start-up (folders, log, settings box and preferences, language, theme,
// window, root view, services). One run per process. UI thread only.
#pragma once

#include <QStringList>
#include <optional>

#include "shell/startup/process_kind.h"

class QWidget;

namespace engine {
class BinaryMessenger;
}
namespace QCoro {
template <typename T>
class Task;
}
namespace core {
class Navigator;
}

namespace shell {

class StartupWindow;

struct StartupContext {
  QStringList arguments;                         // the command line without the program
  engine::BinaryMessenger* messenger = nullptr;  // the app's side of the channels
  QWidget* view = nullptr;                       // the container the app fills
};

class AppStartup {
 public:
  // Completes once the chosen kind shows its root (or the process has been ended).
  static QCoro::Task<void> run(StartupContext context);

  // The kind chosen by run; none before.
  static std::optional<ProcessKind> currentKind();
  static StartupWindow* window();
  static core::Navigator* rootNavigator();

  // The orderly end: releases the port, restores the signals, closes the locator's
  // instances, the stores and the log. Also what tests call between runs.
  static void shutdown();
};

}  // namespace shell
