#include "p2p_bridge/p2p_bridge_plugin_c_api.h"

#include "p2p_bridge_plugin.h"

extern "C" void P2pBridgePluginCApiRegisterWithRegistrar(EnginePluginRegistrarRef registrar) {
  p2p_bridge::P2pBridgePlugin::RegisterWithRegistrar(engine::PluginRegistrar::FromRef(registrar));
}
