/*
 * Builds the push channel's connection settings by laying JSON overrides over the struct's
 * defaults, and composes a region's broker host name. One field table drives the overrides, so
 * JSON given directly and JSON read from a file accept the same names. The file route picks a
 * single source and hands it to the JSON route, passing the caller's problem list along.
 */
#include "model/providers/push/push_settings.h"

#include <nlohmann/json.hpp>

#include "core/settings_fields.h"

namespace model::push {

namespace push_settings_cpp {

const core::SettingField<PushSettings> kFields[] = {
    {"brokerHostPrefix", &PushSettings::brokerHostPrefix},
    {"brokerHostDomain", &PushSettings::brokerHostDomain},
    {"brokerPort", &PushSettings::brokerPort},
    {"testBrokerHost", &PushSettings::testBrokerHost},
    {"testBrokerPort", &PushSettings::testBrokerPort},
    {"caFile", &PushSettings::caFile},
};

}  // namespace push_settings_cpp

std::string PushSettings::brokerHostOfRegion(const std::string& region) const {
  // A region code counts when it is one to four ASCII digits; other text, empty included, falls
  // back to "1". With the default host parts, "12" gives mqtt-r12.corvane-cloud.invalid and "eu"
  // gives mqtt-r1.corvane-cloud.invalid.
  const bool digits =
      !region.empty() && region.size() <= 4 && region.find_first_not_of("0123456789") == std::string::npos;
  return brokerHostPrefix + (digits ? region : std::string("1")) + brokerHostDomain;
}

PushSettings PushSettings::fromJson(const nlohmann::json& overrides, std::vector<std::string>* problems) {
  PushSettings settings;
  core::applySettingOverrides(settings, push_settings_cpp::kFields, overrides, "push setting", problems);
  return settings;
}

// CORVANE_PUSH_CONFIG names a file of these settings alone; without it they are the
// "push" section of the client's configuration file (CORVANE_CLOUD_CONFIG).
PushSettings PushSettings::fromEnvironment(std::vector<std::string>* problems) {
  if (const auto own = core::readSettingsFile("CORVANE_PUSH_CONFIG", "push setting", problems))
    return fromJson(*own, problems);
  const auto shared = core::readSettingsFile("CORVANE_CLOUD_CONFIG", "cloud setting", problems);
  // A shared file without a "push" section is normal and yields the defaults with no problem added
  // here.
  if (!shared || !shared->is_object() || !shared->contains("push")) return {};
  return fromJson(shared->at("push"), problems);
}

}  // namespace model::push
