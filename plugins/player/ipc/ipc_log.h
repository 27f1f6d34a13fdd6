// Log lines of the render pipe. They go to the compositor's log (tag "SCENE"),
// as the compositor's own do; the level is a name of basedeps::LogLevel.
#pragma once

#include "basedeps/log_site.h"
#include "kq_log/kq_log.h"

#define IPC_LOG(level, ...) kq_printf(BASEDEPS_LOG_LEVEL(level), "SCENE", BASEDEPS_LOG_SITE, __VA_ARGS__)
