// The name the system settings show for the UI language: a table over canonical
// language codes ("iw" is "he", "in" is "id"), Chinese split by script and country.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "translations/ui_locale.h"

namespace pages::system_settings {

// "简体中文" / "繁体中文" (translated), the language's own name, or "" outside the table.
QString languageDisplayName(const shell::UiLocale& locale);

struct LanguageSetting {
  std::optional<std::string> storedCode;  // none: the UI follows the system
  std::optional<shell::UiLocale> uiLocale;
  std::vector<std::string> unsupported;  // the edition's "unSupport" list
  shell::UiLocale systemLocale;
};

// With a stored code the UI locale's name; without one "跟随系统", or the system
// locale's name when the unsupported list is not empty.
QString languageDisplayString(const LanguageSetting& setting);

}  // namespace pages::system_settings
