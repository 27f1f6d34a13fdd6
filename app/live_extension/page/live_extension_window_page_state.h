// The state of a live extension window's page: a mirror of the cells the main window
// plays for this window, filled from its snapshots, and a remote control whose every
// action is a command to the main window. Owns no stream. A front over its parts: the
// commands to the main window, the drops from other windows and the full screen.
// UI thread only.
#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QCoroTask>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/rx.h"
#include "live_extension/link/live_extension_child_bridge.h"
#include "live_extension/link/live_extension_texture_transport.h"
#include "live_extension/page/extension_cell_geometry.h"
#include "live_extension/page/extension_cross_window_drops.h"
#include "live_extension/page/extension_fullscreen.h"
#include "live_extension/page/extension_window_commands.h"
#include "live_extension/page/extension_window_control.h"
#include "pages/app_video_preview/serial_chain.h"
#include "player_binding/video_control_state.h"
#include "player_binding/video_resolution_layout.h"

namespace live_extension {

struct ExtensionPageNeeds {
  LiveExtensionChildBridge* bridge = nullptr;
  ExtensionWindowControl* window = nullptr;
  std::function<void(const QString&)> snack;
  // Ends this window's process (the lost bridge, "shutdown", a failed start).
  std::function<void()> closeProcess;
  // Shows the main window's scene of this window (the picture road).
  std::function<QCoro::Task<void>(QString pipeName, int64_t sceneTextureId)> connectScene;
  // The video surface shown, in the window's coordinates; none while not laid out.
  std::function<std::optional<QRectF>()> videoSurface;
  // Asks the user whether to close the window; true only for "关闭". Unset: no.
  std::function<QCoro::Task<bool>()> confirmClose;
  // Stores the window's size (not while full screen or maximised). Unset: nothing kept.
  std::function<void()> saveWindowSize;
  // Asks the user about a drop on a cell saved for another device: the answer's name
  // ("cancel", "automatic", "occupy") and whether to remember it. Unset: cancel.
  std::function<QCoro::Task<std::pair<std::string, bool>>()> askSavedPositionConflict;
};

class LiveExtensionWindowPageState : public QObject {
 public:
  static constexpr int kCells = kExtensionCells;
  static constexpr std::chrono::milliseconds kStatusInterval = ExtensionWindowCommands::kStatusInterval;
  static constexpr std::chrono::milliseconds kStatusWait = ExtensionWindowCommands::kStatusWait;
  static constexpr std::chrono::milliseconds kActionWait = ExtensionWindowCommands::kActionWait;
  static constexpr std::chrono::milliseconds kFocusSettle{100};
  static constexpr int kMaxVolume = 150;

  LiveExtensionWindowPageState(int windowId, ExtensionPageNeeds needs);
  ~LiveExtensionWindowPageState() override;

  // Connects to the main window (after the window's first frame).
  QCoro::Task<void> startControlBridge();

  // ---- mirrored state ----
  core::Rx<int> layoutType{11};
  core::Rx<int> currentPage{0};
  core::Rx<int> basePosition{0};
  core::Rx<std::vector<int64_t>> textureIds{std::vector<int64_t>(kCells, -1)};
  core::Rx<std::vector<int>> selectedItems;
  core::Rx<bool> currentPageSharing{false};
  core::Rx<std::map<int, std::vector<int>>> sharedPagesByLayout;
  core::Rx<bool> showPtzOverlayJoystick{false};
  core::Rx<int> hoveredPtzLocalIndex{-1};
  core::Rx<int> ptzDirection{0};
  core::Rx<std::map<int, int>> timedOutStates;
  core::Rx<std::map<int, QString>> waitingReasons;
  // The waiting cells whose broken stream is being connected again (each offers its
  // retry).
  core::Rx<std::set<int>> reconnectingCells;
  // Bumped whenever the set of control states or their fields were rebuilt.
  core::Rx<int> controlStatesRevision{0};
  const std::map<int64_t, std::shared_ptr<player_binding::VideoControlState>>& controlStates() const {
    return controlStates_;
  }
  std::map<int64_t, QString> titles;
  std::map<int64_t, std::vector<player_binding::VideoResolutionLayout>> resolutionOptions;
  std::array<QString, kCells> cellTitles{};
  std::array<std::string, kCells> cellDeviceIds{};
  std::array<int, kCells> cellChannels{};
  std::array<bool, kCells> cellIsNvr{};
  std::array<bool, kCells> cellPtzHorizontal{};
  std::array<bool, kCells> cellPtzVertical{};
  int activePtzLocalIndex = -1;
  core::Rx<int64_t> compositeTextureId{-1};
  core::Rx<LiveExtensionTextureTransport> textureTransport{LiveExtensionTextureTransport::detecting};
  core::Rx<std::optional<bool>> showIndex{true};
  core::Rx<bool> showGlobalIndex{true};
  core::Rx<std::optional<bool>> showLocalIndex{false};
  // Device names on the cells (null counts as shown).
  core::Rx<std::optional<bool>> showTitle{true};
  // The grid and the overlays on the video; while false only the composed picture.
  core::Rx<bool> showSubWidgets{true};
  // Whether the last batch command of the toolbar left the cells paused or stopped;
  // moved only by the batch toolbar, never taken from the main window.
  core::Rx<bool> allPaused{false};

  bool bridgeReady() const { return bridgeReady_; }
  bool closing() const { return closing_; }
  const QString& pipeName() const { return pipeName_; }
  int64_t mainSceneTextureId() const { return mainSceneTextureId_; }
  int64_t latestFocusRequestId() const { return latestMainStreamFocusRequestId_; }
  int windowId() const { return windowId_; }

  // ---- operations ----
  QCoro::Task<void> handleMainMessage(Json message);
  void applySnapshot(const Json& snapshot);
  QCoro::Task<void> refreshStatus() { return commands_.refreshStatus(); }
  QCoro::Task<Json> sendAction(std::string action, Json data) {
    return commands_.sendAction(std::move(action), std::move(data));
  }
  QCoro::Task<bool> sendBooleanAction(std::string action, Json data) {
    return commands_.sendBooleanAction(std::move(action), std::move(data));
  }
  QCoro::Task<void> changeLayout(int layout) { return commands_.changeLayout(layout); }
  QCoro::Task<void> changePage(int page) { return commands_.changePage(page); }
  QCoro::Task<void> openSubWindow() { return commands_.openSubWindow(); }
  // ---- scene and cells ----
  static constexpr std::chrono::milliseconds kViewportDelay = ExtensionWindowCommands::kViewportDelay;
  // Each cell's rectangle of a layout (0..11), in page-index order, as fractions of the
  // video surface (x, y, w, h); empty for an unknown layout.
  static std::vector<QRectF> layoutCellRects(int layout) { return extensionLayoutCellRects(layout); }
  // The local index of a cell of the page shown (its page index, or its local index,
  // taken modulo the cells per page); -1 beyond the window's 64 cells.
  int localIndexOfPageIndex(int pageIndex) const {
    return extensionLocalIndex(layoutType.value(), currentPage.value(), pageIndex);
  }
  // The player's picture events ("VideoTextureOK", "VideoTextureChanged").
  void onPipEvent(const std::string& text);
  void selectCell(int pageIndex);
  void swapCells(int pageIndexA, int pageIndexB);
  void sendPtzDirection(int localIndex, int direction);
  void leavePtzOverlayCell(int localIndex);
  // A reconnecting cell's retry: the main window tries its device again at once.
  void retryReconnect(int localIndex);
  // Sends the latest of a burst of transforms, one command at a time.
  void queueViewportCommand(std::string action, Json data) {
    commands_.queueViewportCommand(std::move(action), std::move(data));
  }
  void setIndexVisibility(bool visible);
  void setGlobalIndexMode(bool global);

  // ---- drops of live views from another window ----
  // A drag over the window ("dragEnter", "dragOver", "dragLeave", "drop" with
  // {"payload": JSON text, "x", "y": the pointer in the window}); true when a drop
  // there is welcome, for "drop" when the main window started the view.
  QCoro::Task<bool> handleCrossWindowDragEvent(std::string method, Json arguments) {
    return drops_.handleEvent(std::move(method), std::move(arguments));
  }
  // The drag part of it, at once: the drag state follows the pointer; true when a drop
  // on the cell under it is welcome ("dragLeave": true).
  bool trackCrossWindowDrag(const std::string& method, const Json& arguments) {
    return drops_.track(method, arguments);
  }
  // The cell under a point of the window; -1 for none.
  int resolveCrossWindowDropLocalIndex(QPointF point) const { return drops_.localIndexAt(point); }
  // No stream, and no device waiting or reserved for it.
  bool isCrossWindowDropSlotAvailable(int localIndex) const { return drops_.isSlotAvailable(localIndex); }
  void clearCrossWindowDragState() { drops_.clear(); }
  core::Rx<bool> crossWindowDragActive{false};
  core::Rx<int> crossWindowDragHoveredLocalIndex{-1};

  // ---- full screen ----
  core::Rx<bool> isWindowFullscreen{false};
  core::Rx<bool> showFullscreenControls{true};
  // The whole window full screen, or back (with the cell's earlier layout and page).
  QCoro::Task<void> toggleWindowFullscreen() { return fullscreen_.toggleWindowFullscreen(); }
  // One cell full screen: the single layout on the cell's page; the earlier layout and
  // page are kept (once) for the way back. "进入全屏失败" when the main window refuses.
  QCoro::Task<void> enterCellFullscreen(int64_t textureId) { return fullscreen_.enterCellFullscreen(textureId); }
  QCoro::Task<void> exitFullscreen() { return fullscreen_.exitFullscreen(); }
  // The window became or stopped being full screen by any means.
  void onWindowEnterFullScreen() { fullscreen_.onWindowEnterFullScreen(); }
  void onWindowLeaveFullScreen() { fullscreen_.onWindowLeaveFullScreen(); }
  // Escape pressed: leaves full screen; true when the key was used.
  bool handleKeyEvent(int key, bool pressed) { return fullscreen_.handleKeyEvent(key, pressed); }

  // ---- closing ----
  static constexpr std::chrono::milliseconds kCloseNoticeWait{3000};
  static constexpr std::chrono::milliseconds kBridgeCloseWait{1000};
  static constexpr std::chrono::milliseconds kCloseWatchdog{5000};
  static constexpr std::chrono::milliseconds kSizeSaveDelay{400};
  // The one road out: the user's close and "requestClose" ask first and tell the main
  // window; a lost bridge, "shutdown" or a failed start close at once without telling.
  // The size is saved, then actions and polls stop, then (when asked and the bridge is
  // up) "close" goes to the main window (3 s at most), then the bridge is closed (1 s at
  // most) and the process ends; a watchdog ends it 5 s after the local part began.
  QCoro::Task<void> closeWindow(bool notifyMain, bool confirm);
  // The user closed the window (the close itself is held back).
  void onWindowClose();
  // Saves the size 400 ms after the last resize of a burst.
  void onWindowResized();
  bool closeConfirmationShowing() const { return closeConfirmationShowing_; }

 private:
  QCoro::Task<void> handleFocusMessageFromMain(Json message);
  QCoro::Task<void> applyMainSceneMessage(Json message);
  QCoro::Task<bool> focusWindowFromMain(bool keepAlwaysOnTop);
  void restoreTemporaryAlwaysOnTop(bool temporary);
  void applyMainWindowAppearance(const Json& snapshot);
  void updateLocalizedWindowTitle();
  // A reply that names a scene texture: the window shows that scene.
  void followScene(const Json& message);
  QCoro::Task<void> connectRenderScene(QString pipeName, int64_t sceneTextureId);
  void applyCells(const Json& cells);

  QCoro::Task<void> closeLocalWindowProcess();

  int windowId_;
  ExtensionPageNeeds needs_;
  bool closeConfirmationShowing_ = false;
  core::TimerHandle sizeSaveTimer_;
  core::TimerHandle closeWatchdog_;
  bool bridgeReady_ = false;
  bool closing_ = false;
  QString pipeName_;
  int64_t mainSceneTextureId_ = -1;
  int64_t latestMainStreamFocusRequestId_ = 0;
  std::map<int64_t, std::shared_ptr<player_binding::VideoControlState>> controlStates_;
  pages::SerialChain sceneConnectTail_{"live extension scene connections"};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // The parts, built last: they hold references to the mirror above.
  ExtensionWindowCommands commands_;
  ExtensionCrossWindowDrops drops_;
  ExtensionFullscreen fullscreen_;
};

}  // namespace live_extension
