#include "tdes_cipher/tdes_cipher_plugin_c_api.h"

#include "tdes_cipher_plugin.h"

extern "C" void TdesCipherPluginCApiRegisterWithRegistrar(EnginePluginRegistrarRef registrar) {
  tdes_cipher::TdesCipherPlugin::RegisterWithRegistrar(engine::PluginRegistrar::FromRef(registrar));
}
