#include "pages/app_video_preview/views/right/live_cover_picture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace pages {

LiveCoverPicture::LiveCoverPicture(QSize size, Shape shape, int radius, Fallback fallback, QWidget* parent)
    : QWidget(parent), shape_(shape), radius_(radius), fallback_(std::move(fallback)) {
  setFixedSize(size);
}

void LiveCoverPicture::showCover(const std::vector<QString>& candidates, int64_t tick) {
  QString key;
  QString path;
  for (const QString& candidate : candidates) {
    const QFileInfo info(candidate);
    if (candidate.isEmpty() || !info.isFile()) continue;
    path = candidate;
    key = candidate + QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('|') +
          QString::number(tick);
    break;
  }
  if (key == key_ && !key.isEmpty()) return;
  key_ = key;
  if (path.isEmpty()) {
    image_ = {};
  } else {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // A cover is a small picture; refuse what is not one.
    const QSize size = reader.size();
    const bool sane = size.isValid() && size.width() <= 8192 && size.height() <= 8192;
    QImage loaded = sane ? reader.read() : QImage();
    image_ = loaded.isNull() ? QImage() : loaded.scaledToHeight(height() * 2, Qt::SmoothTransformation);
  }
  update();
}

QPixmap LiveCoverPicture::picture() const { return const_cast<LiveCoverPicture*>(this)->grab(); }

void LiveCoverPicture::paintEvent(QPaintEvent*) {
  // The picture is drawn into its own pixmap and laid on the shape as a brush, so the
  // widget's painter keeps its clip (the children above are drawn with it).
  const qreal ratio = devicePixelRatioF();
  QPixmap content(size() * ratio);
  content.setDevicePixelRatio(ratio);
  content.fill(Qt::transparent);
  {
    QPainter inner(&content);
    inner.setRenderHint(QPainter::SmoothPixmapTransform);
    if (image_.isNull()) {
      if (fallback_) fallback_(inner, rect());
    } else {
      // Fitted by height, centred.
      const double scale = double(height()) / image_.height();
      const double width = image_.width() * scale;
      inner.drawImage(QRectF((this->width() - width) / 2, 0, width, height()), image_);
    }
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QBrush(content));
  if (shape_ == Shape::circle) {
    painter.drawEllipse(QRectF(rect()));
  } else {
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
  }
}

}  // namespace pages
