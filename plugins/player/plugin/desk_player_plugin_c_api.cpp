/*
 * C entry points that register the plugin with the engine and pass viewport changes to the current
 * compositor, answering 1 for success and 0 otherwise.
 */
#include "desk_player/desk_player_plugin_c_api.h"

#include "plugin/desk_player_plugin.h"

extern "C" void DeskPlayerPluginCApiRegisterWithRegistrar(EnginePluginRegistrarRef registrar) {
  player::DeskPlayerPlugin::RegisterWithRegistrar(engine::PluginRegistrar::FromRef(registrar));
}

extern "C" int32_t AppPlayerDesktopSetSceneItemViewportTransform(int32_t mode, int32_t layout_type, int32_t position,
                                                                 double scale, double offset_x, double offset_y) {
  // The local shared pointer keeps the compositor alive through the call, even if its plugin is
  // destroyed meanwhile. With no compositor the && stops early and the answer is 0.
  const std::shared_ptr<player::Compositor> compositor = player::ViewportCompositor();
  return compositor != nullptr &&
                 compositor->SetSceneItemViewportTransform(mode, layout_type, position, scale, offset_x, offset_y)
             ? 1
             : 0;
}

extern "C" int32_t AppPlayerDesktopResetSceneItemViewportTransform(int32_t mode, int32_t layout_type,
                                                                   int32_t position) {
  const std::shared_ptr<player::Compositor> compositor = player::ViewportCompositor();
  return compositor != nullptr && compositor->ResetSceneItemViewportTransform(mode, layout_type, position) ? 1 : 0;
}
