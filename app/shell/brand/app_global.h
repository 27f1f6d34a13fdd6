// Process-wide state of the app logic: the package information (whose app name picks
// the edition), the running edition's brand record and pictures, the deployment
// settings of the edition, the sub render window's launch arguments, and the theme
// set-up every process kind runs at start. UI thread only.
#pragma once

#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/brand/app_brand_config.h"

namespace core {
class KvStore;
}

namespace shell {

class AppThemeController;

struct PackageInfo {
  static constexpr const char* kUnknown = "Unknown";

  std::string appName = kUnknown;
  std::string packageName = kUnknown;
  std::string version = kUnknown;
  std::string buildNumber = kUnknown;
  std::string buildSignature = kUnknown;
  std::string installerStore = kUnknown;
};

// Per-deployment values of the editions. The hosts are placeholders under the
// reserved ".example" domain until a deployment sets its own.
struct BrandDeploymentSettings {
  std::string storeProductId;  // the "Ruvo Pro" Store product id; empty: no Store
  std::string articleHost = "article.tolmek.example";
  std::string documentationHost = "docs.tolmek.example";
  // The maker's mobile web host (https): the battery help page of the information page.
  std::string mobileWebHost = "m.tolmek.example";
  // The "Corvane Durud" privacy policy for languages other than Chinese.
  std::string corvanePrivacyPolicyPath = "/articlePage/61206f2f9980c014299ddedf";
  // The support pages of the sign-up tips: the "Corvane Durud" brand's web site, and
  // the maker's for every other edition.
  std::string corvaneSupportUrl = "https://www.corvane.example/";
  std::string makerSupportUrl = "https://www.tolmek.example/";
  // The partner's web site the "Zelmora" edition's settings banner opens.
  std::string zelmoraPartnerUrl = "https://www.zelmora.example/";
  // The host of the Wideview page the other editions' settings banner opens.
  std::string wideviewHost = "https://wideview.tolmek.example";
  static constexpr const char* kWideviewPath = "/wideviewMobile/index";
  std::string wideviewUrl() const { return wideviewHost + kWideviewPath; }
};

enum class VideoCacheKind { record, cloud };
// The signed-in user's cache folder of the kind (the storage-directory mapping); empty
// when it has none.
using VideoCacheFolderResolver = std::function<QString(VideoCacheKind kind, const QString& userId)>;

class AppGlobal {
 public:
  // The product name this library was built for, or the environment's
  // CORVANE_PRODUCT_NAME when it is set and not empty.
  static std::string productName();

  // Loads the package information on first call (and while its app or package name is
  // still "Unknown"); later calls give the kept record.
  static const PackageInfo& ensurePackageInfo();
  // The record as it is now: every field "Unknown" before ensurePackageInfo.
  static const PackageInfo& packageInfo();
  // Forgets the loaded record (tests switch editions with it).
  static void resetPackageInfo();

  static BrandDeploymentSettings& deploymentSettings();

  // The running edition, by the package's app name ("_default" when missing).
  static AppBrandConfig brandConfig();
  static AppBrandTheme brandTheme();
  // The single-instance port of the running edition.
  static uint16_t lockPort();
  // oemSoftwareVersion when set, else the package version.
  static std::string softwareVersion();

  static std::string getLogoImage();
  static std::optional<std::string> getApp2dCode();
  static std::string getBrandAssetPath(std::string_view path);

  // HTTPS addresses for the current UI language; none when the edition needs a UI
  // locale and none is set.
  static std::optional<std::string> userAgreementUrl();
  static std::optional<std::string> privacyPolicyUrl();

  // The app name made safe as a folder name: \ / : * ? " < > | become "_", and a
  // name that is blank after trimming becomes "UnknownProduct".
  static std::string playerProductName(std::string_view appName);
  // {"companyName": "", "productName": <safe app name>}.
  static QVariantMap getPlayerPathMetadata();
  // The user information for the player: `config` plus "company_name" and
  // "product_name", and, when its "id" (the user id, as text neither empty nor "null")
  // has cache folders, "record_play_videos_dir" and "record_cloud_play_videos_dir" from
  // the video-cache folder resolver; the player caches recordings there.
  static QVariantMap withPlayerPathMetadata(QVariantMap config);
  // Installed by the storage-directory mapping; until then the two folder entries
  // are left out.
  static void setVideoCacheFolderResolver(VideoCacheFolderResolver resolver);

  // Set by a sub render window from its launch payload; empty until then.
  static QVariantMap& multiScreenVideoArgs();

  // Registers the theme controller with the service locator as permanent, unless one
  // is registered; gives the registered one.
  static AppThemeController& registerThemeController(core::KvStore* settingsBox);
  // Applies the stored (or the edition's default) theme mode and the edition's colour.
  static void initTheme();
};

}  // namespace shell
