/*
 * Finds the extension window for a stream or a shared page, turns it to the right page and asks it
 * to come forward. Both reveals first take a number from cancelPendingStreamFocusRequests, may
 * then wait for a new scene, and last pass the number to sendSceneToWindow, which compares it with
 * the newest. That wait can outlast this object, so the alive flag is read right after it.
 */
#include "live_extension/service/stream_reveal.h"

#include "layout_geometry/layout_geometry.h"
#include "live_extension/service/window_ranges.h"
#include "logging/kq_log.h"

namespace live_extension {

int StreamReveal::layoutPageSize(int layoutType) {
  const int cells = layout_geometry::CellsOfLayout(layoutType);
  return cells > 0 ? cells : kWindowCapacity;
}

int64_t StreamReveal::cancelPendingStreamFocusRequests() {
  const int64_t number = ++streamFocusRequestSequence_;
  for (const auto& [id, window] : needs_.windows.connections)
    if (WindowTable::isUsable(*window)) window->connection->sendEvent("cancelFocusStream", Json{{"focusRequestId", number}});
  return number;
}

bool StreamReveal::sendSceneToWindow(const ExtensionWindow& window, int64_t focusRequest, int64_t texture) {
  // The window may have closed while its scene was being replaced.
  if (!WindowTable::isUsable(window)) return false;
  Json fields{{"snapshot", needs_.stateSync.buildSnapshot(window)}, {"pipeName", needs_.pipeName}, {"sceneTextureId", texture}};
  // Only the newest request brings a window forward; an overtaken one still shows the
  // page it switched to.
  if (streamFocusRequestSequence_ != focusRequest) {
    // For example, request 1 resumes when the sequence stands at 3: its window gets the scene
    // without a focusRequestId, and the caller gets false.
    window.connection->sendEvent("syncScene", fields);
    return false;
  }
  fields["focusRequestId"] = focusRequest;
  window.connection->sendEvent("focus", fields);
  return true;
}

QCoro::Task<bool> StreamReveal::revealSelectedStream(std::string deviceId, std::optional<int> channel,
                                                     bool matchChannel, bool activeTextureOnly) {
  // Taken before the search, so a reveal that finds nothing still voids the older ones.
  const int64_t number = cancelPendingStreamFocusRequests();
  struct Candidate {
    ExtensionWindowPtr window;
    int position = 0;
    int local = 0;
    bool onPage = false;
  };
  std::optional<Candidate> best;
  bool selectionChanged = false;
  for (const ExtensionWindowPtr& window : needs_.windows.usableByBase()) {
    auto& context = *window->context;
    // The call stands left of the "or" so that it runs for each window; on the right it would be
    // skipped once one selection had changed.
    selectionChanged = context.selectStreams(deviceId, channel, matchChannel) || selectionChanged;
    const int cells = layoutPageSize(context.layoutType);
    for (const auto& [position, owner] : context.streamOwners()) {
      if (owner.deviceId != deviceId || (matchChannel && owner.channel != channel)) continue;
      const int local = context.localIndexForPosition(position);
      // Also keeps the index into textureIds below within range.
      if (local < 0 || local >= kWindowCapacity) continue;
      if (activeTextureOnly && context.textureIds()[size_t(local)] <= 1) continue;
      // With 16 cells a page, page 2 covers local 32 to 47.
      const bool onPage = local >= cells * context.page && local < cells * (context.page + 1);
      // A cell on its window's current page beats one off it; between equals the lower global
      // position wins. Position 131 on its page beats 104 off its page.
      if (!best || (onPage && !best->onPage) || (onPage == best->onPage && position < best->position))
        best = Candidate{window, position, local, onPage};
    }
  }
  // Comes before the early return, since selections may have changed, or been cleared, even where
  // no cell qualifies.
  if (selectionChanged) needs_.stateSync.scheduleStateSync();
  if (!best) co_return false;

  const int channelForLog = channel.value_or(-1);
  const auto alive = needs_.alive;
  try {
    auto& context = *best->window->context;
    // Local 40 with 16 cells a page gives page 2.
    const int targetPage = best->local / layoutPageSize(context.layoutType);
    // A window already on the page needs no new scene and is sent its present texture without a
    // wait.
    if (targetPage != context.page) {
      auto replacing = needs_.scenes.replaceRangeScene(best->window, context.layoutType, targetPage);
      const int64_t texture = co_await replacing;
      if (!*alive || texture < 1) co_return false;
    }
    if (!sendSceneToWindow(*best->window, number, context.sceneTextureId)) co_return false;
    KQLog::info("列表定位直播扩展窗口 device=" + deviceId + " channel=" + std::to_string(channelForLog) +
                " window=" + std::to_string(context.windowId()) + " position=" + std::to_string(best->position) +
                " page=" + std::to_string(targetPage));
    co_return true;
  } catch (const std::exception& error) {
    KQLog::warn("列表选择定位直播扩展窗口失败 device=" + deviceId + " channel=" + std::to_string(channelForLog) +
                ": " + error.what());
  }
  co_return false;
}

QCoro::Task<bool> StreamReveal::revealSharedPage(int basePosition, int capacity, int layoutType,
                                                 int page, int windowId) {
  const int64_t number = cancelPendingStreamFocusRequests();
  const ExtensionWindowPtr window = needs_.windows.usable(windowId);
  // The id alone is not enough: the base position and the capacity must match too, or the page
  // would refer to another range of cells.
  if (!window || window->context->basePosition() != basePosition || capacity != kWindowCapacity) co_return false;
  const std::string where =
      "window=" + std::to_string(windowId) + " layout=" + std::to_string(layoutType) + " page=" + std::to_string(page);
  const auto alive = needs_.alive;
  try {
    // Called without comparing pages first, as the layout may change along with the page.
    auto replacing = needs_.scenes.replaceRangeScene(window, layoutType, page);
    const int64_t texture = co_await replacing;
    if (!*alive || texture < 1) co_return false;
    if (!sendSceneToWindow(*window, number, texture)) co_return false;
    KQLog::info("分享管理定位直播扩展窗口 " + where);
    co_return true;
  } catch (const std::exception& error) {
    KQLog::warn("分享管理定位直播扩展窗口失败 " + where + ": " + error.what());
  }
  co_return false;
}

}  // namespace live_extension
