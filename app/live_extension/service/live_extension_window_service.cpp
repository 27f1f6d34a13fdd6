#include "live_extension/service/live_extension_window_service.h"

#include <algorithm>

#include "core/coro.h"
#include "live_extension/service/window_ranges.h"
#include "shell/startup/live_extension_launch_args.h"

namespace live_extension {

LiveExtensionWindowService::LiveExtensionWindowService(LiveExtensionServiceNeeds needs)
    : needs_(std::move(needs)),
      stateSync_({windows_, mainHandlers_, this}),
      scenes_({windows_, needs_.launcher, needs_.leases, needs_.ensureRenderPipeServer, needs_.pipeName, alive_}),
      closing_({windows_, mainHandlers_, [this] { refreshWindowSummaries(); }, alive_}),
      commands_({windows_, mainHandlers_, scenes_, stateSync_, closing_, needs_.pipeName, alive_}),
      admission_({windows_, contexts_, scenes_, stateSync_, closing_, needs_.ensureRenderPipeServer, needs_.pipeName,
                  [this](ExtensionWindowPtr window, std::string command, Json arguments) {
                    return commands_.handle(std::move(window), std::move(command), std::move(arguments));
                  },
                  [this] { refreshWindowSummaries(); }, this, alive_}),
      launch_({windows_, contexts_, admission_, closing_, routingTail_, operationInProgress_, needs_.launcher,
               needs_.expandLiveSources, needs_.memoryStatus, needs_.ask, needs_.snack, needs_.appearanceArgument,
               [this] { rebuildContexts(); }, [this] { refreshWindowSummaries(); }, this, alive_}),
      routing_({windows_, mainHandlers_, launch_, closing_, stateSync_, routingTail_, operationInProgress_, needs_.snack,
                [this] { return isChild(); }, this, alive_}),
      reveal_({windows_, scenes_, stateSync_, needs_.pipeName, alive_}) {
  contexts_.scheduleStateSync = [this] { scheduleStateSync(); };
  summaries_.listen(this, [this](const std::vector<pages::LiveExtensionWindowSummary>&) { windowChanges_.notify(); });
  operationInProgress_.listen(this, [this](const bool&) { windowChanges_.notify(); });
}

LiveExtensionWindowService::~LiveExtensionWindowService() {
  *alive_ = false;
  stateSync_.cancel();
  for (auto& [id, window] : windows_.connections)
    if (window->connection) window->connection->dispose();
}

void LiveExtensionWindowService::rebuildContexts() {
  auto sync = std::move(contexts_.scheduleStateSync);
  contexts_ = pages::LiveExtensionContexts(windows_.primaryCellCount);
  contexts_.scheduleStateSync = std::move(sync);
  for (const auto& [id, window] : windows_.connections) contexts_.addConnected(window->context);
  for (const auto& [token, pending] : windows_.pending) contexts_.addPending(pending->window->context);
}

void LiveExtensionWindowService::refreshWindowSummaries() {
  rebuildContexts();
  // The windows' loopback port listens only while a window launches or is connected.
  if (windows_.connections.empty() && windows_.pending.empty()) admission_.closeServer();
  std::vector<pages::LiveExtensionWindowSummary> list;
  for (const auto& [id, window] : windows_.connections)
    if (WindowTable::isUsable(*window)) list.push_back({id, window->context->basePosition()});
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.basePosition < b.basePosition; });
  summaries_.assign(std::move(list));
}

// ---- creation ----

void LiveExtensionWindowService::configureMain(pages::LiveExtensionMainHandlers handlers) {
  mainHandlers_ = std::move(handlers);
  windows_.primaryCellCount = 64;
}

bool LiveExtensionWindowService::canCreateExtensionWindow() const {
  if (isChild() || operationInProgress_.value()) return false;
  return takeAvailableWindowId(windows_.windowIdsInUse(), windows_.primaryCellCount) &&
         nextAvailableBasePosition(windows_.allContexts(), windows_.primaryCellCount);
}

QCoro::Task<bool> LiveExtensionWindowService::createExtensionWindow() {
  if (!canCreateExtensionWindow()) co_return false;
  auto creating = launch_.createExtensionWindow();
  co_return co_await creating;
}

// ---- routing and reveal ----

QCoro::Task<bool> LiveExtensionWindowService::routePreview(pages::LiveExtensionPreviewRequest request) {
  return routing_.routePreview(std::move(request));
}

QCoro::Task<bool> LiveExtensionWindowService::revealStream(std::string deviceId, std::optional<int> channel) {
  const bool matchChannel = channel.has_value();
  return reveal_.revealSelectedStream(std::move(deviceId), channel, matchChannel, false);
}

QCoro::Task<bool> LiveExtensionWindowService::revealSelectedStream(std::string deviceId, std::optional<int> channel,
                                                                   bool matchChannel, bool activeTextureOnly) {
  return reveal_.revealSelectedStream(std::move(deviceId), channel, matchChannel, activeTextureOnly);
}

int64_t LiveExtensionWindowService::cancelPendingStreamFocusRequests() {
  return reveal_.cancelPendingStreamFocusRequests();
}

QCoro::Task<bool> LiveExtensionWindowService::revealSharedPage(int basePosition, int capacity, int layoutType,
                                                               int page, int windowId) {
  return reveal_.revealSharedPage(basePosition, capacity, layoutType, page, windowId);
}

std::optional<LiveExtensionWindowSceneSource> LiveExtensionWindowService::getWindowSceneSource(int windowId) const {
  return scenes_.sceneSource(windowId);
}

// ---- sync and queries ----

void LiveExtensionWindowService::scheduleStateSync() { stateSync_.scheduleStateSync(); }

bool LiveExtensionWindowService::hasOpenExtensionWindows() const {
  return std::any_of(windows_.connections.begin(), windows_.connections.end(),
                     [](const auto& entry) { return WindowTable::isUsable(*entry.second); });
}

void LiveExtensionWindowService::focusExtensionWindow(int windowId) {
  if (const ExtensionWindowPtr window = windows_.usable(windowId)) window->connection->sendEvent("focus");
}

void LiveExtensionWindowService::allowExtensionWindowForManualPreview(const std::string& deviceId) {
  windows_.allowManualPreview(deviceId);
}

bool LiveExtensionWindowService::isAutomaticReconnectSuppressed(const std::string& deviceId) const {
  return windows_.isAutomaticReconnectSuppressed(deviceId);
}

// ---- closing ----

QCoro::Task<bool> LiveExtensionWindowService::requestCloseExtensionWindow(int windowId) {
  const ExtensionWindowPtr window = windows_.usable(windowId);
  if (!window) co_return false;
  window->connection->sendEvent("requestClose");
  co_return true;
}

// ---- the render pipe and sub render windows ----

QCoro::Task<bool> LiveExtensionWindowService::ensureRenderPipeServer() {
  if (!needs_.ensureRenderPipeServer) co_return false;
  auto serving = needs_.ensureRenderPipeServer();
  const bool served = co_await serving;
  co_return served;
}

QCoro::Task<core::Result<QProcess*>> LiveExtensionWindowService::launchSubRenderProcess(
    std::string payload, QString label, std::chrono::milliseconds timeout) {
  if (!needs_.launchSubRenderProcess)
    co_return core::Result<QProcess*>::failure("start", "no sub render window launcher");
  auto launching = needs_.launchSubRenderProcess(std::move(payload), std::move(label), timeout);
  core::Result<QProcess*> launched = co_await launching;
  co_return launched;
}

void LiveExtensionWindowService::closeAllForApplicationExit() {
  core::launch(closeAllExtensionWindows(), "close live extension windows");
}

QCoro::Task<void> LiveExtensionWindowService::closeAllExtensionWindows() {
  const auto alive = alive_;
  stateSync_.cancel();
  auto closing = closing_.closeAll();
  co_await closing;
  if (!*alive) co_return;
  launch_.forgetCreationDeclined();
  refreshWindowSummaries();
  operationInProgress_.set(false);
  admission_.closeServer();
}

void LiveExtensionWindowService::setChildLaunchArgs(const shell::LiveExtensionLaunchArgs& args) {
  childBridge_.setLaunchArgs({args.port, args.token, args.windowId});
}

}  // namespace live_extension
