#include "plugin/player_services.h"

#include "device_player/ruv_device.h"
#include "plugin/scene_compositor.h"

namespace player {

// The composition manager and the device players; page share and the media probe
// join here as they are built, until then their methods give their failure replies.
PlayerServices DefaultPlayerServices() {
  PlayerServices services;
  services.compositor = MakeSceneCompositor();
  services.makeDevicePlayer = device_player::MakeDevicePlayer;
  return services;
}

}  // namespace player
