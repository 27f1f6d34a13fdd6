/*
 * Maps an app name to its edition's constant row and derives ports, pictures, icon paths and
 * agreement documents from it. The lookups by name go through brandRow(), so an unlisted name
 * yields the "_default" values instead of an error. Empty strings in a row mean that the edition
 * has no value of its own, and each lookup turns them into its own fallback. The tables are
 * immutable and live for the whole process, so the views and references into them stay valid.
 */
#include "shell/brand/brand_table.h"

#include <algorithm>
#include <array>

namespace shell {
namespace {

using enum AppThemeMode;
using enum StoreIdSource;
using enum AgreementHost;

// Shared by the catch-all row of "Ruvo Pro" and by kOtherAgreements, so a change here reaches
// both.
constexpr std::string_view kOtherUserAgreement = "/articlePage/61206f2f9980c014299ddedf";
constexpr std::string_view kOtherPrivacyPolicy = "/articlePage/612063879980c014299ddeda";

// Order matters in these lists: the first matching row wins and an empty language matches
// everything, so a catch-all placed earlier would hide the rows after it.
constexpr AgreementRow kRuvoProAgreements[] = {
    {"zh", "/articlePage/6194cd0e61232c721bf0838a", "/articlePage/6194cca961232c721bf08388"},
    {"pl", "/articlePage/6606b6ed559bc0040f7f37c3", "/articlePage/6606b650559bc0040f7f37c1"},
    {"ja", "/articlePage/668608ad559bc0040f7f37d7", "/articlePage/66860891559bc0040f7f37d5"},
    {"", kOtherUserAgreement, kOtherPrivacyPolicy},
};
// The empty privacy path is returned as it stands, inside a present AgreementPath, so callers have
// to tell it apart from std::nullopt.
constexpr AgreementRow kCorvaneAgreements[] = {
    {"zh", "/articlePage/6694df84559bc0040f7f37de", "/articlePage/6694dea4559bc0040f7f37db"},
    // The privacy policy for other languages is a deployment setting.
    {"", "/articlePage/65dd97ac559bc0040f7f37b4", ""},
};
constexpr AgreementRow kZelmoraAgreements[] = {
    {"", "/articlePage/689d358e559bc0040f7f38f0", "/articlePage/689d354b559bc0040f7f38ee"},
};
constexpr AgreementRow kFaldorAgreements[] = {
    {"zh", "/faldor/Faldor_Ld3WvH8kNe5YtQ2j_User_Agreement.html",
     "/faldor/Faldor_Fz9SaM4cRu7VbE1w_Privacy_Policy.html"},
    {"", "/faldor/Faldor_Ld3WvH8kNe5YtQ2j_User_Agreement_en.html",
     "/faldor/Faldor_Fz9SaM4cRu7VbE1w_Privacy_Policy_en.html"},
};
constexpr AgreementRow kPexoAgreements[] = {
    {"zh", "/articlePage/68cb8344559bc0040f7f390f", "/articlePage/68cb830c559bc0040f7f390d"},
    {"", "/articlePage/68cb9f3d559bc0040f7f3916", "/articlePage/68cb9efc559bc0040f7f3914"},
};
// Used by "Tebrano" and by "_default", hence also by names that are not in the table.
constexpr AgreementRow kOtherAgreements[] = {
    {"", kOtherUserAgreement, kOtherPrivacyPolicy},
};

// clang-format off
constexpr std::array kBrands = {
//  app name         QR     4G     banner swVer    oemId        theme  cruise default store              AI     share  colour      port   logo                         logo (not zh)     QR code                  asset folder       host           locale agreements
  BrandRow{"Ruvo Pro",      false, false, true,  "",      "",          true,  true,  system, deploymentSetting, true,  true,  0xFF46BCD5, 21459, "ic_logos3x_pro.png",        "",               "ruvo_2dcode.png",       "",                article,       true,  kRuvoProAgreements},
  BrandRow{"Corvane Durud", false, false, true,  "",      "PRENTOL",   true,  true,  system, none,              false, false, 0xFF007EFF, 21460, "corvane_logo.png",          "corvane_en.png", "corvane_qrcode.png",    "",                article,       false, kCorvaneAgreements},
  BrandRow{"Pexo",          false, false, true,  "",      "ZEB",       true,  true,  system, none,              false, false, 0xFF6DAB62, 21463, "pexo/logo.png",             "",               "pexo/pexo_qrcode.png",  "",                article,       true,  kPexoAgreements},
  // Same port number as the file-player bridge, which only "Ruvo Pro" uses.
  BrandRow{"Zelmora",       false, false, true,  "1.0.2", "QARDELMOS", true,  false, system, none,              false, false, 0xFF7EC647, 21461, "zelmora/zelmora.png",       "",               "",                      "icons/zelmora/",  article,       false, kZelmoraAgreements},
  BrandRow{"Tebrano",       false, false, false, "1.0.0", "MOLVANTEK", false, true,  light,  none,              false, false, 0xB0000000, 21462, "tebrano/tebrano_logo.png",  "",               "",                      "",                article,       false, kOtherAgreements},
  // Not in the port table: it shares the port of every other name.
  BrandRow{"Faldor",        false, false, true,  "",      "",          true,  true,  system, none,              true,  false, 0xFF539EFF, 21459, "faldor/faldor_logo.png",    "",               "faldor/qrcode.png",     "icons/faldor/",   documentation, false, kFaldorAgreements, true},
  BrandRow{"_default",      true,  false, true,  "",      "",          true,  true,  system, none,              false, false, 0xFF46BCD5, 21459, "ic_logos3x_pro.png",        "",               "",                      "",                article,       false, kOtherAgreements},
};
// clang-format on

// The icons an edition may bring its own copy of (under its asset folder).
constexpr std::array<std::string_view, 2> kOverridableIcons = {"not_find_device.png", "firmware_dh_icon.png"};
constexpr std::string_view kIconFolder = "icons/";

}  // namespace

std::span<const BrandRow> brandTable() { return kBrands; }

// The match is exact, including case and spaces. The fallback is taken by position, so "_default"
// has to remain the last row of kBrands; a row appended after it would become the fallback.
const BrandRow& brandRow(std::string_view appName) {
  const auto it = std::find_if(kBrands.begin(), kBrands.end(), [&](const BrandRow& r) { return r.appName == appName; });
  if (it != kBrands.end()) return *it;
  return kBrands.back();  // "_default"
}

// The strings are copied out of the row, and `storeId` is used only where the row asks for the
// deployment setting; for other editions it is dropped and the id is empty. Designated
// initializers must follow the declaration order of AppBrandConfig.
AppBrandConfig brandConfigOf(const BrandRow& row, std::string_view storeId) {
  return AppBrandConfig{
      .showQRLogin = row.showQRLogin,
      .allowSet4GLimitTime = row.allowSet4GLimitTime,
      .showSettingsBanner = row.showSettingsBanner,
      .oemSoftwareVersion = std::string(row.oemSoftwareVersion),
      .oemId = std::string(row.oemId),
      .enableSetThemeMode = row.enableSetThemeMode,
      .enableLowPowerCruise = row.enableLowPowerCruise,
      .defaultThemeMode = row.defaultThemeMode,
      .microsoftStoreId = row.microsoftStoreId == StoreIdSource::deploymentSetting ? std::string(storeId) : "",
      .enableAiCommand = row.enableAiCommand,
      .enablePageShare = row.enablePageShare,
      .enableLiveListQuickActions = row.enableLiveListQuickActions,
  };
}

AppBrandTheme brandThemeOf(const BrandRow& row) { return AppBrandTheme{row.primaryColor}; }

// Ports are not unique per edition: "Ruvo Pro", "Faldor" and unlisted names all get 21459.
uint16_t lockPortFor(std::string_view appName) { return brandRow(appName).lockPort; }

std::string logoImageFor(std::string_view appName, bool systemLanguageIsChinese) {
  const BrandRow& row = brandRow(appName);
  // For "Corvane Durud" a non-Chinese system gives "corvane_en.png" and a Chinese one
  // "corvane_logo.png". Rows without a second logo use the same picture for both.
  if (!systemLanguageIsChinese && !row.logoNonChinese.empty()) return std::string(row.logoNonChinese);
  return std::string(row.logo);
}

std::optional<std::string> app2dCodeFor(std::string_view appName) {
  const BrandRow& row = brandRow(appName);
  // An empty name becomes "no picture" here, so callers never receive an empty asset name;
  // "Zelmora", "Tebrano" and "_default" end this way.
  if (row.qrCode.empty()) return std::nullopt;
  return std::string(row.qrCode);
}

// For "Zelmora", "icons/firmware_dh_icon.png" loses its prefix, is found among the overridable
// icons and becomes "icons/zelmora/firmware_dh_icon.png". The asset folder has to end with a
// slash, because the two parts are joined as they are.
std::string brandAssetPathFor(std::string_view appName, std::string_view path) {
  const BrandRow& row = brandRow(appName);
  if (row.assetFolder.empty() || !path.starts_with(kIconFolder)) return std::string(path);
  const std::string_view name = path.substr(kIconFolder.size());
  // The whole remainder is compared, so an icon in a subfolder of "icons/" keeps its path even if
  // its file name is on the list.
  if (std::find(kOverridableIcons.begin(), kOverridableIcons.end(), name) == kOverridableIcons.end()) {
    return std::string(path);
  }
  return std::string(row.assetFolder) + std::string(name);
}

std::optional<AgreementPath> agreementPathFor(std::string_view appName, AgreementKind kind,
                                              const std::optional<std::string>& uiLanguage) {
  const BrandRow& row = brandRow(appName);
  // Tested before the empty-string default below, which would otherwise quietly select the
  // catch-all document. Editions without this flag do accept a missing language and get their
  // catch-all row.
  if (row.agreementNeedsLocale && !uiLanguage) return std::nullopt;
  const std::string language = uiLanguage.value_or("");
  for (const AgreementRow& agreement : row.agreements) {
    // For "Pexo" with "ja", the "zh" row is skipped and the catch-all row supplies the path. The
    // comparison is exact, so "zh-TW" would not match "zh"; the caller passes the canonical
    // language.
    if (!agreement.language.empty() && agreement.language != language) continue;
    const std::string_view path =
        kind == AgreementKind::userAgreement ? agreement.userAgreementPath : agreement.privacyPolicyPath;
    return AgreementPath{row.agreementHost, std::string(path)};
  }
  return std::nullopt;  // every row list ends with a catch-all row
}

}  // namespace shell
