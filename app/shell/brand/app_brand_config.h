// The record of one branded edition: the features it switches on and its identifiers,
// and its theme colour.
#pragma once

#include <cstdint>
#include <string>

#include "shell/brand/app_theme_mode.h"

namespace shell {

struct AppBrandConfig {
  bool showQRLogin = false;
  bool allowSet4GLimitTime = false;
  bool showSettingsBanner = false;
  std::string oemSoftwareVersion;
  std::string oemId;
  bool enableSetThemeMode = false;
  bool enableLowPowerCruise = false;
  AppThemeMode defaultThemeMode = AppThemeMode::system;
  std::string microsoftStoreId;  // empty: the edition is not distributed through the Store
  bool enableAiCommand = false;
  bool enablePageShare = false;
  bool enableLiveListQuickActions = false;

  bool operator==(const AppBrandConfig&) const = default;
};

struct AppBrandTheme {
  uint32_t primaryColor = 0xFF46BCD5;  // ARGB

  bool operator==(const AppBrandTheme&) const = default;
};

}  // namespace shell
