/*
 * Layers the information in one map, each source overwriting the one before, and keeps nothing
 * between calls: currentAppInfo() reads the file and the environment again each time. The built-in
 * table also fixes the set of keys, since the later sources only replace texts.
 */
#include "app_info_settings.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

namespace appinfo_bridge {

namespace {

struct BuiltIn {
  const char* key;
  const char* value;
};

// The build's own information. Product name, version and debug flag come from the build.
constexpr std::array<BuiltIn, 12> kBuiltIn = {{
    {"appName", CORVANE_PRODUCT_NAME},
    {"packageName", "com.tolmek.corvane"},
    {"version", CORVANE_APP_VERSION},
    {"buildNumber", "1"},
    {"oemID", "PRENTOL"},
    {"oemName", "Prentol"},
    {"pushMask", "CORVANE"},
    {"isHuawei", "0"},
    {"vlog", "0"},
    {"isDebug", CORVANE_APPINFO_IS_DEBUG},
    {"isGoogle", "0"},
    {"captchaID", ""},
}};

void warn(const std::string& text) { std::fprintf(stderr, "appinfo_bridge: %s\n", text.c_str()); }

void applyConfigFile(const char* path, AppInfoTexts& texts) {
  std::ifstream in(path);
  if (!in) {
    warn(std::string("cannot read the config file ") + path);
    return;
  }
  // With exceptions off, broken JSON gives a discarded value, which is not an object either, so it
  // ends in the same warning as an array would.
  const auto json = nlohmann::json::parse(in, nullptr, false);
  if (!json.is_object()) {
    warn(std::string("the config file ") + path + " is not a JSON object");
    return;
  }
  for (const auto& [key, value] : json.items()) {
    // The key is looked up first because texts[key] would add an unknown one. Bad entries are
    // skipped singly: {"oemID": 7, "vlog": "1"} still sets vlog.
    if (texts.count(key) == 0 || !value.is_string()) {
      warn("config key \"" + key + "\" ignored");
      continue;
    }
    texts[key] = value.get<std::string>();
  }
}

}  // namespace

AppInfoTexts builtInAppInfo() {
  AppInfoTexts texts;
  for (const BuiltIn& entry : kBuiltIn) texts[entry.key] = entry.value;
  return texts;
}

AppInfoTexts currentAppInfo() {
  AppInfoTexts texts = builtInAppInfo();
  if (const char* config = std::getenv(kConfigFileVariable); config && *config) applyConfigFile(config, texts);
  // Comes last, so it wins over an "appName" from the file. An empty variable counts as unset.
  if (const char* name = std::getenv(kProductNameVariable); name && *name) texts["appName"] = name;
  return texts;
}

}  // namespace appinfo_bridge
