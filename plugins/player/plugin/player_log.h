// The plugin's log lines (tag "PLAY"); the level is a name of basedeps::LogLevel.
#pragma once

#include "media/media_log.h"

#define PLAYER_LOG(level, ...) MEDIA_LOG(level, "PLAY", __VA_ARGS__)
