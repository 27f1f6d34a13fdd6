/*
 * Moves an extension window from one range scene to the next and starts child processes that show
 * the same scene. Both paths work on leases: one is acquired, the state is checked again after the
 * wait, and then the lease is either stored in the window or released. Scene replacements run
 * through one serial chain, while sub windows open outside it. A copied alive flag tells a resumed
 * coroutine whether it may still touch this object.
 */
#include "live_extension/service/window_scenes.h"

#include <algorithm>

#include "layout_geometry/layout_geometry.h"
#include "live_extension/service/window_ranges.h"
#include "logging/kq_log.h"
#include "platform/child_widget_map.h"
#include "pages/app_video_preview/sub_render_process.h"
#include "translations/tr.h"

namespace live_extension {

using pages::PageSceneConsumerType;
using pages::PageSceneKey;
using pages::PageSceneLease;

namespace {

// Rounds up, so a last, partly filled page counts: 9 cells give (64 + 8) / 9 = 8 pages. A layout
// without cells has 0 pages, which makes the caller refuse every page number.
int pageCount(int layoutType) {
  const int cells = layout_geometry::CellsOfLayout(layoutType);
  return cells > 0 ? (kWindowCapacity + cells - 1) / cells : 0;
}

}  // namespace

QCoro::Task<int64_t> WindowScenes::replaceRangeScene(ExtensionWindowPtr window, int layoutType, int page) {
  // The chained step returns nothing, so the texture id travels through this shared value. It
  // stays -1 when the step ends early.
  auto texture = std::make_shared<int64_t>(-1);
  const auto alive = needs_.alive;
  auto step = sceneReplaceTail_.run([this, alive, window, layoutType, page, texture]() -> QCoro::Task<void> {
    // The step may run long after it was queued, so the flag is read before any member is used.
    if (!*alive) co_return;
    auto replacing = replaceRangeSceneNow(window, layoutType, page);
    *texture = co_await replacing;
  });
  co_await step;
  co_return *texture;
}

// Must run inside the chain: it reads the current lease, waits, then swaps it, and two overlapping
// runs could each act on an outdated lease.
QCoro::Task<int64_t> WindowScenes::replaceRangeSceneNow(ExtensionWindowPtr window, int layoutType, int page) {
  if (!layout_geometry::IsLayoutType(layoutType) || page < 0 || page >= pageCount(layoutType)) co_return -1;
  auto& context = *window->context;
  PageSceneKey key;
  key.mode = 0;
  key.layoutType = layoutType;
  key.basePosition = context.basePosition();
  key.capacity = kWindowCapacity;
  key.page = page;
  // Asking again for the scene already shown returns its texture without acquiring a second lease.
  if (window->sceneLease && window->sceneLease->key.layoutType == layoutType &&
      window->sceneLease->key.basePosition == key.basePosition && window->sceneLease->key.page == page)
    co_return window->sceneLease->textureId;
  if (!needs_.leases) co_return -1;
  const auto alive = needs_.alive;
  auto acquiring = needs_.leases->acquire(PageSceneConsumerType::extensionWindowView, key);
  core::Result<PageSceneLease> lease = co_await acquiring;
  if (!lease.ok()) {
    KQLog::warn("直播扩展窗口场景切换失败 window=" + std::to_string(context.windowId()) + ": " + lease.errorMessage);
    co_return -1;
  }
  // The window may have begun closing during the wait. Nobody owns the fresh lease yet, so it has
  // to be given back here.
  if (!*alive || context.closing) {
    if (lease.value->release) lease.value->release();
    co_return -1;
  }
  // The new lease is in place before the old one is released, so the window is never without a
  // scene, and a failed acquire above leaves the old one untouched.
  std::optional<PageSceneLease> previous = std::exchange(window->sceneLease, *lease.value);
  context.layoutType = layoutType;
  context.page = page;
  context.sceneTextureId = lease.value->textureId;
  if (previous && previous->release) previous->release();
  co_return lease.value->textureId;
}

QCoro::Task<bool> WindowScenes::openContextSubWindow(ExtensionWindowPtr window) {
  if (!window->sceneLease || !needs_.leases) co_return false;
  const auto alive = needs_.alive;
  if (!needs_.ensureRenderPipeServer) co_return false;
  auto ensuring = needs_.ensureRenderPipeServer();
  const bool pipe = co_await ensuring;
  // The wait for the pipe server may have outlasted the lease, which is dereferenced below, so it
  // is checked a second time.
  if (!*alive || !pipe || !window->sceneLease) co_return false;
  // The number is used up even if the start fails later, so a title, label or widget map name does
  // not come back within this window.
  const int number = window->nextSubWindowSequence++;
  const int id = window->context->windowId();
  const QString title = shell::trKey("直播扩展窗口") + QStringLiteral(" %1 - ").arg(id) + shell::trKey("子渲染") +
                        QStringLiteral(" %1").arg(number);
  // The sub window holds a lease of its own on the same key, so the window can change its page
  // without taking the scene from the sub window.
  auto acquiring = needs_.leases->acquire(PageSceneConsumerType::subRenderWindow, window->sceneLease->key);
  core::Result<PageSceneLease> lease = co_await acquiring;
  if (!*alive) co_return false;
  if (!lease.ok()) {
    KQLog::error("扩展窗口开启子渲染窗口失败: " + lease.errorMessage);
    co_return false;
  }
  ChildStart start;
  start.arguments = {QStringLiteral("--sub-window"),
                     QStringLiteral("--payload=") + QString::fromStdString(pages::subRenderPayload(
                                                        {needs_.pipeName, title, lease.value->textureId}))};
  start.label = QStringLiteral("直播扩展窗口 %1 子渲染 %2").arg(id).arg(number);
  start.widgetMapName = platform::liveExtensionSubWindowWidgetMapName(id, number);
  start.startLimit = pages::SubRenderProcessLauncher::kDefaultStartLimit;
  // Copied because start is moved away on the next line and the log line still needs the label.
  const QString label = start.label;
  auto starting = needs_.launcher->start(std::move(start));
  const core::Result<std::shared_ptr<ChildProcess>> started = co_await starting;
  // A process that did start is ended when its window is already closing, and the lease goes back
  // in each of these cases.
  if (!*alive || !started.ok() || window->context->closing) {
    if (started.ok()) (*started.value)->terminate();
    if (lease.value->release) lease.value->release();
    if (!started.ok()) KQLog::error("扩展窗口开启子渲染窗口失败: " + started.errorMessage);
    co_return false;
  }
  const std::shared_ptr<ChildProcess> process = *started.value;
  KQLog::info(label.toStdString() + "进程已启动 pid=" + std::to_string(process->processId()));
  window->subWindows.emplace_back(process, *lease.value);
  // The window owns the process and the process owns this callback; a strong pointer here would
  // form a cycle that keeps both alive.
  const std::weak_ptr<ExtensionWindow> weak = window;
  process->onExit = [weak, raw = process.get()](int) {
    const ExtensionWindowPtr held = weak.lock();
    if (!held) return;
    auto& subs = held->subWindows;
    // The raw pointer serves only to find the entry. If the entry has already been removed, its
    // lease is not touched here.
    const auto it = std::find_if(subs.begin(), subs.end(), [raw](const auto& entry) { return entry.first.get() == raw; });
    if (it == subs.end()) return;
    // Copied out first, because erasing the entry destroys the lease it holds.
    PageSceneLease leaseOfSub = it->second;
    subs.erase(it);
    if (leaseOfSub.release) leaseOfSub.release();
  };
  co_return true;
}

std::optional<LiveExtensionWindowSceneSource> WindowScenes::sceneSource(int windowId) const {
  const ExtensionWindowPtr window = needs_.windows.usable(windowId);
  if (!window) return std::nullopt;
  const auto& context = *window->context;
  return LiveExtensionWindowSceneSource{context.windowId(), context.basePosition(), kWindowCapacity, context.layoutType,
                                        context.page};
}

}  // namespace live_extension
