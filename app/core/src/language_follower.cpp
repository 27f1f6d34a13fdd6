#include "core/language_follower.h"

#include <QEvent>
#include <QWidget>

namespace core {

LanguageFollower::LanguageFollower(QWidget* widget, std::function<void()> apply)
    : QObject(widget), apply_(std::move(apply)) {
  widget->installEventFilter(this);
  apply_();
}

bool LanguageFollower::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::LanguageChange) apply_();
  return false;
}

void followLanguage(QWidget* widget, std::function<void()> apply) { new LanguageFollower(widget, std::move(apply)); }

}  // namespace core
