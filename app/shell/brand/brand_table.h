// The brand table: one row per branded edition, keyed by the package's app name, with
// every per-edition value (features, theme colour, single-instance port, pictures,
// asset overrides, agreement documents). A name missing from the table gets "_default".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/brand/app_brand_config.h"

namespace shell {

inline constexpr std::string_view kDefaultBrand = "_default";

// Where an edition's Store product id comes from.
enum class StoreIdSource { none, deploymentSetting };
// Which deployment host serves an edition's agreement documents.
enum class AgreementHost { article, documentation };
enum class AgreementKind { userAgreement, privacyPolicy };

struct AgreementRow {
  std::string_view language;  // canonical UI language; empty: every other language
  std::string_view userAgreementPath;
  std::string_view privacyPolicyPath;  // empty: the deployment setting for this case
};

struct BrandRow {
  std::string_view appName;
  // AppBrandConfig, field by field.
  bool showQRLogin;
  bool allowSet4GLimitTime;
  bool showSettingsBanner;
  std::string_view oemSoftwareVersion;
  std::string_view oemId;
  bool enableSetThemeMode;
  bool enableLowPowerCruise;
  AppThemeMode defaultThemeMode;
  StoreIdSource microsoftStoreId;
  bool enableAiCommand;
  bool enablePageShare;
  // AppBrandTheme.
  uint32_t primaryColor;
  // The main window's single-instance port on 127.0.0.1.
  uint16_t lockPort;
  // Pictures (asset names).
  std::string_view logo;
  std::string_view logoNonChinese;  // when the system language is not Chinese; empty: `logo`
  std::string_view qrCode;          // empty: none
  std::string_view assetFolder;     // folder of the overridden icons; empty: none
  // Agreement documents: rows tried in order, the last one has an empty language.
  AgreementHost agreementHost;
  bool agreementNeedsLocale;  // without a UI locale the addresses cannot be chosen
  std::span<const AgreementRow> agreements;
  // The live device list's quick actions: select on press, preview on double click, and
  // the play-all and stop-all menu entries.
  bool enableLiveListQuickActions = false;
};

std::span<const BrandRow> brandTable();
// The row of `appName`, or the "_default" row.
const BrandRow& brandRow(std::string_view appName);

// The record of a row; `storeId` is the deployment's Store product id.
AppBrandConfig brandConfigOf(const BrandRow& row, std::string_view storeId);
AppBrandTheme brandThemeOf(const BrandRow& row);

uint16_t lockPortFor(std::string_view appName);
std::string logoImageFor(std::string_view appName, bool systemLanguageIsChinese);
std::optional<std::string> app2dCodeFor(std::string_view appName);
// The edition's own copy of an icon where it has one, else `path` unchanged.
std::string brandAssetPathFor(std::string_view appName, std::string_view path);

struct AgreementPath {
  AgreementHost host;
  std::string path;  // empty: use the deployment setting for this case
};
// The document path for the canonical UI language (none: no UI locale). None when the
// edition needs a UI locale and there is none.
std::optional<AgreementPath> agreementPathFor(std::string_view appName, AgreementKind kind,
                                              const std::optional<std::string>& uiLanguage);

}  // namespace shell
