#include "pages/app_video_preview/live_page_services.h"

#include "core/service_locator.h"

#include "pages/app_loca_play/local_playback_refresh.h"
#include "pages/app_video_preview/live_page_share_dialogs.h"
#include "pages/app_video_preview/live_page_share_sessions.h"
#include "pages/app_video_preview/page_scene_leases.h"
#include "pages/app_video_preview/render_pipe_server.h"
#include "pages/app_video_preview/sub_render_process.h"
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
  // The extension windows' service lives for the whole process (a permanent entry).
  if (auto* windows = core::Locator::global().tryFind<LiveExtensionWindowService>(); windows && !given.extensions)
    given.extensions = std::shared_ptr<LiveExtensionWindowService>(std::shared_ptr<void>(), windows);
  // Without the service the main window's sub render window still runs over the
  // process's pipe server and launcher.
  if (!given.extensions)
    given.extensions = std::make_shared<NoLiveExtensionWindows>(&RenderPipeServer::instance(*given.player),
                                                                &SubRenderProcessLauncher::instance());
  fill<PageShareSessionService, LivePageShareSessions>(given.pageShare);
  if (!given.sceneLeases) given.sceneLeases = std::make_shared<CountedPageSceneLeases>();
  // The process's dialogs (installPageShareDialogs), else the ones over the process's
  // share service.
  if (auto* dialogs = core::Locator::global().tryFind<PageShareDialogs>(); dialogs && !given.pageShareDialogs)
    given.pageShareDialogs = std::shared_ptr<PageShareDialogs>(std::shared_ptr<void>(), dialogs);
  fill<PageShareDialogs, LivePageShareDialogs>(given.pageShareDialogs);
  if (auto* drags = core::Locator::global().tryFind<CrossWindowDragService>(); drags && !given.crossWindowDrag)
    given.crossWindowDrag = std::shared_ptr<CrossWindowDragService>(std::shared_ptr<void>(), drags);
  fill<CrossWindowDragService, NoCrossWindowDrag>(given.crossWindowDrag);
  fill<LocalPlaybackRefresh, LocalPlaybackRecordingsRefresh>(given.localPlayback);
  return given;
}

}  // namespace pages
