/*
 * Reads and animates the vertical scroll bar of an attached area, holding both the area and the
 * running animation through QPointer because Qt may destroy either first. Without an area the
 * metrics are 0 and animateTo does nothing.
 */
#include "widgets/device_list/list_scroll_controller.h"

#include <QAbstractScrollArea>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <algorithm>

namespace widgets {

ListScrollController::~ListScrollController() {
  if (animation_) animation_->stop();
}

void ListScrollController::attach(QAbstractScrollArea* area) { area_ = area; }

QAbstractScrollArea* ListScrollController::area() const { return area_.data(); }

void ListScrollController::detach() {
  if (animation_) animation_->stop();
  area_.clear();
}

int ListScrollController::offset() const { return area_ ? area_->verticalScrollBar()->value() : 0; }
int ListScrollController::maxScrollExtent() const { return area_ ? area_->verticalScrollBar()->maximum() : 0; }
int ListScrollController::viewportDimension() const { return area_ ? area_->viewport()->height() : 0; }

void ListScrollController::animateTo(int offset, std::chrono::milliseconds duration) {
  if (!area_) return;
  QScrollBar* bar = area_->verticalScrollBar();
  // With a range of 0 to 400, a request for 650 ends at 400.
  const int target = std::clamp(offset, bar->minimum(), bar->maximum());
  // Two running animations would both write the bar's value, so the former one stops before the
  // new one reads its start value.
  if (animation_) animation_->stop();
  auto* animation = new QPropertyAnimation(bar, "value", bar);
  animation->setDuration(static_cast<int>(duration.count()));
  animation->setStartValue(bar->value());
  animation->setEndValue(target);
  animation->setEasingCurve(QEasingCurve::InOutCubic);
  animation_ = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace widgets
