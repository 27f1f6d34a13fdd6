#include "pages/app_video_preview/the_lift_key_hooks.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace pages {

LiftKeyHooks::LiftKeyHooks(Handler early, Handler keyPress) : early_(std::move(early)), keyPress_(std::move(keyPress)) {
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

LiftKeyHooks::~LiftKeyHooks() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool LiftKeyHooks::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  // A key goes to its window first and then down to the focused widget and its
  // parents: only the window's delivery is looked at.
  if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWindowType()) return false;
  const auto& key = static_cast<const QKeyEvent&>(*event);
  if (early_ && early_(key)) return true;
  // The panel's answer ends full screen; the key still reaches the focused widget, so
  // a dialog keeps its own Escape.
  if (keyPress_) (void)keyPress_(key);
  return false;
}

}  // namespace pages
