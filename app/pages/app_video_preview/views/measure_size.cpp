#include "pages/app_video_preview/views/measure_size.h"

#include <QChildEvent>
#include <QVBoxLayout>

namespace pages {

MeasureSize::MeasureSize(std::function<void(QSize)> onChange, QWidget* child, QWidget* parent)
    : QWidget(parent), onChange_(std::move(onChange)) {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  setChild(child);
}

void MeasureSize::setChild(QWidget* child) {
  if (child_ == child) return;
  if (child_) {
    child_->removeEventFilter(this);
    delete child_.data();
  }
  child_ = child;
  if (child_) {
    layout()->addWidget(child_);
    child_->installEventFilter(this);
  }
  measure();
}

bool MeasureSize::eventFilter(QObject* watched, QEvent* event) {
  if (watched == child_ && (event->type() == QEvent::Resize || event->type() == QEvent::Hide)) measure();
  return QWidget::eventFilter(watched, event);
}

void MeasureSize::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  if (event->removed() && event->child() == child_.data()) {
    child_ = nullptr;
    measure();
  }
}

void MeasureSize::measure() {
  const QSize size = child_ && !child_->isHidden() ? child_->size() : QSize(0, 0);
  if (last_ && *last_ == size) return;
  last_ = size;
  // One call after the current frame, with the latest size.
  report_.cancel();
  report_ = core::Clock::instance().singleShot(std::chrono::milliseconds(0), this, [this] {
    if (last_ && onChange_) onChange_(*last_);
  });
}

}  // namespace pages
