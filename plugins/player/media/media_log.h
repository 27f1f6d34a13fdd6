// Log lines of the media units and the plugin, through the native log plugin. The
// level is a name of basedeps::LogLevel: MEDIA_LOG(error, "PLAY", "...", ...).
#pragma once

#include "basedeps/log_site.h"
#include "kq_log/kq_log.h"

#define MEDIA_LOG(level, tag, ...) kq_printf(BASEDEPS_LOG_LEVEL(level), (tag), BASEDEPS_LOG_SITE, __VA_ARGS__)
#define SOURCE_LOG(level, ...) MEDIA_LOG(level, "SOURCE", __VA_ARGS__)
