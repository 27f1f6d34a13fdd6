#include "live_extension/service/window_closing.h"

#include "core/clock.h"
#include "core/coro.h"
#include "live_extension/service/window_ranges.h"
#include "logging/kq_log.h"

namespace live_extension {

namespace {

constexpr std::chrono::milliseconds kProcessPoll{10};

// Completes once `process` ended or `limit` passed: true when it ended.
QCoro::Task<bool> waitForExit(std::shared_ptr<ChildProcess> process, std::chrono::milliseconds limit) {
  const auto deadline = core::Clock::instance().monotonic() + limit;
  while (process->running() && core::Clock::instance().monotonic() < deadline) co_await core::sleepFor(kProcessPoll);
  co_return !process->running();
}

}  // namespace

void WindowClosing::closeUnusedConnection(const ExtensionWindowPtr& window) {
  if (window->connection) window->connection->sendEvent("shutdown");
  auto& connections = needs_.windows.connections;
  if (const auto it = connections.find(window->context->windowId()); it != connections.end() && it->second == window)
    connections.erase(it);
  core::launch(endWindow(window), "live extension unused window close");
}

QCoro::Task<void> WindowClosing::endWindow(ExtensionWindowPtr window) {
  const auto alive = needs_.alive;
  auto contextClosing = closeContext(window);
  co_await contextClosing;
  if (window->process && window->process->running()) {
    auto exiting = waitForExit(window->process, kExitGrace);
    const bool exited = co_await exiting;
    if (!exited) window->process->kill();
  }
  if (*alive && window->connection) window->connection->dispose();
}

void WindowClosing::onConnectionClosed(const ExtensionWindowPtr& window) {
  const int id = window->context->windowId();
  auto& connections = needs_.windows.connections;
  if (const auto it = connections.find(id); it != connections.end() && it->second == window) connections.erase(it);
  needs_.refreshWindowSummaries();
  if (window->context->closing) return;
  needs_.windows.suppressAutomaticReconnect(*window);
  std::string devices;
  for (const auto& device : window->context->trackedDeviceIds()) devices += (devices.empty() ? "" : ",") + device;
  KQLog::warn("直播扩展窗口控制桥意外断开，已阻止所属设备自动重开 window=" + std::to_string(id) + " devices=" + devices);
  core::launch(closeContext(window), "live extension window close");
}

QCoro::Task<void> WindowClosing::closeContext(ExtensionWindowPtr window) {
  auto& context = *window->context;
  if (context.closing) co_return;
  context.closing = true;
  needs_.refreshWindowSummaries();
  const auto alive = needs_.alive;
  const LiveExtensionWindowSceneSource source{context.windowId(), context.basePosition(), kWindowCapacity,
                                              context.layoutType, context.page};
  const auto handlers = closingHandlers_;
  for (const auto& handler : handlers) {
    try {
      auto running = handler(source);
      co_await running;
    } catch (const std::exception& error) {
      KQLog::error("扩展窗口关闭前释放外部资源失败 window=" + std::to_string(context.windowId()) + ": " + error.what());
    }
    if (!*alive) co_return;
  }
  auto subWindows = std::move(window->subWindows);
  window->subWindows.clear();
  for (auto& [process, lease] : subWindows) {
    process->onExit = nullptr;
    process->terminate();
    if (lease.release) lease.release();
  }
  // Held here so a later configureMain cannot pull the handler from under the await.
  if (const auto stop = needs_.mainHandlers.stopWindowStreams) {
    try {
      auto stopping = stop(context);
      co_await stopping;
    } catch (const std::exception& error) {
      KQLog::error(std::string("停止扩展窗口直播失败: ") + error.what());
    }
    if (!*alive) co_return;
  }
  if (auto lease = std::exchange(window->sceneLease, std::nullopt); lease && lease->release) lease->release();
  context.sceneTextureId = -1;
  context.clearSlots();
}

QCoro::Task<void> WindowClosing::closeAll() {
  const auto alive = needs_.alive;
  const auto windows = needs_.windows.connections;
  for (const auto& [id, window] : windows)
    if (window->connection) window->connection->sendEvent("shutdown");
  // Every window closes at once; the slowest one sets the pace.
  std::vector<QCoro::Task<void>> closing;
  for (const auto& [id, window] : windows) closing.push_back(endWindow(window));
  for (auto& task : closing) co_await task;
  if (!*alive) co_return;
  const auto pending = needs_.windows.pending;
  for (const auto& [token, launch] : pending) {
    launch->window->context->closing = true;
    if (launch->window->process) launch->window->process->terminate();
    launch->ready->set(core::Result<ExtensionWindowPtr>::failure("exiting", "application exiting"));
  }
  needs_.windows.connections.clear();
  needs_.windows.pending.clear();
  needs_.windows.manuallyClosedDeviceIds.clear();
}

}  // namespace live_extension
