// The stored UI language ("CurrentLanguageCode") and the language code sent to web
// services. Every process kind registers one; UI thread only.
#pragma once

#include <optional>
#include <string>

#include "translations/ui_locale.h"

namespace model {

// The language code of web requests for a UI locale: Chinese in the traditional script,
// or with a country other than mainland China, is "zh_FT"; other Chinese is "zh";
// every other language is its canonical code; no locale is "zh".
std::string webLanguageFor(const std::optional<shell::UiLocale>& locale);

class ILanguageProvider {
 public:
  static constexpr const char* kTypeName = "ILanguageProvider";
  virtual ~ILanguageProvider() = default;

  // The stored code; none when nothing is stored.
  virtual std::optional<std::string> getCurrentLanguageCode() const = 0;
  // Stores the code, or removes it for none. False when the store refused the write.
  [[nodiscard]] virtual bool setCurrentLanguageCode(const std::optional<std::string>& code) = 0;
  // webLanguageFor the current UI locale of the translations.
  static std::string getWebLanguage();
};

}  // namespace model
