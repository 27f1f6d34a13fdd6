// Names of catalogue records in the app's languages: a default text, the texts per
// language code, and a cache of the last text given with its language.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace device {

// One translated text of a catalogue record.
class LocalizedText {
 public:
  LocalizedText() = default;
  LocalizedText(std::optional<std::string> defaultText, std::optional<std::map<std::string, std::string>> locales)
      : default_(std::move(defaultText)), locales_(std::move(locales)) {}

  // The cached text for `language`; else, without locales, the default (not cached);
  // else the locale's text or the default, cached with `language`. Empty for none.
  std::string get(const std::string& language) const;

  const std::optional<std::string>& defaultText() const { return default_; }
  const std::optional<std::map<std::string, std::string>>& locales() const { return locales_; }
  // Forgets the cached text.
  void clearCache() { cache_.reset(); }

 private:
  std::optional<std::string> default_;
  std::optional<std::map<std::string, std::string>> locales_;
  // (language, text): the last text given and the language it was computed for.
  mutable std::optional<std::pair<std::string, std::optional<std::string>>> cache_;
};

class SupportBase {
 public:
  SupportBase() = default;
  explicit SupportBase(LocalizedText name) : name_(std::move(name)) {}
  virtual ~SupportBase() = default;

  // The name in `language`, else the default name, else the empty text.
  std::string getDisplayName(const std::string& language) const { return name_.get(language); }
  const std::optional<std::string>& defaultName() const { return name_.defaultText(); }

 protected:
  LocalizedText name_;
};

}  // namespace device
