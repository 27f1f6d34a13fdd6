/*
 * Checks the language setting's controller without showing a widget. A test puts the stored code,
 * the interface locale, the system locale or the restrictions in place, opens a controller and
 * reads the rows, ticks and search results from its state. A choice is followed further, into the
 * preferences, the hand-over file, the translation service and the journal of the start-up
 * services. The interface locale belongs to the whole process, so the fixture sets it before a
 * test and clears it after. The tests that open one controller per case remove it again before the
 * next case.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "core/kv_store.h"
#include "core/scoped_locator.h"
#include "core/service_locator.h"
#include "pages/app_language_setting/app_language_setting_logic.h"
#include "pages/app_language_setting/language_table.h"
#include "shell/startup/language_provider.h"
#include "shell/startup/language_sync_storage.h"
#include "startup_test_support.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"

namespace pages {
namespace {

using shell::AppTranslationService;
using shell::UiLocale;

// The controller over a preferences store and hand-over file of the test's own, the
// real language change and recording start-up services; the system locale, the
// account's restrictions and the device list's Turkish answer are the test's.
class LanguageSettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    preferences_ = core::KvStore::open(data_.path("preferences.sqlite").toStdString());
    // A store that does not open ends SetUp here, and gtest then skips the test body, so no test
    // runs with a null preferences_.
    ASSERT_TRUE(preferences_);
    provider_ = std::make_shared<shell::LanguageProvider>(preferences_.get());
    core::Locator::global().put<model::ILanguageProvider>(provider_);
    AppTranslationService::setCurrentLocale(UiLocale{"zh", "Hans", "CN"});
  }
  void TearDown() override { AppTranslationService::setCurrentLocale(std::nullopt); }

  // Starts from the process defaults and replaces the parts a test must steer. The callbacks read
  // the fixture's members when they are called, not when they are made, so a test sets system_,
  // unsupported_ and turkish_ before it calls this. The list is expected to be complete when
  // onReady returns, as the tests read it without waiting.
  AppLanguageSettingLogic& open() {
    LanguageSettingEnvironment environment = LanguageSettingEnvironment::processDefaults();
    environment.systemLocale = [this] { return system_; };
    environment.unsupported = [this] { return unsupported_; };
    environment.turkishAllowed = [this] { return turkish_; };
    environment.snack = [this](const QString& message) { snacks_.push_back(message); };
    auto& logic = core::Locator::global().put<AppLanguageSettingLogic>(
        std::make_shared<AppLanguageSettingLogic>(std::move(environment)));
    logic.onReady();
    return logic;
  }
  // The assertion sits in a helper, so a failed store ends just this call and marks the test
  // failed; the test's own body goes on.
  void store(const std::optional<std::string>& code) { ASSERT_TRUE(provider_->setCurrentLanguageCode(code)); }

  static std::vector<QString> titles(const std::vector<std::shared_ptr<LanguageModel>>& rows) {
    std::vector<QString> out;
    for (const auto& row : rows) out.push_back(row->name.value());
    return out;
  }
  static std::vector<QString> ticked(const AppLanguageSettingLogic& logic) {
    std::vector<QString> out;
    for (const auto& row : logic.state().languageList.value())
      if (row->isSelected.value()) out.push_back(row->name.value());
    return out;
  }
  // Null stands for a row that is not shown; the restriction cases rely on that to prove a
  // language was taken out.
  static std::shared_ptr<LanguageModel> row(const AppLanguageSettingLogic& logic, const QString& title) {
    for (const auto& entry : logic.state().languageList.value())
      if (entry->name.value() == title) return entry;
    return nullptr;
  }
  // The index counts from the top of the full list, follow row included, which is what onListClick
  // expects when its second argument is false. A missing title gives -1.
  static int positionOf(const AppLanguageSettingLogic& logic, const QString& title) {
    const auto& rows = logic.state().languageList.value();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i]->name.value() == title) return int(i);
    return -1;
  }
  static QString syncFile() {
    QFile file(shell::LanguageSyncStorage::syncFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<none>");
  }
  // Counts over the whole life of the test, so a test compares against a running total and not
  // against 1 after each choice.
  size_t stateSyncs() const {
    return size_t(
        std::count(services_.journal->calls.begin(), services_.journal->calls.end(), "liveExtension.stateSync"));
  }

  shell::testing::ScopedAppData data_;
  std::unique_ptr<core::KvStore> preferences_;
  testsupport::ScopedGlobalLocator locator_;  // ends before the store its provider reads
  shell::testing::ScopedRecordingServices services_;
  std::shared_ptr<shell::LanguageProvider> provider_;
  UiLocale system_{"zh", "Hans", "CN"};
  std::vector<std::string> unsupported_;
  // Three answers are possible: empty for not known, true for allowed, false for refused. Of
  // these, just false takes the Turkish row away.
  std::optional<bool> turkish_;
  std::vector<QString> snacks_;
};

// This text is both the translation key of the follow row and its title while the interface is in
// simplified Chinese. Under other locales the title has to be taken from trKey.
const QString kFollow = QStringLiteral("跟随系统");

TEST_F(LanguageSettingTest, TheStoredCodeAndTheInterfaceLocaleChooseSubtitlesAndTick) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    std::optional<UiLocale> interfaceLocale;
    QString tickedTitle;
    QString followSubtitle;
    QString englishSubtitle;
  };
  // The follow row is ticked in three situations: no code is stored, the stored code is not in the
  // list (sw), or there is no interface locale although a code is stored. Chinese is told apart by
  // script or country: Hant, or TW without a script, ticks the traditional row, while SG without a
  // script ticks the simplified one.
  const std::vector<Case> cases{
      {"nothing stored", std::nullopt, UiLocale{"zh", "Hans", "CN"}, kFollow, kFollow, QStringLiteral("英语")},
      {"another language", "sw", UiLocale{"sw", "", ""}, kFollow, QStringLiteral("Follow system"),
       QStringLiteral("English")},
      {"no interface locale", "en", std::nullopt, kFollow, QStringLiteral("Follow system"), QStringLiteral("English")},
      {"a listed language", "en", UiLocale{"en", "", ""}, QStringLiteral("English"), QString(),
       QStringLiteral("English")},
      {"a language without table", "de", UiLocale{"de", "", ""}, QStringLiteral("Deutsch"), QString(),
       QStringLiteral("English")},
      {"traditional by script", "zh,HK", UiLocale{"zh", "Hant", "HK"}, QStringLiteral("繁体中文"), QString(),
       QStringLiteral("英語")},
      {"traditional by country", "zh,TW", UiLocale{"zh", "", "TW"}, QStringLiteral("繁体中文"), QString(),
       QStringLiteral("英語")},
      {"simplified", "zh,CN", UiLocale{"zh", "Hans", "CN"}, QStringLiteral("简体中文"), kFollow,
       QStringLiteral("英语")},
      {"other Chinese", "zh", UiLocale{"zh", "", "SG"}, QStringLiteral("简体中文"), QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store(c.stored);
    AppTranslationService::setCurrentLocale(c.interfaceLocale);
    auto& logic = open();
    // The 24 rows are the follow row at index 0 and 23 languages.
    ASSERT_EQ(logic.state().languageList.size(), 24u);
    // Looked up inside the loop, after the locale of the case is set, because the key gives a
    // different text for each language.
    const QString followTitle = shell::trKey("跟随系统");
    EXPECT_EQ(ticked(logic), std::vector<QString>{c.tickedTitle == kFollow ? followTitle : c.tickedTitle});
    EXPECT_EQ(logic.state().languageList[0]->name.value(), followTitle);
    // For the case "a listed language" the field is null, so the subtitle must equal trKey's text;
    // for "simplified" it is kFollow and is compared as written.
    const QString followSubtitle = c.followSubtitle.isNull() ? followTitle : c.followSubtitle;
    EXPECT_EQ(logic.state().languageList[0]->subName, followSubtitle);
    if (!c.englishSubtitle.isEmpty()) {
      EXPECT_EQ(row(logic, QStringLiteral("English"))->subName, c.englishSubtitle);
    }
    // Each case needs a controller built from its own stored code and locale, so the old one
    // leaves the locator first.
    core::Locator::global().deleteInstance<AppLanguageSettingLogic>();
  }
}

TEST_F(LanguageSettingTest, RestrictionsRemoveRowsAndTheFollowRowAndTickTheSystemLanguage) {
  struct Case {
    const char* name;
    std::vector<std::string> unsupported;
    std::optional<bool> turkish;
    UiLocale system;
    std::vector<QString> absent;
    bool followShown;
    std::vector<QString> ticked;
  };
  const QString russian = QStringLiteral("русский");
  const QString turkish = QStringLiteral("Türkçe");
  // Taking any listed language away also removes the follow row, and the tick moves to the row
  // that fits the system locale: zh_TW to traditional, zh_SG to simplified, pt_BR to Português.
  // With sw_KE no row fits and nothing is ticked. A blank entry or the unlisted code xx removes no
  // row, so the follow row stays.
  const std::vector<Case> cases{
      {"none", {}, std::nullopt, {"zh", "Hant", "TW"}, {}, true, {kFollow}},
      {"Turkish allowed", {}, true, {"zh", "Hant", "TW"}, {}, true, {kFollow}},
      {"unknown Turkish field, blank entry", {""}, std::nullopt, {"de", "", "DE"}, {}, true, {kFollow}},
      {"Russian, zh_TW", {"ru"}, std::nullopt, {"zh", "Hant", "TW"}, {russian}, false, {QStringLiteral("繁体中文")}},
      {"Russian, zh_TW without script",
       {"ru"},
       std::nullopt,
       {"zh", "", "TW"},
       {russian},
       false,
       {QStringLiteral("繁体中文")}},
      {"Turkish refused, zh_SG", {}, false, {"zh", "Hans", "SG"}, {turkish}, false, {QStringLiteral("简体中文")}},
      {"Russian, pt_BR", {"ru"}, std::nullopt, {"pt", "", "BR"}, {russian}, false, {QStringLiteral("Português")}},
      {"Russian, sw_KE", {"ru"}, std::nullopt, {"sw", "", "KE"}, {russian}, false, {}},
      {"a code not in the list", {"xx"}, std::nullopt, {"zh", "Hans", "CN"}, {}, true, {kFollow}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsupported_ = c.unsupported;
    turkish_ = c.turkish;
    system_ = c.system;
    auto& logic = open();
    for (const QString& title : c.absent) EXPECT_EQ(row(logic, title), nullptr);
    EXPECT_EQ(row(logic, kFollow) != nullptr, c.followShown);
    // Worked through for "Russian, pt_BR": 24 rows, less the Russian one, less the follow row,
    // leaves 22. For "none" it stays 24.
    EXPECT_EQ(logic.state().languageList.size(), 24u - c.absent.size() - (c.followShown ? 0 : 1));
    EXPECT_EQ(ticked(logic), c.ticked);
    core::Locator::global().deleteInstance<AppLanguageSettingLogic>();
  }
}

TEST(LanguageSearchStrip, BlanksBorderingAnAsciiWordGoOthersStay) {
  // The two sides of a word differ. In "  Eng  lish" both leading blanks go, and the pair in the
  // middle goes because one follows a word and the other precedes one. In "a  " the second blank
  // touches no word and stays. The full-width blank U+3000 counts as a blank too.
  const std::vector<std::pair<QString, QString>> cases{
      {QStringLiteral(" English"), QStringLiteral("English")},
      {QStringLiteral("English "), QStringLiteral("English")},
      {QStringLiteral("Eng lish"), QStringLiteral("English")},
      {QStringLiteral("  Eng  lish"), QStringLiteral("English")},
      {QStringLiteral("English\u3000"), QStringLiteral("English")},
      {QStringLiteral("\u3000English"), QStringLiteral("English")},
      {QStringLiteral("a  "), QStringLiteral("a ")},           // only the blank right after the word
      {QStringLiteral("ική γλώ"), QStringLiteral("ική γλώ")},  // no ASCII word: stays
      {QStringLiteral("法 语"), QStringLiteral("法 语")},
  };
  for (const auto& [text, stripped] : cases)
    EXPECT_EQ(language_table::stripWordBlanks(text), stripped) << text.toStdString();
}

TEST_F(LanguageSettingTest, SearchFindsTitlesAndSubtitlesAndSaysWhenNothingMatches) {
  auto& logic = open();
  AppLanguageSettingState& state = logic.state();
  struct Case {
    QString query;
    std::vector<QString> found;
  };
  // The match ignores case and looks inside the text, not just at its start. 法语 is the Chinese
  // subtitle of the row titled français, so that case proves subtitles are searched; the Greek
  // query keeps its blank and matches in the middle of the title.
  const std::vector<Case> cases{
      {QStringLiteral(" Eng lish "), {QStringLiteral("English")}},
      {QStringLiteral("ENGLISH"), {QStringLiteral("English")}},
      {QStringLiteral("English\u3000"), {QStringLiteral("English")}},
      {QStringLiteral("法语"), {QStringLiteral("français")}},
      {QStringLiteral("ική γλώ"), {QStringLiteral("Ελληνική γλώσσα")}},
      {QStringLiteral("xyz"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query.toStdString());
    // Both the value and the field's text are set, as the controller keeps the two apart. The
    // results are read straight after, with no turn of the event loop, so they must be up to date
    // when these calls return.
    state.searchValue.set(c.query);
    state.searchController.set(c.query);
    EXPECT_EQ(titles(state.filterLanguages.value()), c.found);
    // showMatching is true when nothing was found, so it goes with the message and not with the
    // results.
    EXPECT_EQ(state.showMatching.value(), c.found.empty());
    EXPECT_FALSE(state.searchFlag.value());
  }
  logic.clickButtonClearLanguages();
  EXPECT_TRUE(state.searchController.value().isEmpty());
  EXPECT_TRUE(state.searchValue.value().isEmpty());
  // After clearing, the results are empty and not the full list; the 24 rows stay in languageList,
  // which a search does not touch.
  EXPECT_TRUE(state.filterLanguages.empty());
  logic.clickButtonClearLanguages();  // already empty: nothing changes
  EXPECT_TRUE(state.searchValue.value().isEmpty());
  EXPECT_EQ(state.languageList.size(), 24u);
}

TEST_F(LanguageSettingTest, AChoiceStoresTheCodeWritesTheFileAndShowsTheLanguage) {
  struct Case {
    QString title;
    QString query;  // not empty: chosen from the results of this search
    std::optional<std::string> stored;
    QString file;
    UiLocale shown;
    UiLocale requested;
  };
  // The order matters. One controller serves all cases and the interface language changes with
  // each choice, so the follow row, looked up by its Chinese title, comes right after the choice
  // of simplified Chinese. Following the system stores no code, yet the file still gets a marker
  // text.
  const std::vector<Case> cases{
      {QStringLiteral("English"), {}, "en", QStringLiteral("en"), {"en", "", ""}, {"en", "", ""}},
      {QStringLiteral("Deutsch"), {}, "de", QStringLiteral("de"), {"de", "", ""}, {"de", "", ""}},
      {QStringLiteral("繁体中文"),
       QStringLiteral("繁体"),
       "zh,HK",
       QStringLiteral("zh,HK"),
       {"zh", "Hant", "HK"},
       {"zh", "Hant", "HK"}},
      {QStringLiteral("简体中文"), {}, "zh,CN", QStringLiteral("zh,CN"), {"zh", "Hans", "CN"}, {"zh", "Hans", "CN"}},
      {kFollow, {}, std::nullopt, QStringLiteral("__FOLLOW_SYSTEM__"), {"zh", "Hans", "CN"}, {"zh", "Hans", "CN"}},
  };
  auto& logic = open();
  size_t syncs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    if (c.query.isEmpty()) {
      logic.onListClick(positionOf(logic, c.title), false);
    } else {
      logic.state().searchValue.set(c.query);
      logic.state().searchController.set(c.query);
      ASSERT_EQ(titles(logic.state().filterLanguages.value()), std::vector<QString>{c.title});
      // With true, the index counts within the search results, so 0 is the single row found above
      // and not the follow row at the top of the full list.
      logic.onListClick(0, true);
      EXPECT_TRUE(logic.state().searchValue.value().isEmpty());
    }
    EXPECT_EQ(provider_->getCurrentLanguageCode(), c.stored);
    EXPECT_EQ(syncFile(), c.file);
    EXPECT_EQ(AppTranslationService::currentLocale(), c.shown);
    EXPECT_EQ(AppTranslationService::requestedLocale(), c.requested);
    // Raises the total by one per case: the first choice must leave one sync in the journal, the
    // fifth must leave five. A second sync for one choice would fail here.
    EXPECT_EQ(stateSyncs(), ++syncs);
    // The list is built again in the new language, the chosen row ticked.
    const QString tickedTitle = c.stored ? c.title : shell::trKey("跟随系统");
    EXPECT_EQ(ticked(logic), std::vector<QString>{tickedTitle});
  }
  EXPECT_TRUE(snacks_.empty());
}

TEST_F(LanguageSettingTest, AFailedHandOverWriteKeepsTheOldCodeAndSaysSo) {
  store("en");
  AppTranslationService::setCurrentLocale(UiLocale{"en", "", ""});
  // A folder in the file's place: the write fails whoever runs the test (a read-only
  // folder would not stop root).
  ASSERT_TRUE(QDir().mkpath(shell::LanguageSyncStorage::syncFilePath() + QStringLiteral("/occupied")));
  auto& logic = open();
  // The file is part of the choice, not an extra: when it cannot be written, the code, the
  // requested locale and the tick must all stay at English and no sync may be sent.
  logic.onListClick(positionOf(logic, QStringLiteral("Deutsch")), false);

  EXPECT_EQ(snacks_, std::vector<QString>{shell::trKey("设置失败")});
  EXPECT_EQ(provider_->getCurrentLanguageCode(), std::optional<std::string>("en"));
  EXPECT_EQ(AppTranslationService::requestedLocale(), (UiLocale{"en", "", ""}));
  EXPECT_EQ(stateSyncs(), 0u);
  EXPECT_EQ(ticked(logic), std::vector<QString>{QStringLiteral("English")});
}

TEST_F(LanguageSettingTest, TheDeviceListIsNotCreatedToAskAboutTurkish) {
  const LanguageSettingEnvironment environment = LanguageSettingEnvironment::processDefaults();
  // No device list is registered in this fixture, so the default callback has to answer "not
  // known" instead of making one.
  EXPECT_EQ(environment.turkishAllowed(), std::nullopt);
  EXPECT_EQ(core::Locator::global().tryFind<model::ILanguageProvider>(), provider_.get());
}

}  // namespace
}  // namespace pages
