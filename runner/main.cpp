// The runner's entry: argument list, single-instance rule for the main window,
// the main window with the engine, the main-thread runner, the event loop.
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <memory>
#include <string>

#include "ai_command_pipe_server.h"
#include "basedeps/main_thread_runner.h"
#include "command_line.h"
#include "crash/crash_reporter.h"
#include "edition.h"
#include "fluxor_window.h"
#include "main_thread_runner.h"
#include "single_instance.h"
#include "widget_map.h"

namespace {

void Log(const std::string& line) {
  std::fprintf(stdout, "[SingleInstance] %s\n", line.c_str());
  std::fflush(stdout);
}

void SetWorkingFolderToExecutableFolder() {
  const QString folder = QCoreApplication::applicationDirPath();
  if (!folder.isEmpty()) QDir::setCurrent(folder);
}

}  // namespace

int main(int argc, char** argv) {
  runner::InstallCrashHandlers();
  // The app logic gets the list exactly as given.
  std::vector<std::string> arguments = runner::GetCommandLineArguments(argc, argv);
  const bool live_extension = runner::IsLiveExtensionWindow(arguments);

  // Qt gets only the program name: it would read its own options (-platform,
  // -qwindowtitle, ...) out of the app's arguments.
  static char fallback_name[] = "app_corvane_desktop";
  int qt_argc = 1;
  char* qt_argv[] = {argc > 0 && argv[0] ? argv[0] : fallback_name, nullptr};
  // The embedded web view (the agreement pages) shares its GL contexts: set before the
  // application exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(qt_argc, qt_argv);

  std::unique_ptr<runner::SingleInstanceLock> instance_lock;
  std::string activation_path;
  if (runner::ShouldEnforceSingleInstance(arguments)) {
    const runner::RuntimeFolderChoice runtime = runner::RuntimeFolder();
    const std::string instance_path = runtime.path + "/" + runner::BuildSingleInstanceMutexName();
    activation_path = instance_path + ".activate";
    if (runtime.path.empty()) {
      Log("running without the single-instance rule: " + runtime.refusal);
    } else {
      instance_lock = std::make_unique<runner::SingleInstanceLock>(instance_path + ".lock");
      const auto outcome = instance_lock->Acquire();
      if (outcome == runner::SingleInstanceLock::Outcome::HeldElsewhere) {
        // Whether or not the running instance took the message, this one ends.
        (void)runner::ActivateRunningInstance(activation_path, runner::kProductName);
        return 0;
      }
      if (outcome == runner::SingleInstanceLock::Outcome::Unprotected) {
        Log("running without the single-instance rule: " + instance_lock->error());
      }
    }
  }

  SetWorkingFolderToExecutableFolder();

  auto window = std::make_unique<runner::FluxorWindow>(runner::kProjectFolder, std::move(arguments));
  window->SetLiveExtensionWindow(live_extension);
  if (!window->Create(QString::fromUtf8(runner::kProductName),
                      QPoint(runner::kFirstWindowX, runner::kFirstWindowY),
                      QSize(runner::kFirstWindowWidth, runner::kFirstWindowHeight))) {
    std::fprintf(stdout, "[Runner] main window cannot be created: %s\n", window->error().c_str());
    std::fflush(stdout);
    return 1;
  }
  // Again once the engine and the plugins are in: a handler one of them installed is
  // kept and runs after the report.
  runner::InstallCrashHandlers();

  std::unique_ptr<runner::ActivationServer> activation;
  if (instance_lock && instance_lock->owned()) {
    activation = std::make_unique<runner::ActivationServer>(activation_path, window.get());
  }

  IMainThreadRunner::setInstance(std::make_unique<MainThreadRunner>());
  runner::WidgetMapWriter::startFromEnvironment(&application);

  application.exec();
  activation.reset();
  runner::ShutdownAiCommandPipeServer();
  window.reset();
  return 0;
}
