// The runner's entry: argument list, single-instance rule for the main window,
// the main window with the engine, the main-thread runner, the event loop.
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <memory>

#include "basedeps/main_thread_runner.h"
#include "command_line.h"
#include "edition.h"
#include "fluxor_window.h"
#include "main_thread_runner.h"
#include "single_instance.h"

namespace {

void SetWorkingFolderToExecutableFolder() {
  const QString folder = QCoreApplication::applicationDirPath();
  if (!folder.isEmpty()) QDir::setCurrent(folder);
}

}  // namespace

int main(int argc, char** argv) {
  // Read before Qt sees argv: the app logic gets the list exactly as given.
  std::vector<std::string> arguments = runner::GetCommandLineArguments(argc, argv);
  const bool live_extension = runner::IsLiveExtensionWindow(arguments);

  QApplication application(argc, argv);

  const std::string instance_name = runner::BuildSingleInstanceMutexName();
  const std::string runtime_folder = runner::RuntimeFolder();
  const std::string lock_path = runtime_folder + "/" + instance_name + ".lock";
  const std::string activation_path = runtime_folder + "/" + instance_name + ".activate";

  std::unique_ptr<runner::SingleInstanceLock> instance_lock;
  if (runner::ShouldEnforceSingleInstance(arguments)) {
    instance_lock = std::make_unique<runner::SingleInstanceLock>(lock_path);
    if (instance_lock->Acquire() == runner::SingleInstanceLock::Outcome::HeldElsewhere) {
      // Whether or not the running instance took the message, this one ends.
      (void)runner::ActivateRunningInstance(activation_path, runner::kProductName);
      return 0;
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

  std::unique_ptr<runner::ActivationServer> activation;
  if (instance_lock && instance_lock->owned()) {
    activation = std::make_unique<runner::ActivationServer>(activation_path, window.get());
  }

  IMainThreadRunner::setInstance(std::make_unique<MainThreadRunner>());

  application.exec();
  activation.reset();
  window.reset();
  return 0;
}
