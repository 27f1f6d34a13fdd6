#include "pages/live_background/binding_scene_player.h"

#include "player_binding/app_player_desktop.h"

namespace pages {

QCoro::Task<void> BindingScenePlayer::setCurrentMode(int playMode) {
  auto setting = player_binding::AppPlayerDesktop::instance().updateCurrMode(playMode);
  (void)co_await std::move(setting);  // the scene calls here never change the mode
}

QCoro::Task<int64_t> BindingScenePlayer::renderScene(int playMode, int layoutCode, int64_t providerTextureId) {
  auto rendering = player_binding::AppPlayerDesktop::instance().renderScene(playMode, layoutCode, providerTextureId);
  const core::Result<int64_t> scene = co_await std::move(rendering);
  co_return scene.valueOr(-1);
}

QCoro::Task<void> BindingScenePlayer::unregisterScene(int64_t textureId, int64_t providerTextureId) {
  auto releasing = player_binding::AppPlayerDesktop::instance().unregistRenderScene(textureId, providerTextureId);
  (void)co_await std::move(releasing);  // a scene the player no longer knows is gone all the same
}

BindingScenePlayer& BindingScenePlayer::instance() {
  static BindingScenePlayer player;
  return player;
}

}  // namespace pages
