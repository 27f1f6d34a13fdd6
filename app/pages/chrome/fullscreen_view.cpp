#include "pages/chrome/fullscreen_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "core/coro.h"
#include "engine/texture_view.h"
#include "pages/chrome/fullscreen_controller.h"
#include "pages/chrome/window_button.h"
#include "pages/services/texture_source.h"

namespace pages {

FullscreenView::FullscreenView(FullscreenController& controller, QWidget* parent)
    : QWidget(parent), controller_(&controller) {
  setObjectName(QStringLiteral("fullscreenView"));
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::black);
  setPalette(palette);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // The texture's frames through the engine; without the engine (tests) its number.
  if (engine::TextureSource* source = appTextureSource()) {
    frames_ = new engine::TextureView(source);
    frames_->setObjectName(QStringLiteral("fullscreenTexture"));
    column->addWidget(frames_, 1);
  } else {
    texture_ = new QLabel;
    texture_->setAlignment(Qt::AlignCenter);
    texture_->setStyleSheet(QStringLiteral("color: #808080;"));
    column->addWidget(texture_, 1);
  }
  controls_ = new QWidget;
  auto* row = new QHBoxLayout(controls_);
  row->addStretch();
  auto* exit = new WindowButton(CaptionIcon::restore, Qt::white, QColor(255, 255, 255, 31));
  exit->setObjectName(QStringLiteral("exitFullscreenButton"));
  exit->setFixedHeight(WindowButton::kWidth);
  connect(exit, &QAbstractButton::clicked, this, [this] { leave(); });
  row->addWidget(exit);
  column->addWidget(controls_);
  showTexture(controller.textureId.value());
  texture_id_ = controller.textureId.listen([this](const int64_t& id) { showTexture(id); });
  show_controls_ = controller.showControls.listen([this](const bool& on) { controls_->setVisible(on); });
  controls_->setVisible(controller.showControls.value());
}

void FullscreenView::showTexture(int64_t id) {
  if (frames_) frames_->setTextureId(id > 0 ? id : 0);
  if (texture_) texture_->setText(QString::number(id));
}

void FullscreenView::leave() {
  if (controller_) core::launch(controller_->exitFullscreen(), "exit full screen");
}

void FullscreenView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    leave();
    return;
  }
  QWidget::keyPressEvent(event);
}

void FullscreenView::mousePressEvent(QMouseEvent* event) {
  if (controller_) controller_->toggleControls();
  QWidget::mousePressEvent(event);
}

}  // namespace pages
