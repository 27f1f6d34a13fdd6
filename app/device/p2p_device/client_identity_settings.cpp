#include "device/p2p_device/client_identity_settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/json_util.h"

namespace device {
namespace {

constexpr std::size_t kMaxTableFileSize = 1 << 20;

struct TextField {
  const char* name;
  std::string ClientIdentitySettings::*member;
};
constexpr TextField kTextFields[] = {
    {"clientIdGlobalUrl", &ClientIdentitySettings::clientIdGlobalUrl},
    {"clientIdRegionalUrl", &ClientIdentitySettings::clientIdRegionalUrl},
    {"deviceAuthServiceUrl", &ClientIdentitySettings::deviceAuthServiceUrl},
    {"accessPointHost", &ClientIdentitySettings::accessPointHost},
};

struct PortField {
  const char* name;
  uint16_t ClientIdentitySettings::*member;
};
constexpr PortField kPortFields[] = {
    {"probePort", &ClientIdentitySettings::probePort},
    {"probeLocalPort", &ClientIdentitySettings::probeLocalPort},
    {"accessPointPort", &ClientIdentitySettings::accessPointPort},
};

// The texts of a list or object whose every element is one; none otherwise.
template <typename Container, typename Add>
bool takeTexts(const nlohmann::json& value, Container& out, Add add) {
  Container taken;
  for (const auto& [key, element] : value.items()) {
    if (!element.is_string()) return false;
    add(taken, key, element.template get<std::string>());
  }
  out = std::move(taken);
  return true;
}

}  // namespace

ClientIdentitySettings ClientIdentitySettings::fromJson(const nlohmann::json& overrides, ClientIdentitySettings base,
                                                        std::vector<std::string>* problems) {
  auto report = [problems](std::string text) {
    if (problems) problems->push_back(std::move(text));
  };
  if (!overrides.is_object()) {
    report("the P2P settings are not a JSON object");
    return base;
  }
  for (const auto& [key, value] : overrides.items()) {
    const std::string where = "P2P setting \"" + key + "\"";
    bool known = false;
    for (const TextField& field : kTextFields) {
      if (key != field.name) continue;
      known = true;
      if (value.is_string())
        base.*field.member = value.get<std::string>();
      else
        report(where + " is not a text");
    }
    for (const PortField& field : kPortFields) {
      if (key != field.name) continue;
      known = true;
      if (value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() <= 65535)
        base.*field.member = uint16_t(value.get<int64_t>());
      else
        report(where + " is not a port (0 to 65535)");
    }
    if (key == "probeServers") {
      known = true;
      const bool ok =
          value.is_array() && takeTexts(value, base.probeServers, [](auto& list, const std::string&, std::string text) {
            list.push_back(std::move(text));
          });
      if (!ok) report(where + " is not a list of texts");
    } else if (key == "initStrings") {
      known = true;
      const bool ok = value.is_object() &&
                      takeTexts(value, base.initStrings, [](auto& table, const std::string& group, std::string text) {
                        table[group] = std::move(text);
                      });
      if (!ok) report(where + " is not an object of texts");
    }
    if (!known) report("unknown " + where);
  }
  return base;
}

ClientIdentitySettings& ClientIdentitySettings::current() {
  static ClientIdentitySettings settings;
  return settings;
}

bool loadInitStringTable(const std::filesystem::path& path, ClientIdentitySettings& settings) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size > kMaxTableFileSize) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  const auto json = core::json::parse(text.str());
  if (!json || !json->is_object()) return false;
  std::map<std::string, std::string> table;
  for (const auto& [group, value] : json->items()) {
    if (!value.is_string()) return false;
    table[group] = value.get<std::string>();
  }
  settings.initStrings = std::move(table);
  return true;
}

}  // namespace device
