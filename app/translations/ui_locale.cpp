/*
 * Splits locale names into language, script and country, and brings language and country to one
 * canonical spelling so that variants of one locale compare equal. The canonical functions fold
 * case first and then look the result up in a replacement table, so each table needs one spelling
 * per code. Parsing keeps case and codes as written, so its result needs canonicalLocale before a
 * comparison.
 */
#include "translations/ui_locale.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace shell {
namespace {

// Withdrawn language and region codes and the codes that replaced them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kLanguageReplacements{{
    {"in", "id"},
    {"iw", "he"},
    {"ji", "yi"},
    {"jw", "jv"},
    {"mo", "ro"},
}};
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kCountryReplacements{{
    {"BU", "MM"},
    {"DD", "DE"},
    {"FX", "FR"},
    {"TP", "TL"},
    {"YD", "YE"},
    {"ZR", "CD"},
}};

template <size_t N>
std::string replaced(std::string code, const std::array<std::pair<std::string_view, std::string_view>, N>& table) {
  for (const auto& [from, to] : table) {
    if (code == from) return std::string(to);
  }
  return code;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for negative values other than EOF, hence the unsigned char.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

std::string upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return out;
}

bool allOf(std::string_view text, int (*test)(int)) {
  // all_of accepts empty text, so emptiness is ruled out first.
  return !text.empty() && std::all_of(text.begin(), text.end(), [test](unsigned char c) { return test(c) != 0; });
}

}  // namespace

std::string canonicalLanguage(std::string_view language) { return replaced(lower(language), kLanguageReplacements); }

std::string canonicalCountry(std::string_view country) { return replaced(upper(country), kCountryReplacements); }

UiLocale canonicalLocale(const UiLocale& locale) {
  return {canonicalLanguage(locale.language), locale.script, canonicalCountry(locale.country)};
}

UiLocale parseUiLocale(std::string_view name) {
  UiLocale locale;
  size_t index = 0;
  size_t start = 0;
  // For "zh-TW", start goes 0, 3, 6 and the loop ends, since 6 is past the size of 5.
  while (start <= name.size()) {
    size_t end = name.find_first_of("_-", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (index == 0) {
      locale.language = std::string(part);
    } else if (part.size() == 4 && allOf(part, std::isalpha) && locale.script.empty() && locale.country.empty()) {
      locale.script = std::string(part);
    } else if (((part.size() == 2 && allOf(part, std::isalpha)) || (part.size() == 3 && allOf(part, std::isdigit))) &&
               locale.country.empty()) {
      locale.country = std::string(part);
    }
    // Ignored parts count too; a part that fits no rule, or whose field is already filled, is
    // dropped.
    ++index;
    start = end + 1;
  }
  return locale;
}

}  // namespace shell
