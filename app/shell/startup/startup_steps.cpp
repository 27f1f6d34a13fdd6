/*
 * Holds the start-up steps that build on one another through StartupRun and the process-wide
 * AppStores. The log opens first so that later steps can write to it. The stores must be open
 * before the language provider, the theme and any stored window size are used. The root view goes
 * into the run's window, whose frames then trigger the deferred work.
 */
#include "shell/startup/startup_steps.h"

#include <QDir>
#include <chrono>
#include <memory>

#include "cloud_api/app_web_api/preference_reader.h"
#include "cloud_api/app_web_client/client_preferences.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "platform/user_manager.h"
#include "shell/brand/app_global.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/damaged_store_notice.h"
#include "shell/startup/language_provider.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/root_view.h"
#include "shell/startup/services/startup_services.h"
#include "shell/startup/startup_run.h"
#include "stores/preferences.h"

namespace shell {

void openKindLog(StartupRun& run, const ProcessPlaces& places) {
  std::filesystem::path folder;
  // The folder stays empty when the places name none or it cannot be made; the log is initialised
  // either way.
  if (!places.logFolder.isEmpty() && QDir().mkpath(places.logFolder)) folder = places.logFolder.toStdString();
  KQLogConfig config;
  config.folder = folder;
  config.prefix = places.logPrefix;
  config.start = std::chrono::system_clock::time_point(std::chrono::milliseconds(run.start.toMSecsSinceEpoch()));
  config.messenger = run.messenger;
  KQLog::init(config);
  // Needs the init above. The exchange empties the pending error, so a second call would not log
  // it again.
  if (!run.pendingError.empty()) KQLog::error(std::exchange(run.pendingError, {}));
}

void openKindStores(const QString& folder) {
  AppStores::open(folder);
  announceRecoveredStores();
  // The user holder, the typed preferences and both cloud readers share this one store, so they
  // all work on the same data.
  platform::UserManager::getInstance().attach(AppStores::preferences());
  stores::Preferences::instance().attach(AppStores::preferences());
  cloud_api::setProcessPreferences(std::make_shared<cloud_api::KvStorePreferenceReader>(AppStores::preferences()));
  cloud_api::setProcessClientPreferences(std::make_shared<cloud_api::KvClientPreferences>(AppStores::preferences()));
}

void registerLanguageProvider() {
  core::Locator::global().put<ILanguageProvider>(std::make_shared<LanguageProvider>(AppStores::preferences()), {},
                                                 true);
}

void applyTheme() {
  AppGlobal::registerThemeController(AppStores::settingsBox());
  AppGlobal::initTheme();
}

void presentChildWindow(StartupRun& run, const QString& title, const AdaptiveWindowMetrics& metrics,
                        std::function<void()> onCloseRequest) {
  StartupWindow* window = run.window;
  window->setTitle(title);
  if (!onCloseRequest) onCloseRequest = [] { endProcess(0); };
  // Set before the window is shown, so a close request that comes right after showing already
  // finds its handler.
  window->preventClose(std::move(onCloseRequest));
  window->applyMetrics(metrics);
  window->show();
  // Puts the size and position back should showing have changed them.
  window->applyMetrics(metrics);
  window->focus();
}

void showRoot(StartupRun& run, core::RouteTable table, const QString& initialRoute, std::any arguments) {
  run.root = buildRootView(run.window->view(), std::move(table), initialRoute, std::move(arguments));
  // Makes paints of the root count as frames, which lets tasks queued with afterNextFrame run.
  run.window->watchFrames(run.root);
}

void resumeStoreUpdateAfterFirstFrame(StartupRun& run) {
  // The lambda captures nothing of the run, and it looks the service up only when the frame has
  // come, so an implementation put in the slot before then is the one used.
  run.window->afterNextFrame([] {
    core::launch(StartupServices::instance().storeUpdate->resumePendingUpdateProgressIfNeeded(),
                 "resume store update progress");
  });
}

AdaptiveWindowMetrics childWindowMetrics(QSize smallest, QSize preferredMinimum, QSize preferredSize,
                                         bool preferCursorDisplay, const std::string& sizeKey) {
  // An empty key leaves the settings box unread. A stored size replaces only the preferred size;
  // both minimums stay as given.
  if (!sizeKey.empty()) preferredSize = readStoredWindowSize(AppStores::settingsBox(), sizeKey).value_or(preferredSize);
  return resolveAdaptiveWindowMetrics({smallest, preferredMinimum, preferredSize, preferCursorDisplay});
}

}  // namespace shell
