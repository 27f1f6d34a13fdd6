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
      : _default(std::move(defaultText)), _locales(std::move(locales)) {}

  // The cached text for `language`; else, without locales, the default (not cached);
  // else the locale's text or the default, cached with `language`. Empty for none.
  std::string get(const std::string& language) const;

  const std::optional<std::string>& defaultText() const { return _default; }
  const std::optional<std::map<std::string, std::string>>& locales() const { return _locales; }
  // Forgets the cached text.
  void clearCache() { _cache.reset(); }

 private:
  std::optional<std::string> _default;
  std::optional<std::map<std::string, std::string>> _locales;
  // (language, text): the last text given and the language it was computed for.
  mutable std::optional<std::pair<std::string, std::optional<std::string>>> _cache;
};

class SupportBase {
 public:
  SupportBase() = default;
  explicit SupportBase(LocalizedText name) : _name(std::move(name)) {}
  virtual ~SupportBase() = default;

  // The name in `language`, else the default name, else the empty text.
  std::string getDisplayName(const std::string& language) const { return _name.get(language); }
  const std::optional<std::string>& defaultName() const { return _name.defaultText(); }

 protected:
  LocalizedText _name;
};

}  // namespace device
