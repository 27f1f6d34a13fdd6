// The main window's side of the extension windows: the handlers the live page hands the
// extension-window service at start-up. A window's snapshot describes its 64 cells and
// the page's flags (`buildLiveExtensionSnapshot`); a window's action runs on the live
// page (`executeLiveExtensionAction`); a preview the service routes to a window starts
// there (`startLiveExtensionPreview`); a closing window's streams stop through the
// window stop part, a drop on a window's cell through the window drop part. Owned by
// the page's controller; UI thread only.
#pragma once

#include <QCoroTask>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "pages/app_video_preview/parts/live_extension_drop.h"
#include "pages/app_video_preview/parts/live_extension_drop_ops.h"
#include "pages/app_video_preview/parts/live_extension_preview_start.h"
#include "pages/app_video_preview/parts/live_extension_stop_ops.h"
#include "pages/app_video_preview/parts/live_extension_window_stop.h"

namespace player_binding {
class AppPlayerDesktop;
class VideoControlState;
}

namespace pages {

class AppVideoPreviewState;
class LiveDeviceDirectory;
class LiveExtensionWindowContext;
class LiveExtensionWindowService;
class LivePageShare;
class LivePtzTargets;
class LiveReconnectLogic;
class LiveRecordingLogic;
class LiveResolutionLogic;
class LiveRowSelection;
class PageShareSessionService;
class TheLiftLogic;

// What the handlers reach: the page's state, the native player (null: every player
// call answers false), the device list, the page-share sessions (null: nothing is
// shared), the page's parts behind the cell actions, and the list's selection.
struct LiveExtensionMainNeeds {
  AppVideoPreviewState& state;
  LiveExtensionWindowService& extensions;
  player_binding::AppPlayerDesktop* player = nullptr;
  LiveDeviceDirectory& devices;
  PageShareSessionService* pageShare = nullptr;
  LivePtzTargets& ptzTargets;
  LiveRecordingLogic& recording;
  LiveResolutionLogic& resolution;
  LiveReconnectLogic& reconnect;
  TheLiftLogic& lift;
  LiveRowSelection& selection;
  // The controller's start operations; null: routed previews are not taken.
  LiveExtensionStartOps* starts = nullptr;
  // The parts behind a window's stop; none: a closing window's cells are only emptied
  // and "stopAll" is refused.
  std::optional<LiveExtensionStopParts> stops;
  // The parts behind a drop into a window and its position save (their start is this
  // part's); none: "dropPreview" and "savePositions" are refused.
  std::optional<LiveExtensionDropParts> drops;
  // The page's page-share part; null: "createPageShare" is refused.
  LivePageShare* pageShareActions = nullptr;
};

class LiveExtensionMain {
 public:
  using Json = nlohmann::json;

  explicit LiveExtensionMain(LiveExtensionMainNeeds needs);
  // Takes the handlers back from the service: a window's later command finds none.
  ~LiveExtensionMain();
  LiveExtensionMain(const LiveExtensionMain&) = delete;
  LiveExtensionMain& operator=(const LiveExtensionMain&) = delete;

  // Hands the service the main window's handlers.
  void configureMainWindow();

  // One window's cells and flags. May attach a texture the window's context missed.
  Json buildLiveExtensionSnapshot(LiveExtensionWindowContext& context) const;
  // Runs one action of a window; the reply has "success" and maybe "error". The context
  // is the service's and outlives the call.
  QCoro::Task<Json> executeLiveExtensionAction(LiveExtensionWindowContext& context, std::string action, Json data);

  // Reserves cells in the window and starts the stream there (the service's routing and
  // a drop on a window's cell).
  QCoro::Task<LiveExtensionPreviewResult> startLiveExtensionPreview(LiveExtensionWindowContext& context,
                                                                    LiveExtensionPreviewRequest request);

  Json _selectLiveExtensionCell(LiveExtensionWindowContext& context, int localIndex, std::optional<int> textureId);
  QCoro::Task<Json> _swapLiveExtensionCells(LiveExtensionWindowContext& context, Json data);
  Json _updateLiveExtensionViewport(const LiveExtensionWindowContext& context, const Json& data, bool reset);
  QCoro::Task<void> _pauseLiveExtensionWindow(LiveExtensionWindowContext& context, bool pause);

  // Null without their parts.
  LiveExtensionWindowStop* windowStop() { return windowStop_.get(); }
  LiveExtensionDrop* windowDrop() { return windowDrop_.get(); }

 private:
  static constexpr int kCells = 64;  // a window's cells
  // The live control state of a texture (none below 1).
  static std::shared_ptr<player_binding::VideoControlState> liveControlOf(int textureId);
  Json cellOf(LiveExtensionWindowContext& context, int localIndex) const;
  Json appearance() const;

  LiveExtensionMainNeeds needs_;
  std::unique_ptr<LiveExtensionPreviewStart> previewStart_;
  std::unique_ptr<LiveExtensionControllerStops> stopOps_;
  std::unique_ptr<LiveExtensionWindowStop> windowStop_;
  std::unique_ptr<LiveExtensionControllerDrops> dropOps_;
  std::unique_ptr<LiveExtensionDrop> windowDrop_;
  // Cleared when the page goes: an action waiting on the player ends without it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pages
