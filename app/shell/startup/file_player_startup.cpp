// The file player ("Ruvo Pro" only): local recordings and pictures in a process of
// their own. A start while a file player runs hands its files to that one instead.
#include <QCoroTask>
#include <QDir>

#include "logging/kq_log.h"
#include "shell/startup/launch_arg_reader.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/root_view.h"
#include "shell/startup/services/startup_services.h"
#include "shell/startup/startup_locale.h"
#include "shell/startup/startup_run.h"
#include "shell/startup/startup_steps.h"
#include "translations/tr.h"

namespace shell {
namespace {

constexpr const char* kFilePlayerSizeKey = "desktop_file_player_window_size";

// The bridge rejects a request without an entry file unless it is focus-only, so a start without
// files has to be sent in that form.
FilePlayerOpenRequest openRequestOf(const FileLaunchArgs& launch) {
  if (!launch.hasEntryFile()) return FilePlayerOpenRequest{{}, {}, true};  // only bring it to the front
  return FilePlayerOpenRequest{launch.entryFile, launch.playlist, false};
}

}  // namespace

// Tries to hand the files to a running player first and builds a window of its own when that
// fails. The choice must already hold a fileLaunch value, since it is dereferenced unchecked.
QCoro::Task<void> startFilePlayer(StartupRun& run) {
  IFilePlayerOpenBridge& bridge = *StartupServices::instance().filePlayerBridge;
  const FileLaunchArgs launch = *run.choice.fileLaunch;
  if (co_await bridge.sendRequest(openRequestOf(launch))) {
    endProcess(0);
    co_return;
  }
  try {
    // The folder must exist before the steps that follow, as the stores are opened in it.
    const ProcessPlaces places = placesFor(ProcessKind::filePlayer);
    if (places.folder.isEmpty() || !QDir().mkpath(places.folder))
      throw std::runtime_error("cannot create the folder " + places.folder.toStdString());
    openKindLog(run, places);
    KQLog::info("Program run args=" + argumentsForLog(run.arguments));
    openKindStores(places.folder);
    registerLanguageProvider();
    applySyncedLanguageForSubWindow();
    applyTheme();
    const auto metrics = childWindowMetrics({760, 520}, {980, 620}, {1400, 900}, false, kFilePlayerSizeKey);
    presentChildWindow(run, trKey("文件播放器"), metrics);

    // Serving starts after the window has been presented, so a request from another process does
    // not arrive before there is a window to raise.
    co_await bridge.startServer();
    StartupWindow* window = run.window;
    // The bridge keeps this callback and may call it after the window is gone; the QPointer is
    // null by then and the call does nothing.
    auto bringToFront = [window = QPointer<StartupWindow>(window)] {
      if (!window) return;
      window->show();
      window->focus();
    };
    bridge.listenToRequests(bringToFront);
    bridge.startOpenedFileListener(ProcessKind::filePlayer, bringToFront);
    // The launch value goes to the page directly, so this process's own files do not pass through
    // the bridge.
    showRoot(run, homeTable(QStringLiteral("FilePlayerAppPage")), QString::fromLatin1(kHomeRoute), launch);
    resumeStoreUpdateAfterFirstFrame(run);
  } catch (const std::exception& error) {
    // Any standard exception from the steps above, such as the missing folder, ends the process
    // with -1 instead of leaving a half-built player running.
    KQLog::error(std::string("start file player subwindow failed: ") + error.what());
    endProcess(-1);
  }
}

}  // namespace shell
