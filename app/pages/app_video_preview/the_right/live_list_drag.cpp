/*
 * Publishes the payload of a dragged live view and decides on each pointer move whether the drag
 * is offered to the cross-window service. `begin` must come first, since `update` does nothing
 * without an active payload, and `end` clears it. The started flag sits in a shared block, so a
 * new drag can swap the block and a late reply to an old call changes nothing in it.
 */
#include "pages/app_video_preview/the_right/live_list_drag.h"

#include <QGuiApplication>
#include <QScreen>

#include "core/clock.h"
#include "core/coro.h"
#include "pages/app_video_preview/standins/live_page_other_services.h"

namespace pages {

void LiveListDrag::begin(LivePreviewDragPayload payload) {
  active_ = payload;
  // A call still outstanding from an earlier drag no longer holds this one back.
  outstanding_ = std::make_shared<Outstanding>();
  lastProbeAt_.reset();
  if (sources_.published) sources_.published->set(std::move(payload));
}

void LiveListDrag::update(QPoint globalPosition) {
  if (!active_ || outstanding_->started) return;
  if (!sources_.hasOpenExtensionWindows || !sources_.hasOpenExtensionWindows()) return;
  const auto size = sources_.screenSize ? sources_.screenSize() : std::nullopt;
  if (!size) return;
  const int x = globalPosition.x();
  const int y = globalPosition.y();
  const bool atEdge = x <= kEdge || y <= kEdge || x >= size->width() - kEdge || y >= size->height() - kEdge;
  const auto now = core::Clock::instance().monotonic();
  // With a screen 1920 wide, x = 1918 counts as the edge and skips the wait; x = 1917 in
  // mid-height waits for the interval.
  if (!atEdge && lastProbeAt_ && now - *lastProbeAt_ < kProbeInterval) return;
  if (!sources_.crossWindow) return;
  lastProbeAt_ = now;
  auto outstanding = outstanding_;
  outstanding->started = true;
  auto call = sources_.crossWindow->startDrag(active_->toMap(), !atEdge);
  // Task and flag are parameters because the coroutine's frame keeps those, while captures would
  // die with the temporary lambda.
  core::launch(
      [](QCoro::Task<bool> pending, std::shared_ptr<Outstanding> flag) -> QCoro::Task<void> {
        try {
          (void)co_await std::move(pending);
        } catch (...) {
          // Cleared on failure too, or this drag could never probe again.
          flag->started = false;
          throw;
        }
        flag->started = false;
      }(std::move(call), outstanding),
      "live drag between windows");
}

void LiveListDrag::end() {
  active_.reset();
  if (sources_.published) sources_.published->set(std::nullopt);
}

std::optional<QSize> LiveListDrag::firstScreenSize() {
  const auto screens = QGuiApplication::screens();
  if (screens.isEmpty() || screens.first() == nullptr) return std::nullopt;
  return screens.first()->geometry().size();
}

}  // namespace pages
