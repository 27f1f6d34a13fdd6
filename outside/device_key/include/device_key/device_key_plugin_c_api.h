// Registration entry of the device-key plugin (channel "app_devices/command").
#pragma once

#include "engine/plugin_registrar.h"

#if defined(__GNUC__)
#define DEVICE_KEY_EXPORT __attribute__((visibility("default")))
#else
#define DEVICE_KEY_EXPORT
#endif

extern "C" DEVICE_KEY_EXPORT void DeviceKeyPluginCApiRegisterWithRegistrar(EnginePluginRegistrarRef registrar);
