#include "core/language_follower.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace core {

LanguageFollower::LanguageFollower(QWidget* widget, std::function<void()> apply, When when)
    : QObject(widget), apply_(std::move(apply)), when_(when) {
  widget->installEventFilter(this);
  if (when_ == When::now) apply_();
}

bool LanguageFollower::eventFilter(QObject* watched, QEvent* event) {
  if (watched != parent() || event->type() != QEvent::LanguageChange) return false;
  if (when_ == When::now) {
    apply_();
  } else if (!pending_) {
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
      pending_ = false;
      apply_();
    });
  }
  return false;
}

void followLanguage(QWidget* widget, std::function<void()> apply) {
  new LanguageFollower(widget, std::move(apply), LanguageFollower::When::now);
}

void rebuildAfterLanguageChange(QWidget* widget, std::function<void()> rebuild) {
  new LanguageFollower(widget, std::move(rebuild), LanguageFollower::When::nextTurn);
}

}  // namespace core
