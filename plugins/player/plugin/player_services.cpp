#include "plugin/player_services.h"

#include "plugin/scene_compositor.h"

namespace player {

// The composition manager, the device players, page share and the media probe
// join here as they are built; until then their methods give their failure replies.
PlayerServices DefaultPlayerServices() {
  PlayerServices services;
  services.compositor = MakeSceneCompositor();
  return services;
}

}  // namespace player
