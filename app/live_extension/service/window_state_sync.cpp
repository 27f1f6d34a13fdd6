/*
 * Builds the picture of a window that its process receives and pushes it to the usable windows
 * after a quiet period.
 */
#include "live_extension/service/window_state_sync.h"

#include "live_extension/service/window_ranges.h"

namespace live_extension {

nlohmann::json WindowStateSync::buildSnapshot(const ExtensionWindow& window) const {
  auto& context = *window.context;
  nlohmann::json snapshot{{"windowId", context.windowId()},
                          {"basePosition", context.basePosition()},
                          {"capacity", kWindowCapacity},
                          {"freeSlots", context.availablePositionCount()},
                          {"layoutType", context.layoutType},
                          {"page", context.page},
                          {"sceneTextureId", context.sceneTextureId}};
  if (needs_.mainHandlers.buildSnapshot) {
    const nlohmann::json page = needs_.mainHandlers.buildSnapshot(context);
    // Page keys are merged last, so one with the same name replaces the value set above; a result
    // that is not an object is ignored.
    if (page.is_object())
      for (const auto& [key, value] : page.items()) snapshot[key] = value;
  }
  return snapshot;
}

void WindowStateSync::scheduleStateSync() {
  // Each call restarts the wait: calls at 0 and 50 ms lead to one send at about 130 ms.
  stateSyncTimer_.cancel();
  stateSyncTimer_ = core::Clock::instance().singleShot(kStateSyncDelay, needs_.timerOwner, [this] { sendStateToAll(); });
}

void WindowStateSync::sendStateToAll() {
  // Iterating over a copy keeps the loop valid and the windows alive should the table change
  // during a send.
  const auto windows = needs_.windows.connections;
  for (const auto& [id, window] : windows)
    if (WindowTable::isUsable(*window)) window->connection->sendEvent("state", buildSnapshot(*window));
}

}  // namespace live_extension
