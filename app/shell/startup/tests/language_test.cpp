/*
 * Checks how the interface language is stored, shared between windows and chosen at start-up. The
 * main window's language code goes into a small sync file; a child window copies it from there
 * into its preferences and the current locale, and a marker or blank content means the device's
 * language. The second road, resolveUiLocale, picks a locale from the stored code, the device's
 * locale and the languages listed as unsupported. The functions reach the preferences and the
 * current locale through globals, so the fixture registers a provider on a fresh store and clears
 * the current locale before and after each test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "core/kv_store.h"
#include "core/scoped_locator.h"
#include "core/service_locator.h"
#include "platform/user_manager.h"
#include "shell/startup/language_provider.h"
#include "shell/startup/language_sync_storage.h"
#include "shell/startup/locale_resolution.h"
#include "shell/startup/startup_locale.h"
#include "translations/app_translation_service.h"
#include "startup_test_support.h"

namespace shell {
namespace {

using testing::ScopedAppData;

// The fields are language, script and country. The country matters here: the sync file functions
// hand this locale back unchanged, while resolveUiLocale turns it into the supported plain "de".
const UiLocale kDevice{"de", "", "DE"};
const UiLocale kEnglish{"en", "", ""};

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store is opened first because the provider registered below keeps a bare pointer to it.
    preferences_ = core::KvStore::open(data_.path("preferences.sqlite").toStdString());
    ASSERT_TRUE(preferences_);
    core::Locator::global().put<ILanguageProvider>(std::make_shared<LanguageProvider>(preferences_.get()));
    AppTranslationService::setCurrentLocale(std::nullopt);
  }
  void TearDown() override {
    AppTranslationService::setCurrentLocale(std::nullopt);
  }

  // Writes raw bytes past LanguageSyncStorage, so that a test can plant content its save function
  // would not produce, such as blanks or broken text. The folder is made first, since opening a
  // QFile does not create it.
  void writeSyncFile(const QByteArray& content) {
    const QString path = LanguageSyncStorage::syncFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
  }

  // Declared first and so destroyed last, after the store whose database lies in this folder has
  // been closed.
  ScopedAppData data_;
  std::unique_ptr<core::KvStore> preferences_;
  testsupport::ScopedGlobalLocator locator_;  // ends before the store its provider reads
};

TEST_F(LanguageTest, SyncFileHoldsTheCodeOrTheFollowSystemMarker) {
  EXPECT_FALSE(LanguageSyncStorage::hasSyncFile());
  EXPECT_FALSE(LanguageSyncStorage::loadMainWindowLanguageCode());

  // Blanks and the line end around the code are trimmed before it is written; the comma inside
  // stays.
  LanguageSyncStorage::saveMainWindowLanguageCode(QStringLiteral("  zh,TW \n"));
  EXPECT_EQ(LanguageSyncStorage::syncFilePath(), data_.path("LangSync/main_window_language.txt"));
  QFile file(LanguageSyncStorage::syncFilePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "zh,TW");
  EXPECT_EQ(LanguageSyncStorage::loadMainWindowLanguageCode(), QStringLiteral("zh,TW"));

  // No code and a blank code both write the marker. Loading then returns nothing, just as it does
  // without a file, so only hasSyncFile tells "follow the system" from "never saved".
  for (const std::optional<QString>& followSystem : {std::optional<QString>(), std::optional<QString>("   ")}) {
    LanguageSyncStorage::saveMainWindowLanguageCode(followSystem);
    QFile marker(LanguageSyncStorage::syncFilePath());
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll(), "__FOLLOW_SYSTEM__");
    EXPECT_FALSE(LanguageSyncStorage::loadMainWindowLanguageCode());
  }
  EXPECT_TRUE(LanguageSyncStorage::hasSyncFile());
  // After three saves the folder holds just this file, so saving may leave no temporary file
  // behind.
  EXPECT_EQ(QDir(data_.path("LangSync")).entryList(QDir::Files), QStringList{"main_window_language.txt"});
}

TEST_F(LanguageTest, LocaleFromAStoredCode) {
  struct Case {
    const char* code;
    std::optional<UiLocale> locale;
  };
  // For Chinese the missing part is filled in: TW and HK imply the script Hant, CN implies Hans,
  // "Hant" alone gets the country HK, and plain "zh" becomes Hans with CN. Other languages keep
  // empty fields, and an empty code gives no locale.
  const std::vector<Case> cases{
      {"zh,TW", UiLocale{"zh", "Hant", "TW"}}, {"zh,HK", UiLocale{"zh", "Hant", "HK"}},
      {"zh,CN", UiLocale{"zh", "Hans", "CN"}}, {"zh,Hant", UiLocale{"zh", "Hant", "HK"}},
      {"en", UiLocale{"en", "", ""}},          {"zh", UiLocale{"zh", "Hans", "CN"}},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(buildLocaleFromLanguageCode(c.code), c.locale);
  }
}

TEST_F(LanguageTest, ChildFollowsTheMainWindowsLanguage) {
  applySyncedLanguageForSubWindow(kDevice);  // no file: nothing changes
  EXPECT_FALSE(AppTranslationService::currentLocale());
  EXPECT_FALSE(preferences_->contains("CurrentLanguageCode"));

  writeSyncFile("zh,TW");
  applySyncedLanguageForSubWindow(kDevice);
  EXPECT_EQ(preferences_->getString("CurrentLanguageCode"), "zh,TW");
  EXPECT_EQ(AppTranslationService::currentLocale(), (UiLocale{"zh", "Hant", "TW"}));

  // Blank content works like the marker: the code stored a moment ago is removed and the device's
  // locale takes over.
  writeSyncFile("  \n ");
  applySyncedLanguageForSubWindow(kDevice);
  EXPECT_FALSE(preferences_->contains("CurrentLanguageCode"));
  EXPECT_EQ(AppTranslationService::currentLocale(), kDevice) << "the device's language, which has its table";
  const UiLocale british{"en", "", "GB"};
  applySyncedLanguageForSubWindow(british);
  EXPECT_EQ(AppTranslationService::currentLocale(), british);
}

TEST_F(LanguageTest, UnreadableSyncFileLeavesTheLanguageAlone) {
  AppTranslationService::setCurrentLocale(UiLocale{"zh", "Hant", "TW"});
  EXPECT_TRUE(preferences_->set("CurrentLanguageCode", "zh,TW"));
  // These two bytes are not valid UTF-8. Unlike blank content, which clears the stored code,
  // unreadable content must change nothing in a child window; the main window falls back to the
  // device's locale.
  writeSyncFile("\xff\xfe");
  applySyncedLanguageForSubWindow(kDevice);
  EXPECT_EQ(AppTranslationService::currentLocale(), (UiLocale{"zh", "Hant", "TW"}));
  EXPECT_EQ(preferences_->getString("CurrentLanguageCode"), "zh,TW");
  EXPECT_EQ(loadMainWindowStartupLocale(kDevice), kDevice);
}

TEST_F(LanguageTest, MainWindowStartupLocaleComesFromTheSyncFile) {
  EXPECT_EQ(loadMainWindowStartupLocale(kDevice), kDevice);
  // A bare "zh" is completed as a stored code would be, to Hans and CN. A missing file and the
  // marker both lead to the device's locale.
  writeSyncFile("zh");
  EXPECT_EQ(loadMainWindowStartupLocale(kDevice), (UiLocale{"zh", "Hans", "CN"}));
  writeSyncFile("__FOLLOW_SYSTEM__");
  EXPECT_EQ(loadMainWindowStartupLocale(kDevice), kDevice);
}

TEST(LocaleResolution, CandidatesNarrowByScriptThenCountry) {
  const auto& supported = supportedLocales();
  // Adding or dropping a supported language changes this number.
  ASSERT_EQ(supported.size(), 25u);
  // The script decides before the country: Hant with TW finds the Hant entry although its country
  // is HK. Without a script the country TW picks the match, and German from AT falls back to the
  // entry that has no country.
  EXPECT_EQ(localeCandidates({"zh", "Hant", "TW"}, supported), (std::vector<UiLocale>{{"zh", "Hant", "HK"}}));
  EXPECT_EQ(localeCandidates({"zh", "", "TW"}, supported), (std::vector<UiLocale>{{"zh", "", "TW"}}));
  EXPECT_EQ(localeCandidates({"de", "", "AT"}, supported), (std::vector<UiLocale>{{"de", "", ""}}));
  // "iw" is the former code for Hebrew and has to match "he".
  EXPECT_EQ(localeCandidates({"iw", "", ""}, {{"he", "", ""}}), (std::vector<UiLocale>{{"he", "", ""}}));
  EXPECT_TRUE(localeCandidates({"sv", "", "SE"}, supported).empty());
}

TEST(LocaleResolution, DecisionFromTheStoredCode) {
  // `stored` is empty when no language was chosen, and an empty `locale` means that no decision is
  // made, as for a code of three parts. `unsupported` holds names joined by underscores, such as
  // zh_Hant_HK, or a bare language.
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    std::vector<UiLocale> candidates;
    std::vector<std::string> unsupported;
    std::optional<UiLocale> locale;
    bool storeEnglish;
  };
  // English is used both when no candidate exists and when the choice is unsupported, but it is
  // stored only in the second case. A code with a country is not checked against its bare
  // language: "zh,TW" stands although "zh" is listed. A blank entry in the list rules out nothing.
  const std::vector<Case> cases{
      {"first candidate", std::nullopt, {{"de", "", ""}}, {}, UiLocale{"de", "", ""}, false},
      {"no candidate", std::nullopt, {}, {}, UiLocale{"en", "", ""}, false},
      {"candidate unsupported", std::nullopt, {{"zh", "Hant", "HK"}}, {"zh_Hant_HK"}, UiLocale{"en", "", ""}, true},
      {"blank unsupported entry", std::nullopt, {{"de", "", ""}}, {""}, UiLocale{"de", "", ""}, false},
      {"stored with country", "zh,TW", {}, {"zh"}, UiLocale{"zh", "Hant", "TW"}, false},
      {"stored with script", "zh,Hant", {}, {}, UiLocale{"zh", "Hant", "HK"}, false},
      {"three parts", "zh,Hant,TW", {{"de", "", ""}}, {}, std::nullopt, false},
      {"stored zh", "zh", {}, {}, UiLocale{"zh", "Hans", "CN"}, false},
      {"stored language", "ko", {{"de", "", ""}}, {}, UiLocale{"ko", "", ""}, false},
      {"stored language unsupported", "ko", {}, {"ko"}, UiLocale{"en", "", ""}, true},
      {"blank entry never matches", "ko", {}, {""}, UiLocale{"ko", "", ""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LocaleDecision decision = decideUiLocale(c.stored, c.candidates, c.unsupported);
    EXPECT_EQ(decision.locale, c.locale);
    EXPECT_EQ(decision.storeEnglish, c.storeEnglish);
  }
}

// Every supported language has its table: a German device is shown in German, a stored
// choice wins over the device's language, and without one the device's language is used
// again, nothing stored.
TEST_F(LanguageTest, ResolutionKeepsALanguageWithItsTable) {
  const UiLocale german{"de", "", ""};  // the supported locale the device's matches
  resolveUiLocale(kDevice);
  EXPECT_EQ(AppTranslationService::currentLocale(), german);
  EXPECT_FALSE(preferences_->contains("CurrentLanguageCode"));

  EXPECT_TRUE(preferences_->set("CurrentLanguageCode", "de"));
  resolveUiLocale(UiLocale{"zh", "Hant", "TW"});
  EXPECT_EQ(AppTranslationService::currentLocale(), german);
  EXPECT_EQ(preferences_->getString("CurrentLanguageCode"), "de");

  EXPECT_TRUE(preferences_->remove("CurrentLanguageCode"));
  resolveUiLocale(UiLocale{"zh", "Hant", "TW"});
  // With nothing stored, the device's TW leads to the one supported Hant locale, the one with HK.
  EXPECT_EQ(AppTranslationService::currentLocale(), (UiLocale{"zh", "Hant", "HK"}));
}

TEST_F(LanguageTest, ResolutionStoresEnglishForAnUnsupportedLanguage) {
  // The user manager is a singleton that outlives this test's store, so it is detached again at
  // the end.
  platform::UserManager::getInstance().attach(preferences_.get());
  EXPECT_TRUE(preferences_->set("unSupport", core::KvValue(std::vector<std::string>{"ko"})));
  EXPECT_TRUE(preferences_->set("CurrentLanguageCode", "ko"));
  // The stored "ko" is on the unsupported list, so English replaces it in the preferences as well;
  // the German device is not tried as a second choice.
  resolveUiLocale(kDevice);
  EXPECT_EQ(preferences_->getString("CurrentLanguageCode"), "en");
  EXPECT_EQ(AppTranslationService::currentLocale(), (UiLocale{"en", "", ""}));
  platform::UserManager::getInstance().attach(nullptr);
}

}  // namespace
}  // namespace shell
