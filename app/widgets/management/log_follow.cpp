#include "widgets/management/log_follow.h"

#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

namespace widgets {
namespace log_follow {

constexpr int kAtEnd = 1;

}  // namespace log_follow

LogFollow::LogFollow(QScrollArea* list, size_t count) : QObject(list), list_(list), previous_log_count_(count) {
  QScrollBar* bar = list->verticalScrollBar();
  // A user's move (drag, arrows, page clicks, the wheel) is an action of the bar; its
  // new position is known when the action is reported.
  connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int) { _scrollListener(bar->sliderPosition(), true); });
  connect(bar, &QAbstractSlider::valueChanged, this, [this](int value) { _scrollListener(value, false); });
}

void LogFollow::logsChanged(size_t count) {
  if (count > previous_log_count_ && should_auto_scroll_) {
    // After the new entries are laid out.
    pending_ = core::Clock::instance().singleShot(std::chrono::milliseconds(0), this, [this] { _scrollToBottom(); });
  }
  previous_log_count_ = count;
}

void LogFollow::_scrollToBottom() {
  if (!list_ || !list_->isVisible()) return;
  if (QWidget* content = list_->widget()) {
    if (QLayout* layout = content->layout()) layout->activate();
    QApplication::sendPostedEvents(content, QEvent::LayoutRequest);
  }
  QScrollBar* bar = list_->verticalScrollBar();
  const int from = bar->value();
  const int to = bar->maximum();
  if (from == to) return;
  QPointer<QScrollBar> target = bar;
  scroll_.start(this, kScroll, QEasingCurve::OutQuad, [target, from, to](double t) {
    if (target) target->setValue(from + static_cast<int>(std::lround((to - from) * t)));
  });
}

void LogFollow::_scrollListener(int position, bool byUser) {
  if (!list_) return;
  const int gap = list_->verticalScrollBar()->maximum() - position;
  if (gap <= log_follow::kAtEnd) {
    should_auto_scroll_ = true;
  } else if (byUser) {
    should_auto_scroll_ = false;
    scroll_.stop();  // the user took over
  }
}

}  // namespace widgets
