#include "widgets/timeline/timeline_viewport.h"

#include <cmath>

namespace widgets {

namespace timeline_viewport {

constexpr double kEndSnap = 2;  // a drag this close to the end snaps to it

double rangeOf(double length, double zoom) { return std::max(0.0, length * zoom - length); }

}  // namespace timeline_viewport

using namespace timeline_viewport;

void TimelineViewport::layout(double length) {
  length_ = length;
  maxScroll_ = rangeOf(length_, zoom_);
}

void TimelineViewport::zoomBy(double step) {
  zoom_ = std::clamp(zoom_ + step, kMinTimelineZoom, kMaxTimelineZoom);
  maxScroll_ = rangeOf(length_, zoom_);
  scroll_ = std::clamp(scroll_, 0.0, maxScroll_);
}

void TimelineViewport::reset() {
  zoom_ = kMinTimelineZoom;
  scroll_ = 0;
  maxScroll_ = rangeOf(length_, zoom_);
}

void TimelineViewport::wheel(double scrollDeltaY, double anchor) {
  const double step = scrollDeltaY > 0 ? -kTimelineZoomStep : kTimelineZoomStep;
  const double old = zoom_;
  const double next = std::clamp(old + step, kMinTimelineZoom, kMaxTimelineZoom);
  zoom_ = next;
  if (next == old || length_ <= 0) return;
  const double range = rangeOf(length_, next);
  scroll_ = std::clamp((anchor + scroll_) / (length_ * old) * (length_ * next) - anchor, 0.0, range);
  maxScroll_ = range;
}

void TimelineViewport::dragStart(double position) {
  dragging_ = true;
  lastDrag_ = position;
}

void TimelineViewport::dragUpdate(double position) {
  if (!dragging_) return;
  scroll_ = std::clamp(scroll_ - (position - lastDrag_), 0.0, maxScroll_);
  if (scroll_ > 0 && std::abs(scroll_ - maxScroll_) < kEndSnap) scroll_ = maxScroll_;
  lastDrag_ = position;
}

}  // namespace widgets
