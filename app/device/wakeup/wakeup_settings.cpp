#include "device/wakeup/wakeup_settings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <variant>

namespace device {
namespace {

using Field = std::variant<std::string WakeupSettings::*, int WakeupSettings::*>;

struct NamedField {
  const char* name;
  Field field;
};

const NamedField kFields[] = {
    {"defaultMasterHost", &WakeupSettings::defaultMasterHost},
    {"regionMasterHostPrefix", &WakeupSettings::regionMasterHostPrefix},
    {"regionMasterHostDomain", &WakeupSettings::regionMasterHostDomain},
    {"wifiPort", &WakeupSettings::wifiPort},
    {"mobilePort", &WakeupSettings::mobilePort},
};

void report(std::vector<std::string>* problems, std::string text) {
  if (problems) problems->push_back(std::move(text));
}

bool setKey(WakeupSettings& settings, const std::string& name, const nlohmann::json& value,
            std::vector<std::string>* problems) {
  std::string* target = name == "accessKey"    ? &settings.keys.accessKey
                        : name == "signingKey" ? &settings.keys.signingKey
                                               : nullptr;
  if (!target) return false;
  if (value.is_string())
    *target = value.get<std::string>();
  else
    report(problems, "wake-up setting \"" + name + "\" is not a text");
  return true;
}

}  // namespace

std::string WakeupSettings::masterHost(const std::string& regionCode) const {
  return regionCode.empty() ? defaultMasterHost : regionMasterHostPrefix + regionCode + regionMasterHostDomain;
}

WakeupSettings WakeupSettings::fromJson(const nlohmann::json& overrides, std::vector<std::string>* problems) {
  WakeupSettings settings;
  if (!overrides.is_object()) {
    report(problems, "the wake-up settings are not a JSON object");
    return settings;
  }
  for (const auto& [key, value] : overrides.items()) {
    if (setKey(settings, key, value, problems)) continue;
    const auto found = std::find_if(std::begin(kFields), std::end(kFields),
                                    [&key = key](const NamedField& field) { return key == field.name; });
    if (found == std::end(kFields)) {
      report(problems, "unknown wake-up setting \"" + key + "\"");
      continue;
    }
    std::visit(
        [&](auto member) {
          using Type = std::remove_reference_t<decltype(settings.*member)>;
          if constexpr (std::is_same_v<Type, int>) {
            if (value.is_number_integer())
              settings.*member = value.template get<int>();
            else
              report(problems, "wake-up setting \"" + key + "\" is not an integer");
          } else {
            if (value.is_string())
              settings.*member = value.template get<std::string>();
            else
              report(problems, "wake-up setting \"" + key + "\" is not a text");
          }
        },
        found->field);
  }
  return settings;
}

WakeupSettings WakeupSettings::fromEnvironment(std::vector<std::string>* problems) {
  const char* file = std::getenv("CORVANE_CLOUD_CONFIG");
  if (!file || !*file) return {};
  std::ifstream in(file);
  const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
  if (!in.is_open() || document.is_discarded() || !document.is_object()) {
    report(problems, std::string("cannot read the settings file ") + file);
    return {};
  }
  const auto wakeup = document.find("wakeup");
  return wakeup == document.end() ? WakeupSettings{} : fromJson(*wakeup, problems);
}

}  // namespace device
