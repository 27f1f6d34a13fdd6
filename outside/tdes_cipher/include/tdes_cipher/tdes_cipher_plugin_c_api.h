// Registration entry of the 3DES cipher plugin (channel "encry_3des").
#pragma once

#include "engine/plugin_registrar.h"

#if defined(__GNUC__)
#define TDES_CIPHER_EXPORT __attribute__((visibility("default")))
#else
#define TDES_CIPHER_EXPORT
#endif

extern "C" TDES_CIPHER_EXPORT void TdesCipherPluginCApiRegisterWithRegistrar(EnginePluginRegistrarRef registrar);
