// Putting a UI language chosen in the main window into effect in one step: the stored
// code, the hand-over file for the other process kinds, the translations' locale, one
// retranslation pass over every window and a fresh state for the live extension
// windows. UI thread only.
#pragma once

#include <optional>
#include <string>

#include "translations/ui_locale.h"

namespace shell {

struct UiLanguageChoice {
  std::optional<std::string> storedCode;  // none: follow the system
  UiLocale locale;                        // what the interface shows from now on
};

// Stores the code through the registered ILanguageProvider, reads it back into the
// hand-over file, then sets the locale, retranslates and schedules the extension
// windows' state sync. When the store or the file refuses, the previous code is stored
// again (the file keeps its old value: it is replaced whole or not at all), the failure
// is logged, nothing visible changes and the result is false.
[[nodiscard]] bool applyUiLanguage(const UiLanguageChoice& choice);

// One QEvent::LanguageChange sent to each top-level widget (Qt hands it on to every
// child); views set their texts again from the new locale.
void retranslateAllWindows();

}  // namespace shell
