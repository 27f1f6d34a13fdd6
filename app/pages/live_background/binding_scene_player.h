// The scene calls of the native player through its binding, for the live picture behind
// an area editor: a scene of the live mode showing one live texture, and its release.
#pragma once

#include "pages/services/main_window_services.h"

namespace pages {

class BindingScenePlayer final : public IPlayerControl {
 public:
  QCoro::Task<void> setCurrentMode(int playMode) override;
  // The new scene texture's id; -1 when the player refused or is not initialised.
  QCoro::Task<int64_t> renderScene(int playMode, int layoutCode, int64_t providerTextureId) override;
  QCoro::Task<void> unregisterScene(int64_t textureId, int64_t providerTextureId) override;

  static BindingScenePlayer& instance();
};

}  // namespace pages
