// Registration entry of the app-information plugin (channel "app_info").
#pragma once

#include "engine/plugin_registrar.h"

#if defined(__GNUC__)
#define APPINFO_BRIDGE_EXPORT __attribute__((visibility("default")))
#else
#define APPINFO_BRIDGE_EXPORT
#endif

extern "C" APPINFO_BRIDGE_EXPORT void AppinfoBridgePluginCApiRegisterWithRegistrar(EnginePluginRegistrarRef registrar);
