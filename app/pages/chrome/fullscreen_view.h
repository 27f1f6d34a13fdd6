// What fills the main window's home page while the full-screen controller is in full
// screen: the texture stretched over the whole window, the gesture layer over it (a tap
// toggles the controls, a double tap leaves full screen) and the exit bar at the top.
// It has no key handling of its own: the live page's key filter takes Escape.
#pragma once

#include <QWidget>

#include "core/subscription.h"

namespace pages {

class FullscreenController;
class FullscreenExitBar;
class FullscreenPicture;

class FullscreenView : public QWidget {
  Q_OBJECT
 public:
  explicit FullscreenView(FullscreenController& controller, QWidget* parent = nullptr);

  FullscreenPicture* picture() const { return picture_; }
  FullscreenExitBar* exitBar() const { return bar_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  FullscreenPicture* picture_;
  FullscreenExitBar* bar_;
  core::Subscription texture_id_;
};

}  // namespace pages
