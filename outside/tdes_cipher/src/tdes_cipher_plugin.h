// The 3DES cipher plugin: answers "encrypt_3des_func" on channel "encry_3des" with
// {"source": text, "key": 24-character text} by the cipher text (tdes_cipher.h).
#pragma once

#include <memory>

#include "engine/method_call.h"
#include "engine/method_result.h"
#include "engine/plugin_registrar.h"

namespace tdes_cipher {

inline constexpr const char* kChannel = "encry_3des";
inline constexpr const char* kEncryptMethod = "encrypt_3des_func";

class TdesCipherPlugin : public engine::Plugin {
 public:
  static void RegisterWithRegistrar(engine::PluginRegistrar* registrar);

  void HandleMethodCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
};

}  // namespace tdes_cipher
