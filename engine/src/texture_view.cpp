#include "engine/texture_view.h"

#include <QImage>
#include <QPainter>

#include "engine/texture_registrar.h"

namespace engine {

TextureView::TextureView(TextureSource* source, QWidget* parent) : QWidget(parent), source_(source) {}

TextureView::~TextureView() {
  if (subscription_ >= 0 && source_) source_->Unsubscribe(subscription_);
}

void TextureView::setTextureId(int64_t texture_id) {
  if (texture_id == texture_id_) return;
  if (subscription_ >= 0 && source_) source_->Unsubscribe(subscription_);
  subscription_ = -1;
  texture_id_ = texture_id;
  // A new frame is painted at once, in the turn that brings its notice: update()
  // would wait for the event loop's low-priority paint request, behind every
  // other posted event. Only this view (and what lies over it) is painted.
  if (texture_id_ != 0 && source_) subscription_ = source_->Subscribe(texture_id_, [this] { repaint(); });
  update();
}

void TextureView::paintEvent(QPaintEvent*) {
  if (texture_id_ == 0 || !source_) return;
  const qreal ratio = devicePixelRatioF();
  const PixelBuffer* frame = source_->CopyFrame(texture_id_, static_cast<size_t>(width() * ratio),
                                                static_cast<size_t>(height() * ratio));
  if (!frame || !frame->buffer || frame->width == 0 || frame->height == 0) return;

  const QImage image(frame->buffer, static_cast<int>(frame->width), static_cast<int>(frame->height),
                     static_cast<qsizetype>(frame->width * 4), QImage::Format_RGBA8888);
  QSize fitted = image.size().scaled(size(), Qt::KeepAspectRatio);
  QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image);
  ++frames_shown_;
}

}  // namespace engine
