/*
 * Connects the channel to the plugin object and builds each reply from settings read at that
 * moment, so a changed configuration shows in the next answer.
 */
#include "appinfo_bridge_plugin.h"

#include "app_info_settings.h"
#include "engine/method_channel.h"

namespace appinfo_bridge {

void AppinfoBridgePlugin::RegisterWithRegistrar(engine::PluginRegistrar* registrar) {
  auto plugin = std::make_unique<AppinfoBridgePlugin>();
  engine::MethodChannel(registrar->messenger(), kChannel)
      .SetMethodCallHandler(
          [self = plugin.get()](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            self->HandleMethodCall(call, std::move(result));
          });
  registrar->AddPlugin(std::move(plugin));
}

void AppinfoBridgePlugin::HandleMethodCall(const engine::MethodCall& call,
                                           std::unique_ptr<engine::MethodResult> result) {
  if (call.method_name() != "get_app_info") {
    result->NotImplemented();
    return;
  }
  engine::EncodableMap reply;
  for (const auto& [key, text] : currentAppInfo()) reply[engine::EncodableValue(key)] = engine::EncodableValue(text);
  result->Success(engine::EncodableValue(std::move(reply)));
}

}  // namespace appinfo_bridge
