#include "pages/app_device_ai_detection/area_editor/v2_area_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "engine/texture_view.h"
#include "pages/chrome/theme_access.h"
#include "widgets/device_list/views/loading_animations.h"

namespace pages {

namespace {
constexpr int kCornerRadius = 8;
constexpr int kPolygonAlpha = 46;
}  // namespace

void V2AreaPainter::paint(QPainter& painter, QSizeF size) const {
  const double w = size.width();
  const double h = size.height();
  painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
  for (double column : {w / 4, w / 2, 3 * w / 4}) painter.drawLine(QPointF(column, 0), QPointF(column, h));
  for (double row : {h / 3, 2 * h / 3}) painter.drawLine(QPointF(0, row), QPointF(w, row));
  if (points.size() < v2_area::kMinPoints) return;
  QPainterPath path;
  path.moveTo(points[0].x * w, points[0].y * h);
  for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i].x * w, points[i].y * h);
  path.closeSubpath();
  QColor fill = color;
  fill.setAlpha(kPolygonAlpha);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(path, fill);
  painter.setPen(QPen(color, 2));
  painter.drawPath(path);
}

void paintVideoCameraMark(QPainter& painter, QRectF box, QColor colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  const double h = box.height() * 0.56;
  const QRectF body(box.left(), box.center().y() - h / 2, box.width() * 0.66, h);
  painter.drawRoundedRect(body, h * 0.18, h * 0.18);
  QPolygonF lens;
  lens << QPointF(body.right() + box.width() * 0.04, box.center().y())
       << QPointF(box.right(), box.center().y() - h / 2) << QPointF(box.right(), box.center().y() + h / 2);
  painter.drawPolygon(lens);
  painter.restore();
}

// The grid and polygon over the picture.
class V2AreaCanvas::Overlay final : public QWidget {
 public:
  explicit Overlay(V2AreaCanvas& canvas) : QWidget(&canvas), canvas_(canvas) {
    setObjectName(QStringLiteral("v2AreaOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (!canvas_.textureId_ && !canvas_.loadingPreview_) {
      // The faint camera mark of a canvas without a picture.
      const double side = std::max(36, height() / 6);
      paintVideoCameraMark(painter, QRectF(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side),
                           QColor(255, 255, 255, 60));
    }
    canvas_.painter_.paint(painter, QSizeF(size()));
  }

 private:
  V2AreaCanvas& canvas_;
};

// One point's numbered circle; dragging it moves the point.
class V2AreaCanvas::Handle final : public QWidget {
 public:
  Handle(V2AreaCanvas& canvas, size_t index) : QWidget(&canvas), canvas_(canvas), index_(index) {
    setObjectName(QStringLiteral("v2AreaHandle%1").arg(index + 1));
    setFixedSize(kHandleSide, kHandleSide);
    setCursor(Qt::SizeAllCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = canvas_.painter_.color;
    if (!isEnabled()) fill.setAlphaF(0.5);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    QFont number = font();
    number.setPixelSize(11);
    number.setBold(true);
    painter.setFont(number);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, QString::number(index_ + 1));
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    last_ = event->globalPosition();
    dragging_ = true;
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!dragging_) return;
    const QPointF now = event->globalPosition();
    canvas_.dragHandle(index_, now - last_);
    last_ = now;
  }
  void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }

 private:
  V2AreaCanvas& canvas_;
  size_t index_;
  QPointF last_;
  bool dragging_ = false;
};

V2AreaCanvas::V2AreaCanvas(engine::TextureSource* textures, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("v2AreaCanvas"));
  painter_.color = colourOf(currentTheme().primary);
  if (textures) {
    view_ = new engine::TextureView(textures, this);
    view_->setObjectName(QStringLiteral("v2AreaPicture"));
    view_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette ground = view_->palette();
    ground.setColor(QPalette::Window, Qt::black);
    view_->setPalette(ground);
    view_->setAutoFillBackground(true);
    view_->hide();
  }
  spinner_ = new widgets::ProgressSpinner(36, this);
  spinner_->setObjectName(QStringLiteral("v2AreaPictureSpinner"));
  spinner_->hide();
  overlay_ = new Overlay(*this);
}

QRect V2AreaCanvas::pictureRect() const { return rect().adjusted(kMargin, kMargin, -kMargin, -kMargin); }

void V2AreaCanvas::setPoints(v2_area::Points points) {
  painter_.points = std::move(points);
  while (handles_.size() > painter_.points.size()) {
    delete handles_.back();
    handles_.pop_back();
  }
  while (handles_.size() < painter_.points.size()) {
    auto* handle = new Handle(*this, handles_.size());
    handle->setEnabled(editable_);
    handle->show();
    handles_.push_back(handle);
  }
  placeLayers();
  overlay_->update();
}

void V2AreaCanvas::setEditable(bool editable) {
  editable_ = editable;
  for (Handle* handle : handles_) handle->setEnabled(editable);
}

void V2AreaCanvas::dragHandle(size_t index, QPointF delta) {
  if (!editable_ || index >= painter_.points.size()) return;
  const QRect picture = pictureRect();
  if (picture.width() <= 0 || picture.height() <= 0) return;
  v2_area::Point point = painter_.points[index];
  point.x = std::clamp(point.x + delta.x() / picture.width(), 0.0, 1.0);
  point.y = std::clamp(point.y + delta.y() / picture.height(), 0.0, 1.0);
  painter_.points[index] = point;
  placeLayers();
  overlay_->update();
  if (onMoved_) onMoved_(index, point);
}

void V2AreaCanvas::setTextureId(std::optional<int64_t> textureId) {
  if (textureId && *textureId <= 0) textureId.reset();
  if (textureId == textureId_) return;
  textureId_ = textureId;
  if (view_) {
    view_->setTextureId(textureId_.value_or(0));
    view_->setVisible(textureId_.has_value());
  }
  spinner_->setVisible(!textureId_ && loadingPreview_);
  overlay_->update();
}

void V2AreaCanvas::setLoadingPreview(bool loading) {
  if (loadingPreview_ == loading) return;
  loadingPreview_ = loading;
  spinner_->setVisible(!textureId_ && loadingPreview_);
  overlay_->update();
}

void V2AreaCanvas::placeLayers() {
  const QRect picture = pictureRect();
  if (view_) view_->setGeometry(picture);
  overlay_->setGeometry(picture);
  overlay_->raise();
  spinner_->move(picture.center() - QPoint(spinner_->width() / 2, spinner_->height() / 2));
  spinner_->raise();
  for (size_t i = 0; i < handles_.size(); ++i) {
    const auto& point = painter_.points[i];
    const QPoint centre(picture.left() + static_cast<int>(point.x * picture.width()),
                        picture.top() + static_cast<int>(point.y * picture.height()));
    handles_[i]->move(centre - QPoint(kHandleSide / 2, kHandleSide / 2));
    handles_[i]->raise();
  }
}

void V2AreaCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeLayers();
}

void V2AreaCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF picture = QRectF(pictureRect()).adjusted(-0.5, -0.5, 0.5, 0.5);
  painter.setPen(QPen(colourOf(currentTheme().dividerColor), 1));
  painter.setBrush(Qt::black);
  painter.drawRoundedRect(picture, kCornerRadius, kCornerRadius);
}

}  // namespace pages
