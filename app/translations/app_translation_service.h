// The translation tables of the app logic and the look-up of a text for a UI locale.
// Every text the app shows is written in the code as its Simplified Chinese source
// text; that text is the key. Tables are JSON resources compiled into the library,
// one per language; "zh_TW" shares the table of "zh_HK". A language whose table is
// not (yet) shipped is simply not registered, and its texts fall back to the key. A
// shipped table is read when a look-up first needs it, so a process reads the tables of
// the languages it shows, not all of them.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "translations/ui_locale.h"

namespace shell {

using TranslationTable = std::unordered_map<std::string, std::string>;

// A set of registered tables and the look-up rules over them.
class TranslationTables {
 public:
  struct Entry {
    std::string code;  // "zh_CN", "en", ...
    std::shared_ptr<const TranslationTable> table;
  };
  // Reads the table of a file: null when it cannot.
  using Reader = std::function<std::shared_ptr<const TranslationTable>(const std::string& file)>;

  // `entries` in registration order; several codes may share one table.
  explicit TranslationTables(std::vector<Entry> entries);
  // Codes in registration order with the file each one's table is in (codes naming one
  // file share its table). A file is read once, when a look-up first needs one of its
  // codes, from any thread.
  TranslationTables(const std::vector<std::pair<std::string, std::string>>& codeFiles, Reader read);

  // Every entry, each table read (null for a file that could not be read).
  const std::vector<Entry>& entries() const;
  const TranslationTable* table(std::string_view code) const;
  // True when a table is registered for the locale's language_country or language (and
  // could be read).
  bool hasTableFor(const UiLocale& locale) const;

  // The table of language_country when it holds the key, else the table of the
  // language alone (the last registered code of that language) when it holds the key,
  // else the key itself. Without a locale: the key.
  std::string translate(std::string_view key, const std::optional<UiLocale>& locale) const;

 private:
  struct File {
    std::string name;
    std::once_flag read;
  };
  const TranslationTable* tableAt(size_t entry) const;
  std::optional<size_t> indexOf(std::string_view code) const;

  mutable std::vector<Entry> entries_;  // a table is set once its file is read
  std::vector<size_t> fileOf_;          // entry -> files_
  std::vector<std::unique_ptr<File>> files_;
  Reader read_;  // none: the entries came with their tables
  std::map<std::string, size_t, std::less<>> by_language_;  // language -> entry
};

class AppTranslationService {
 public:
  using Params = std::vector<std::pair<std::string, std::string>>;

  // The language codes, in registration order (it decides which table a bare
  // language finds when several codes share it).
  static constexpr std::array<std::string_view, 24> kCodes{"zh_CN", "en", "de", "es",    "fr",    "it", "ja", "ko",
                                                           "pl",    "pt", "ru", "zh_HK", "zh_TW", "th", "vi", "hu",
                                                           "tr",    "id", "fa", "bg",    "ar",    "el", "et", "he"};

  // The shipped tables in the order of kCodes, each read from the resources once, when
  // a look-up first needs it, from any thread.
  static const TranslationTables& keys();

  // The text for the current UI locale.
  static std::string translate(std::string_view key);
  static std::string translate(std::string_view key, const std::optional<UiLocale>& locale);
  // Translates, then replaces each placeholder whose name is given.
  static std::string translate(std::string_view key, const Params& params);

  // Replaces each placeholder "@name" (name: ASCII letters, digits, "_") whose whole
  // name is given by its value, in one pass: values are never scanned again, and
  // placeholders without a value stay as written.
  static std::string substitute(std::string_view text, const Params& params);

  // The current UI locale, chosen by the locale resolution at start; none until then.
  // A locale whose language has no shipped table becomes English (its texts would
  // otherwise show as the Chinese source texts): shipping a table switches it on.
  static void setCurrentLocale(std::optional<UiLocale> locale);
  static std::optional<UiLocale> currentLocale();
  // The locale as it was chosen, before a missing table made it English: rules tied to
  // the user's region and language (not to the texts shown) read this one.
  static std::optional<UiLocale> requestedLocale();
};

}  // namespace shell
