// Choosing the UI locale of a root: the supported locales, the candidates that match
// the device locale, and the decision from the stored language code and the list of
// languages the account does not support.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "translations/ui_locale.h"

namespace shell {

// The locales the UI offers, in order.
const std::vector<UiLocale>& supportedLocales();

// The supported locales of the device's language; narrowed to those sharing its script
// and then its country, where any do.
std::vector<UiLocale> localeCandidates(const UiLocale& device, const std::vector<UiLocale>& supported);

// "zh_Hant_TW": language, script and country, those present, joined by "_".
std::string localeText(const UiLocale& locale);

struct LocaleDecision {
  std::optional<UiLocale> locale;  // none leaves the UI locale unset
  bool storeEnglish = false;       // "en" is to be stored as the language code
};

// No stored code: the first candidate (or "en"), replaced by "en" when the account
// does not support it. "x,y": as buildLocaleFromLanguageCode; more than two parts: none.
// Another code: "zh" -> zh Hans CN, else the bare language; "en" when an unsupported
// entry occurs in the code.
LocaleDecision decideUiLocale(const std::optional<std::string>& storedCode, const std::vector<UiLocale>& candidates,
                              const std::vector<std::string>& unsupported);

// The whole resolution for a root: candidates of `device`, the stored code of the
// registered ILanguageProvider and the signed-in account's "unSupport" list; stores "en"
// when decided so and makes the decision the current UI locale. Prints its steps.
void resolveUiLocale(const UiLocale& device);

}  // namespace shell
