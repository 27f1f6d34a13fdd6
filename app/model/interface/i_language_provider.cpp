#include "model/interface/i_language_provider.h"

#include "translations/app_translation_service.h"

namespace model {

std::string webLanguageFor(const std::optional<shell::UiLocale>& locale) {
  if (!locale) return "zh";
  const std::string language = shell::canonicalLanguage(locale->language);
  if (language == "zh") {
    if (locale->script == "Hant") return "zh_FT";
    if (!locale->country.empty() && shell::canonicalCountry(locale->country) != "CN") return "zh_FT";
  }
  return language;
}

std::string ILanguageProvider::getWebLanguage() { return webLanguageFor(shell::AppTranslationService::currentLocale()); }

}  // namespace model
