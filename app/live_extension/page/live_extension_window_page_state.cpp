#include "live_extension/page/live_extension_window_page_state.h"

#include <algorithm>
#include <set>

#include "core/coro.h"
#include "core/json_util.h"
#include "core/timed_wait.h"
#include "live_extension/page/extension_json_fields.h"
#include "logging/kq_log.h"
#include "core/service_locator.h"
#include "shell/brand/app_theme_controller.h"
#include "shell/startup/live_extension_launch_args.h"
#include "shell/startup/ui_language_change.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"

namespace live_extension {
namespace {

constexpr int kLayoutCount = 12;
constexpr int kResolutionCount = 7;

int volumeAt(const Json& object, const char* key, int most) {
  const auto value = intAt(object, key);
  return value ? int(std::clamp<int64_t>(*value, 0, most)) : 100;
}

// {"11": [2, 0, 2, -1]} -> {11: [0, 2]}; keys outside 0..11 and bad lists are dropped.
std::map<int, std::vector<int>> sharedPages(const Json* value) {
  std::map<int, std::vector<int>> pages;
  if (!value || !value->is_object()) return pages;
  for (const auto& [key, list] : value->items()) {
    bool ok = false;
    const int layout = QString::fromStdString(key).toInt(&ok);
    if (!ok || layout < 0 || layout >= kLayoutCount || !list.is_array()) continue;
    std::set<int> kept;
    for (const auto& page : list)
      if (const auto number = core::json::exactInt(page); number && *number >= 0 && *number <= INT32_MAX)
        kept.insert(int(*number));
    pages[layout] = std::vector<int>(kept.begin(), kept.end());
  }
  return pages;
}

}  // namespace

LiveExtensionWindowPageState::LiveExtensionWindowPageState(int windowId, ExtensionPageNeeds needs)
    : windowId_(windowId),
      needs_(std::move(needs)),
      commands_(WindowCommandNeeds{
          .bridge = needs_.bridge,
          .snack = needs_.snack,
          .bridgeReady = [this] { return bridgeReady_; },
          .closing = [this] { return closing_; },
          .applySnapshot = [this](const Json& snapshot) { applySnapshot(snapshot); },
          .followScene = [this](const Json& message) { followScene(message); },
      }),
      drops_(CrossWindowDropNeeds{
          .layoutType = layoutType,
          .currentPage = currentPage,
          .textureIds = textureIds,
          .cellDeviceIds = cellDeviceIds,
          .dragActive = crossWindowDragActive,
          .dragHoveredLocalIndex = crossWindowDragHoveredLocalIndex,
          .window = needs_.window,
          .videoSurface = needs_.videoSurface,
          .snack = needs_.snack,
          .askSavedPositionConflict = needs_.askSavedPositionConflict,
          .sendAction = [this](std::string action, Json data) { return sendAction(std::move(action), std::move(data)); },
          .closing = [this] { return closing_; },
      }),
      fullscreen_(FullscreenNeeds{
          .layoutType = layoutType,
          .currentPage = currentPage,
          .textureIds = textureIds,
          .isWindowFullscreen = isWindowFullscreen,
          .showFullscreenControls = showFullscreenControls,
          .window = needs_.window,
          .snack = needs_.snack,
          .requestLayout = [this](Json arguments) { return commands_.requestLayout(std::move(arguments)); },
          .applySceneResponse = [this](const core::Result<Json>& reply) { commands_.applySceneResponse(reply); },
          .closing = [this] { return closing_; },
      }) {
  cellChannels.fill(-1);
}

LiveExtensionWindowPageState::~LiveExtensionWindowPageState() { *alive_ = false; }

QCoro::Task<void> LiveExtensionWindowPageState::startControlBridge() {
  const auto alive = alive_;
  LiveExtensionChildBridge::Handlers handlers;
  handlers.onMessage = [this, alive](Json message) -> QCoro::Task<void> {
    if (!*alive) co_return;
    auto handling = handleMainMessage(std::move(message));
    co_await handling;
  };
  handlers.onShutdown = [this, alive]() -> QCoro::Task<void> {
    if (*alive) core::launch(closeWindow(false, false), "live extension shutdown");
    co_return;
  };
  handlers.onDisconnect = [this, alive]() -> QCoro::Task<void> {
    if (!*alive) co_return;
    bridgeReady_ = false;
    if (!closing_) core::launch(closeWindow(false, false), "live extension bridge lost");
  };
  auto starting = needs_.bridge->startChildBridge(std::move(handlers));
  const core::Result<> started = co_await starting;
  if (!*alive || started.ok()) co_return;
  KQLog::error("直播扩展窗口连接主进程失败: " + started.errorMessage);
  if (needs_.snack) needs_.snack(shell::trKey("直播扩展窗口连接失败"));
  core::launch(closeWindow(false, false), "live extension failed start");
}

// ---- closing ----

QCoro::Task<void> LiveExtensionWindowPageState::closeWindow(bool notifyMain, bool confirm) {
  const auto alive = alive_;
  if (closing_) co_return;
  const std::string window = std::to_string(windowId_);
  if (confirm) {
    if (closeConfirmationShowing_) co_return;
    closeConfirmationShowing_ = true;
    KQLog::info("直播扩展窗口开始显示关闭确认框 window=" + window);
    bool confirmed = false;
    if (needs_.confirmClose) {
      auto asking = needs_.confirmClose();
      confirmed = co_await std::move(asking);
      if (!*alive) co_return;
    }
    KQLog::info("直播扩展窗口关闭确认完成 window=" + window + " confirmed=" + (confirmed ? "true" : "false"));
    closeConfirmationShowing_ = false;
    if (!confirmed || closing_) co_return;
  }
  const bool notify = notifyMain && bridgeReady_;
  sizeSaveTimer_.cancel();
  if (needs_.saveWindowSize) needs_.saveWindowSize();
  closing_ = true;
  bridgeReady_ = false;
  commands_.stop();
  if (notify) {
    auto telling = core::awaitAtMost(needs_.bridge->sendChildCommand("close"), kCloseNoticeWait,
                                     "live extension close notice");
    const std::optional<core::Result<Json>> told = co_await std::move(telling);
    if (!*alive) co_return;
    if (!told || !told->ok())
      KQLog::warn("通知主进程关闭直播扩展窗口失败，继续本地退出: " + (told ? told->errorMessage : std::string("timed out")));
  }
  auto ending = closeLocalWindowProcess();
  co_await std::move(ending);
}

namespace live_extension_window_page_state {

// The bridge's close as an answer a wait can be bounded on.
QCoro::Task<bool> closedChildBridge(LiveExtensionChildBridge* bridge) {
  auto closing = bridge->closeChildBridge();
  co_await std::move(closing);
  co_return true;
}

}  // namespace live_extension_window_page_state

QCoro::Task<void> LiveExtensionWindowPageState::closeLocalWindowProcess() {
  const auto alive = alive_;
  auto end = needs_.closeProcess;
  closeWatchdog_ = core::Clock::instance().singleShot(kCloseWatchdog, this, [end] {
    if (end) end();
  });
  if (needs_.bridge) {
    auto closing = core::awaitAtMost(live_extension_window_page_state::closedChildBridge(needs_.bridge),
                                     kBridgeCloseWait, "live extension bridge close");
    const std::optional<bool> closed = co_await std::move(closing);
    if (!*alive) co_return;
    if (!closed) KQLog::warn("关闭直播扩展窗口控制桥失败: timed out");
  }
  closeWatchdog_.cancel();
  if (end) end();
}

void LiveExtensionWindowPageState::onWindowClose() {
  KQLog::info("直播扩展窗口收到系统关闭事件 window=" + std::to_string(windowId_));
  core::launch(closeWindow(true, true), "live extension window close");
}

void LiveExtensionWindowPageState::onWindowResized() {
  if (closing_) return;
  sizeSaveTimer_.cancel();
  sizeSaveTimer_ = core::Clock::instance().singleShot(kSizeSaveDelay, this, [this] {
    if (!closing_ && needs_.saveWindowSize) needs_.saveWindowSize();
  });
}

// ---- messages ----

QCoro::Task<void> LiveExtensionWindowPageState::handleMainMessage(Json message) {
  const std::string type = core::json::stringOr(message, "type");
  if (type == "cancelFocusStream") {
    if (const auto id = intAt(message, "focusRequestId"); id && *id > latestMainStreamFocusRequestId_)
      latestMainStreamFocusRequestId_ = *id;
  } else if (type == "focus") {
    core::launch(handleFocusMessageFromMain(std::move(message)), "live extension focus");
  } else if (type == "syncScene") {
    core::launch(applyMainSceneMessage(std::move(message)), "live extension scene sync");
  } else if (type == "requestClose") {
    // The window comes forward; while the user's own question shows, that is all.
    const auto alive = alive_;
    auto focusing = focusWindowFromMain(true);
    const bool temporary = co_await focusing;
    if (!*alive) co_return;
    restoreTemporaryAlwaysOnTop(temporary);
    core::launch(closeWindow(true, true), "live extension close request");
  } else if (type == "initialize") {
    applySnapshot(message);
    bridgeReady_ = true;
    pipeName_ = textAt(message, "pipeName");
    mainSceneTextureId_ = intAt(message, "sceneTextureId").value_or(-1);
    const auto alive = alive_;
    if (!pipeName_.isEmpty() && mainSceneTextureId_ > 0) {
      auto connecting = connectRenderScene(pipeName_, mainSceneTextureId_);
      co_await connecting;
      if (!*alive) co_return;
    }
    commands_.startStatusPoll();
  } else if (type == "state") {
    applySnapshot(message);
  }
}

QCoro::Task<void> LiveExtensionWindowPageState::handleFocusMessageFromMain(Json message) {
  const auto id = intAt(message, "focusRequestId");
  if (id && *id < latestMainStreamFocusRequestId_) co_return;
  if (id) latestMainStreamFocusRequestId_ = *id;
  const auto alive = alive_;
  auto applying = applyMainSceneMessage(message);
  co_await applying;
  if (!*alive) co_return;
  if (id && latestMainStreamFocusRequestId_ != *id) co_return;
  auto focusing = focusWindowFromMain(false);
  co_await focusing;
}

QCoro::Task<void> LiveExtensionWindowPageState::applyMainSceneMessage(Json message) {
  if (const Json* snapshot = core::json::member(message, "snapshot"); snapshot && snapshot->is_object())
    applySnapshot(*snapshot);
  const Json* pipeValue = core::json::member(message, "pipeName");
  const QString pipe = pipeValue && pipeValue->is_string() ? QString::fromStdString(pipeValue->get<std::string>()) : pipeName_;
  const auto texture = intAt(message, "sceneTextureId");
  if (!texture || *texture <= 0) co_return;
  if (*texture == mainSceneTextureId_ && pipe == pipeName_) co_return;
  pipeName_ = pipe;
  mainSceneTextureId_ = *texture;
  auto connecting = connectRenderScene(pipe, *texture);
  co_await connecting;
}

QCoro::Task<bool> LiveExtensionWindowPageState::focusWindowFromMain(bool keepAlwaysOnTop) {
  bool temporary = false;
  const auto alive = alive_;
  if (needs_.window) {
    needs_.window->showNormalAndRaise();
    if (!needs_.window->isAlwaysOnTop()) {
      needs_.window->setAlwaysOnTop(true);
      temporary = true;
    }
    needs_.window->focus();
    co_await core::sleepFor(kFocusSettle);
    if (!*alive) co_return false;
    needs_.window->focus();
  }
  KQLog::info("直播扩展窗口已置前 window=" + std::to_string(windowId_) + " keepAlwaysOnTop=" +
              (keepAlwaysOnTop ? "true" : "false") + " temporary=" + (temporary ? "true" : "false"));
  if (!keepAlwaysOnTop) restoreTemporaryAlwaysOnTop(temporary);
  co_return temporary;
}

void LiveExtensionWindowPageState::restoreTemporaryAlwaysOnTop(bool temporary) {
  if (!temporary || !needs_.window) return;
  needs_.window->setAlwaysOnTop(false);
  needs_.window->focus();
}

// ---- snapshot ----

void LiveExtensionWindowPageState::applySnapshot(const Json& snapshot) {
  applyMainWindowAppearance(snapshot);
  if (const auto layout = intAt(snapshot, "layoutType"); layout && *layout >= 0 && *layout < kLayoutCount)
    layoutType.set(int(*layout));
  if (const auto page = intAt(snapshot, "page"); page && *page >= 0 && *page <= INT32_MAX) currentPage.set(int(*page));
  if (const auto base = intAt(snapshot, "basePosition"); base && *base >= 0 && *base <= INT32_MAX)
    basePosition.set(int(*base));
  currentPageSharing.set(isTrue(snapshot, "pageSharing"));
  sharedPagesByLayout.set(sharedPages(core::json::member(snapshot, "sharedPagesByLayout")));
  showPtzOverlayJoystick.set(isTrue(snapshot, "showPtzOverlayJoystick"));
  if (!showPtzOverlayJoystick.value()) {
    activePtzLocalIndex = -1;
    hoveredPtzLocalIndex.set(-1);
    ptzDirection.set(0);
  }
  if (const auto direction = intAt(snapshot, "ptzDirection");
      activePtzLocalIndex >= 0 && direction && *direction >= 0 && *direction <= 4)
    ptzDirection.set(int(*direction));
  if (const Json* selected = core::json::member(snapshot, "selectedLocalIndices"); selected && selected->is_array()) {
    std::vector<int> items;
    for (const auto& entry : *selected)
      if (const auto index = core::json::exactInt(entry); index && *index >= 0 && *index < kCells) items.push_back(int(*index));
    selectedItems.set(std::move(items));
  }
  const Json* cells = core::json::member(snapshot, "cells");
  if (!cells || !cells->is_array()) return;
  applyCells(*cells);
}

void LiveExtensionWindowPageState::applyCells(const Json& cells) {
  titles.clear();
  resolutionOptions.clear();
  std::map<int, int> timedOut;
  std::map<int, QString> waiting;
  std::set<int> reconnecting;
  std::vector<int64_t> textures(kCells, -1);
  std::set<int64_t> live;
  const Json empty = Json::object();
  for (int i = 0; i < kCells; ++i) {
    const Json& cell = size_t(i) < cells.size() && cells[size_t(i)].is_object() ? cells[size_t(i)] : empty;
    const int64_t texture = intAt(cell, "textureId").value_or(-1);
    textures[size_t(i)] = texture;
    cellDeviceIds[size_t(i)] = textAt(cell, "deviceId").toStdString();
    cellChannels[size_t(i)] = int(std::clamp<int64_t>(intAt(cell, "channel").value_or(-1), -1, INT32_MAX));
    cellIsNvr[size_t(i)] = isTrue(cell, "isNvr");
    cellPtzHorizontal[size_t(i)] = isTrue(cell, "ptzHorizontal");
    cellPtzVertical[size_t(i)] = isTrue(cell, "ptzVertical");
    cellTitles[size_t(i)] = textAt(cell, "title");
    if (isTrue(cell, "waiting") && !textAt(cell, "waitingReason").isEmpty()) {
      waiting[i] = textAt(cell, "waitingReason");
      if (isTrue(cell, "reconnecting")) reconnecting.insert(i);
    }
    if (texture > 0) {
      live.insert(texture);
      auto& slot = controlStates_[texture];
      if (!slot) slot = std::make_shared<player_binding::VideoControlState>();
      auto& state = *slot;
      state.isPlaying.set(isTrue(cell, "isPlaying"));
      state.isListening.set(isTrue(cell, "isListening"));
      state.isDeviceTalkOnly.set(isTrue(cell, "isDeviceTalkOnly"));
      state.isOpeningTalk.set(isTrue(cell, "isOpeningTalk"));
      state.isRecording.set(isTrue(cell, "isRecording"));
      state.isNvr = isTrue(cell, "isNvr");
      const Json* listenable = core::json::member(cell, "isListeningEnable");
      state.isListeningEnable.set(!(listenable && listenable->is_boolean() && !listenable->get<bool>()));
      // The main window's sliders go to 150: a cell above 100 keeps its volume here.
      state.audioVolume.set(volumeAt(cell, "audioVolume", kMaxVolume));
      state.audioInputVolume.set(volumeAt(cell, "audioInputVolume", kMaxVolume));
      const Json* talking = core::json::member(cell, "isTalking");
      state.isTalking.set(talking && talking->is_boolean() ? std::optional<bool>(talking->get<bool>()) : std::nullopt);
      state.deviceTalkWarningMessage.set(textAt(cell, "deviceTalkWarningMessage"));
      state.recordingTime.set(int(std::clamp<int64_t>(intAt(cell, "recordingTime").value_or(0), 0, INT32_MAX)));
      state.did.set(textAt(cell, "deviceId"));
      state.channel.set(cellChannels[size_t(i)]);
      if (const auto resolution = intAt(cell, "resolutionId"); resolution && *resolution >= 0 && *resolution < kResolutionCount)
        state.resolution.set(player_binding::VideoResolutionLayout(int(*resolution)));
      titles[texture] = textAt(cell, "title");
      if (const Json* options = core::json::member(cell, "resolutionOptions"); options && options->is_array()) {
        std::vector<player_binding::VideoResolutionLayout> list;
        for (const auto& option : *options)
          if (const auto id = core::json::exactInt(option); id && *id >= 0 && *id < kResolutionCount)
            list.push_back(player_binding::VideoResolutionLayout(int(*id)));
        resolutionOptions[texture] = std::move(list);
      }
      if (const auto timed = intAt(cell, "timedOut"); timed && *timed >= 0 && *timed <= INT32_MAX) timedOut[i] = int(*timed);
    } else if (i == activePtzLocalIndex) {
      activePtzLocalIndex = -1;
      ptzDirection.set(0);
    }
  }
  for (auto it = controlStates_.begin(); it != controlStates_.end();) {
    if (live.count(it->first)) {
      ++it;
    } else {
      it = controlStates_.erase(it);
    }
  }
  timedOutStates.set(std::move(timedOut));
  waitingReasons.set(std::move(waiting));
  reconnectingCells.set(std::move(reconnecting));
  textureIds.set(std::move(textures));
  textureIds.refresh();
  controlStatesRevision.set(controlStatesRevision.value() + 1);
}

void LiveExtensionWindowPageState::applyMainWindowAppearance(const Json& snapshot) {
  const Json* value = core::json::member(snapshot, "appearance");
  if (!value) return;
  const auto appearance = shell::LiveExtensionAppearanceSnapshot::fromMap(*value);
  if (!appearance) return;
  if (appearance->locale && shell::AppTranslationService::currentLocale() != appearance->locale) {
    shell::AppTranslationService::setCurrentLocale(appearance->locale);
    // Every view of the window sets its texts again, at every change of the main window's.
    shell::retranslateAllWindows();
    updateLocalizedWindowTitle();
  }
  auto* theme = core::Locator::global().tryFind<shell::AppThemeController>();
  if (!theme) return;
  if (appearance->primaryColor && *appearance->primaryColor != theme->brandTheme.value().primaryColor)
    theme->setBrandTheme(shell::AppBrandTheme{*appearance->primaryColor});
  if (appearance->themeMode && *appearance->themeMode < 3 &&
      *appearance->themeMode != static_cast<int>(theme->themeMode.value()))
    (void)theme->setThemeMode(static_cast<shell::AppThemeMode>(*appearance->themeMode));  // a refused store still applies
}

void LiveExtensionWindowPageState::updateLocalizedWindowTitle() {
  if (needs_.window) needs_.window->setTitle(shell::trKey("直播扩展窗口") + QStringLiteral(" %1").arg(windowId_));
}

// ---- scene and cells ----

void LiveExtensionWindowPageState::followScene(const Json& message) {
  const auto texture = intAt(message, "sceneTextureId");
  if (!texture || *texture <= 0) return;
  const Json* pipeValue = core::json::member(message, "pipeName");
  const QString pipe = pipeValue && pipeValue->is_string() ? QString::fromStdString(pipeValue->get<std::string>()) : pipeName_;
  pipeName_ = pipe;
  mainSceneTextureId_ = *texture;
  core::launch(connectRenderScene(pipe, *texture), "live extension scene connect");
}

QCoro::Task<void> LiveExtensionWindowPageState::connectRenderScene(QString pipeName, int64_t sceneTextureId) {
  if (pipeName.isEmpty() || sceneTextureId <= 0 || !needs_.connectScene) co_return;
  // One connection at a time, in the order asked.
  auto step = sceneConnectTail_.run([this, alive = alive_, pipeName, sceneTextureId]() -> QCoro::Task<void> {
    if (!*alive) co_return;
    compositeTextureId.set(-1);
    textureTransport.set(LiveExtensionTextureTransport::detecting);
    auto connecting = needs_.connectScene(pipeName, sceneTextureId);
    co_await connecting;
  });
  co_await step;
}

void LiveExtensionWindowPageState::onPipEvent(const std::string& text) {
  const auto value = decodeJson(text);
  if (!value) return;
  const std::string message = core::json::stringOr(*value, "message");
  if (message == "VideoTextureOK") {
    compositeTextureId.set(intAt(*value, "texture_id").value_or(-1));
    const std::string transport = core::json::stringOr(*value, "transport");
    textureTransport.set(parseLiveExtensionTextureTransport(transport));
    KQLog::info("[LiveExtensionD3D11][Lumo] 直播扩展窗口纹理已注册 textureId=" + std::to_string(compositeTextureId.value()) +
                " transport=" + transport);
  } else if (message == "VideoTextureChanged") {
    compositeTextureId.set(-1);
    textureTransport.set(LiveExtensionTextureTransport::detecting);
  }
}

void LiveExtensionWindowPageState::selectCell(int pageIndex) {
  const int local = localIndexOfPageIndex(pageIndex);
  if (local < 0) return;
  const int64_t texture = textureIds.value()[size_t(local)];
  const std::string& device = cellDeviceIds[size_t(local)];
  if (device.empty() && texture < 1) return;
  std::vector<int> selection;
  if (!device.empty() && !cellIsNvr[size_t(local)]) {
    for (int i = 0; i < kCells; ++i)
      if (cellDeviceIds[size_t(i)] == device && !cellIsNvr[size_t(i)]) selection.push_back(i);
  } else {
    selection.push_back(local);
  }
  selectedItems.set(selection);
  Json data{{"localIndex", local}};
  if (texture > 0) data["textureId"] = texture;
  commands_.sendWithoutWaiting("select", std::move(data), [this](const Json& reply) {
    const Json* list = core::json::member(reply, "selectedLocalIndices");
    if (!list || !list->is_array()) return;
    std::vector<int> items;
    for (const auto& entry : *list)
      if (const auto index = core::json::exactInt(entry); index && *index >= 0 && *index < kCells) items.push_back(int(*index));
    selectedItems.set(std::move(items));
  });
}

void LiveExtensionWindowPageState::swapCells(int pageIndexA, int pageIndexB) {
  const int a = localIndexOfPageIndex(pageIndexA), b = localIndexOfPageIndex(pageIndexB);
  if (a < 0 || b < 0) return;
  commands_.sendWithoutWaiting("swap", Json{{"sourceLocalIndex", a}, {"targetLocalIndex", b}});
}

void LiveExtensionWindowPageState::sendPtzDirection(int localIndex, int direction) {
  if (localIndex < 0 || localIndex >= kCells) return;
  if (direction != 0 && activePtzLocalIndex >= 0 && activePtzLocalIndex != localIndex)
    commands_.sendWithoutWaiting("ptzOverlay", Json{{"localIndex", activePtzLocalIndex}, {"direction", 0}});
  activePtzLocalIndex = direction == 0 ? -1 : localIndex;
  ptzDirection.set(direction);
  commands_.sendWithoutWaiting("ptzOverlay", Json{{"localIndex", localIndex}, {"direction", direction}});
}

void LiveExtensionWindowPageState::leavePtzOverlayCell(int localIndex) {
  if (hoveredPtzLocalIndex.value() == localIndex) hoveredPtzLocalIndex.set(-1);
  if (activePtzLocalIndex == localIndex) sendPtzDirection(localIndex, 0);
}

void LiveExtensionWindowPageState::retryReconnect(int localIndex) {
  if (localIndex < 0 || localIndex >= kCells || !reconnectingCells.value().contains(localIndex)) return;
  commands_.sendWithoutWaiting("retryReconnect", Json{{"localIndex", localIndex}});
}

void LiveExtensionWindowPageState::setIndexVisibility(bool visible) {
  showIndex.set(visible);
  showLocalIndex.set(visible && !showGlobalIndex.value());
}

void LiveExtensionWindowPageState::setGlobalIndexMode(bool global) {
  showGlobalIndex.set(global);
  showLocalIndex.set(showIndex.value().value_or(true) ? !global : false);
}

}  // namespace live_extension
