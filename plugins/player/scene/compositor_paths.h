// Folders of the compositor and of the signed-in user under the per-user
// configuration folder. Names from the app logic become folder names only when
// they cannot leave their folder; anything else counts as absent.
#pragma once

#include <util/platform.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "media/path_component.h"

namespace player {

inline constexpr const char* kDefaultCompany = "com.tolmek";
inline constexpr const char* kDefaultProduct = "Corvane Durud";

inline std::string SafeFolderName(const std::string& name, const char* fallback) {
  return media::IsSafePathComponent(name) ? name : fallback;
}

// The per-user configuration path of a relative path, or nothing.
inline std::optional<std::string> UserConfigPath(const std::string& relative) {
  char path[1024];
  if (os_get_config_path(path, sizeof(path), relative.c_str()) < 0) return std::nullopt;
  return std::string(path);
}

// sub empty: the product folder alone; else company/product/sub.
inline std::optional<std::string> UserConfigPath(const std::string& sub, const std::string& company,
                                                 const std::string& product) {
  const std::string product_name = SafeFolderName(product, kDefaultProduct);
  if (sub.empty()) return UserConfigPath(product_name);
  return UserConfigPath(SafeFolderName(company, kDefaultCompany) + "/" + product_name + "/" + sub);
}

inline bool MakeFolder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return !error && std::filesystem::is_directory(path, error);
}

}  // namespace player
