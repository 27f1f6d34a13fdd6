// The user's theme choice. Its index is what the settings box stores under "AppThemeMode".
#pragma once

#include <cstdint>
#include <optional>

namespace shell {

enum class AppThemeMode : int { system = 0, light = 1, dark = 2 };

inline constexpr const char* kAppThemeModeKey = "AppThemeMode";

constexpr int themeModeIndex(AppThemeMode mode) { return static_cast<int>(mode); }

// The mode of a stored index; none for an index outside 0..2 (a damaged box).
constexpr std::optional<AppThemeMode> themeModeFromIndex(int64_t index) {
  if (index < 0 || index > 2) return std::nullopt;
  return static_cast<AppThemeMode>(index);
}

}  // namespace shell
