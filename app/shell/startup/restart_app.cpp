#include "shell/startup/restart_app.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QProcess>
#include <coroutine>
#include <memory>
#include <utility>

#include "core/clock.h"
#include "logging/kq_log.h"
#include "shell/startup/console.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/services/startup_services.h"

namespace shell {
namespace {

RestartApp::Launcher& launcherSlot() {
  static RestartApp::Launcher launcher;
  return launcher;
}

bool launchSelf() {
  return QProcess::startDetached(QCoreApplication::applicationFilePath(), QStringList());
}

// The outcome of a task raced against a time limit.
struct Race {
  bool done = false;
  std::string error;  // empty when the task ended in time without an error
  std::coroutine_handle<> waiter;
  core::TimerHandle timer;

  void finish(std::string failure) {
    if (done) return;
    done = true;
    error = std::move(failure);
    timer.cancel();
    if (waiter) std::exchange(waiter, {}).resume();
  }
};

QCoro::Task<void> runInto(QCoro::Task<void> task, std::shared_ptr<Race> race) {
  try {
    co_await std::move(task);
    race->finish({});
  } catch (const std::exception& error) {
    race->finish(error.what());
  } catch (...) {
    race->finish("unknown error");
  }
}

struct RaceAwaiter {
  std::shared_ptr<Race> race;
  bool await_ready() const noexcept { return race->done; }
  void await_suspend(std::coroutine_handle<> handle) noexcept { race->waiter = handle; }
  void await_resume() const noexcept {}
};

// Waits for `task` at most `limit` on the current clock; the error text, empty when
// the task ended in time.
QCoro::Task<std::string> awaitWithin(QCoro::Task<void> task, std::chrono::milliseconds limit) {
  auto race = std::make_shared<Race>();
  race->timer = core::Clock::instance().singleShot(limit, nullptr, [race] { race->finish("time-out"); });
  (void)runInto(std::move(task), race);
  RaceAwaiter awaiter{race};
  co_await awaiter;
  co_return race->error;
}

}  // namespace

RestartApp::Launcher RestartApp::setLauncher(Launcher launcher) {
  return std::exchange(launcherSlot(), std::move(launcher));
}

QCoro::Task<void> restartApp() {
  StartupServices& services = StartupServices::instance();
  auto stopShares = services.pageShareSession->stopAllForLifecycle("重启程序前", PageShareStopReason::applicationExit);
  co_await std::move(stopShares);

  auto closeWindows = awaitWithin(services.liveExtension->closeAllExtensionWindows(),
                                  RestartApp::kCloseExtensionWindowsLimit);
  const std::string failure = co_await std::move(closeWindows);
  if (!failure.empty()) KQLog::warn("重启前关闭直播扩展窗口失败: " + failure);

  const RestartApp::Launcher& launcher = launcherSlot();
  if (!(launcher ? launcher() : launchSelf())) consoleError(QStringLiteral("restart: the new process did not start"));

  co_await core::sleepFor(RestartApp::kExitDelay);
  endProcess(0);
}

}  // namespace shell
