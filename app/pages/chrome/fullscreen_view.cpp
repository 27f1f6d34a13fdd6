/*
 * Shows the controller's current texture at once and follows later ids through a subscription;
 * each resize stretches the picture over the view and places the bar again.
 */
#include "pages/chrome/fullscreen_view.h"

#include "pages/chrome/fullscreen_controller.h"
#include "pages/chrome/fullscreen_layers.h"

namespace pages {

FullscreenView::FullscreenView(FullscreenController& controller, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("fullscreenView"));
  fillBlack(this);
  picture_ = new FullscreenPicture(this);
  // The picture covers the whole view, so it can serve as the gesture surface itself.
  attachFullscreenGestures(picture_, controller);
  bar_ = new FullscreenExitBar(controller, this);
  picture_->setTextureId(controller.textureId.value());
  texture_id_ = controller.textureId.listen([this](const int64_t& id) { picture_->setTextureId(id); });
}

void FullscreenView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  picture_->setGeometry(rect());
  bar_->place(rect());
}

}  // namespace pages
