// The live page's start of the native player and its subscription to the live events.
#include <QVariant>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "engine/event_stream.h"
#include "logging/kq_log.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/player_event_channels.h"
#include "shell/startup/main_player_start.h"
#include "translations/tr.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace app_video_preview_player {

using engine::EncodableMap;
using engine::EncodableValue;

// Starts the main native player and then ties the live page to it. _ensureMainPlayerInitialized
// leaves its result in the playerInit flag of the shared sync service, and initePlayer does
// nothing until that flag is true, so the start has to be awaited first. initePlayer then sends
// the user info, subscribes to the live events, sets the layout and registers the scene whose
// texture the page shows. A failed start is logged and shown to the user as a short message.
void showPlayerFailure() {
  (void)core::Snack::show(shell::trKey("播放器初始化失败"), shell::trKey("提示"));
}

}  // namespace app_video_preview_player

using namespace app_video_preview_player;

QCoro::Task<bool> AppVideoPreviewLogic::_ensureMainPlayerInitialized(std::string folder, double ratio) {
  auto& sync = LivePageSources::sync();
  // The flag lives in the shared service and not in the page, so a page opened later finds the
  // player running and does not start it again.
  if (sync.playerInit) co_return true;
  auto self = core::guard(this);
  bool ready = false;
  std::string failure;
  try {
    // Begun by the start-up while the login page showed, when it could: then this
    // waits for that start.
    auto starting = shell::startMainPlayer(player(), services_.settingsBox, std::move(folder), ratio);
    const player_binding::PlayerReply reply = co_await std::move(starting);
    ready = player_binding::isTrue(reply);
  } catch (const std::exception& error) {
    // Just the text is kept here. If it is empty, the failure still ends in the branch for a
    // player that is not ready, because ready has stayed false.
    failure = error.what();
  }
  // Written before the page guard is checked, since the result counts for the whole program even
  // if this page has gone during the wait. For that reason nothing up to the guard touches a
  // member of the page.
  LivePageSources::sync().playerInit = ready;
  if (!failure.empty()) {
    KQLog::error("登录后主播放器初始化异常: " + failure + "\n");
    showPlayerFailure();
    co_return false;
  }
  if (!ready) {
    KQLog::error("登录后主播放器初始化失败");
    showPlayerFailure();
  }
  CORE_GUARD_OR_RETURN(self, ready);
  co_return ready;
}

QCoro::Task<void> AppVideoPreviewLogic::initePlayer() {
  auto& sync = LivePageSources::sync();
  if (!sync.playerInit) co_return;
  auto self = core::guard(this);
  auto updating = shell::sendPlayerUserInfo(player());
  (void)co_await std::move(updating);
  CORE_GUARD_OR_RETURN(self);

  // Subscribed before the layout and scene calls below, so that events they give rise to already
  // find a listener. Each event runs as its own launched task.
  _playerCommandStream = player_binding::subscribePlayerEvents(
      player_binding::kLivePlayerEvents,
      [this](const EncodableValue& event) { core::launch(_onCommandListener(event), "live event"); });

  const LayoutMode layout = state().currentLayoutMode.value();
  const int64_t index = player_binding::indexOf(layout);
  auto setting = player().setLayoutType(0, index);
  const player_binding::PlayerReply layoutSet = co_await std::move(setting);
  CORE_GUARD_OR_RETURN(self);
  auto registering = player().renderRegisterScene2(index, 0);
  const core::Result<int64_t> scene = co_await std::move(registering);
  CORE_GUARD_OR_RETURN(self);
  // A failed registration is stored as -2. The cell lookups of this page take an id below 1 as no
  // picture, so the failure needs no separate mark.
  const int64_t texture = scene.ok() ? *scene.value : -2;
  state().setPageTexture(layout, state().currentPage.value(), texture);
  // The shared service learns the layout only once the player has accepted it. The layout is the
  // one read before the waits, so the player, the scene and this entry all speak of the same one.
  if (player_binding::isTrue(layoutSet)) sync.currentLayoutMode.put(widgets::DesktopPlayMode::livePlayMode, layout);
  state().currentSynthesizedTextureId.set(texture);
}

}  // namespace pages
