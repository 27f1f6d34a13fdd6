// Registration entry of the P2P bridge plugin ("app_p2p_api_channel" and its two
// event channels).
#pragma once

#include "engine/plugin_registrar.h"

#if defined(__GNUC__)
#define P2P_BRIDGE_EXPORT __attribute__((visibility("default")))
#else
#define P2P_BRIDGE_EXPORT
#endif

extern "C" P2P_BRIDGE_EXPORT void P2pBridgePluginCApiRegisterWithRegistrar(EnginePluginRegistrarRef registrar);
