// What the horizontal day timeline keeps across the page's builds: zoom and scroll,
// the pointer, the painters of the last paint (the hover hit tests use them), the
// label clock and the click guard.
#pragma once

#include <QPointF>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "widgets/timeline/exclusive_click.h"
#include "widgets/timeline/timeline_painter.h"
#include "widgets/timeline/timeline_viewport.h"

namespace widgets {

class _DeviceTimelineState {
 public:
  static constexpr std::chrono::milliseconds kLabelClockStep{50};

  _DeviceTimelineState(QObject* view, std::function<void()> changed) : click(view, std::move(changed)) {}

  TimelineViewport viewport;
  std::optional<QPointF> _mousePosition;  // row or scale coordinates (same x origin)
  bool _isHovering = false;
  std::map<std::string, std::shared_ptr<TimelinePainter>> _timelinePainters;
  TimelineLabelClock _textScrollElapsed{std::chrono::microseconds(0)};
  std::chrono::microseconds _lastTextScrollTick{0};
  ExclusiveClick click;

  // A tick of the label clock at `elapsed` since the ticker started: the clock moves
  // only once at least 50 ms have passed since its last move; true when it moved.
  bool tick(std::chrono::microseconds elapsed) {
    if (elapsed - _lastTextScrollTick < kLabelClockStep) return false;
    _lastTextScrollTick = elapsed;
    _textScrollElapsed.set(elapsed);
    return true;
  }
};

}  // namespace widgets
