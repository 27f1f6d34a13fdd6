// Texts that follow the interface language in place. followLanguage(widget, apply)
// runs `apply` now and again whenever the widget gets a QEvent::LanguageChange, so a
// view that must not be rebuilt (a playing live cell, a cached tab) sets its texts,
// tooltips and accessible names anew without losing any state. `apply` must only set
// texts: it runs inside Qt's pass over the children, where deleting a child crashes.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace core {

class LanguageFollower : public QObject {
  Q_OBJECT
 public:
  enum class When { now, nextTurn };
  LanguageFollower(QWidget* widget, std::function<void()> apply, When when);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> apply_;
  When when_;
  bool pending_ = false;
};

// Owned by `widget`; several followers on one widget all run.
void followLanguage(QWidget* widget, std::function<void()> apply);

// For a view that builds its children again from its state: `rebuild` runs on the next
// turn after a language change (once for several changes in one turn), outside Qt's pass
// over the children, so it may delete them. It does not run now.
void rebuildAfterLanguageChange(QWidget* widget, std::function<void()> rebuild);

}  // namespace core
