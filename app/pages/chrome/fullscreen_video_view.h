// What fills the file player's and the sub render window's page while the full-screen
// controller is in full screen: on black, the texture at 16:9 as large as the window
// allows, centred (nothing below texture id 1); the gesture layer (a tap toggles the
// controls, a double tap leaves full screen); the exit bar at the top, clear of the
// window's margins. While it lives, an application-wide key handler leaves full screen
// on a press of Escape (not on its repeats or its release).
#pragma once

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include "core/subscription.h"

class QKeyEvent;

namespace pages {

class FullscreenController;
class FullscreenExitBar;
class FullscreenPicture;

class FullscreenVideoView : public QWidget {
  Q_OBJECT
 public:
  explicit FullscreenVideoView(FullscreenController& controller, QWidget* parent = nullptr);
  ~FullscreenVideoView() override;

  // The picture's size in `available`: zero when a side is 0 or less; otherwise 16:9,
  // the full height when the area is wider than 16:9, else the full width.
  static QSizeF _fitSceneSize(QSizeF available);

  // Escape pressed (no repeat): exitFullscreen, not awaited, and true; false for every
  // other event.
  bool _handleKeyPress(const QKeyEvent& event);

  FullscreenPicture* picture() const { return picture_; }
  FullscreenExitBar* exitBar() const { return bar_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layoutLayers();
  QRect clearArea() const;

  QPointer<FullscreenController> controller_;  // a locator service; may go first
  QWidget* gestures_;
  FullscreenPicture* picture_;
  FullscreenExitBar* bar_;
  core::Subscription texture_id_;
};

}  // namespace pages
