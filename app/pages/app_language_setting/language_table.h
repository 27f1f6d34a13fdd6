// The 24 rows of the language page as data, and the rules over them: which subtitles
// and which tick a list starts with, which row matches the system locale, what a
// choice stores and shows, and how the search text is compared.
#pragma once

#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/app_language_setting/language_model.h"
#include "shell/startup/ui_language_change.h"
#include "translations/ui_locale.h"

namespace pages::language_table {

struct LanguageRow {
  const char* code;         // "" for row 0: the system locale's
  const char* script;       // null: none
  const char* country;      // null: none
  const char* title;        // null for row 0: the translation of "跟随系统"
  const char* chineseName;  // a translation key
  const char* englishName;
};

inline constexpr const char* kFollowSystemKey = "跟随系统";
inline constexpr const char* kFollowSystemEnglish = "Follow system";

extern const std::array<LanguageRow, 24> kRows;

// The translation of "跟随系统": the follow-system row's title.
QString followSystemTitle();

// The rows with their subtitles and first tick, from the stored code and the interface
// locale (the locale as chosen, see AppTranslationService::requestedLocale).
std::vector<std::shared_ptr<LanguageModel>> makeRows(const shell::UiLocale& system,
                                                     const std::optional<std::string>& storedCode,
                                                     const std::optional<shell::UiLocale>& interfaceLocale);

// Whether `row` is the first one to tick for the system locale when nothing is stored.
bool matchesSystemLocale(const LanguageModel& row, const shell::UiLocale& system);

// The stored code and the locale shown for a chosen row. Following the system shows
// the nearest locale the interface offers, as at start-up (`unsupported`: the
// account's "unSupport" list).
shell::UiLanguageChoice choiceFor(const LanguageModel& row, const shell::UiLocale& system,
                                  const std::vector<std::string>& unsupported);

// The text with the blanks that border an ASCII word removed, as the regular expression
// "\s+\b|\b\s" replaced by nothing: \s takes every Unicode blank (U+3000 among them),
// \b sees only ASCII letters, digits and "_" as word characters.
QString stripWordBlanks(const QString& text);
// The stripped title, or else the stripped subtitle, holds the stripped query, ignoring
// letter case.
bool rowMatches(const LanguageModel& row, const QString& query);

}  // namespace pages::language_table
