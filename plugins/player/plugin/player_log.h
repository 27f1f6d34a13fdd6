// The plugin's log lines with the levels of its log function: 100 error,
// 200 warning, 300 information (tag "PLAY").
#pragma once

#include "media/media_log.h"

namespace player {

constexpr int KqLevelOf(int level) {
  return level <= 100 ? media::kLogError : level <= 200 ? media::kLogWarn : media::kLogInfo;
}

}  // namespace player

#define PLAYER_LOG(level, ...) MEDIA_LOG(::player::KqLevelOf(level), "PLAY", __VA_ARGS__)
