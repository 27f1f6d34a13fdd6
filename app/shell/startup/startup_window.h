// The start-up's hold on the process's top-level window (the runner's window around
// the view the app fills): the Qt calls that size, title, show and focus it, keeping
// it off screen until the chosen kind is ready to show it, and holding back close
// requests for the kinds whose pages decide about closing. UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "shell/startup/window_metrics.h"

namespace shell {

class StartupWindow : public QObject {
  Q_OBJECT
 public:
  static constexpr QSize kMainWindowSize{900, 560};

  // `view` is the container the app fills; its top-level window is the one handled.
  explicit StartupWindow(QWidget* view);

  QWidget* window() const { return window_.data(); }
  QWidget* view() const { return view_.data(); }

  // Keeps the window off screen (the runner shows it after the first frame) until
  // present(). Does nothing when the window is already visible.
  void holdOffScreen();

  void setTitle(const QString& title);
  // Minimum size, then size, then position.
  void applyMetrics(const AdaptiveWindowMetrics& metrics);
  // The main window's first shape: 900 x 560, centred on the primary display, no
  // system title bar (the app draws its own), transparent background.
  void applyMainWindowOptions();

  // Close requests are refused and reported to `onCloseRequest` (queued) instead.
  void preventClose(std::function<void()> onCloseRequest);
  void allowClose();
  bool isClosePrevented() const { return close_prevented_; }

  void show();
  // Raises the window and gives it the keyboard focus.
  void focus();
  // Takes the window off screen for good (the runner owns the window object).
  void destroy();

  // Runs `task` once after the next frame has been painted: the window's repaint, or a
  // paint of the view or of a widget given to watchFrames (the root page container).
  void afterNextFrame(std::function<void()> task);
  void watchFrames(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> view_;
  QPointer<QWidget> window_;
  bool held_off_screen_ = false;
  bool close_prevented_ = false;
  std::function<void()> on_close_request_;
  std::vector<std::function<void()>> frame_tasks_;
};

}  // namespace shell
