// Registration entry of the cloud-file plugin (channel "app_cloud_file").
#pragma once

#include "engine/plugin_registrar.h"

#if defined(__GNUC__)
#define CLOUDFILE_BRIDGE_EXPORT __attribute__((visibility("default")))
#else
#define CLOUDFILE_BRIDGE_EXPORT
#endif

extern "C" CLOUDFILE_BRIDGE_EXPORT void CloudfileBridgePluginCApiRegisterWithRegistrar(
    EnginePluginRegistrarRef registrar);
