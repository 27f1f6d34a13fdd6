// One row of the language page: a language (with a script and country for the two
// Chinese rows and the follow-system row), its title, subtitle and tick.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "core/rx.h"
#include "translations/ui_locale.h"

namespace pages {

class LanguageModel {
 public:
  explicit LanguageModel(std::string languageCode, std::optional<std::string> scriptCode = std::nullopt,
                         std::optional<std::string> countryCode = std::nullopt)
      : languageCode(std::move(languageCode)), scriptCode(std::move(scriptCode)), countryCode(std::move(countryCode)) {}

  std::string languageCode;
  std::optional<std::string> scriptCode;
  std::optional<std::string> countryCode;
  core::Rx<std::optional<int>> index;
  core::Rx<QString> name;
  core::Rx<bool> isSelected{false};
  QString subName;
};

}  // namespace pages
