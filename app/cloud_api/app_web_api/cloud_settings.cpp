#include "cloud_api/app_web_api/cloud_settings.h"

#include <QStandardPaths>
#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "core/settings_fields.h"

namespace cloud_api {

namespace {

// Every setting under its configuration name.
const core::SettingField<CloudSettings> kFields[] = {
    {"defaultMainHost", &CloudSettings::defaultMainHost},
    {"mainHostPrefix", &CloudSettings::mainHostPrefix},
    {"mainHostDomain", &CloudSettings::mainHostDomain},
    {"gatewayHostPrefix", &CloudSettings::gatewayHostPrefix},
    {"gatewayHostDomain", &CloudSettings::gatewayHostDomain},
    {"devHost", &CloudSettings::devHost},
    {"devPort", &CloudSettings::devPort},
    {"lanTestHost", &CloudSettings::lanTestHost},
    {"lanTestPort", &CloudSettings::lanTestPort},
    {"regionServicePreferredHost", &CloudSettings::regionServicePreferredHost},
    {"regionServiceBackupHost", &CloudSettings::regionServiceBackupHost},
    {"nvrBindingServiceUrl", &CloudSettings::nvrBindingServiceUrl},
    {"deviceAuthServiceUrl", &CloudSettings::deviceAuthServiceUrl},
    {"deviceResetServiceUrl", &CloudSettings::deviceResetServiceUrl},
    {"orderServiceUrl", &CloudSettings::orderServiceUrl},
    {"accessPointHost", &CloudSettings::accessPointHost},
    {"accessPointPort", &CloudSettings::accessPointPort},
    {"factoryAdminName", &CloudSettings::factoryAdminName},
    {"factoryAdminPassword", &CloudSettings::factoryAdminPassword},
    {"deviceAuthSecretKey", &CloudSettings::deviceAuthSecretKey},
    {"deviceAuthAccessKey", &CloudSettings::deviceAuthAccessKey},
    {"deviceResetSecretKey", &CloudSettings::deviceResetSecretKey},
    {"deviceResetAccessKey", &CloudSettings::deviceResetAccessKey},
    {"lwlxAppId", &CloudSettings::lwlxAppId},
    {"lwlxAppSecret", &CloudSettings::lwlxAppSecret},
    {"bwlxAppId", &CloudSettings::bwlxAppId},
    {"bwlxSecret", &CloudSettings::bwlxSecret},
    {"veggAppId", &CloudSettings::veggAppId},
    {"veggCipherKey", &CloudSettings::veggCipherKey},
    {"accountGatewayHostPrefix", &CloudSettings::accountGatewayHostPrefix},
    {"accountGatewayHostDomain", &CloudSettings::accountGatewayHostDomain},
    {"accountDevHost", &CloudSettings::accountDevHost},
    {"accountDevPort", &CloudSettings::accountDevPort},
    {"configServiceUrl", &CloudSettings::configServiceUrl},
    {"configServiceUrlRegion2", &CloudSettings::configServiceUrlRegion2},
    {"configServiceUrlRegion3", &CloudSettings::configServiceUrlRegion3},
    {"configServiceUrlRegion4", &CloudSettings::configServiceUrlRegion4},
    {"accountAccessKey", &CloudSettings::accountAccessKey},
    {"accountSecretKey", &CloudSettings::accountSecretKey},
    {"kelvaroAccessKey", &CloudSettings::kelvaroAccessKey},
    {"kelvaroSecretKey", &CloudSettings::kelvaroSecretKey},
    {"kzrtqmAccessKey", &CloudSettings::kzrtqmAccessKey},
    {"kzrtqmSecretKey", &CloudSettings::kzrtqmSecretKey},
    {"qubranAccessKey", &CloudSettings::qubranAccessKey},
    {"qubranSecretKey", &CloudSettings::qubranSecretKey},
    {"legacyFirmwareHost", &CloudSettings::legacyFirmwareHost},
    {"legacyFirmwarePort", &CloudSettings::legacyFirmwarePort},
    {"birdAiServiceUrl", &CloudSettings::birdAiServiceUrl},
    {"payment4gServiceUrl", &CloudSettings::payment4gServiceUrl},
    {"cardRegistrationServiceUrl", &CloudSettings::cardRegistrationServiceUrl},
    {"lwlxServiceUrl", &CloudSettings::lwlxServiceUrl},
    {"bwlxServiceUrl", &CloudSettings::bwlxServiceUrl},
    {"veggServiceUrl", &CloudSettings::veggServiceUrl},
    {"aiBoxDefaultHost", &CloudSettings::aiBoxDefaultHost},
    {"aiBoxHostPrefix", &CloudSettings::aiBoxHostPrefix},
    {"aiBoxHostDomain", &CloudSettings::aiBoxHostDomain},
    {"joyAiBaseUrl", &CloudSettings::joyAiBaseUrl},
    {"joyAiWebSocketBaseUrl", &CloudSettings::joyAiWebSocketBaseUrl},
    {"joyAiAccessKeyId", &CloudSettings::joyAiAccessKeyId},
    {"joyAiAccessKeySecret", &CloudSettings::joyAiAccessKeySecret},
    {"joyAiVendorId", &CloudSettings::joyAiVendorId},
    {"ownHostDomains", &CloudSettings::ownHostDomains},
    {"ownExactHosts", &CloudSettings::ownExactHosts},
    {"policyGatewayHostPrefix", &CloudSettings::policyGatewayHostPrefix},
    {"policyGatewayHostDomain", &CloudSettings::policyGatewayHostDomain},
    {"cacheDatabaseName", &CloudSettings::cacheDatabaseName},
    {"cacheFolder", &CloudSettings::cacheFolder},
    {"extraCaFile", &CloudSettings::extraCaFile},
};

}  // namespace

CloudSettings CloudSettings::fromJson(const nlohmann::json& overrides, std::vector<std::string>* problems) {
  CloudSettings settings;
  // Sections of other readers of the same file: "wakeup" (device::WakeupSettings),
  // "push" (model::push::PushSettings), "p2p" (device::ClientIdentitySettings) and the
  // client's own "deviceKeySecret", "demoAccount", "lanSearch", "deployment" and
  // "durations" (shell::ClientConfiguration).
  core::applySettingOverrides(settings, kFields, overrides, "cloud setting", problems,
                              {"wakeup", "push", "p2p", "deviceKeySecret", "demoAccount", "lanSearch", "deployment",
                               "durations"});
  return settings;
}

CloudSettings CloudSettings::fromEnvironment(std::vector<std::string>* problems) {
  const auto overrides = core::readSettingsFile("CORVANE_CLOUD_CONFIG", "cloud setting", problems);
  return overrides ? fromJson(*overrides, problems) : CloudSettings{};
}

std::string CloudSettings::mainUrlOfRegion(const std::string& region) const {
  return "https://" + mainHostPrefix + region + mainHostDomain;
}

std::string CloudSettings::gatewayUrlOfRegion(const std::string& region) const {
  return "https://" + gatewayHostPrefix + region + gatewayHostDomain;
}

std::string CloudSettings::devUrl() const {
  return devHost.empty() ? std::string() : "https://" + devHost + ":" + std::to_string(devPort);
}

std::string CloudSettings::lanTestUrl() const {
  return lanTestHost.empty() ? std::string() : "http://" + lanTestHost + ":" + std::to_string(lanTestPort);
}

std::string CloudSettings::accountGatewayUrlOfRegion(const std::string& region) const {
  return "https://" + accountGatewayHostPrefix + region + accountGatewayHostDomain;
}

std::string CloudSettings::accountDevUrl() const {
  return "https://" + accountDevHost + ":" + std::to_string(accountDevPort);
}

std::string CloudSettings::configUrlOfRegion(const std::string& region) const {
  if (region == "2") return configServiceUrlRegion2;
  if (region == "3") return configServiceUrlRegion3;
  if (region == "4") return configServiceUrlRegion4;
  return configServiceUrl;
}

std::string CloudSettings::aiBoxUrlOfRegion(const std::string& lowerCaseRegion) const {
  return "https://" + aiBoxHostPrefix + lowerCaseRegion + aiBoxHostDomain;
}

std::string CloudSettings::policyGatewayUrlOfRegion(const std::string& region) const {
  return "https://" + policyGatewayHostPrefix + region + policyGatewayHostDomain;
}

std::filesystem::path CloudSettings::cacheDatabaseFile() const {
  std::filesystem::path folder = cacheFolder;
  if (folder.empty()) {
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (appData.isEmpty()) return {};
    folder = std::filesystem::path(appData.toStdString()) / "http_cache";
  }
  return folder / (cacheDatabaseName + ".db");
}

bool isRegionCode(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace cloud_api
