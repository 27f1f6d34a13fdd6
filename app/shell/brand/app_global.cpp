#include "shell/brand/app_global.h"

#include <QLocale>
#include <cstdlib>
#include <memory>

#include "core/service_locator.h"
#include "shell/brand/app_theme_controller.h"
#include "shell/brand/brand_table.h"
#include "translations/app_translation_service.h"

#ifndef CORVANE_PRODUCT_NAME
#define CORVANE_PRODUCT_NAME "Corvane Durud"
#endif
#ifndef CORVANE_VERSION
#define CORVANE_VERSION "0.0.0"
#endif

namespace shell {
namespace {

constexpr const char* kPackageName = "app_corvane_desktop";
constexpr std::string_view kPathUnsafe = "\\/:*?\"<>|";

PackageInfo& packageSlot() {
  static PackageInfo info;
  return info;
}

VideoCacheFolderResolver& resolverSlot() {
  static VideoCacheFolderResolver resolver;
  return resolver;
}

// What the platform reports for the running executable.
PackageInfo loadFromPlatform() {
  PackageInfo info;
  info.appName = AppGlobal::productName();
  info.packageName = kPackageName;
  info.version = CORVANE_VERSION;
  info.buildNumber = "0";
  info.buildSignature = "";
  info.installerStore = "";
  return info;
}

bool systemLanguageIsChinese() {
  return QLocale::system().name().section(QLatin1Char('_'), 0, 0).toLower() == QLatin1String("zh");
}

std::optional<std::string> uiLanguage() {
  const auto locale = AppTranslationService::currentLocale();
  if (!locale) return std::nullopt;
  return canonicalLanguage(locale->language);
}

std::optional<std::string> agreementUrl(AgreementKind kind) {
  const auto path = agreementPathFor(AppGlobal::packageInfo().appName, kind, uiLanguage());
  if (!path) return std::nullopt;
  const BrandDeploymentSettings& settings = AppGlobal::deploymentSettings();
  const std::string& host =
      path->host == AgreementHost::documentation ? settings.documentationHost : settings.articleHost;
  return "https://" + host + (path->path.empty() ? settings.corvanePrivacyPolicyPath : path->path);
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string AppGlobal::productName() {
  const char* overridden = std::getenv("CORVANE_PRODUCT_NAME");
  if (overridden != nullptr && *overridden != '\0') return overridden;
  return CORVANE_PRODUCT_NAME;
}

const PackageInfo& AppGlobal::ensurePackageInfo() {
  PackageInfo& info = packageSlot();
  if (info.appName == PackageInfo::kUnknown || info.packageName == PackageInfo::kUnknown) info = loadFromPlatform();
  return info;
}

const PackageInfo& AppGlobal::packageInfo() { return packageSlot(); }

void AppGlobal::resetPackageInfo() { packageSlot() = PackageInfo{}; }

BrandDeploymentSettings& AppGlobal::deploymentSettings() {
  static BrandDeploymentSettings settings;
  return settings;
}

AppBrandConfig AppGlobal::brandConfig() {
  return brandConfigOf(brandRow(packageInfo().appName), deploymentSettings().storeProductId);
}

AppBrandTheme AppGlobal::brandTheme() { return brandThemeOf(brandRow(packageInfo().appName)); }

uint16_t AppGlobal::lockPort() { return lockPortFor(packageInfo().appName); }

std::string AppGlobal::softwareVersion() {
  const AppBrandConfig config = brandConfig();
  return config.oemSoftwareVersion.empty() ? packageInfo().version : config.oemSoftwareVersion;
}

std::string AppGlobal::getLogoImage() { return logoImageFor(packageInfo().appName, systemLanguageIsChinese()); }

std::optional<std::string> AppGlobal::getApp2dCode() { return app2dCodeFor(packageInfo().appName); }

std::string AppGlobal::getBrandAssetPath(std::string_view path) {
  return brandAssetPathFor(packageInfo().appName, path);
}

std::optional<std::string> AppGlobal::userAgreementUrl() { return agreementUrl(AgreementKind::userAgreement); }

std::optional<std::string> AppGlobal::privacyPolicyUrl() { return agreementUrl(AgreementKind::privacyPolicy); }

std::string AppGlobal::playerProductName(std::string_view appName) {
  std::string name = trimmed(appName);
  for (char& c : name) {
    if (kPathUnsafe.find(c) != std::string_view::npos) c = '_';
  }
  return name.empty() ? "UnknownProduct" : name;
}

QVariantMap AppGlobal::getPlayerPathMetadata() {
  return {{QStringLiteral("companyName"), QString()},
          {QStringLiteral("productName"), QString::fromStdString(playerProductName(packageInfo().appName))}};
}

QVariantMap AppGlobal::withPlayerPathMetadata(QVariantMap config) {
  config.insert(QStringLiteral("company_name"), QString());
  config.insert(QStringLiteral("product_name"), QString::fromStdString(playerProductName(packageInfo().appName)));
  const QString id = config.value(QStringLiteral("id")).toString();
  const VideoCacheFolderResolver& resolver = resolverSlot();
  if (!id.isEmpty() && id != QLatin1String("null") && resolver) {
    const QString record = resolver(VideoCacheKind::record, id);
    const QString cloud = resolver(VideoCacheKind::cloud, id);
    if (!record.isEmpty()) config.insert(QStringLiteral("record_play_videos_dir"), record);
    if (!cloud.isEmpty()) config.insert(QStringLiteral("record_cloud_play_videos_dir"), cloud);
  }
  return config;
}

void AppGlobal::setVideoCacheFolderResolver(VideoCacheFolderResolver resolver) { resolverSlot() = std::move(resolver); }

QVariantMap& AppGlobal::multiScreenVideoArgs() {
  static QVariantMap args;
  return args;
}

AppThemeController& AppGlobal::registerThemeController(core::KvStore* settingsBox) {
  core::Locator& locator = core::Locator::global();
  if (auto* registered = locator.tryFind<AppThemeController>()) return *registered;
  return locator.put(std::make_shared<AppThemeController>(settingsBox), {}, true);
}

void AppGlobal::initTheme() {
  AppThemeController& controller = AppThemeController::to();
  controller.loadSavedThemeMode(brandConfig().defaultThemeMode);
  controller.setBrandTheme(brandTheme());
}

}  // namespace shell
