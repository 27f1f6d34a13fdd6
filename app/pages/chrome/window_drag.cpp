/*
 * Lets a press on one watched strip move its whole top-level window through an event filter. The
 * press decides between the window manager's move and by_hand_; only by_hand_ makes later move
 * events shift the window and the release run the callback. The filter returns false throughout,
 * so the strip still gets its events.
 */
#include "pages/chrome/window_drag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace pages {

WindowDrag::WindowDrag(QWidget* strip, std::function<void()> onMoved)
    : QObject(strip), strip_(strip), on_moved_(std::move(onMoved)) {
  strip->installEventFilter(this);
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
  if (watched != strip_) return false;
  QWidget* window = strip_->window();
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() != Qt::LeftButton) return false;
      // startSystemMove is tried last, since calling it starts the move; a maximized or
      // full-screen window skips it.
      QWindow* handle = window->windowHandle();
      // The window manager moves the window when it can; otherwise follow the pointer.
      by_hand_ = !(handle && !window->isMaximized() && !window->isFullScreen() && handle->startSystemMove());
      // Keeps the grabbed point under the pointer: pointer x 500 and frame x 420 give 80, so a
      // pointer at 530 moves the frame to 450.
      if (by_hand_) press_offset_ = press->globalPosition().toPoint() - window->frameGeometry().topLeft();
      return false;
    }
    case QEvent::MouseMove: {
      auto* move = static_cast<QMouseEvent*>(event);
      if (by_hand_ && (move->buttons() & Qt::LeftButton) && !window->isMaximized())
        window->move(move->globalPosition().toPoint() - press_offset_);
      return false;
    }
    case QEvent::MouseButtonRelease:
      if (by_hand_) {
        by_hand_ = false;
        if (on_moved_) on_moved_();
      }
      return false;
    default:
      return false;
  }
}

}  // namespace pages
