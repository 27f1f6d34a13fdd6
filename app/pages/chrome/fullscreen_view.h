// What fills the home page while the full-screen controller is in full screen: the
// texture's view, its controls while showControls is set; Escape leaves full screen.
// Until the player's texture source reaches the app, the view shows the texture's
// number on black.
#pragma once

#include <QWidget>

#include "core/subscription.h"

class QLabel;

namespace pages {

class FullscreenController;

class FullscreenView : public QWidget {
  Q_OBJECT
 public:
  explicit FullscreenView(FullscreenController& controller, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  FullscreenController& controller_;
  QLabel* texture_ = nullptr;
  QWidget* controls_ = nullptr;
  core::Subscription texture_id_;
  core::Subscription show_controls_;
};

}  // namespace pages
