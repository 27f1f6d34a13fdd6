// The app and edition information the plugin reports: built-in values of this build,
// overridden by a JSON file named by CORVANE_APPINFO_CONFIG, and the app name by the
// environment variable CORVANE_PRODUCT_NAME.
#pragma once

#include <map>
#include <string>

namespace appinfo_bridge {

inline constexpr const char* kConfigFileVariable = "CORVANE_APPINFO_CONFIG";
inline constexpr const char* kProductNameVariable = "CORVANE_PRODUCT_NAME";

// Every key of the reply ("appName", "packageName", ...) with its text.
using AppInfoTexts = std::map<std::string, std::string>;

// The built-in values alone.
AppInfoTexts builtInAppInfo();

// The values in effect now: built-in, then the config file, then the environment.
// A config file that cannot be read or parsed is reported on standard error and
// ignored; keys it does not know and values that are not texts are ignored.
AppInfoTexts currentAppInfo();

}  // namespace appinfo_bridge
