/*
 * Builds the wake-up settings from defaults and JSON overrides through one table of key names, and
 * composes the master's host name.
 */
#include "device/wakeup/wakeup_settings.h"

#include "core/settings_fields.h"

namespace device {
namespace {

// The keys fromJson passes on as known; a new setting needs a row here to be overridable.
const core::SettingField<WakeupSettings> kWakeupFields[] = {
    {"defaultMasterHost", &WakeupSettings::defaultMasterHost},
    {"regionMasterHostPrefix", &WakeupSettings::regionMasterHostPrefix},
    {"regionMasterHostDomain", &WakeupSettings::regionMasterHostDomain},
    {"wifiPort", &WakeupSettings::wifiPort},
    {"mobilePort", &WakeupSettings::mobilePort},
    {"accessKey", &WakeupSettings::accessKey},
    {"signingKey", &WakeupSettings::signingKey},
};

}  // namespace

std::string WakeupSettings::masterHost(const std::string& regionCode) const {
  // With the default prefix, code "2" gives a host starting "wakeup-r2"; no dot is added, so the
  // domain setting has to begin with its own.
  return regionCode.empty() ? defaultMasterHost : regionMasterHostPrefix + regionCode + regionMasterHostDomain;
}

WakeupSettings WakeupSettings::fromJson(const nlohmann::json& overrides, std::vector<std::string>* problems) {
  WakeupSettings settings;
  core::applySettingOverrides(settings, kWakeupFields, overrides, "wake-up setting", problems);
  return settings;
}

WakeupSettings WakeupSettings::fromEnvironment(std::vector<std::string>* problems) {
  const auto document = core::readSettingsFile("CORVANE_CLOUD_CONFIG", "cloud setting", problems);
  // Without a usable "wakeup" entry the plain defaults apply, and both keys are empty.
  if (!document || !document->is_object() || !document->contains("wakeup")) return {};
  return fromJson(document->at("wakeup"), problems);
}

}  // namespace device
