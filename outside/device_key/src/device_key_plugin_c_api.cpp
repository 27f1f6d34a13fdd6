#include "device_key/device_key_plugin_c_api.h"

#include "device_key_plugin.h"

extern "C" void DeviceKeyPluginCApiRegisterWithRegistrar(EnginePluginRegistrarRef registrar) {
  device_key::DeviceKeyPlugin::RegisterWithRegistrar(engine::PluginRegistrar::FromRef(registrar));
}
