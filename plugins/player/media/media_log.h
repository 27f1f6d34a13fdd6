// Log lines of the media units and the plugin, through the native log plugin.
#pragma once

#include "kq_log/kq_log.h"

namespace media {

enum LogLevel { kLogInfo = 0, kLogDebug = 1, kLogWarn = 2, kLogError = 3 };

constexpr const char* BaseName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/') name = p + 1;
  }
  return name;
}

}  // namespace media

#define MEDIA_LOG(level, tag, ...) \
  kq_printf((level), (tag), ::media::BaseName(__FILE__), __LINE__, __func__, __VA_ARGS__)
#define SOURCE_LOG(level, ...) MEDIA_LOG(level, "SOURCE", __VA_ARGS__)
