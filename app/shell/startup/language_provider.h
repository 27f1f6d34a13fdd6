// The stored UI language of this process kind: the preference "CurrentLanguageCode"
// (a language code, or a language and a script or country joined by a comma, such as
// "zh,TW"). Registered with the locator as ILanguageProvider. UI thread only.
#pragma once

#include <optional>
#include <string>

#include "model/interface/i_language_provider.h"

namespace core {
class KvStore;
}

namespace shell {

// The contract lives with the other provider interfaces.
using ILanguageProvider = model::ILanguageProvider;

class LanguageProvider final : public ILanguageProvider {
 public:
  static constexpr const char* kTypeName = "LanguageProvider";
  static constexpr const char* kCurrentLanguageCodeKey = "CurrentLanguageCode";

  // `preferences` is the process kind's preference store; it must outlive the provider.
  // Null keeps nothing (reads none, writes fail).
  explicit LanguageProvider(core::KvStore* preferences);

  std::optional<std::string> getCurrentLanguageCode() const override;
  [[nodiscard]] bool setCurrentLanguageCode(const std::optional<std::string>& code) override;

 private:
  core::KvStore* preferences_;
};

}  // namespace shell
