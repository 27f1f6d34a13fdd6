// Zoom and scroll of a day timeline, shared by the horizontal rows and the vertical
// columns: the zoom buttons, the wheel anchored at the pointer, dragging with the end
// snapping to the edge, and the layout that sets the visible length.
#pragma once

#include "widgets/timeline/timeline_axis.h"

namespace widgets {

// A press that moves this far is a drag, not a click.
inline constexpr double kTimelineDragSlop = 3;

class TimelineViewport {
 public:
  double zoom() const { return zoom_; }
  double scroll() const { return scroll_; }
  double maxScroll() const { return maxScroll_; }
  double length() const { return length_; }
  bool dragging() const { return dragging_; }
  TimelineAxis axis() const { return {length_, zoom_, scroll_}; }

  // At each layout: the visible length and the scroll range of the current zoom.
  void layout(double length);
  // A zoom button: ± one step, the scroll brought back into the new range.
  void zoomBy(double step);
  // Zoom 1 and scroll 0.
  void reset();
  // A wheel event: scrollDeltaY > 0 (turned towards the user) zooms out, anything else
  // (sideways scrolling included) zooms in; the second at `anchor` stays there unless
  // the clamp moves it. Before the first layout only the zoom changes.
  void wheel(double scrollDeltaY, double anchor);
  void dragStart(double position);
  void dragUpdate(double position);
  void dragEnd() { dragging_ = false; }

 private:
  double zoom_ = kMinTimelineZoom;
  double scroll_ = 0;
  double maxScroll_ = 0;
  double length_ = 0;
  bool dragging_ = false;
  double lastDrag_ = 0;
};

}  // namespace widgets
