// The live extension window: a pop-out of live views, fed by the main window.
#include <QCoroTask>

#include "core/kv_store.h"
#include "logging/kq_log.h"
#include "shell/brand/app_theme_controller.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/root_view.h"
#include "shell/startup/services/startup_services.h"
#include "shell/startup/startup_locale.h"
#include "shell/startup/startup_run.h"
#include "shell/startup/startup_steps.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"

namespace shell {
namespace {

constexpr const char* kThemeModeKey = "AppThemeMode";
// Modes 0, 1 and 2 are stored. fromMap lets larger numbers through, and applyAppearance skips
// those without an error.
constexpr int kThemeModeCount = 3;

// The main window's appearance at the time it started this window.
void applyAppearance(const LiveExtensionAppearanceSnapshot& appearance) {
  // An absent locale leaves the current one alone instead of clearing it.
  if (appearance.locale) AppTranslationService::setCurrentLocale(appearance.locale);
  if (appearance.themeMode && *appearance.themeMode < kThemeModeCount) {
    if (!AppStores::settingsBox()->set(kThemeModeKey, core::KvValue(int64_t(*appearance.themeMode))))
      throw std::runtime_error("the theme mode was not stored");
  }
}

}  // namespace

// Needs run.choice.liveExtension to hold a value, as it is dereferenced at once. The steps run in
// a fixed order: log, stores, language, theme, window, page.
QCoro::Task<void> startLiveExtensionWindow(StartupRun& run) {
  const LiveExtensionLaunchArgs& launch = *run.choice.liveExtension;
  try {
    const ProcessPlaces places = placesFor(ProcessKind::liveExtensionWindow, launch.windowId);
    openKindLog(run, places);
    // Has to come before applyAppearance, which writes the theme mode to the settings box.
    openKindStores(places.folder);
    registerLanguageProvider();
    applySyncedLanguageForSubWindow();
    // Runs after the synced language, so a locale handed over at launch takes precedence over it,
    // and before applyTheme, so the theme mode is already stored by then.
    if (launch.appearance) applyAppearance(*launch.appearance);
    applyTheme();
    // The brand colour is set after applyTheme, which makes the launch's colour the last one
    // applied here.
    if (launch.appearance && launch.appearance->primaryColor)
      AppThemeController::to().setBrandTheme(AppBrandTheme{*launch.appearance->primaryColor});
    // The arguments are handed over before showRoot brings up the page.
    StartupServices::instance().liveExtension->setChildLaunchArgs(launch);

    const auto metrics = childWindowMetrics({720, 480}, {900, 560}, {1550, 900}, true, kLiveExtensionSizeKey);
    presentChildWindow(run, trKey("直播扩展窗口") + QLatin1Char(' ') + QString::number(launch.windowId), metrics);
    showRoot(run, homeTable(QStringLiteral("LiveExtensionWindowPage")), QString::fromLatin1(kHomeRoute),
             launch.windowId);
  } catch (const std::exception& error) {
    // A failure in any step above that throws a std::exception is logged and ends this process
    // with -1, so no half-built window stays open.
    KQLog::error(std::string("启动直播扩展窗口失败: ") + error.what());
    run.window->destroy();
    endProcess(-1);
  }
  // The body awaits nothing, and this statement is what makes the function a coroutine.
  co_return;
}

}  // namespace shell
