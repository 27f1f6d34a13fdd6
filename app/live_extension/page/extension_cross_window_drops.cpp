/*
 * Turns a drag's events into the state the views draw, and a drop into a request to the main
 * window. Outside closing, handleEvent passes each event to track, which stores or clears the
 * payload, the active flag and the hovered cell together. A drop then uses what track has just
 * stored, clears it and works on its own copy through the waits. The object may be destroyed
 * during a wait, so the alive flag is checked before members are touched again.
 */
#include "live_extension/page/extension_cross_window_drops.h"

#include "live_extension/page/extension_json_fields.h"
#include "translations/tr.h"

namespace live_extension {

ExtensionCrossWindowDrops::ExtensionCrossWindowDrops(CrossWindowDropNeeds needs) : needs_(std::move(needs)) {}

ExtensionCrossWindowDrops::~ExtensionCrossWindowDrops() { *alive_ = false; }

int ExtensionCrossWindowDrops::localIndexAt(QPointF point) const {
  const auto surface = needs_.videoSurface ? needs_.videoSurface() : std::nullopt;
  // Written as !(size > 0), the test refuses a NaN size as well as zero, so the divisions below
  // are sound.
  if (!surface || !(surface->width() > 0) || !(surface->height() > 0) || !surface->contains(point)) return -1;
  const double fx = (point.x() - surface->left()) / surface->width();
  const double fy = (point.y() - surface->top()) / surface->height();
  const auto rects = extensionLayoutCellRects(needs_.layoutType.value());
  for (size_t index = 0; index < rects.size(); ++index) {
    const QRectF& cell = rects[index];
    // Right and bottom edges are left out, so a point on a shared edge has one owner: with two
    // halves meeting at 0.5, fx = 0.5 lands in the right one.
    if (cell.left() <= fx && fx < cell.right() && cell.top() <= fy && fy < cell.bottom())
      return extensionLocalIndex(needs_.layoutType.value(), needs_.currentPage.value(), int(index));
  }
  return -1;
}

bool ExtensionCrossWindowDrops::isSlotAvailable(int localIndex) const {
  // The range test must come first, because -1 cast to size_t would be a huge index.
  return localIndex >= 0 && localIndex < kExtensionCells && needs_.textureIds.value()[size_t(localIndex)] == -1 &&
         needs_.cellDeviceIds[size_t(localIndex)].empty();
}

void ExtensionCrossWindowDrops::clear() {
  payload_.reset();
  needs_.dragActive.set(false);
  needs_.dragHoveredLocalIndex.set(-1);
}

bool ExtensionCrossWindowDrops::track(const std::string& method, const Json& arguments) {
  if (needs_.closing()) return false;
  if (method == "dragLeave") {
    clear();
    return true;
  }
  const Json* payloadText = core::json::member(arguments, "payload");
  const Json* x = core::json::member(arguments, "x");
  const Json* y = core::json::member(arguments, "y");
  std::optional<Json> payload;
  if (payloadText && payloadText->is_string() && x && x->is_number() && y && y->is_number())
    payload = decodeJson(payloadText->get<std::string>());
  const Json* deviceId = payload ? core::json::member(*payload, "deviceId") : nullptr;
  if (!deviceId || !deviceId->is_string()) {
    clear();
    return false;
  }
  if (method == "dragEnter" && needs_.window) {
    needs_.window->showNormalAndRaise();
    needs_.window->focus();
  }
  const int local = localIndexAt(QPointF(x->get<double>(), y->get<double>()));
  // The payload and cell are kept even when the cell is -1 or taken; only the answer tells whether
  // a drop is welcome.
  payload_ = *payload;
  needs_.dragActive.set(true);
  needs_.dragHoveredLocalIndex.set(local);
  return isSlotAvailable(local);
}

QCoro::Task<bool> ExtensionCrossWindowDrops::handleEvent(std::string method, Json arguments) {
  // The coroutine's own copy of the shared flag stays readable after the object is destroyed.
  const auto alive = alive_;
  if (needs_.closing()) co_return false;
  const bool welcome = track(method, arguments);
  if (method != "drop" || !payload_) co_return welcome;

  const int local = needs_.dragHoveredLocalIndex.value();
  Json data{{"localIndex", local}, {"payload", *payload_}};
  // Runs after the cell and payload are copied, since it sets the cell to -1 and empties the
  // payload.
  clear();
  const QString failed = shell::trKey("拖放开播失败");
  if (!welcome) {
    if (needs_.snack) needs_.snack(failed);
    co_return false;
  }
  auto dropping = needs_.sendAction("dropPreview", data);
  Json reply = co_await std::move(dropping);
  if (!*alive) co_return false;
  if (isTrue(reply, "requiresSavedPositionConfirmation")) {
    std::pair<std::string, bool> answer{"cancel", false};
    if (needs_.askSavedPositionConflict) {
      auto asking = needs_.askSavedPositionConflict();
      answer = co_await std::move(asking);
      if (!*alive) co_return false;
    }
    // The same request goes out again with the answer added; without a way to ask, that answer is
    // "cancel", not remembered.
    data["savedPositionConflictAction"] = answer.first;
    data["rememberSavedPositionConflictAction"] = answer.second;
    auto again = needs_.sendAction("dropPreview", data);
    reply = co_await std::move(again);
    if (!*alive) co_return false;
  }
  // A cancelled drop ends quietly, without the failure message.
  if (isTrue(reply, "cancelled")) co_return false;
  if (isTrue(reply, "success")) co_return true;
  if (needs_.snack) needs_.snack(failed);
  co_return false;
}

}  // namespace live_extension
