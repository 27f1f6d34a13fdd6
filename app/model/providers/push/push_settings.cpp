#include "model/providers/push/push_settings.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

namespace model::push {

namespace push_settings_cpp {

template <typename T>
void take(const nlohmann::json& from, const char* name, T& field, std::vector<std::string>* problems) {
  const auto found = from.find(name);
  if (found == from.end()) return;
  if constexpr (std::is_same_v<T, int>) {
    if (found->is_number_integer()) {
      field = found->get<int>();
      return;
    }
  } else {
    if (found->is_string()) {
      field = found->get<std::string>();
      return;
    }
  }
  if (problems) problems->push_back(std::string("push setting of the wrong type: ") + name);
}

}  // namespace push_settings_cpp

std::string PushSettings::brokerHostOfRegion(const std::string& region) const {
  const bool digits = !region.empty() && region.size() <= 4 &&
                      region.find_first_not_of("0123456789") == std::string::npos;
  return brokerHostPrefix + (digits ? region : std::string("1")) + brokerHostDomain;
}

PushSettings PushSettings::fromJson(const nlohmann::json& overrides, std::vector<std::string>* problems) {
  using push_settings_cpp::take;
  PushSettings settings;
  if (!overrides.is_object()) return settings;
  take(overrides, "brokerHostPrefix", settings.brokerHostPrefix, problems);
  take(overrides, "brokerHostDomain", settings.brokerHostDomain, problems);
  take(overrides, "brokerPort", settings.brokerPort, problems);
  take(overrides, "testBrokerHost", settings.testBrokerHost, problems);
  take(overrides, "testBrokerPort", settings.testBrokerPort, problems);
  take(overrides, "caFile", settings.caFile, problems);
  return settings;
}

PushSettings PushSettings::fromEnvironment(std::vector<std::string>* problems) {
  const char* path = std::getenv("CORVANE_PUSH_CONFIG");
  if (!path || !*path) return {};
  std::ifstream file(path);
  const auto parsed = nlohmann::json::parse(file, nullptr, false);
  if (!parsed.is_object()) {
    if (problems) problems->push_back(std::string("push settings file is not a JSON object: ") + path);
    return {};
  }
  return fromJson(parsed, problems);
}

}  // namespace model::push
