// The services around the live page that its controller reaches: the native player,
// the device list, the settings box, and the services of the extension windows, page
// share, cross-window drags and local playback. Whatever a caller leaves empty is
// filled by `resolve`: the process-wide player, the account's device list, the
// process's settings box, the plain page-scene leases, the device-recording tab's
// refresh, and the stand-ins of services not built yet (the extension windows' one serves the render pipe and the sub render
// windows over the process's pipe server and launcher).
#pragma once

#include <memory>

#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"
#include "pages/app_video_preview/standins/live_page_other_services.h"
#include "pages/app_video_preview/standins/page_share_dialogs.h"
#include "pages/app_video_preview/standins/page_share_services.h"

namespace core {
class KvStore;
}
namespace player_binding {
class AppPlayerDesktop;
}

namespace pages {

struct LivePageServices {
  player_binding::AppPlayerDesktop* player = nullptr;
  core::KvStore* settingsBox = nullptr;
  std::shared_ptr<LiveDeviceDirectory> devices;
  std::shared_ptr<LiveExtensionWindowService> extensions;
  std::shared_ptr<PageShareSessionService> pageShare;
  std::shared_ptr<PageSceneLeaseService> sceneLeases;
  std::shared_ptr<PageShareDialogs> pageShareDialogs;
  // Left empty, the controller's own hooks (its sub render window and page share).
  std::shared_ptr<LivePageShareHooks> pageShareHooks;
  std::shared_ptr<CrossWindowDragService> crossWindowDrag;
  std::shared_ptr<LocalPlaybackRefresh> localPlayback;

  static LivePageServices resolve(LivePageServices given);
};

}  // namespace pages
