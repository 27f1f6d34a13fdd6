// What is at a path, links not followed, without throwing (an error reads as nothing).
#pragma once

#include <filesystem>
#include <system_error>

namespace services {

inline std::filesystem::file_status linkStatusOf(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error);
}

}  // namespace services
