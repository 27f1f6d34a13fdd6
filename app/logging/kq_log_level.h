// Levels of the app logger, in index order: the index is what the level filter
// compares and what the native log plugin is sent.
#pragma once

#include <array>
#include <string_view>

enum class KQLogLevel { INFO = 0, DEBUG = 1, WARN = 2, ERROR = 3, FILE = 4, NONE = 5 };

struct KQLogLevelName {
  KQLogLevel level;
  std::string_view printed;  // always five characters
  std::string_view text;     // "KQLogLevel." + member name
};

inline constexpr std::array<KQLogLevelName, 6> kKQLogLevelNames{{
    {KQLogLevel::INFO, " INFO", "KQLogLevel.INFO"},
    {KQLogLevel::DEBUG, "DEBUG", "KQLogLevel.DEBUG"},
    {KQLogLevel::WARN, " WARN", "KQLogLevel.WARN"},
    {KQLogLevel::ERROR, "ERROR", "KQLogLevel.ERROR"},
    {KQLogLevel::FILE, " FILE", "KQLogLevel.FILE"},
    {KQLogLevel::NONE, " NONE", "KQLogLevel.NONE"},
}};

constexpr int levelIndex(KQLogLevel level) { return static_cast<int>(level); }

// The five-character name printed in a line; any index above FILE prints " NONE".
constexpr std::string_view printedLevelName(int index) {
  if (index < 0 || index > levelIndex(KQLogLevel::FILE)) return kKQLogLevelNames.back().printed;
  return kKQLogLevelNames[static_cast<size_t>(index)].printed;
}
constexpr std::string_view printedLevelName(KQLogLevel level) { return printedLevelName(levelIndex(level)); }

constexpr std::string_view levelText(KQLogLevel level) {
  return kKQLogLevelNames[static_cast<size_t>(levelIndex(level))].text;
}
