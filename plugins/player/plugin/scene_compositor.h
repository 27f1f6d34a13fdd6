// The plugin's composition manager: the methods of `Compositor` on the
// process's `VideoLayoutManager`, with the plugin's external textures as the
// manager's texture part.
#pragma once

#include <memory>

#include "plugin/player_services.h"

namespace player {

std::shared_ptr<Compositor> MakeSceneCompositor();

}  // namespace player
