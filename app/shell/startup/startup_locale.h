// The start-up's language steps: the locale of a stored language code, the child
// kinds following the main window's language through the sync file, and the main
// window's start-up locale (which only picks its window title).
#pragma once

#include <optional>
#include <string_view>

#include "translations/ui_locale.h"

namespace shell {

// The platform's current locale as language and country ("de_DE" -> de, DE).
UiLocale deviceUiLocale();
// The platform's current locale with its script ("zh_SG" -> zh, Hans, SG).
UiLocale systemUiLocale();

// "zh,TW"/"zh,HK": zh Hant with that country; "x,CN": x Hans CN; "x,y": x with script y
// and country HK; "zh": zh Hans CN; any other code: that language alone; "": none.
std::optional<UiLocale> buildLocaleFromLanguageCode(std::string_view code);

// For a child kind after its ILanguageProvider is registered: when the sync file
// exists, stores its code through the provider (none removes the stored code) and makes
// the code's locale (none: `deviceLocale`) the UI locale. A failure is logged and
// changes nothing.
void applySyncedLanguageForSubWindow(const UiLocale& deviceLocale = deviceUiLocale());

// The locale of the synced code; `deviceLocale` without one (no file, following the
// system, or a read failure, which is logged).
UiLocale loadMainWindowStartupLocale(const UiLocale& deviceLocale = deviceUiLocale());

}  // namespace shell
