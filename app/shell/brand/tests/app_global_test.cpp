/*
 * Checks the edition-dependent answers of AppGlobal through its static interface. Package info,
 * deployment settings, the cache folder resolver and the UI locale are process-wide, so each test
 * selects its edition with runAs() and TearDown() puts the shared state back. Expected values come
 * from the brand table, so editing a row there can require a change here.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>

#include "core/kv_store.h"
#include "core/scoped_locator.h"
#include "core/service_locator.h"
#include "shell/brand/app_global.h"
#include "shell/brand/app_theme_controller.h"
#include "translations/app_translation_service.h"

namespace shell {
namespace {

// Runs a test as the edition `appName` (through the environment override) and puts
// the process-wide state back afterwards.
class AppGlobalTest : public ::testing::Test {
 protected:
  // The variable is removed before the package info is reset, so that a later load cannot pick up
  // this test's edition.
  void TearDown() override {
    unsetenv("CORVANE_PRODUCT_NAME");
    AppGlobal::resetPackageInfo();
    AppGlobal::deploymentSettings() = BrandDeploymentSettings{};
    AppGlobal::setVideoCacheFolderResolver(nullptr);
    AppTranslationService::setCurrentLocale(std::nullopt);
  }
  testsupport::ScopedGlobalLocator locator_;
  // The reset is what makes a switch take effect: loaded package info is kept, and changing the
  // variable alone would leave the previous edition active.
  static void runAs(const char* appName) {
    setenv("CORVANE_PRODUCT_NAME", appName, 1);
    AppGlobal::resetPackageInfo();
    EXPECT_EQ(AppGlobal::ensurePackageInfo().appName, appName);
  }
};

// "Unknown" is not in the brand table, so the "_default" row answers. QR login is a good marker
// for it, because no other row turns it on.
TEST_F(AppGlobalTest, BeforeLoadingEveryLookupSeesTheDefaultBrand) {
  AppGlobal::resetPackageInfo();
  EXPECT_EQ(AppGlobal::packageInfo().appName, "Unknown");
  EXPECT_EQ(AppGlobal::packageInfo().version, "Unknown");
  const AppBrandConfig config = AppGlobal::brandConfig();
  EXPECT_TRUE(config.showQRLogin);
  EXPECT_EQ(config.microsoftStoreId, "");
  EXPECT_FALSE(config.enableAiCommand);
}

TEST_F(AppGlobalTest, ProductNameComesFromTheBuildOrTheEnvironment) {
  unsetenv("CORVANE_PRODUCT_NAME");
  AppGlobal::resetPackageInfo();
  const PackageInfo& info = AppGlobal::ensurePackageInfo();
  EXPECT_EQ(info.appName, CORVANE_TEST_PRODUCT_NAME);
  EXPECT_NE(info.packageName, "Unknown");
  setenv("CORVANE_PRODUCT_NAME", "Zelmora", 1);
  EXPECT_EQ(AppGlobal::ensurePackageInfo().appName, CORVANE_TEST_PRODUCT_NAME) << "kept once loaded";
  // Goes through the reset, so the name set above now counts. "Zelmora" has a software version in
  // its row, whereas "Corvane Durud" leaves it empty and reports the package version.
  runAs("Zelmora");
  EXPECT_EQ(AppGlobal::lockPort(), 21461);
  EXPECT_EQ(AppGlobal::softwareVersion(), "1.0.2");
  runAs("Corvane Durud");
  EXPECT_EQ(AppGlobal::softwareVersion(), AppGlobal::packageInfo().version);
  EXPECT_EQ(AppGlobal::brandConfig().oemId, "PRENTOL");
}

// Steps build on each other: the locale set in one block stays in force for the next edition until
// it is replaced.
TEST_F(AppGlobalTest, StoreIdAndAgreementHostsAreDeploymentSettings) {
  AppGlobal::deploymentSettings().storeProductId = "9STORE";
  AppGlobal::deploymentSettings().articleHost = "127.0.0.1:8443";
  AppGlobal::deploymentSettings().documentationHost = "docs.local";
  runAs("Ruvo Pro");
  EXPECT_EQ(AppGlobal::brandConfig().microsoftStoreId, "9STORE");
  EXPECT_EQ(AppGlobal::userAgreementUrl(), std::nullopt) << "no UI locale";
  AppTranslationService::setCurrentLocale(UiLocale{"en", "", "GB"});
  // "en" has no row of its own for "Ruvo Pro", so this is the catch-all document.
  EXPECT_EQ(AppGlobal::userAgreementUrl(), "https://127.0.0.1:8443/articlePage/61206f2f9980c014299ddedf");

  // The locale is still English here, where this edition's privacy path is empty and the
  // deployment setting fills in. With Chinese the row has a path, which wins over the setting.
  runAs("Corvane Durud");
  EXPECT_EQ(AppGlobal::brandConfig().microsoftStoreId, "");
  AppGlobal::deploymentSettings().corvanePrivacyPolicyPath = "/articlePage/privacy";
  EXPECT_EQ(AppGlobal::privacyPolicyUrl(), "https://127.0.0.1:8443/articlePage/privacy");
  AppTranslationService::setCurrentLocale(UiLocale{"zh", "Hant", "TW"});
  EXPECT_EQ(AppGlobal::privacyPolicyUrl(), "https://127.0.0.1:8443/articlePage/6694dea4559bc0040f7f37db");

  runAs("Faldor");
  // The locale is still Chinese, and this edition's row selects the documentation host instead of
  // the article host.
  EXPECT_EQ(AppGlobal::userAgreementUrl(), "https://docs.local/faldor/Faldor_Ld3WvH8kNe5YtQ2j_User_Agreement.html");
}

// Each forbidden character becomes one underscore, outer blanks are trimmed while inner ones stay,
// and a name with nothing left falls back to "UnknownProduct".
TEST_F(AppGlobalTest, PlayerProductNameIsSafeForAPath) {
  struct Case {
    std::string_view appName, expected;
  };
  const std::vector<Case> cases = {
      {"A/B:C", "A_B_C"},     {"  Ruvo Pro  ", "Ruvo Pro"}, {"a\\b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
      {"", "UnknownProduct"}, {" \t ", "UnknownProduct"},
  };
  for (const auto& c : cases) EXPECT_EQ(AppGlobal::playerProductName(c.appName), c.expected) << c.appName;
}

TEST_F(AppGlobalTest, PlayerPathMetadata) {
  runAs("Corvane Durud");
  EXPECT_EQ(AppGlobal::getPlayerPathMetadata(),
            (QVariantMap{{"companyName", QString()}, {"productName", QStringLiteral("Corvane Durud")}}));

  AppGlobal::setVideoCacheFolderResolver([](VideoCacheKind kind, const QString& id) {
    return QStringLiteral("%1/%2").arg(kind == VideoCacheKind::record ? "RecordPlayVideos" : "RecordCloudPlayVideos",
                                       id);
  });
  // The text "null" counts as no device, just like an empty id: the two name entries are added to
  // the caller's own, but no folders. The second map has size 3 because it starts with one entry
  // instead of two.
  const QVariantMap plain = AppGlobal::withPlayerPathMetadata({{"id", "null"}, {"mode", 1}});
  EXPECT_EQ(plain.keys(), (QStringList{"company_name", "id", "mode", "product_name"}));
  EXPECT_EQ(AppGlobal::withPlayerPathMetadata({{"id", ""}}).size(), 3);

  const QVariantMap device = AppGlobal::withPlayerPathMetadata({{"id", "TLM-123456-ABCDE"}});
  EXPECT_EQ(device.value("product_name").toString(), QStringLiteral("Corvane Durud"));
  EXPECT_EQ(device.value("record_play_videos_dir").toString(), QStringLiteral("RecordPlayVideos/TLM-123456-ABCDE"));
  EXPECT_EQ(device.value("record_cloud_play_videos_dir").toString(),
            QStringLiteral("RecordCloudPlayVideos/TLM-123456-ABCDE"));
}

TEST_F(AppGlobalTest, ThemeControllerIsRegisteredOnceAndAppliesTheEditionTheme) {
  QTemporaryDir dir;
  // The directory is declared before the box, so the box is destroyed first and its file is no
  // longer in use when the directory is removed.
  ASSERT_TRUE(dir.isValid());
  auto box = core::KvStore::open(dir.filePath("RUVAppSettings.db").toStdString());
  ASSERT_TRUE(box);

  runAs("Tebrano");
  AppThemeController& controller = AppGlobal::registerThemeController(box.get());
  // A repeated registration returns the existing controller and ignores the new box. The stored
  // mode read at the end of this test shows that the first box is still the one in use.
  EXPECT_EQ(&AppGlobal::registerThemeController(nullptr), &controller);
  EXPECT_EQ(&AppThemeController::to(), &controller);
  AppGlobal::initTheme();
  EXPECT_EQ(controller.themeMode(), AppThemeMode::light) << "Tebrano's default with nothing stored";
  EXPECT_EQ(controller.brandTheme().primaryColor, 0xB0000000u);
  EXPECT_FALSE(AppGlobal::brandConfig().enableSetThemeMode);

  // A stored dark mode wins over any edition's default.
  ASSERT_TRUE(box->set("AppThemeMode", core::KvValue(int64_t{2})));
  // Running it again rereads the box: index 2 maps to dark and replaces the light mode set before.
  // The check on currentTheme() shows that the mode was also applied, not merely loaded.
  AppGlobal::initTheme();
  EXPECT_EQ(controller.themeMode(), AppThemeMode::dark);
  EXPECT_TRUE(controller.currentTheme().isDark());
}

}  // namespace
}  // namespace shell
