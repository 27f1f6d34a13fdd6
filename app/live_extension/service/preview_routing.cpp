/*
 * Handles a preview request in two stages. routePreview refuses what can be judged at once and
 * queues the rest on the routing chain; routePreviewLocked then picks or opens a window in its
 * turn and hands it to the startPreview handler through startPreviewWithinLimit. The shared alive
 * flag is read after the waits, because this object may be gone when a coroutine resumes. Failed
 * starts are counted and announced together by a timer.
 */
#include "live_extension/service/preview_routing.h"

#include <algorithm>
#include <bit>

#include "core/coro.h"
#include "live_extension/service/window_ranges.h"
#include "logging/kq_log.h"
#include "translations/tr.h"

namespace live_extension {

void PreviewRouting::showSnack(const char* key) const {
  if (needs_.snack) needs_.snack(shell::trKey(key));
}

int PreviewRouting::requiredCells(const pages::LiveExtensionPreviewRequest& request) {
  if (request.nvrChannelMask) {
    // The mask counts while it is positive as a signed number.
    const auto mask = static_cast<int64_t>(*request.nvrChannelMask);
    // A mask of binary 1011 needs 3 cells. A mask with bit 63 set is negative as a signed number,
    // so it needs 0 and routePreview refuses it.
    return mask > 0 ? std::popcount(static_cast<uint64_t>(mask)) : 0;
  }
  return std::max(request.normalRequiredSlots, 1);
}

QCoro::Task<bool> PreviewRouting::routePreview(pages::LiveExtensionPreviewRequest request) {
  if (needs_.isChild()) co_return false;
  const int required = requiredCells(request);
  if (required <= 0 || !needs_.mainHandlers.startPreview) co_return false;
  // A positive signed mask has at most 63 set bits, so only normalRequiredSlots can exceed the
  // limit, from 65 up.
  if (required > kMaxCellsPerRequest) {
    KQLog::error("扩展窗口请求越过单窗口安全上限 device=" + request.deviceId + " required=" + std::to_string(required));
    showSnack("单次直播需要的画面数量超过扩展窗口64格安全上限");
    co_return false;
  }
  if (request.automaticReconnect && needs_.windows.isAutomaticReconnectSuppressed(request.deviceId)) {
    KQLog::info("扩展窗口忽略手动关闭后的自动重连 device=" + request.deviceId);
    co_return false;
  }
  if (!request.automaticReconnect) needs_.windows.allowManualPreview(request.deviceId);
  // The queued step returns nothing, so its answer travels through this shared flag; it stays
  // false when the step leaves early.
  auto routed = std::make_shared<bool>(false);
  // A copy of the pointer keeps the flag readable after this object is gone, when needs_ no longer
  // is.
  const auto alive = needs_.alive;
  // Queued now, in call order: a failing request answers false and frees the chain.
  auto step = needs_.routingTail.run([this, alive, routed, request = std::move(request)]() -> QCoro::Task<void> {
    if (!*alive) co_return;
    try {
      auto routing = routePreviewLocked(request);
      *routed = co_await routing;
    } catch (const std::exception& error) {
      KQLog::error(std::string("路由直播扩展窗口失败: ") + error.what());
      *routed = false;
    }
  });
  co_await step;
  co_return *alive && *routed;
}

QCoro::Task<bool> PreviewRouting::routePreviewLocked(pages::LiveExtensionPreviewRequest request) {
  const auto alive = needs_.alive;
  const std::string& device = request.deviceId;
  const bool automatic = request.automaticReconnect;
  // Asked again because the request may have waited in the chain since routePreview asked.
  if (automatic && needs_.windows.isAutomaticReconnectSuppressed(device)) co_return false;
  const int required = requiredCells(request);
  std::set<int> blocked;
  // Blocked 64, 65 and 70 with 65 allowed leaves 64 and 70 blocked.
  for (const int position : request.blockedGlobalPositions)
    if (!request.allowedSavedConflictPositions.count(position)) blocked.insert(position);

  ExtensionWindowPtr chosen;
  for (const auto& [id, window] : needs_.windows.connections) {
    if (!window->connection || !window->connection->isOpen() || window->context->closing) continue;
    // A request is not split: one window must offer all the cells it needs.
    if (window->context->availablePositionCount(blocked) < required) continue;
    // The lowest admission wins, whatever the order of the table: of 5 and 3, the window with 3 is
    // taken.
    if (!chosen || window->admission < chosen->admission) chosen = window;
  }
  bool created = false;
  if (!chosen) {
    if (automatic) co_return false;  // automatic restarts never open windows
    // Both the id and the cell range are looked up before the user is asked anything, so no
    // question is put when no window could be opened.
    if (!takeAvailableWindowId(needs_.windows.windowIdsInUse(), needs_.windows.primaryCellCount) ||
        !nextAvailableBasePosition(needs_.windows.allContexts(), needs_.windows.primaryCellCount)) {
      showSnack("已达到直播扩展窗口数量上限");
      co_return false;
    }
    auto confirming = needs_.launch.confirmCreateExtensionWindow();
    const bool agreed = co_await confirming;
    if (!*alive || !agreed) co_return false;
    auto confirmingMemory = needs_.launch.confirmExtensionWindowMemory();
    const bool enoughMemory = co_await confirmingMemory;
    if (!*alive) co_return false;
    // Only a refusal at the memory question is remembered here; declining the first question just
    // ends the request.
    if (!enoughMemory) {
      needs_.launch.rememberCreationDeclined();
      co_return false;
    }
    needs_.operationInProgress.set(true);
    auto launching = needs_.launch.launchExtensionWindow();
    chosen = co_await launching;
    // Must come before the reset below, which goes through needs_ and would touch a destroyed
    // object.
    if (!*alive) co_return false;
    needs_.operationInProgress.set(false);
    if (!chosen) {
      showSnack("直播扩展窗口创建失败");
      co_return false;
    }
    needs_.launch.forgetCreationDeclined();
    created = true;
  }

  // The handler was last checked before the request queued, and the questions and the launch may
  // have taken a while since. Without it, control falls to the end, where a window opened for this
  // request is handed to closing.
  if ((!automatic || !needs_.windows.isAutomaticReconnectSuppressed(device)) && needs_.mainHandlers.startPreview) {
    const int windowId = chosen->context->windowId();
    KQLog::info("扩展窗口开始路由 device=" + device + " window=" + std::to_string(windowId) + " base=" +
                std::to_string(chosen->context->basePosition()) + " required=" + std::to_string(required));
    auto starting = startPreviewWithinLimit(chosen, request);
    const pages::LiveExtensionPreviewResult result = co_await starting;
    if (!*alive) co_return false;
    // If the device became suppressed during an automatic start, even a successful result is
    // answered with false, and no failure is counted.
    if (!(automatic && needs_.windows.isAutomaticReconnectSuppressed(device))) {
      // The window may have closed during the start. The snapshot goes out after a failed start as
      // well as a successful one.
      if (chosen->connection && chosen->connection->isOpen() && !chosen->context->closing)
        chosen->connection->sendEvent("state", needs_.stateSync.buildSnapshot(*chosen));
      if (result.success) {
        KQLog::info("扩展窗口路由成功 device=" + device + " window=" + std::to_string(windowId) + " free=" +
                    std::to_string(result.freeSlots));
        co_return true;
      }
      const std::string reason =
          result.error && !result.error->empty() ? *result.error : std::string("startLivePlay returned false");
      // A prefix test: the text must begin with these words, not just contain them. This case is
      // not counted as a failure and goes on to the closing of a newly created window, whereas the
      // other failures return at once and leave that window open.
      if (reason.rfind("main window retain", 0) == 0) {
        KQLog::info("主窗口已恢复断线格归属，取消扩展路由 device=" + device + " window=" + std::to_string(windowId));
      } else {
        KQLog::warn("扩展窗口播放失败 device=" + device + " window=" + std::to_string(windowId) + ": " + reason);
        schedulePreviewFailureNotice();
        co_return false;
      }
    }
  }
  if (created) needs_.closing.closeUnusedConnection(chosen);
  co_return false;
}

// The page's start, given at most 90 s: beyond that the request fails (the start goes
// on unobserved and cleans up after itself).
QCoro::Task<pages::LiveExtensionPreviewResult> PreviewRouting::startPreviewWithinLimit(
    ExtensionWindowPtr window, pages::LiveExtensionPreviewRequest request) {
  using Reply = platform::SharedReply<core::Result<pages::LiveExtensionPreviewResult>>;
  // Either the handler's coroutine or the timer can answer; the wait below ends with the first of
  // them.
  auto reply = std::make_shared<Reply>();
  const auto handler = needs_.mainHandlers.startPreview;  // held: configureMain may replace it meanwhile
  // The values are passed as parameters, not captured: parameters are copied into the coroutine's
  // frame, while captures would die with the temporary lambda at the end of this statement. The
  // held window pointer keeps the context valid for a start that runs past the limit.
  core::launch([](std::function<QCoro::Task<pages::LiveExtensionPreviewResult>(pages::LiveExtensionWindowContext&,
                                                                              pages::LiveExtensionPreviewRequest)>
                      start,
                  ExtensionWindowPtr held, pages::LiveExtensionPreviewRequest asked,
                  std::shared_ptr<Reply> answer) -> QCoro::Task<void> {
    try {
      auto running = start(*held->context, std::move(asked));
      pages::LiveExtensionPreviewResult result = co_await running;
      answer->set(core::Result<pages::LiveExtensionPreviewResult>::success(std::move(result)));
    } catch (const std::exception& error) {
      answer->set(core::Result<pages::LiveExtensionPreviewResult>::failure("error", error.what()));
    }
  }(handler, window, std::move(request), reply), "live extension preview start");
  core::TimerHandle limit = core::Clock::instance().singleShot(kPreviewStartLimit, needs_.timerOwner, [reply] {
    reply->set(core::Result<pages::LiveExtensionPreviewResult>::failure("timeout", "extension preview start timed out after 90 s"));
  });
  auto waiting = Reply::wait(reply);
  const core::Result<pages::LiveExtensionPreviewResult> answered = co_await waiting;
  limit.cancel();
  // Carries a timeout or the handler's error through routePreviewLocked into the catch in
  // routePreview, which logs it and answers false.
  if (!answered.ok()) throw std::runtime_error(answered.errorMessage);
  co_return *answered.value;
}

// Each failure restarts the 5 s delay, so the notice follows the last of a burst: failures at 0, 3
// and 6 s give one notice at 11 s, ending in "(3)".
void PreviewRouting::schedulePreviewFailureNotice() {
  ++pendingPreviewFailureCount_;
  previewFailureNoticeTimer_.cancel();
  previewFailureNoticeTimer_ = core::Clock::instance().singleShot(kPreviewFailureNoticeDelay, needs_.timerOwner, [this] {
    // Reading and zeroing in one step lets the next failure start a new batch at 1.
    const int count = std::exchange(pendingPreviewFailureCount_, 0);
    previewFailureNoticeTimer_ = {};
    QString text = shell::trKey("直播扩展窗口播放失败");
    if (count >= 2) text += QStringLiteral(" (%1)").arg(count);
    if (needs_.snack) needs_.snack(text);
  });
}

}  // namespace live_extension
