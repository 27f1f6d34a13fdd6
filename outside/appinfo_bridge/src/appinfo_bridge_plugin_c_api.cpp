/*
 * Unwraps the C registrar reference and passes it to the plugin's own C++ registration.
 */
#include "appinfo_bridge/appinfo_bridge_plugin_c_api.h"

#include "appinfo_bridge_plugin.h"

extern "C" void AppinfoBridgePluginCApiRegisterWithRegistrar(EnginePluginRegistrarRef registrar) {
  appinfo_bridge::AppinfoBridgePlugin::RegisterWithRegistrar(engine::PluginRegistrar::FromRef(registrar));
}
