// Settings structs overridden from a JSON object by field name: each struct lists its
// fields once (name and member), and one reader applies the known keys, reporting
// unknown keys and values of the wrong type instead of failing.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace core {

template <typename Settings>
struct SettingField {
  const char* name;
  std::variant<std::string Settings::*, int Settings::*, std::filesystem::path Settings::*,
               std::vector<std::string> Settings::*>
      member;
};

// Applies the keys of `overrides` that name a field; `what` names one setting in
// reports ("cloud setting" gives "unknown cloud setting \"x\""). Keys in `others`
// belong to another reader of the same file and are passed over.
template <typename Settings, size_t N>
void applySettingOverrides(Settings& settings, const SettingField<Settings> (&fields)[N],
                           const nlohmann::json& overrides, const std::string& what,
                           std::vector<std::string>* problems, const std::vector<std::string>& others = {}) {
  auto report = [problems](std::string text) {
    if (problems) problems->push_back(std::move(text));
  };
  if (!overrides.is_object()) {
    report("the " + what + "s are not a JSON object");
    return;
  }
  for (const auto& entry : overrides.items()) {
    // Named references, not a structured binding: the visitor below captures them.
    const std::string& key = entry.key();
    const nlohmann::json& value = entry.value();
    const SettingField<Settings>* found = nullptr;
    for (const auto& field : fields)
      if (key == field.name) found = &field;
    if (!found && std::find(others.begin(), others.end(), key) != others.end()) continue;
    if (!found) {
      report("unknown " + what + " \"" + key + "\"");
      continue;
    }
    std::visit(
        [&](auto member) {
          using Type = std::remove_reference_t<decltype(settings.*member)>;
          if constexpr (std::is_same_v<Type, int>) {
            if (value.is_number_integer())
              settings.*member = value.template get<int>();
            else
              report(what + " \"" + key + "\" is not an integer");
          } else if constexpr (std::is_same_v<Type, std::vector<std::string>>) {
            const bool texts = value.is_array() && std::all_of(value.begin(), value.end(),
                                                               [](const nlohmann::json& item) { return item.is_string(); });
            if (texts)
              settings.*member = value.template get<std::vector<std::string>>();
            else
              report(what + " \"" + key + "\" is not a list of texts");
          } else {
            if (value.is_string())
              settings.*member = Type(value.template get<std::string>());
            else
              report(what + " \"" + key + "\" is not a text");
          }
        },
        found->member);
  }
}

// The JSON object of the file named by the environment variable; none when the
// variable is unset or empty, or (reported) when the file is not readable JSON.
inline std::optional<nlohmann::json> readSettingsFile(const char* variable, const std::string& what,
                                                      std::vector<std::string>* problems) {
  const char* file = std::getenv(variable);
  if (!file || !*file) return std::nullopt;
  std::ifstream in(file);
  if (!in) {
    if (problems) problems->push_back("cannot read the " + what + "s file " + file);
    return std::nullopt;
  }
  nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
  if (document.is_discarded()) {
    if (problems) problems->push_back("the " + what + "s file is not JSON: " + file);
    return std::nullopt;
  }
  return document;
}

}  // namespace core
