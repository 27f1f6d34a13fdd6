#include <gtest/gtest.h>

#include <set>

#include "shell/brand/brand_table.h"

namespace shell {
namespace {

TEST(BrandTable, EveryEditionOnceAndDefaultLast) {
  std::set<std::string_view> names;
  for (const BrandRow& row : brandTable()) EXPECT_TRUE(names.insert(row.appName).second) << row.appName;
  EXPECT_EQ(names, (std::set<std::string_view>{"Ruvo Pro", "Corvane Durud", "Pexo", "Zelmora", "Tebrano", "Faldor",
                                               "_default"}));
  EXPECT_EQ(brandTable().back().appName, kDefaultBrand);
  for (const BrandRow& row : brandTable()) {
    ASSERT_FALSE(row.agreements.empty()) << row.appName;
    EXPECT_TRUE(row.agreements.back().language.empty()) << row.appName << ": agreements need a catch-all row";
  }
}

struct EditionCase {
  std::string_view appName;
  bool showQRLogin;
  bool showSettingsBanner;
  const char* oemSoftwareVersion;
  const char* oemId;
  bool enableSetThemeMode;
  bool enableLowPowerCruise;
  AppThemeMode defaultThemeMode;
  bool hasStore;
  bool enableAiCommand;
  bool enablePageShare;
  uint32_t color;
  uint16_t port;
  bool enableLiveListQuickActions = false;
};

TEST(BrandTable, EditionRecordsColoursAndPorts) {
  using enum AppThemeMode;
  const std::vector<EditionCase> cases = {
      {"Ruvo Pro", false, true, "", "", true, true, system, true, true, true, 0xFF46BCD5, 21459},
      {"Corvane Durud", false, true, "", "PRENTOL", true, true, system, false, false, false, 0xFF007EFF, 21460},
      {"Pexo", false, true, "", "ZEB", true, true, system, false, false, false, 0xFF6DAB62, 21463},
      {"Zelmora", false, true, "1.0.2", "QARDELMOS", true, false, system, false, false, false, 0xFF7EC647, 21461},
      {"Tebrano", false, false, "1.0.0", "MOLVANTEK", false, true, light, false, false, false, 0xB0000000, 21462},
      {"Faldor", false, true, "", "", true, true, system, false, true, false, 0xFF539EFF, 21459, true},
      {"_default", true, true, "", "", true, true, system, false, false, false, 0xFF46BCD5, 21459},
      // Not loaded yet, or an edition the table does not know: the "_default" row.
      {"Unknown", true, true, "", "", true, true, system, false, false, false, 0xFF46BCD5, 21459},
      {"Corvane", true, true, "", "", true, true, system, false, false, false, 0xFF46BCD5, 21459},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.appName));
    const AppBrandConfig config = brandConfigOf(brandRow(c.appName), "9NSTOREID");
    EXPECT_EQ(config, (AppBrandConfig{c.showQRLogin, false, c.showSettingsBanner, c.oemSoftwareVersion, c.oemId,
                                      c.enableSetThemeMode, c.enableLowPowerCruise, c.defaultThemeMode,
                                      c.hasStore ? "9NSTOREID" : "", c.enableAiCommand, c.enablePageShare,
                                      c.enableLiveListQuickActions}));
    EXPECT_EQ(brandThemeOf(brandRow(c.appName)).primaryColor, c.color);
    EXPECT_EQ(lockPortFor(c.appName), c.port);
  }
  // The Store id of "Ruvo Pro" is the deployment's; without one there is no Store.
  EXPECT_EQ(brandConfigOf(brandRow("Ruvo Pro"), "").microsoftStoreId, "");
}

TEST(BrandTable, PicturesAndAssetOverrides) {
  EXPECT_EQ(logoImageFor("Corvane Durud", true), "corvane_logo.png");
  EXPECT_EQ(logoImageFor("Corvane Durud", false), "corvane_en.png");
  EXPECT_EQ(logoImageFor("Pexo", false), "pexo/logo.png");
  EXPECT_EQ(logoImageFor("Unknown", true), "ic_logos3x_pro.png");
  EXPECT_EQ(app2dCodeFor("Ruvo Pro"), "ruvo_2dcode.png");
  EXPECT_EQ(app2dCodeFor("Faldor"), "faldor/qrcode.png");
  EXPECT_EQ(app2dCodeFor("Zelmora"), std::nullopt);
  EXPECT_EQ(app2dCodeFor("Unknown"), std::nullopt);

  struct Case {
    std::string_view appName, path, expected;
  };
  const std::vector<Case> cases = {
      {"Zelmora", "icons/not_find_device.png", "icons/zelmora/not_find_device.png"},
      {"Zelmora", "icons/firmware_dh_icon.png", "icons/zelmora/firmware_dh_icon.png"},
      {"Faldor", "icons/not_find_device.png", "icons/faldor/not_find_device.png"},
      {"Faldor", "icons/other.png", "icons/other.png"},
      {"Faldor", "images/not_find_device.png", "images/not_find_device.png"},
      {"Ruvo Pro", "icons/not_find_device.png", "icons/not_find_device.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(brandAssetPathFor(c.appName, c.path), c.expected) << c.appName << c.path;
}

TEST(BrandTable, AgreementPathsByEditionAndLanguage) {
  using enum AgreementKind;
  const auto path = [](std::string_view app, AgreementKind kind, std::optional<std::string> language) {
    const auto p = agreementPathFor(app, kind, language);
    return p ? std::optional<std::string>(p->path) : std::nullopt;
  };
  EXPECT_EQ(path("Ruvo Pro", userAgreement, "pl"), "/articlePage/6606b6ed559bc0040f7f37c3");
  EXPECT_EQ(path("Ruvo Pro", privacyPolicy, "ja"), "/articlePage/66860891559bc0040f7f37d5");
  EXPECT_EQ(path("Ruvo Pro", privacyPolicy, "de"), "/articlePage/612063879980c014299ddeda");
  // "Ruvo Pro" and "Pexo" need a UI locale.
  EXPECT_EQ(path("Ruvo Pro", userAgreement, std::nullopt), std::nullopt);
  EXPECT_EQ(path("Pexo", privacyPolicy, std::nullopt), std::nullopt);
  EXPECT_EQ(path("Pexo", privacyPolicy, "zh"), "/articlePage/68cb830c559bc0040f7f390d");
  // For "Corvane Durud" a missing UI locale counts as not Chinese.
  EXPECT_EQ(path("Corvane Durud", userAgreement, std::nullopt), "/articlePage/65dd97ac559bc0040f7f37b4");
  EXPECT_EQ(path("Corvane Durud", userAgreement, "zh"), "/articlePage/6694df84559bc0040f7f37de");
  EXPECT_EQ(path("Corvane Durud", privacyPolicy, "en"), "") << "the deployment setting";
  EXPECT_EQ(path("Zelmora", privacyPolicy, std::nullopt), "/articlePage/689d354b559bc0040f7f38ee");
  EXPECT_EQ(path("Tebrano", userAgreement, "zh"), "/articlePage/61206f2f9980c014299ddedf");
  const auto faldor = agreementPathFor("Faldor", userAgreement, "zh");
  ASSERT_TRUE(faldor);
  EXPECT_EQ(faldor->host, AgreementHost::documentation);
  EXPECT_EQ(faldor->path, "/faldor/Faldor_Ld3WvH8kNe5YtQ2j_User_Agreement.html");
  EXPECT_EQ(path("Faldor", privacyPolicy, std::nullopt), "/faldor/Faldor_Fz9SaM4cRu7VbE1w_Privacy_Policy_en.html");
}

}  // namespace
}  // namespace shell
