/*
 * Turns the table of languages into the page's rows, matches rows with the system locale, turns a
 * chosen row into a code to store and a locale to show, and compares rows with a search text.
 * makeRows first sorts the situation into a variant, from which both the subtitles and the ticked
 * row follow. The follow-system row is recognised later by its translated title, so
 * matchesSystemLocale and choiceFor depend on the title makeRows gave it. No function keeps state
 * between calls.
 */
#include "pages/app_language_setting/language_table.h"

#include <algorithm>

#include "shell/startup/locale_resolution.h"
#include "translations/tr.h"

namespace pages::language_table {

using shell::trNoop;

// The order is part of the rules: row 0 follows the system, row 1 is Simplified and row 2
// Traditional Chinese, and selectedRowFor returns these numbers directly. A row put in ahead of
// them would move the tick to the wrong language. A further language goes after row 2, with the
// array's size raised.
const std::array<LanguageRow, 24> kRows{{
    {"", nullptr, nullptr, nullptr, trNoop("跟随系统"), kFollowSystemEnglish},
    {"zh", "Hans", "CN", "简体中文", trNoop("简体中文"), "Chinese (Simplified)"},
    {"zh", "Hant", "HK", "繁体中文", trNoop("繁体中文"), "Chinese (Traditional)"},
    {"en", nullptr, nullptr, "English", trNoop("英语"), "English"},
    {"ja", nullptr, nullptr, "日本語", trNoop("日语"), "Japanese"},
    {"ko", nullptr, nullptr, "한국어", trNoop("韩语"), "Korean"},
    {"es", nullptr, nullptr, "Español", trNoop("西班牙语"), "Spanish"},
    {"it", nullptr, nullptr, "Italiano", trNoop("意大利语"), "Italian"},
    {"fr", nullptr, nullptr, "français", trNoop("法语"), "French"},
    {"de", nullptr, nullptr, "Deutsch", trNoop("德语"), "German"},
    {"ru", nullptr, nullptr, "русский", trNoop("俄罗斯语"), "Russian"},
    {"pl", nullptr, nullptr, "Polski", trNoop("波兰语"), "Polish"},
    {"pt", nullptr, nullptr, "Português", trNoop("葡萄牙语"), "Portuguese"},
    {"th", nullptr, nullptr, "ภาษาไทย", trNoop("泰语"), "Thai"},
    {"vi", nullptr, nullptr, "Tiếng Việt", trNoop("越南语"), "Vietnamese"},
    {"hu", nullptr, nullptr, "Magyar nyelvű", trNoop("匈牙利语"), "Hungarian"},
    {"tr", nullptr, nullptr, "Türkçe", trNoop("土耳其语"), "Turkish"},
    {"id", nullptr, nullptr, "Indonesia", trNoop("印尼语"), "Indonesian"},
    {"fa", nullptr, nullptr, "فارسی", trNoop("波斯语"), "Persian"},
    {"bg", nullptr, nullptr, "български", trNoop("保加利亚语"), "Bulgarian"},
    {"ar", nullptr, nullptr, "عربي", trNoop("阿拉伯语"), "Arabic"},
    {"el", nullptr, nullptr, "Ελληνική γλώσσα", trNoop("希腊语"), "Greek"},
    {"he", nullptr, nullptr, "עִברִית", trNoop("希伯来语"), "Hebrew"},
    {"et", nullptr, nullptr, "Eesti", trNoop("爱沙尼亚语"), "Estonian"},
}};

namespace {

// Searches by code start here. Row 0's code is empty and would otherwise match the empty interface
// language that makeRows uses when there is no interface locale.
constexpr size_t kFirstPlainRow = 3;

// For table fields, where null means none; a std::string must not be made from a null pointer.
std::optional<std::string> optionalText(const char* text) {
  return text ? std::optional<std::string>(text) : std::nullopt;
}
// For locale fields, where an empty text means none.
std::optional<std::string> optionalText(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// otherLanguage is a stored choice whose interface language has no row of its own or is not known.
enum class Variant { nothingStored, otherLanguage, plainLanguage, chinese };

Variant variantFor(const std::optional<std::string>& storedCode, const std::string& interfaceLanguage) {
  // The stored code counts only by being there; the language itself is taken from the interface
  // locale.
  if (!storedCode) return Variant::nothingStored;
  if (interfaceLanguage == "zh") return Variant::chinese;
  for (size_t i = kFirstPlainRow; i < kRows.size(); ++i)
    if (interfaceLanguage == kRows[i].code) return Variant::plainLanguage;
  return Variant::otherLanguage;
}

QString subtitleOf(size_t i, Variant variant) {
  const LanguageRow& row = kRows[i];
  switch (variant) {
    case Variant::nothingStored:
    case Variant::chinese:
      return shell::trKey(row.chineseName);
    case Variant::plainLanguage:
      // With French in use the Japanese row reads "Japanese" while row 0 is translated. With a
      // language that has no row, row 0 reads "Follow system" too.
      return i == 0 ? shell::trKey(row.chineseName) : QString::fromUtf8(row.englishName);
    case Variant::otherLanguage:
      break;
  }
  return QString::fromUtf8(row.englishName);
}

bool isTraditional(const shell::UiLocale& locale) {
  // A script outweighs the country: zh_Hans_HK is Simplified, while zh_TW without a script is
  // Traditional.
  if (locale.script == "Hant") return true;
  return locale.script.empty() && (locale.country == "TW" || locale.country == "HK");
}

size_t selectedRowFor(Variant variant, const std::optional<shell::UiLocale>& interfaceLocale) {
  // This variant arises only from the interface language "zh", so a locale is present to
  // dereference.
  if (variant == Variant::chinese) return isTraditional(*interfaceLocale) ? 2 : 1;
  if (variant == Variant::plainLanguage) {
    for (size_t i = kFirstPlainRow; i < kRows.size(); ++i)
      if (interfaceLocale->language == kRows[i].code) return i;
  }
  return 0;
}

bool isEcmaBlank(QChar c) {
  // The set is that of \s in ECMAScript. QChar::isSpace differs from it: it takes U+0085 and
  // leaves out U+FEFF.
  const char16_t u = c.unicode();
  return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) ||
         u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000 || u == 0xFEFF;
}

bool isAsciiWord(const QString& text, qsizetype i) {
  // A place outside the text counts as no word character, so stripWordBlanks may ask about the one
  // before the first and the one after the last.
  if (i < 0 || i >= text.size()) return false;
  const char16_t u = text[i].unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

}  // namespace

// Rows are compared with this text, so a row has to be looked at in the language it was built in.
QString followSystemTitle() { return shell::trKey(kFollowSystemKey); }

std::vector<std::shared_ptr<LanguageModel>> makeRows(const shell::UiLocale& system,
                                                     const std::optional<std::string>& storedCode,
                                                     const std::optional<shell::UiLocale>& interfaceLocale) {
  const std::string interfaceLanguage =
      interfaceLocale ? shell::canonicalLanguage(interfaceLocale->language) : std::string();
  const Variant variant = variantFor(storedCode, interfaceLanguage);
  const size_t selected = selectedRowFor(variant, interfaceLocale);
  std::vector<std::shared_ptr<LanguageModel>> rows;
  rows.reserve(kRows.size());
  for (size_t i = 0; i < kRows.size(); ++i) {
    const LanguageRow& source = kRows[i];
    // Row 0 carries the system's own language, script and country in place of the table's.
    auto row = i == 0 ? std::make_shared<LanguageModel>(system.language, optionalText(system.script),
                                                        optionalText(system.country))
                      : std::make_shared<LanguageModel>(source.code, optionalText(source.script),
                                                        optionalText(source.country));
    // The place in the table, which stays the same when rows are removed; onListClick goes by the
    // place in the shown list instead.
    row->index.set(int(i));
    row->name.set(i == 0 ? followSystemTitle() : QString::fromUtf8(source.title));
    row->subName = subtitleOf(i, variant);
    row->isSelected.set(i == selected);
    rows.push_back(std::move(row));
  }
  return rows;
}

bool matchesSystemLocale(const LanguageModel& row, const shell::UiLocale& system) {
  if (row.languageCode != system.language) return false;
  // Any other language has a single row of its own, so the language settles it. Chinese has two
  // and needs the country or the script.
  if (row.languageCode != "zh") return true;
  const std::string script = row.scriptCode.value_or(std::string());
  const std::string country = row.countryCode.value_or(std::string());
  if (row.name.value() == followSystemTitle()) return country == system.country || script == system.script;
  // The Traditional row has the country HK, so zh_TW without a script still finds it. One agreeing
  // part is enough: zh_Hans_HK fits the Simplified row by script and the Traditional row by
  // country, and the caller takes the first in table order.
  const std::string systemCountry = system.country == "TW" || system.country == "MO" ? "HK" : system.country;
  return country == systemCountry || script == system.script;
}

shell::UiLanguageChoice choiceFor(const LanguageModel& row, const shell::UiLocale& system,
                                  const std::vector<std::string>& unsupported) {
  if (row.name.value() == followSystemTitle()) {
    // As at start-up: the nearest locale the interface offers for the system's.
    const shell::LocaleDecision decision =
        shell::decideUiLocale(std::nullopt, shell::localeCandidates(system, shell::supportedLocales()), unsupported);
    // No code goes with following the system; English is shown when no locale was decided on.
    return {std::nullopt, decision.locale.value_or(shell::UiLocale{"en", "", ""})};
  }
  const std::string script = row.scriptCode.value_or(std::string());
  const std::string country = row.countryCode.value_or(std::string());
  // The Traditional row gives "zh,HK", the Simplified row "zh,CN" and the French row plain "fr".
  if (script == "Hant" || country == "TW" || country == "HK")
    return {row.languageCode + "," + country, shell::UiLocale{row.languageCode, "Hant", country}};
  if (row.languageCode == "zh" && script == "Hans") return {"zh,CN", shell::UiLocale{"zh", "Hans", "CN"}};
  return {row.languageCode, shell::UiLocale{row.languageCode, "", ""}};
}

QString stripWordBlanks(const QString& text) {
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    if (!isEcmaBlank(text[i])) {
      out.append(text[i++]);
      continue;
    }
    qsizetype end = i;
    while (end < text.size() && isEcmaBlank(text[end])) ++end;
    if (isAsciiWord(text, end)) {  // \s+\b: the whole run before a word
      i = end;
    } else if (isAsciiWord(text, i - 1)) {  // \b\s: one blank after a word
      // "Chinese (Simplified)" loses its blank here, because "(" is no word character. Of two
      // blanks in that place the second stays, since the character before it in `text` is a blank.
      ++i;
    } else {
      // Reached between letters outside ASCII: the blank in the Greek title stays.
      out.append(text[i++]);
    }
  }
  return out;
}

bool rowMatches(const LanguageModel& row, const QString& query) {
  // Both sides are stripped alike, so "chinese(s" and "Chinese (S" find the same rows. An empty
  // query is contained in any text and so matches every row.
  const QString wanted = stripWordBlanks(query);
  return stripWordBlanks(row.name.value()).contains(wanted, Qt::CaseInsensitive) ||
         stripWordBlanks(row.subName).contains(wanted, Qt::CaseInsensitive);
}

}  // namespace pages::language_table
