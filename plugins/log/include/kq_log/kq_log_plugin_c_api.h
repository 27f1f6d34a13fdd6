// Registration entry of the log plugin, called once by the runner at start.
#pragma once

#include "engine/plugin_registrar.h"
#include "kq_log/kq_log_export.h"

extern "C" KQ_LOG_EXPORT void KqLogPluginCApiRegisterWithRegistrar(EnginePluginRegistrarRef registrar);
