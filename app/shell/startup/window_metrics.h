// Sizes of the child kinds' windows: a size that fits the display they open on, a
// minimum size and a centred position, from the kind's smallest, preferred minimum
// and preferred size. All in logical pixels.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <string>

namespace core {
class KvStore;
}

namespace shell {

struct AdaptiveWindowMetrics {
  QSize size;
  QSize minimumSize;
  QPoint position;

  bool operator==(const AdaptiveWindowMetrics&) const = default;
};

struct AdaptiveWindowRequest {
  QSize smallest;
  QSize preferredMinimum;
  QSize preferredSize;
  bool preferCursorDisplay = false;  // the display under the cursor, else the primary one
};

// The display rectangle when the platform gives none.
inline constexpr QRect kFallbackDisplayRect{0, 0, 1366, 768};

// The metrics for a display whose visible (available) area is `visible`.
AdaptiveWindowMetrics computeAdaptiveWindowMetrics(const AdaptiveWindowRequest& request, const QRect& visible);

// The visible area of the display the request names (kFallbackDisplayRect without
// displays).
QRect displayRectFor(bool preferCursorDisplay);

AdaptiveWindowMetrics resolveAdaptiveWindowMetrics(const AdaptiveWindowRequest& request);

// `corner` moved so that a window of `size` there lies in `visible`: x between the left
// edge and max(left, right - width), y likewise.
QPoint clampCornerInto(QPoint corner, QSize size, const QRect& visible);

// A size stored by a window's page under `key`: the JSON text of a list [width, height];
// used only with at least two elements, both finite numbers above 0.
std::optional<QSize> readStoredWindowSize(const core::KvStore* box, const std::string& key);
// Stores `size` in that form; false when it did not reach the disk or is not above 0.
bool writeStoredWindowSize(core::KvStore* box, const std::string& key, QSize size);

// Where a live extension window's process keeps its window's size.
inline constexpr const char* kLiveExtensionSizeKey = "desktop_live_extension_window_size";

}  // namespace shell
