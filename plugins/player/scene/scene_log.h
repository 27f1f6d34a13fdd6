// Log lines of the compositor (tag "SCENE"), written through the native log plugin;
// the level is a name of basedeps::LogLevel: SCENE_LOG(warn, "...", ...).
#pragma once

#include "basedeps/log_site.h"
#include "kq_log/kq_log.h"

#define SCENE_LOG(level, ...) kq_printf(BASEDEPS_LOG_LEVEL(level), "SCENE", BASEDEPS_LOG_SITE, __VA_ARGS__)
