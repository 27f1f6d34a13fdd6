/*
 * Turns platform locales and stored language codes into UiLocale values, and applies the code that
 * the main window left in the sync file. Child kinds store that code through their provider before
 * the UI locale changes, while the main window only reads it. Both paths share
 * buildLocaleFromLanguageCode and turn a std::exception into a log entry.
 */
#include "shell/startup/startup_locale.h"

#include <QLocale>
#include <QString>
#include <exception>
#include <string>

#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "shell/startup/language_provider.h"
#include "shell/startup/language_sync_storage.h"
#include "translations/app_translation_service.h"

namespace shell {
namespace {

constexpr const char* kSyncReadFailed = "读取主窗口语言同步文件失败: ";

UiLocale localeOfSecondPart(const std::string& language, const std::string& second) {
  if (second == "TW" || second == "HK") return {language, "Hant", second};
  if (second == "CN") return {language, "Hans", "CN"};
  return {language, second, "HK"};
}

}  // namespace

UiLocale deviceUiLocale() { return parseUiLocale(QLocale::system().name().toStdString()); }

UiLocale systemUiLocale() {
  const QLocale system = QLocale::system();
  UiLocale locale{QLocale::languageToCode(system.language()).toStdString(), {}, {}};
  if (system.script() != QLocale::AnyScript) locale.script = QLocale::scriptToCode(system.script()).toStdString();
  if (system.territory() != QLocale::AnyTerritory)
    locale.country = QLocale::territoryToCode(system.territory()).toStdString();
  return canonicalLocale(locale);
}

std::optional<UiLocale> buildLocaleFromLanguageCode(std::string_view code) {
  if (code.empty()) return std::nullopt;
  // "zh,TW" gives two parts. "a,b,c" gives three and falls through to the last return, where the
  // whole text, commas included, becomes the language.
  const QStringList parts = QString::fromUtf8(code.data(), qsizetype(code.size())).split(QLatin1Char(','));
  if (parts.size() == 2) return localeOfSecondPart(parts[0].toStdString(), parts[1].toStdString());
  if (code == "zh") return UiLocale{"zh", "Hans", "CN"};
  return UiLocale{std::string(code), "", ""};
}

void applySyncedLanguageForSubWindow(const UiLocale& deviceLocale) {
  try {
    if (!LanguageSyncStorage::hasSyncFile()) return;
    ILanguageProvider& provider = core::Locator::global().find<ILanguageProvider>();
    const auto code = LanguageSyncStorage::loadMainWindowLanguageCode();
    const std::optional<std::string> stored = code ? std::optional(code->toStdString()) : std::nullopt;
    // Thrown to reach the catch below, so the UI locale stays as it was when the code could not be
    // stored.
    if (!provider.setCurrentLanguageCode(stored)) throw std::runtime_error("the language code was not stored");
    if (!stored) {
      AppTranslationService::setCurrentLocale(deviceLocale);
    } else if (const auto locale = buildLocaleFromLanguageCode(*stored)) {
      // An empty code yields no locale, and the current UI locale then stays in place.
      AppTranslationService::setCurrentLocale(locale);
    }
  } catch (const std::exception& error) {
    KQLog::error(std::string(kSyncReadFailed) + error.what());
  }
}

UiLocale loadMainWindowStartupLocale(const UiLocale& deviceLocale) {
  try {
    if (const auto code = LanguageSyncStorage::loadMainWindowLanguageCode()) {
      if (const auto locale = buildLocaleFromLanguageCode(code->toStdString())) return *locale;
    }
  } catch (const std::exception& error) {
    KQLog::error(std::string(kSyncReadFailed) + error.what());
  }
  // Reached when there is no code, when the code is empty, and after a logged failure, so the
  // caller gets a locale in each of these cases.
  return deviceLocale;
}

}  // namespace shell
