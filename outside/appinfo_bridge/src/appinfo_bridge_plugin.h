// The app-information plugin: answers "get_app_info" on channel "app_info" with a
// map of texts.
#pragma once

#include <memory>

#include "engine/method_call.h"
#include "engine/method_result.h"
#include "engine/plugin_registrar.h"

namespace appinfo_bridge {

inline constexpr const char* kChannel = "app_info";

class AppinfoBridgePlugin : public engine::Plugin {
 public:
  static void RegisterWithRegistrar(engine::PluginRegistrar* registrar);

  void HandleMethodCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
};

}  // namespace appinfo_bridge
