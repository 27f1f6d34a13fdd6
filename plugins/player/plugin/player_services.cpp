#include "plugin/player_services.h"

#include "device_player/record_folders.h"
#include "device_player/ruv_device.h"
#include "plugin/scene_compositor.h"

namespace player {

// The composition manager, the device players and the media probe; page share joins
// here when it is built, until then its methods give their failure replies.
PlayerServices DefaultPlayerServices() {
  PlayerServices services;
  services.compositor = MakeSceneCompositor();
  services.makeDevicePlayer = device_player::MakeDevicePlayer;
  services.probeVideoStreamCount = device_player::GetMediaVideoStreamCount;
  return services;
}

}  // namespace player
