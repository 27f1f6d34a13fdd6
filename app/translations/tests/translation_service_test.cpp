/*
 * Checks the fallback rules, the lazy reading of files and the substitution of placeholders, first
 * on small hand-made tables and then on the shipped ones. The TranslationTables tests build their
 * own instances and share no state. The AppTranslationService tests use the process-wide tables
 * and current locale, so those that set a locale end by setting it back to none. trKey() and
 * trParams() are tried against that locale, and the last tests cover time zone keys and locale
 * parsing.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <set>

#include "translations/app_translation_service.h"
#include "translations/time_zones.h"
#include "translations/tr.h"

namespace shell {
namespace {

std::shared_ptr<const TranslationTable> tableOf(TranslationTable entries) {
  return std::make_shared<const TranslationTable>(std::move(entries));
}

// Tables registered in the order of the real code list, with one key each; "zh_TW"
// shares the traditional table, as in the app.
TranslationTables fixtureTables() {
  // One shared_ptr for both codes; "zh_TW" is the last zh code here, so this table also answers
  // for plain "zh".
  const auto traditional = tableOf({{"视频预览", "視訊預覽"}});
  return TranslationTables({
      {"zh_CN", tableOf({{"视频预览", "视频预览"}})},
      {"en", tableOf({{"视频预览", "Live View"}})},
      {"de", tableOf({{"视频预览", "Live-Ansicht"}})},
      {"zh_HK", traditional},
      {"zh_TW", traditional},
      {"id", tableOf({{"视频预览", "Tampilan Langsung"}})},
      {"he", tableOf({{"视频预览", "תצוגה חיה"}})},
  });
}

struct LookupCase {
  const char* name;
  std::optional<UiLocale> locale;
  std::string expected;
};

TEST(TranslationTables, LookupFollowsCountryThenLanguageThenKey) {
  const TranslationTables tables = fixtureTables();
  // The rows trace the order of the look-up: zh_CN hits its country table; zh_SG has none and
  // takes the last zh entry; nl has neither and returns the key. The iw, in and ZH/tw rows depend
  // on the locale being brought to its canonical form before the search.
  const std::vector<LookupCase> cases = {
      {"no locale", std::nullopt, "视频预览"},
      {"zh_CN", UiLocale{"zh", "Hans", "CN"}, "视频预览"},
      {"zh_TW", UiLocale{"zh", "Hant", "TW"}, "視訊預覽"},
      {"zh alone takes the last zh table", UiLocale{"zh", "", ""}, "視訊預覽"},
      {"zh_SG falls to the language", UiLocale{"zh", "", "SG"}, "視訊預覽"},
      {"de_AT uses de", UiLocale{"de", "", "AT"}, "Live-Ansicht"},
      {"en_US uses en", UiLocale{"en", "", "US"}, "Live View"},
      {"nl has no table", UiLocale{"nl", "", "NL"}, "视频预览"},
      {"iw is he", UiLocale{"iw", "", "IL"}, "תצוגה חיה"},
      {"in is id", UiLocale{"in", "", ""}, "Tampilan Langsung"},
      {"lower-case country", UiLocale{"ZH", "", "tw"}, "視訊預覽"},
  };
  for (const auto& c : cases) EXPECT_EQ(tables.translate("视频预览", c.locale), c.expected) << c.name;
  EXPECT_EQ(tables.translate("Cam-01 前门", UiLocale{"en", "", ""}), "Cam-01 前门") << "not a key";
}

TEST(TranslationTables, HasATableByCountryOrLanguage) {
  const TranslationTables tables = fixtureTables();
  for (const UiLocale& locale : {UiLocale{"de", "", "AT"}, UiLocale{"zh", "", "SG"}, UiLocale{"zh", "Hant", "TW"},
                                 UiLocale{"iw", "", ""}, UiLocale{"in", "", "ID"}}) {
    EXPECT_TRUE(tables.hasTableFor(locale)) << locale.language << "_" << locale.country;
  }
  // A country without a language finds nothing, although zh_TW is registered: codes are matched as
  // language and country together.
  for (const UiLocale& locale : {UiLocale{"nl", "", "NL"}, UiLocale{"ja", "", ""}, UiLocale{"", "", "TW"}}) {
    EXPECT_FALSE(tables.hasTableFor(locale)) << locale.language << "_" << locale.country;
  }
}

TEST(TranslationTables, CountryTableWithoutTheKeyFallsBackToTheLanguage) {
  const TranslationTables tables({
      {"zh_CN", tableOf({{"云回放", "云回放"}})},
      {"zh_HK", tableOf({{"云回放", "雲回放"}, {"只在香港", "只在香港·繁"}})},
  });
  // zh_CN lacks the key: the language alone finds the last zh table.
  EXPECT_EQ(tables.translate("只在香港", UiLocale{"zh", "", "CN"}), "只在香港·繁");
  // zh_MO is not registered at all, so this goes straight to the language step; the check above
  // gets there only after zh_CN missed the key.
  EXPECT_EQ(tables.translate("云回放", UiLocale{"zh", "", "MO"}), "雲回放");
}

// Tables read from files when a look-up first needs them: a process that shows one
// language reads that language's file, once, and a file that cannot be read is no table.
TEST(TranslationTables, AFileIsReadOnceWhenALookUpFirstNeedsIt) {
  // Collects the file names in the order they are read. Declared before the tables because the
  // reader keeps a reference to it.
  std::vector<std::string> reads;
  const TranslationTables tables(
      {{"zh_CN", "zh_CN"}, {"en", "en"}, {"de", "de"}, {"zh_HK", "zh_HK"}, {"zh_TW", "zh_HK"}, {"ja", "ja"}},
      [&reads](const std::string& file) -> std::shared_ptr<const TranslationTable> {
        reads.push_back(file);
        if (file == "ja") return nullptr;
        return tableOf({{"视频预览", file + " view"}});
      });
  EXPECT_TRUE(reads.empty()) << "registering reads nothing";
  EXPECT_EQ(tables.translate("视频预览", UiLocale{"en", "", "GB"}), "en view");
  EXPECT_EQ(tables.translate("视频预览", UiLocale{"en", "", ""}), "en view");
  EXPECT_EQ(tables.translate("视频预览", std::nullopt), "视频预览");
  // en_GB is no registered code and costs no read of its own; the two English look-ups share one
  // read, and the look-up without a locale needs none.
  EXPECT_EQ(reads, std::vector<std::string>{"en"});
  EXPECT_EQ(tables.translate("视频预览", UiLocale{"zh", "Hant", "TW"}), "zh_HK view");
  EXPECT_EQ(tables.table("zh_HK"), tables.table("zh_TW"));
  EXPECT_EQ(reads, (std::vector<std::string>{"en", "zh_HK"}));
  EXPECT_FALSE(tables.hasTableFor(UiLocale{"ja", "", ""})) << "an unreadable file";
  // The null result of the check before was kept: the reader is not called again, and the key
  // comes back.
  EXPECT_EQ(tables.translate("视频预览", UiLocale{"ja", "", ""}), "视频预览");
  EXPECT_EQ(tables.entries().size(), 6u);
  // entries() walks the codes in order and reads what is left, zh_CN and de, since en, zh_HK and
  // ja are done. Six entries come from five files.
  EXPECT_EQ(reads, (std::vector<std::string>{"en", "zh_HK", "ja", "zh_CN", "de"})) << "each file once";
}

TEST(AppTranslationService, ShippedTablesAreRegisteredInCodeOrderAndShareTraditional) {
  const auto& entries = AppTranslationService::keys().entries();
  std::vector<std::string> codes;
  for (const auto& e : entries) codes.push_back(e.code);
  // A code whose file is missing would be left out of the list, so this also proves that each of
  // the 24 codes has a file to read.
  EXPECT_EQ(codes, (std::vector<std::string>{"zh_CN", "en", "de", "es", "fr", "it", "ja", "ko", "pl", "pt", "ru", "zh_HK",
                                              "zh_TW", "th", "vi", "hu", "tr", "id", "fa", "bg", "ar", "el", "et", "he"}));
  EXPECT_EQ(AppTranslationService::keys().table("zh_TW"), AppTranslationService::keys().table("zh_HK"));
}

TEST(AppTranslationService, ShippedTablesHoldTheSameKeys) {
  const auto& tables = AppTranslationService::keys();
  const TranslationTable* source = tables.table("zh_CN");
  ASSERT_NE(source, nullptr);
  for (const auto& entry : tables.entries()) {
    // Equal size plus every source key present means equal key sets: size alone would miss a
    // swapped key, and contains() alone an extra one.
    EXPECT_EQ(entry.table->size(), source->size()) << entry.code;
    for (const auto& [key, value] : *source) {
      EXPECT_TRUE(entry.table->contains(key)) << entry.code << " lacks " << key;
    }
  }
}

TEST(AppTranslationService, TranslatesWithTheCurrentLocale) {
  AppTranslationService::setCurrentLocale(std::nullopt);
  EXPECT_EQ(trKey("视频预览"), QStringLiteral("视频预览"));
  AppTranslationService::setCurrentLocale(UiLocale{"zh", "Hant", "TW"});
  EXPECT_EQ(trKey("视频预览"), QStringLiteral("視頻預覽"));
  AppTranslationService::setCurrentLocale(UiLocale{"en", "", "GB"});
  EXPECT_EQ(trKey("设备管理"), QStringLiteral("Device Management"));
  // Parameters are filled in even when the text falls back to the key.
  EXPECT_EQ(trParams("确定 @count", {{"count", QStringLiteral("3")}}), QStringLiteral("确定 3")) << "not a key";
  AppTranslationService::setCurrentLocale(std::nullopt);
}

// A Dutch system must not see the Chinese source texts: a language without a table is
// shown in English, while every language with a shipped table keeps its own.
TEST(AppTranslationService, ALanguageWithoutATableIsShownInEnglish) {
  const UiLocale english{"en", "", ""};
  // zh_SG and en_GB have no entry of their own, yet they are kept with their country, because a
  // table for the language is enough.
  const std::vector<UiLocale> kept{{"zh", "Hant", "TW"}, {"zh", "", "SG"}, {"en", "", "GB"}};
  for (const UiLocale& locale : kept) {
    AppTranslationService::setCurrentLocale(locale);
    EXPECT_EQ(AppTranslationService::currentLocale(), locale) << locale.language << "_" << locale.country;
  }
  for (const UiLocale& locale : {UiLocale{"nl", "", "NL"}, UiLocale{"sv", "", ""}, UiLocale{"", "", "DE"}}) {
    AppTranslationService::setCurrentLocale(locale);
    EXPECT_EQ(AppTranslationService::currentLocale(), english) << locale.language << "_" << locale.country;
    EXPECT_EQ(AppTranslationService::requestedLocale(), locale);
  }
  AppTranslationService::setCurrentLocale(UiLocale{"nl", "", "NL"});
  EXPECT_EQ(trKey("设备管理"), QStringLiteral("Device Management"));
  AppTranslationService::setCurrentLocale(UiLocale{"de", "", "DE"});
  EXPECT_EQ(trKey("设备管理"), QStringLiteral("Geräteverwaltung"));
  AppTranslationService::setCurrentLocale(std::nullopt);
  EXPECT_EQ(AppTranslationService::currentLocale(), std::nullopt);
}

// Look-ups on the shipped tables of the other languages.
TEST(AppTranslationService, ShippedLanguagesKeepTheirLocaleAndFindTheirTable) {
  // table is the code under which the expected table is registered; it differs from the locale
  // where an old code (iw, in) or a fallback to the language is involved.
  struct Case {
    UiLocale locale;
    const char* table;
  };
  const std::vector<Case> cases{
      {{"de", "", "AT"}, "de"}, {{"iw", "", "IL"}, "he"}, {{"in", "", ""}, "id"},       {{"fa", "", "IR"}, "fa"},
      {{"ar", "", "EG"}, "ar"}, {{"ja", "", "JP"}, "ja"}, {{"zh", "Hant", "TW"}, "zh_HK"}, {{"zh", "", ""}, "zh_HK"},
  };
  const auto& tables = AppTranslationService::keys();
  const TranslationTable* english = tables.table("en");
  ASSERT_NE(english, nullptr);
  const std::string key = "设备管理";
  for (const Case& c : cases) {
    const TranslationTable* table = tables.table(c.table);
    ASSERT_NE(table, nullptr) << c.table;
    const std::string name = c.locale.language + "_" + c.locale.country;
    ASSERT_TRUE(table->contains(key)) << c.table;
    // The value tells the tables apart: neither the source text nor the English one.
    EXPECT_NE(table->at(key), key) << c.table;
    EXPECT_NE(table->at(key), english->at(key)) << c.table;
    AppTranslationService::setCurrentLocale(c.locale);
    EXPECT_EQ(AppTranslationService::currentLocale(), c.locale) << name << " is kept, not turned into English";
    // Ties the whole path together: the text shown through the current locale must be the one in
    // the expected table.
    EXPECT_EQ(trKey(key).toStdString(), table->at(key)) << name;
  }
  AppTranslationService::setCurrentLocale(std::nullopt);
}

TEST(AppTranslationService, PlaceholdersAreSubstitutedInShippedLanguages) {
  const std::string key = "已选择 @count 台设备";
  for (const char* code : {"ar", "ja", "en", "zh_HK"}) {
    const TranslationTable* table = AppTranslationService::keys().table(code);
    ASSERT_NE(table, nullptr) << code;
    ASSERT_TRUE(table->contains(key)) << code;
    const std::string& value = table->at(key);
    // Guards the check for "@" below, which a translation that lost "@count" would pass as well.
    ASSERT_NE(value.find("@count"), std::string::npos) << code << ": " << value;
    AppTranslationService::setCurrentLocale(parseUiLocale(code));
    const QString shown = trParams(key, {{"count", QStringLiteral("37")}});
    EXPECT_FALSE(shown.contains(QLatin1Char('@'))) << code << ": " << shown.toStdString();
    EXPECT_EQ(shown.toStdString(), AppTranslationService::substitute(value, {{"count", "37"}})) << code;
    EXPECT_TRUE(shown.contains(QStringLiteral("37"))) << code;
  }
  AppTranslationService::setCurrentLocale(std::nullopt);
}

TEST(AppTranslationService, SubstitutesWholePlaceholderNamesOnce) {
  using P = AppTranslationService::Params;
  struct Case {
    const char* text;
    P params;
    const char* expected;
  };
  // Only whole names match: "@nameOne" has no param and stays, while "@nameTwo" gives B and
  // "@name" gives A. With name set to "@total", that value is copied out and not replaced by 9.
  // Name characters are ASCII, so the name in "@name分钟" ends before the Chinese text.
  const std::vector<Case> cases = {
      {"导出完成 @done/@total", {{"done", "3"}, {"total", "9"}}, "导出完成 3/9"},
      {"已选择 @count 台设备", {{"name", "x"}}, "已选择 @count 台设备"},
      {"@name分钟内不会提醒用户", {{"name", "5"}}, "5分钟内不会提醒用户"},
      {"@nameOne 和 @nameTwo 和 @name", {{"name", "A"}, {"nameTwo", "B"}}, "@nameOne 和 B 和 A"},
      {"设备 @name", {{"name", "@total"}, {"total", "9"}}, "设备 @total"},
      {"电量低于@low%", {{"low", "20"}}, "电量低于20%"},
      {"@ 和 @@x", {{"x", "1"}}, "@ 和 @1"},
  };
  for (const auto& c : cases) EXPECT_EQ(AppTranslationService::substitute(c.text, c.params), c.expected) << c.text;
}

TEST(AppTranslationService, TimeZoneRows) {
  EXPECT_EQ(kTimeZoneKeys.size(), 34u);
  // A set drops duplicates, so 34 here too means that the zone keys all differ.
  EXPECT_EQ(std::set<std::string_view>(kTimeZoneKeys.begin(), kTimeZoneKeys.end()).size(), 34u);
  for (const auto& entry : AppTranslationService::keys().entries()) {
    for (std::string_view zone : kTimeZoneKeys) {
      EXPECT_TRUE(entry.table->contains(std::string(zone))) << entry.code << " lacks " << zone;
    }
  }
  const UiLocale zh{"zh", "Hans", "CN"}, en{"en", "", ""}, hk{"zh", "Hant", "HK"};
  // Zone keys are identifiers, not Chinese source texts, so the zh_CN table has to translate them
  // as well.
  EXPECT_EQ(AppTranslationService::translate("Europe/London", zh), "都柏林,伦敦,里斯本,卡萨布兰卡");
  EXPECT_EQ(AppTranslationService::translate("Asia/Shanghai", en), "Beijing, Kuala Lumpur, Singapore");
  EXPECT_EQ(AppTranslationService::translate("America/Whitehorse", zh), "太平洋时间(美国和加拿大),提华纳");
  EXPECT_EQ(AppTranslationService::translate("Atlantic/Cape_Verde", en), "Azores, Cape Verde Islands");
  EXPECT_EQ(AppTranslationService::translate("Asia/Tehran", hk), "德黑蘭");
  EXPECT_EQ(kTimeZoneKeys.front(), "Europe/London");
  EXPECT_EQ(kTimeZoneKeys.back(), "Atlantic/Cape_Verde");
}

TEST(UiLocale, ParsesNamesAndCanonicalForms) {
  // Both "_" and "-" separate the parts. A script may stand in the middle, and 419, a region
  // number, is taken as the country.
  EXPECT_EQ(parseUiLocale("zh_Hant_TW"), (UiLocale{"zh", "Hant", "TW"}));
  EXPECT_EQ(parseUiLocale("de-AT"), (UiLocale{"de", "", "AT"}));
  EXPECT_EQ(parseUiLocale("es_419"), (UiLocale{"es", "", "419"}));
  EXPECT_EQ(parseUiLocale("en"), (UiLocale{"en", "", ""}));
  // The old code iw becomes he, and letter case is evened out in both parts; the old country BU
  // becomes MM in the same way.
  EXPECT_EQ(canonicalLocale({"IW", "", "il"}), (UiLocale{"he", "", "IL"}));
  EXPECT_EQ(canonicalCountry("BU"), "MM");
}

}  // namespace
}  // namespace shell
