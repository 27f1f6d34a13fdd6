/*
 * Reads and animates the vertical scroll bar of an attached area. Bringing a row into view is
 * reduced to a target offset, which goes through the same animation as a plain offset. Without an
 * area, offsets read as 0 and scroll requests do nothing.
 */
#include "widgets/file_panel/file_list_scroll_controller.h"

#include <QScrollBar>
#include <algorithm>

namespace widgets {

int FileListScrollController::maxOffset() const { return area_ ? area_->verticalScrollBar()->maximum() : 0; }

int FileListScrollController::offset() const { return area_ ? area_->verticalScrollBar()->value() : 0; }

void FileListScrollController::animateTo(int target, std::chrono::milliseconds duration) {
  if (!area_) return;
  QScrollBar* bar = area_->verticalScrollBar();
  const int from = bar->value();
  const int to = std::clamp(target, 0, bar->maximum());
  // The animation runs on after this call, so the bar is held by a guarded pointer and checked at
  // each step.
  QPointer<QScrollBar> guarded(bar);
  animation_.start(area_, duration, QEasingCurve::OutCubic, [guarded, from, to](double eased) {
    // Worked out from the fixed start and not the current value, so rounding errors do not add up.
    if (guarded) guarded->setValue(from + static_cast<int>(std::lround((to - from) * eased)));
  });
}

bool FileListScrollController::ensureVisible(QWidget* row, double alignment, std::chrono::milliseconds duration) {
  if (!area_ || !row || !area_->widget() || !area_->widget()->isAncestorOf(row)) return false;
  // Measured inside the content widget, so the result does not depend on the current scroll
  // position.
  const int top = row->mapTo(area_->widget(), QPoint(0, 0)).y();
  const int visible = area_->viewport()->height();
  const int rowHeight = row->height();
  // With a row 40 high at 500, a viewport of 240 and alignment 0.5, the target is 500 - 100 = 400,
  // which centres the row. Targets outside the range are clamped in animateTo.
  animateTo(top - static_cast<int>(std::lround((visible - rowHeight) * alignment)), duration);
  return true;
}

}  // namespace widgets
