#include "plugin/player_services.h"

#include "device_player/record_folders.h"
#include "device_player/ruv_device.h"
#include "page_share/native_page_share_factory.h"
#include "plugin/scene_compositor.h"

namespace player {

// The composition manager, the device players, page share (its publishers' pictures
// from the manager's page-share captures) and the media probe.
PlayerServices DefaultPlayerServices() {
  PlayerServices services;
  services.compositor = MakeSceneCompositor();
  services.makeDevicePlayer = device_player::MakeDevicePlayer;
  services.pageShare = std::make_shared<app_player_desktop::NativePageShareFactory>(
      app_player_desktop::CompositorPageShareFrames(services.compositor), rtc::PeerConfig{});
  services.probeVideoStreamCount = device_player::GetMediaVideoStreamCount;
  return services;
}

}  // namespace player
