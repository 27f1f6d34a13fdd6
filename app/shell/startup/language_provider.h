// The stored UI language of this process kind: the preference "CurrentLanguageCode"
// (a language code, or a language and a script or country joined by a comma, such as
// "zh,TW"). Registered with the locator as ILanguageProvider. UI thread only.
#pragma once

#include <optional>
#include <string>

namespace core {
class KvStore;
}

namespace shell {

class ILanguageProvider {
 public:
  static constexpr const char* kTypeName = "ILanguageProvider";
  virtual ~ILanguageProvider() = default;

  // The stored code; none when nothing is stored.
  virtual std::optional<std::string> getCurrentLanguageCode() const = 0;
  // Stores the code, or removes it for none. False when the store refused the write.
  virtual bool setCurrentLanguageCode(const std::optional<std::string>& code) = 0;
  // The cloud's language of the UI's current locale ("zh_FT", "zh", "en", ...): the
  // account client's "language" header.
  std::string getWebLanguage() const;
};

class LanguageProvider final : public ILanguageProvider {
 public:
  static constexpr const char* kTypeName = "LanguageProvider";
  static constexpr const char* kCurrentLanguageCodeKey = "CurrentLanguageCode";

  // `preferences` is the process kind's preference store; it must outlive the provider.
  // Null keeps nothing (reads none, writes fail).
  explicit LanguageProvider(core::KvStore* preferences);

  std::optional<std::string> getCurrentLanguageCode() const override;
  bool setCurrentLanguageCode(const std::optional<std::string>& code) override;

 private:
  core::KvStore* preferences_;
};

}  // namespace shell
