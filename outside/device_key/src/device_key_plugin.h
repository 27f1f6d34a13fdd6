// The device-key plugin: "encrypt", "decrypt", "decrypt_old" and "deviceKey" on
// channel "app_devices/command", each with a list of two texts, each answered with a
// text, or null when the text cannot be deciphered. Without the secret setting
// (device_key_settings.h) "encrypt", "decrypt" and "deviceKey" answer the error
// "not_configured".
#pragma once

#include <memory>

#include "engine/method_call.h"
#include "engine/method_result.h"
#include "engine/plugin_registrar.h"

namespace device_key {

inline constexpr const char* kChannel = "app_devices/command";
inline constexpr const char* kNotConfigured = "not_configured";

class DeviceKeyPlugin : public engine::Plugin {
 public:
  static void RegisterWithRegistrar(engine::PluginRegistrar* registrar);

  void HandleMethodCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
};

}  // namespace device_key
