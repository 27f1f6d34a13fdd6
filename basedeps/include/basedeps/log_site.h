// What every native log line of the plugins and outside units shares: the level
// names of the native log plugin's line heads and where a line was written (source
// file base name, line, function). Header only; plain C++.
#pragma once

#include <cstdint>

namespace basedeps {

// The level numbers the native log plugin prints (kq_printf): " INFO", "DEBUG",
// " WARN", "ERROR" and "FILE" (also handed to the file callback).
enum class LogLevel : int32_t { info = 0, debug = 1, warn = 2, error = 3, file = 4 };

constexpr int32_t levelNumber(LogLevel level) { return static_cast<int32_t>(level); }

// The part of a source path after its last "/", as log heads show it.
constexpr const char* sourceBaseName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/') name = p + 1;
  }
  return name;
}

}  // namespace basedeps

// The level number of a level name: BASEDEPS_LOG_LEVEL(warn).
#define BASEDEPS_LOG_LEVEL(name) ::basedeps::levelNumber(::basedeps::LogLevel::name)
// File base name, line and function of the call, in the order kq_printf takes them.
#define BASEDEPS_LOG_SITE ::basedeps::sourceBaseName(__FILE__), __LINE__, __func__
