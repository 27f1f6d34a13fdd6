/*
 * Unwraps the C registrar reference and hands it to the cloud-file plugin's registration.
 */
#include "cloudfile_bridge/cloudfile_bridge_plugin_c_api.h"

#include "cloudfile_bridge_plugin.h"

extern "C" void CloudfileBridgePluginCApiRegisterWithRegistrar(EnginePluginRegistrarRef registrar) {
  cloudfile_bridge::CloudfileBridgePlugin::RegisterWithRegistrar(engine::PluginRegistrar::FromRef(registrar));
}
