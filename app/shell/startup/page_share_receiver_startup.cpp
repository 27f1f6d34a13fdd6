// The stand-alone page-share receiver: a process of its own for local tests of page
// share, with its folder, log and settings.
#include <QCoroTask>
#include <QDir>
#include <memory>

#include "logging/kq_log.h"
#include "shell/startup/page_share_receiver_close_handler.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/root_view.h"
#include "shell/startup/services/startup_services.h"
#include "shell/startup/startup_locale.h"
#include "shell/startup/startup_run.h"
#include "shell/startup/startup_steps.h"
#include "translations/tr.h"

namespace shell {

QCoro::Task<void> startPageShareReceiver(StartupRun& run) {
  StartupServices& services = StartupServices::instance();
  try {
    const ProcessPlaces places = placesFor(ProcessKind::pageShareReceiver);
    if (places.folder.isEmpty() || !QDir().mkpath(places.folder))
      throw std::runtime_error("cannot create the folder " + places.folder.toStdString());
    openKindLog(run, places);
    KQLog::info("启动本机分享接收测试模式 log=" + KQLog::logFile());
    openKindStores(places.folder);
    registerLanguageProvider();
    applySyncedLanguageForSubWindow();
    applyTheme();
    co_await services.pageShareGuestMedia->initialize();
    co_await services.pageShareGuest->initialize();

    // The close handler lives as long as the process: the window's close button and the
    // page's exit button both reach it.
    auto* closeHandler = new _PageShareReceiverWindowCloseHandler(
        *services.pageShareGuest, std::make_unique<StartupWindowReceiverControl>(*run.window), run.window);
    const auto metrics =
        childWindowMetrics({680, 520}, {820, 600}, {1100, 760}, true, kPageShareReceiverWindowSizeKey);
    presentChildWindow(run, trKey("接收分享") + QStringLiteral(" - Local Test"), metrics,
                       [closeHandler] { closeHandler->onWindowClose(); });
    showRoot(run, homeTable(QStringLiteral("PageShareGuestPage"), [closeHandler] { closeHandler->requestClose(); }),
             QString::fromLatin1(kHomeRoute));
    resumeStoreUpdateAfterFirstFrame(run);
  } catch (const std::exception& error) {
    KQLog::error(std::string("启动本机分享接收测试模式失败: ") + error.what());
    run.window->destroy();
    endProcess(-1);
  }
}

}  // namespace shell
