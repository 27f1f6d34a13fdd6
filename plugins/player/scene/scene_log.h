// Log lines of the compositor with its levels: 100 error, 200 warning,
// 300 information, written through the native log plugin (tag "SCENE").
#pragma once

#include "kq_log/kq_log.h"

namespace player {

constexpr int32_t KqLevelOfSceneLevel(int level) { return level <= 100 ? 3 : level <= 200 ? 2 : 0; }

constexpr const char* SceneFileName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/') name = p + 1;
  }
  return name;
}

}  // namespace player

#define SCENE_LOG(level, ...) \
  kq_printf(::player::KqLevelOfSceneLevel(level), "SCENE", ::player::SceneFileName(__FILE__), __LINE__, __func__, \
            __VA_ARGS__)
