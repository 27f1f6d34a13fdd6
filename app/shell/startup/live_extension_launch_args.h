// The arguments of a live extension window process: the main process's loopback
// port, the connection token, the window id and the appearance the main window had
// when it started the child.
#pragma once

#include <QStringList>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "translations/ui_locale.h"

namespace shell {

struct LiveExtensionAppearanceSnapshot {
  std::optional<UiLocale> locale;
  std::optional<int> themeMode;          // AppThemeMode index, >= 0
  std::optional<uint32_t> primaryColor;  // ARGB

  // Reads "locale" ({"languageCode", "scriptCode", "countryCode"}, blanks dropped),
  // "themeMode" (integer >= 0) and "primaryColor" (integer 0..0xFFFFFFFF). None when the
  // value is not an object or none of the three is usable.
  static std::optional<LiveExtensionAppearanceSnapshot> fromMap(const nlohmann::json& value);
  // The reverse of fromMap: each key only when set, the locale's codes canonical.
  nlohmann::json toMap() const;
  // The "--live-extension-appearance=" text: Base64url (padded) of toMap's JSON.
  std::string toLaunchArgument() const;
};

struct LiveExtensionLaunchArgs {
  static constexpr const char* kFlag = "--live-extension-window";
  static constexpr const char* kPortPrefix = "--live-extension-port=";
  static constexpr const char* kIdPrefix = "--live-extension-id=";
  static constexpr const char* kTokenPrefix = "--live-extension-token=";
  static constexpr const char* kAppearancePrefix = "--live-extension-appearance=";
  // The main window hands the token through the child's environment, which only the
  // child's owner can read (a command line is readable by every local user).
  static constexpr const char* kTokenEnvironment = "CORVANE_LIVE_EXTENSION_TOKEN";

  int port = 0;
  std::string token;
  int windowId = 0;
  std::optional<LiveExtensionAppearanceSnapshot> appearance;

  // A value only with the flag, port > 0, id > 0 and a token. The token is the
  // environment's when it holds one, else the argument's. An appearance that cannot be
  // decoded is left out.
  static std::optional<LiveExtensionLaunchArgs> fromCommandLine(const QStringList& args);
  static std::optional<LiveExtensionLaunchArgs> fromCommandLine(const QStringList& args,
                                                                const std::string& environmentToken);
};

}  // namespace shell
