// A UI locale (language, optional script and country) and the canonical forms used
// when locales are compared: lower-case language, upper-case country, and withdrawn
// ISO codes mapped to their successors ("iw" is "he", "in" is "id").
#pragma once

#include <string>
#include <string_view>

namespace shell {

struct UiLocale {
  std::string language;
  std::string script;   // such as "Hans", "Hant"; empty when none
  std::string country;  // such as "CN", "TW"; empty when none

  bool operator==(const UiLocale&) const = default;
};

std::string canonicalLanguage(std::string_view language);
std::string canonicalCountry(std::string_view country);

// The locale with language and country in canonical form; the script is kept.
UiLocale canonicalLocale(const UiLocale& locale);

// Reads "zh_Hant_TW", "zh-TW", "de_AT", "en" (separator "_" or "-"). A part of four
// letters is the script, a part of two letters or three digits the country.
UiLocale parseUiLocale(std::string_view name);

}  // namespace shell
