#include "pages/chrome/fullscreen_view.h"

#include "core/coro.h"
#include "pages/chrome/fullscreen_controller.h"
#include "pages/chrome/fullscreen_layers.h"

namespace pages {

FullscreenView::FullscreenView(FullscreenController& controller, QWidget* parent)
    : QWidget(parent), controller_(&controller) {
  setObjectName(QStringLiteral("fullscreenView"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::black);
  setPalette(palette);
  picture_ = new FullscreenPicture(this);
  new TapGestures(
      picture_,
      [this] {
        if (controller_) controller_->toggleControls();
      },
      [this] {
        if (controller_) core::launch(controller_->exitFullscreen(), "exit full screen");
      });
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
