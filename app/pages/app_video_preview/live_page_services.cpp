#include "pages/app_video_preview/live_page_services.h"

#include "player_binding/app_player_desktop.h"
#include "shell/startup/app_stores.h"

namespace pages {
namespace live_page_services {

template <typename T, typename StandIn>
void fill(std::shared_ptr<T>& slot) {
  if (!slot) slot = std::make_shared<StandIn>();
}

}  // namespace live_page_services

LivePageServices LivePageServices::resolve(LivePageServices given) {
  using live_page_services::fill;
  if (!given.player) given.player = &player_binding::AppPlayerDesktop::instance();
  if (!given.settingsBox) given.settingsBox = shell::AppStores::settingsBox();
  fill<LiveDeviceDirectory, DeviceListDirectory>(given.devices);
  fill<LiveExtensionWindowService, NoLiveExtensionWindows>(given.extensions);
  fill<PageShareSessionService, NoPageShareSessions>(given.pageShare);
  fill<PageSceneLeaseService, NoPageSceneLeases>(given.sceneLeases);
  fill<LivePageShareHooks, NoLivePageShareHooks>(given.pageShareHooks);
  fill<CrossWindowDragService, NoCrossWindowDrag>(given.crossWindowDrag);
  fill<LocalPlaybackRefresh, NoLocalPlaybackRefresh>(given.localPlayback);
  return given;
}

}  // namespace pages
