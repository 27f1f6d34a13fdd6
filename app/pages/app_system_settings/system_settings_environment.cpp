/*
 * Fills the environment with the running process's own collaborators. The desktop and the dialogs
 * are created at once and shared by copies of the environment; the rest are lambdas that look
 * their source up at each call, so a later change of store, user, language or edition setting is
 * seen. They capture nothing and can be copied freely.
 */
#include "pages/app_system_settings/system_settings_environment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>

#include "core/service_locator.h"
#include "model/interface/i_language_provider.h"
#include "model/interface/i_user_provider.h"
#include "shell/brand/app_global.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/cross_platform_paths.h"
#include "shell/startup/process_places.h"
#include "shell/startup/services/startup_services.h"
#include "translations/app_translation_service.h"

namespace pages {

SystemSettingsEnvironment SystemSettingsEnvironment::processDefaults() {
  SystemSettingsEnvironment environment;
  environment.desktop = ISystemSettingsDesktop::processDefault();
  environment.storageDialogs = IStorageDialogs::processDefault();
  environment.accountDialogs = IAccountDialogs::processDefault();
  environment.avatarDialogs = IAvatarDialogs::processDefault();
  environment.logFolder = [] { return shell::CrossPlatformPaths::getAppDataPath(QString::fromLatin1(shell::kLogFolderName)); };
  environment.preferences = [] { return shell::AppStores::preferences(); };
  // May answer null while no provider is registered, so callers check the pointer; the same holds
  // for the languages.
  environment.users = [] { return core::tryFind<model::IUserProvider>(); };
  environment.languages = [] { return core::tryFind<model::ILanguageProvider>(); };
  environment.packageAppName = [] { return shell::AppGlobal::packageInfo().appName; };
  environment.storeId = [] { return shell::AppGlobal::brandConfig().microsoftStoreId; };
  environment.partnerUrl = [] { return shell::AppGlobal::deploymentSettings().zelmoraPartnerUrl; };
  environment.wideviewUrl = [] { return shell::AppGlobal::deploymentSettings().wideviewUrl(); };
  environment.uiLocale = [] { return shell::AppTranslationService::currentLocale(); };
  // Parses the system's locale name, such as "de_DE". Unlike uiLocale this yields a plain value,
  // never an empty optional.
  environment.systemLocale = [] { return shell::parseUiLocale(QLocale::system().name().toStdString()); };
  // The mark comes first here but second in showToast, so the arguments change places.
  environment.toast = [](core::LoadingIndicator::Mark mark, const QString& message) {
    core::LoadingIndicator::showToast(message, mark);
  };
  environment.showStatus = [](const QString& status, std::optional<double> progress) {
    core::LoadingIndicator::showStatus(status, progress);
  };
  environment.dismissStatus = [] { core::LoadingIndicator::dismiss(); };
  // Hands out a borrowed pointer; the start-up services keep the ownership.
  environment.aiCommand = [] { return shell::StartupServices::instance().aiCommand.get(); };
  environment.aiCommandAllowed = [] { return shell::AppGlobal::brandConfig().enableAiCommand; };
  environment.aiCommandDialogs = IAiCommandDialogs::processDefault();
  // The clipboard belongs to the GUI application, so this needs a running one and the UI thread.
  environment.setClipboardText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
  return environment;
}

}  // namespace pages
