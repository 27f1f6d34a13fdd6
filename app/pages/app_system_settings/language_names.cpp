/*
 * Maps a UI locale to a display name: the locale is made canonical first, Chinese gets one of two
 * translated names, and other languages are looked up in a fixed table. The setting's text is
 * built on top of that by choosing which locale to name, or the follow-the-system text.
 */
#include "pages/app_system_settings/language_names.h"

#include <string_view>

#include "translations/tr.h"

namespace pages::system_settings {

namespace {

struct LanguageName {
  std::string_view code;
  const char* name;
};

// Each language under its own name; Chinese is decided by script and country below.
constexpr LanguageName kLanguageNames[] = {
    {"en", "English"},   {"ja", "日本語"},       {"ko", "한국어"},      {"es", "Español"},         {"it", "Italiano"},
    {"fr", "français"},  {"de", "Deutsch"},      {"ru", "русский"},     {"pl", "Polski"},          {"pt", "Português"},
    {"th", "ภาษาไทย"},   {"vi", "Tiếng Việt"},   {"hu", "Magyar nyelvű"}, {"tr", "Türkçe"},        {"id", "Indonesia"},
    {"fa", "فارسی"},     {"bg", "български"},    {"ar", "عربي"},        {"et", "Eesti"},           {"he", "עִברִית"},
};

}  // namespace

QString languageDisplayName(const shell::UiLocale& locale) {
  const shell::UiLocale canonical = shell::canonicalLocale(locale);
  if (canonical.language == "zh") {
    // Script or country alone is enough: a canonical zh with country HK and no script is
    // traditional, a bare zh is simplified.
    const bool traditional = canonical.script == "Hant" || canonical.country == "TW" || canonical.country == "HK";
    return traditional ? shell::trKey("繁体中文") : shell::trKey("简体中文");
  }
  for (const auto& row : kLanguageNames)
    if (row.code == canonical.language) return QString::fromUtf8(row.name);
  return {};
}

QString languageDisplayString(const LanguageSetting& setting) {
  // A stored code without a UI locale gives an empty string, not the follow-the-system text.
  if (setting.storedCode) return setting.uiLocale ? languageDisplayName(*setting.uiLocale) : QString();
  if (!setting.unsupported.empty()) return languageDisplayName(setting.systemLocale);
  return shell::trKey("跟随系统");
}

}  // namespace pages::system_settings
