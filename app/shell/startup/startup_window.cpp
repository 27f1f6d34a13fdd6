#include "shell/startup/startup_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace shell {

StartupWindow::StartupWindow(QWidget* view) : view_(view), window_(view ? view->window() : nullptr) {
  if (window_) window_->installEventFilter(this);
  if (view_ && view_ != window_) view_->installEventFilter(this);
}

void StartupWindow::holdOffScreen() {
  if (!window_ || window_->isVisible()) return;
  window_->setAttribute(Qt::WA_DontShowOnScreen, true);
  held_off_screen_ = true;
}

void StartupWindow::setTitle(const QString& title) {
  if (window_) window_->setWindowTitle(title);
}

void StartupWindow::applyMetrics(const AdaptiveWindowMetrics& metrics) {
  if (!window_) return;
  window_->setMinimumSize(metrics.minimumSize);
  window_->resize(metrics.size);
  window_->move(metrics.position);
}

void StartupWindow::applyMainWindowOptions() {
  if (!window_) return;
  window_->setWindowFlag(Qt::FramelessWindowHint, true);
  window_->setAttribute(Qt::WA_TranslucentBackground, true);
  window_->resize(kMainWindowSize);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : kFallbackDisplayRect;
  QRect frame(QPoint(), kMainWindowSize);
  frame.moveCenter(area.center());
  window_->move(frame.topLeft());
}

void StartupWindow::preventClose(std::function<void()> onCloseRequest) {
  close_prevented_ = true;
  on_close_request_ = std::move(onCloseRequest);
}

void StartupWindow::allowClose() {
  close_prevented_ = false;
  on_close_request_ = nullptr;
}

void StartupWindow::show() {
  if (!window_) return;
  if (held_off_screen_) {
    // A window the runner "showed" while it was held is visible to Qt only: hide it
    // first so that showing maps it for real.
    window_->hide();
    window_->setAttribute(Qt::WA_DontShowOnScreen, false);
    held_off_screen_ = false;
  }
  window_->show();
}

void StartupWindow::focus() {
  if (!window_) return;
  window_->raise();
  window_->activateWindow();
  if (view_) view_->setFocus();
}

void StartupWindow::destroy() {
  if (!window_) return;
  allowClose();
  window_->hide();
}

void StartupWindow::afterNextFrame(std::function<void()> task) { frame_tasks_.push_back(std::move(task)); }

void StartupWindow::watchFrames(QWidget* widget) {
  if (widget) widget->installEventFilter(this);
}

bool StartupWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Close && close_prevented_) {
    event->ignore();
    if (on_close_request_) QTimer::singleShot(0, this, [action = on_close_request_] { action(); });
    return true;
  }
  // A paint of a watched widget, or the window's update request: the window's repaint
  // of its dirty region, also when opaque children cover every watched widget (they
  // then get no paint event of their own).
  const bool frame = event->type() == QEvent::Paint || (watched == window_ && event->type() == QEvent::UpdateRequest);
  if (frame && !frame_tasks_.empty()) {
    // After this paint has finished, on the next turn of the loop.
    QTimer::singleShot(0, this, [tasks = std::exchange(frame_tasks_, {})] {
      for (const auto& task : tasks) task();
    });
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace shell
