/*
 * Moves the window, or one of its cells, into full screen and back. Entering a cell stores the
 * present layout and page, asks the main window for the single layout, and changes the window once
 * the reply succeeds. Each way back goes through restoreCellFullscreenLayout, which takes the
 * stored pair and so asks just once. Code after a wait checks the alive flag before it touches
 * members.
 */
#include "live_extension/page/extension_fullscreen.h"

#include <QtCore/qnamespace.h>
#include <algorithm>
#include <utility>

#include "core/coro.h"
#include "live_extension/page/extension_json_fields.h"
#include "translations/tr.h"

namespace live_extension {

ExtensionFullscreen::ExtensionFullscreen(FullscreenNeeds needs) : needs_(std::move(needs)) {}

ExtensionFullscreen::~ExtensionFullscreen() { *alive_ = false; }

QCoro::Task<void> ExtensionFullscreen::toggleWindowFullscreen() {
  if (needs_.window && needs_.window->isFullScreen()) {
    auto leaving = exitFullscreen();
    co_await std::move(leaving);
    co_return;
  }
  if (needs_.window) needs_.window->setFullScreen(true);
  needs_.showFullscreenControls.set(true);
  needs_.isWindowFullscreen.set(true);
}

QCoro::Task<void> ExtensionFullscreen::enterCellFullscreen(int64_t textureId) {
  // Ids below 1 are refused before the search, since -1 marks a cell without a stream and could
  // otherwise be found.
  if (needs_.closing() || textureId < 1) co_return;
  const auto& textures = needs_.textureIds.value();
  const auto found = std::find(textures.begin(), textures.end(), textureId);
  if (found == textures.end()) co_return;
  const int local = int(found - textures.begin());
  // A second cell entered from the single layout must not overwrite the pair: from layout 3, page
  // 1, it stays 3 and 1.
  if (!layoutBeforeCellFullscreen_ || !pageBeforeCellFullscreen_) {
    layoutBeforeCellFullscreen_ = needs_.layoutType.value();
    pageBeforeCellFullscreen_ = needs_.currentPage.value();
  }
  const auto alive = alive_;
  // In the single layout the page number is the cell's local index, so a stream at index 5 asks
  // for page 5.
  auto sending = needs_.requestLayout(Json{{"layoutType", 0}, {"page", local}});
  const core::Result<Json> reply = co_await sending;
  if (!*alive) co_return;
  if (!reply.ok() || !isTrue(*reply.value, "success")) {
    layoutBeforeCellFullscreen_.reset();
    pageBeforeCellFullscreen_.reset();
    if (needs_.snack) needs_.snack(shell::trKey("进入全屏失败"));
    co_return;
  }
  needs_.applySceneResponse(reply);
  if (needs_.window) needs_.window->setFullScreen(true);
  needs_.showFullscreenControls.set(true);
  needs_.isWindowFullscreen.set(true);
}

QCoro::Task<void> ExtensionFullscreen::restoreCellFullscreenLayout() {
  // Both values are taken before the wait. When exitFullscreen later takes the window out of full
  // screen, onWindowLeaveFullScreen finds nothing stored and sends no second request.
  const auto layout = std::exchange(layoutBeforeCellFullscreen_, std::nullopt);
  const auto page = std::exchange(pageBeforeCellFullscreen_, std::nullopt);
  if (!layout || !page || needs_.closing()) co_return;
  const auto alive = alive_;
  auto sending = needs_.requestLayout(Json{{"layoutType", *layout}, {"page", *page}});
  const core::Result<Json> reply = co_await sending;
  if (*alive) needs_.applySceneResponse(reply);
}

QCoro::Task<void> ExtensionFullscreen::exitFullscreen() {
  const auto alive = alive_;
  auto restoring = restoreCellFullscreenLayout();
  co_await std::move(restoring);
  if (!*alive) co_return;
  // The window is left after the layout request has been answered, whether or not that succeeded.
  if (needs_.window && needs_.window->isFullScreen()) needs_.window->setFullScreen(false);
  needs_.showFullscreenControls.set(true);
  needs_.isWindowFullscreen.set(false);
}

void ExtensionFullscreen::onWindowEnterFullScreen() {
  needs_.showFullscreenControls.set(true);
  needs_.isWindowFullscreen.set(true);
}

void ExtensionFullscreen::onWindowLeaveFullScreen() {
  needs_.isWindowFullscreen.set(false);
  if (layoutBeforeCellFullscreen_ && !needs_.closing())
    core::launch(restoreCellFullscreenLayout(), "live extension full screen back");
}

bool ExtensionFullscreen::handleKeyEvent(int key, bool pressed) {
  // Any Escape press counts as used, full screen or not; a release does not.
  if (key != Qt::Key_Escape || !pressed) return false;
  core::launch(exitFullscreen(), "live extension full screen exit");
  return true;
}

}  // namespace live_extension
