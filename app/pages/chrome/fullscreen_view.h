// What fills the home page while the full-screen controller is in full screen: the
// texture's frames (the engine's TextureView), its controls while showControls is set;
// Escape leaves full screen, a click toggles the controls. Without the engine's texture
// source (tests) the view shows the texture's number on black.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "core/subscription.h"
#include "pages/chrome/fullscreen_controller.h"

class QLabel;

namespace engine {
class TextureView;
}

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
  QPointer<FullscreenController> controller_;  // a locator service; may go first
  void showTexture(int64_t id);
  void leave();

  engine::TextureView* frames_ = nullptr;
  QLabel* texture_ = nullptr;
  QWidget* controls_ = nullptr;
  core::Subscription texture_id_;
  core::Subscription show_controls_;
};

}  // namespace pages
