#include "shell/startup/restart_app.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QProcess>
#include <memory>
#include <utility>

#include "core/clock.h"
#include "shell/startup/await_within.h"
#include "logging/kq_log.h"
#include "shell/startup/console.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/services/startup_services.h"

namespace shell {
namespace {

RestartApp::Launcher& restartLauncherSlot() {
  static RestartApp::Launcher launcher;
  return launcher;
}

bool launchSelf() {
  return QProcess::startDetached(QCoreApplication::applicationFilePath(), QStringList());
}

}  // namespace

RestartApp::Launcher RestartApp::setLauncher(Launcher launcher) {
  return std::exchange(restartLauncherSlot(), std::move(launcher));
}

QCoro::Task<void> restartApp() {
  StartupServices& services = StartupServices::instance();
  auto stopShares = services.pageShareSession->stopAllForLifecycle("重启程序前", PageShareStopReason::applicationExit);
  co_await std::move(stopShares);

  auto closeWindows = awaitWithin(services.liveExtension->closeAllExtensionWindows(),
                                  RestartApp::kCloseExtensionWindowsLimit);
  const Within<void> closed = co_await std::move(closeWindows);
  if (!closed.ok()) KQLog::warn("重启前关闭直播扩展窗口失败: " + closed.error);

  const RestartApp::Launcher& launcher = restartLauncherSlot();
  if (!(launcher ? launcher() : launchSelf())) consoleError(QStringLiteral("restart: the new process did not start"));

  co_await core::sleepFor(RestartApp::kExitDelay);
  endProcess(0);
}

}  // namespace shell
