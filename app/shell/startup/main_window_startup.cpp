// The main window: the one process per edition that holds the lock port, registers
// the providers, starts the services and shows the page table from "/main".
#include <QCoroTask>
#include <QWidget>
#include <memory>

#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "shell/brand/app_global.h"
#include "shell/startup/app_pages.h"
#include "shell/startup/crash_notice.h"
#include "shell/startup/interrupt_signal.h"
#include "shell/startup/launch_arg_reader.h"
#include "shell/startup/main_player_start.h"
#include "shell/startup/port_lock_manager.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/services/startup_services.h"
#include "shell/startup/startup_locale.h"
#include "shell/startup/startup_run.h"
#include "shell/startup/startup_steps.h"
#include "shell/startup/system_dialog.h"
#include "translations/tr.h"

namespace shell {
namespace {

// The one edition whose main window carries a title, and only in Chinese.
constexpr const char* kTitledBrand = "Zelmora";
constexpr const char* kTitledBrandTitle = "卢姆拉";

void chooseWindowTitle(StartupWindow& window) {
  const UiLocale locale = loadMainWindowStartupLocale();
  // Otherwise the window keeps the runner's title (the product name, which the
  // runner's activation of a running main window looks for).
  if (AppGlobal::packageInfo().appName == kTitledBrand && canonicalLanguage(locale.language) == "zh")
    window.setTitle(QString::fromUtf8(kTitledBrandTitle));
}

void watchInterrupt() {
  const bool watching = InterruptSignal::watch([](int) {
    PortLockManager::cleanup();
    endProcess(0);
  });
  if (!watching) KQLog::warn("the interrupt signal cannot be watched");
}

// The services of the main window, in order; the page-share sender services start
// without being awaited.
QCoro::Task<void> initServices(StartupServices& services) {
  if (IConfigProvider* config = core::tryFind<IConfigProvider>()) co_await config->init();
  core::launch(services.pageShareSession->initialize(), "page-share session initialisation");
  core::launch(services.pageShareLanHost->initialize(), "page-share LAN host initialisation");
  co_await services.pageShareGuestMedia->initialize();
  co_await services.pageShareGuest->initialize();
}

}  // namespace

QCoro::Task<void> startMainWindow(StartupRun& run) {
  StartupServices& services = StartupServices::instance();
  StartupWindow& window = *run.window;
  const ProcessPlaces places = placesFor(ProcessKind::mainWindow);
  openKindLog(run, places);
  KQLog::info("Program run args=" + argumentsForLog(run.arguments));
  try {
    openKindStores(places.folder);
    applyTheme();
  } catch (const std::exception& error) {
    // Without its settings box the main window cannot start; a hidden process must not
    // linger.
    KQLog::error(std::string("start main window failed: ") + error.what());
    endProcess(-1);
    co_return;
  }

  // Watched before the wait for the port, and the log handed to its file: a process
  // ended while it waits or shows the already-running box keeps its lines.
  watchInterrupt();
  KQLog::flush();
  const bool single = co_await PortLockManager::ensureSingleInstanceWithRetry();
  if (!single) {
    co_await SystemDialog::showAlreadyRunningDialog();
    KQLog::warn(trKey("程序已经运行"));
    window.destroy();
    endProcess(0);
    co_return;
  }

  chooseWindowTitle(window);
  window.applyMainWindowOptions();
  window.show();
  window.focus();

  services.filePlayerBridge->startOpenedFileListener(ProcessKind::mainWindow, {});
  co_await services.clientPolicy->init();
  services.appProvider->initProviders(std::make_shared<TolCamSupportDeviceProvider>());
  co_await initServices(services);

  showRoot(run, AppPages::pages(), QString::fromLatin1(AppPages::kMainRoute));
  resumeStoreUpdateAfterFirstFrame(run);
  // A box shown before the window's first frame would be covered by it; printed
  // notices need no frame (and the platforms that print draw none).
  if (SystemDialog::isHeadless()) announceNewestCrashReport();
  else window.afterNextFrame(announceNewestCrashReport);
  window.afterNextFrame([] { core::launch(StartupServices::instance().aiCommand->startIfEnabled(), "AI command start"); });
  // The native player takes a while to start (on its own thread): begun with the first
  // page, it is ready by the time the user has signed in and the live page asks for it.
  const QWidget* view = window.view();
  core::launch(startMainPlayerEarly(view ? view->devicePixelRatioF() : 1.0), "main player start");
  core::launch(services.clientPolicy->checkStartupPolicy(), "client policy start-up check");
}

}  // namespace shell
