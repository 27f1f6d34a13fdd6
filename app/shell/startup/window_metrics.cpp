/*
 * Computes where a child window opens and how large it is, and keeps a window size as JSON text in
 * the key-value store. The calculation treats width and height separately and in a fixed order:
 * display space less a margin, then the size, then the minimum from that size, then the centred
 * corner. Only the choice of display asks Qt; the rest works on plain values and can be tested
 * without a screen.
 */
#include "shell/startup/window_metrics.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "core/json_util.h"
#include "core/kv_store.h"

namespace shell {
namespace {

constexpr int kSmallestFittedDimension = 320;
constexpr int kMarginWidth = 48;
constexpr int kMarginHeight = 64;
constexpr int kMarginThreshold = 120;

// Very small displays give up no margin: 1280 wide leaves 1232, while 100 stays 100. As the
// threshold exceeds both margins, the subtraction can't reach zero.
int available(int visible, int margin) { return visible > kMarginThreshold ? visible - margin : visible; }

// An unknown space keeps the preferred length. Where even the smallest length doesn't fit, the
// window takes the space there is but not less than 320, so 552 gives 552 and 100 gives 320,
// beyond the display.
int fittedDimension(int smallest, int preferred, int avail) {
  if (avail <= 0) return preferred;
  if (smallest <= avail) return std::clamp(preferred, smallest, avail);
  return std::max(kSmallestFittedDimension, avail);
}

int minimumDimension(int preferredMinimum, int smallest, int fitted) {
  if (fitted <= 0) return preferredMinimum;
  // Lowering the lower bound to the fitted length keeps the bounds in order, which std::clamp
  // requires, and the minimum never exceeds the size: 900 wanted with 552 fitted gives 552.
  return std::clamp(preferredMinimum, std::min(smallest, fitted), fitted);
}

// For a display starting at 1920 and 1920 wide, a length of 1400 gives 1920 + 260 = 2180. A window
// longer than the display starts at the display's edge, not before it.
int centred(int start, int visible, int length) {
  const int position = start + std::max(0, (visible - length) / 2);
  return std::clamp(position, start, std::max(start, start + visible - length));
}

std::optional<double> positiveNumber(const core::json::Json& value) {
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  if (!std::isfinite(number) || number <= 0) return std::nullopt;
  return number;
}

}  // namespace

AdaptiveWindowMetrics computeAdaptiveWindowMetrics(const AdaptiveWindowRequest& request, const QRect& visible) {
  const int availWidth = available(visible.width(), kMarginWidth);
  const int availHeight = available(visible.height(), kMarginHeight);
  const QSize size(fittedDimension(request.smallest.width(), request.preferredSize.width(), availWidth),
                   fittedDimension(request.smallest.height(), request.preferredSize.height(), availHeight));
  const QSize minimum(minimumDimension(request.preferredMinimum.width(), request.smallest.width(), size.width()),
                      minimumDimension(request.preferredMinimum.height(), request.smallest.height(), size.height()));
  const QPoint position(centred(visible.left(), visible.width(), size.width()),
                        centred(visible.top(), visible.height(), size.height()));
  return {size, minimum, position};
}

QRect displayRectFor(bool preferCursorDisplay) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.isEmpty()) return kFallbackDisplayRect;
  QScreen* chosen = QGuiApplication::primaryScreen();
  if (preferCursorDisplay) {
    const QPoint cursor = QCursor::pos();
    // The available area leaves out space reserved by the system, such as a taskbar; with the
    // cursor there no screen matches and the primary one stays chosen.
    const auto under = std::find_if(screens.begin(), screens.end(),
                                    [&](QScreen* screen) { return screen->availableGeometry().contains(cursor); });
    if (under != screens.end()) chosen = *under;
  }
  if (!chosen) return kFallbackDisplayRect;
  const QRect visible = chosen->availableGeometry();
  return visible.isValid() ? visible : chosen->geometry();
}

AdaptiveWindowMetrics resolveAdaptiveWindowMetrics(const AdaptiveWindowRequest& request) {
  return computeAdaptiveWindowMetrics(request, displayRectFor(request.preferCursorDisplay));
}

QPoint clampCornerInto(QPoint corner, QSize size, const QRect& visible) {
  // Left plus width is the edge just past the area; QRect::right() would be one less. A window too
  // large for the area ends up at its left or top edge.
  const int right = visible.left() + visible.width();
  const int bottom = visible.top() + visible.height();
  return {std::clamp(corner.x(), visible.left(), std::max(visible.left(), right - size.width())),
          std::clamp(corner.y(), visible.top(), std::max(visible.top(), bottom - size.height()))};
}

std::optional<QSize> readStoredWindowSize(const core::KvStore* box, const std::string& key) {
  if (!box) return std::nullopt;
  const auto text = box->getString(key);
  if (!text) return std::nullopt;
  const auto list = core::json::parse(*text);
  // The length check comes before the two elements are indexed; text that is not JSON and JSON
  // that is not a list end here too.
  if (!list || !list->is_array() || list->size() < 2) return std::nullopt;
  const auto width = positiveNumber((*list)[0]);
  const auto height = positiveNumber((*list)[1]);
  if (!width || !height) return std::nullopt;
  return QSize(int(std::lround(*width)), int(std::lround(*height)));
}

bool writeStoredWindowSize(core::KvStore* box, const std::string& key, QSize size) {
  if (!box || size.width() <= 0 || size.height() <= 0) return false;
  return box->set(key, core::KvValue(core::json::dump(core::json::Json::array({size.width(), size.height()}))));
}

}  // namespace shell
