/*
 * Switches the interface language as a sequence that can still be undone until both the provider
 * and the hand-over file have accepted the code. Only after that do the locale, the open windows
 * and the live extension windows follow, so a refusal leaves the interface as it was.
 */
#include "shell/startup/ui_language_change.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <stdexcept>

#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_language_provider.h"
#include "shell/startup/language_sync_storage.h"
#include "shell/startup/services/live_extension_window_service.h"
#include "shell/startup/services/startup_services.h"
#include "translations/app_translation_service.h"

namespace shell {

namespace {

std::optional<QString> asText(const std::optional<std::string>& code) {
  if (!code) return std::nullopt;
  return QString::fromStdString(*code);
}

}  // namespace

bool applyUiLanguage(const UiLanguageChoice& choice) {
  auto* provider = core::tryFind<model::ILanguageProvider>();
  if (!provider) {
    KQLog::error("设置语言失败: no language provider");
    return false;
  }
  // Read before the store is touched, since this is the value the failure path puts back.
  const std::optional<std::string> previous = provider->getCurrentLanguageCode();
  try {
    // Throwing on a plain refusal sends it down the same restoring path as an exception from the
    // file.
    if (!provider->setCurrentLanguageCode(choice.storedCode)) throw std::runtime_error("the code was not stored");
    LanguageSyncStorage::saveMainWindowLanguageCode(asText(provider->getCurrentLanguageCode()));
  } catch (const std::exception& error) {
    if (!provider->setCurrentLanguageCode(previous)) KQLog::error("设置语言失败: the previous code was not restored");
    KQLog::error(std::string("设置语言失败: ") + error.what());
    return false;
  }
  // The locale comes first because views fetch their new texts while handling the event.
  AppTranslationService::setCurrentLocale(choice.locale);
  retranslateAllWindows();
  if (auto& windows = StartupServices::instance().liveExtension) windows->scheduleStateSync();
  return true;
}

void retranslateAllWindows() {
  // A handler may close a window: take guarded pointers first.
  QList<QPointer<QWidget>> windows;
  for (QWidget* window : QApplication::topLevelWidgets()) windows.push_back(window);
  for (const QPointer<QWidget>& window : windows) {
    // The pointer turns null when an earlier handler has destroyed this window.
    if (!window) continue;
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(window, &change);
  }
}

}  // namespace shell
