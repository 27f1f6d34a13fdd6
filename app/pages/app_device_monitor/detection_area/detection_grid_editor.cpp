#include "pages/app_device_monitor/detection_area/detection_grid_editor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "engine/texture_view.h"
#include "pages/chrome/theme_access.h"
#include "widgets/device_list/views/loading_animations.h"

namespace pages {

using detection_grid::kColumns;
using detection_grid::kRows;

namespace {
constexpr int kCornerRadius = 8;
constexpr int kCameraIconSide = 72;
// A press that moves this far is a drag.
constexpr double kDragDistance = 3.0;
}  // namespace

void DetectionGridPainter::paint(QPainter& painter, QSizeF size) const {
  const double cellWidth = size.width() / kColumns;
  const double cellHeight = size.height() / kRows;
  if (blockedCells)
    for (int cell : *blockedCells)
      painter.fillRect(QRectF((cell % kColumns) * cellWidth, (cell / kColumns) * cellHeight, cellWidth, cellHeight),
                       blockedColor);
  painter.setPen(QPen(lineColor, 1));
  for (int r = 0; r <= kRows; ++r) painter.drawLine(QPointF(0, r * cellHeight), QPointF(size.width(), r * cellHeight));
  for (int c = 0; c <= kColumns; ++c) painter.drawLine(QPointF(c * cellWidth, 0), QPointF(c * cellWidth, size.height()));
}

// The layer over the picture: the dim layer while there is none, and the grid.
class DetectionGridEditor::Overlay final : public QWidget {
 public:
  explicit Overlay(DetectionGridEditor& editor) : QWidget(&editor), editor_(editor) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (!editor_.textureId_) painter.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(0.18 * 255)));
    editor_.painter_.paint(painter, QSizeF(size()));
  }

 private:
  DetectionGridEditor& editor_;
};

DetectionGridEditor::DetectionGridEditor(engine::TextureSource* textures, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("detectionGridEditor"));
  setCursor(Qt::CrossCursor);
  setMouseTracking(false);
  if (textures) {
    view_ = new engine::TextureView(textures, this);
    view_->setObjectName(QStringLiteral("detectionGridPicture"));
    view_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The view paints only the picture (its aspect kept): the rest stays the black ground.
    QPalette ground = view_->palette();
    ground.setColor(QPalette::Window, Qt::black);
    view_->setPalette(ground);
    view_->setAutoFillBackground(true);
    view_->hide();
  }
  spinner_ = new widgets::ProgressSpinner(36, this);
  spinner_->setObjectName(QStringLiteral("detectionGridSpinner"));
  spinner_->hide();
  overlay_ = new Overlay(*this);
  painter_.blockedCells = std::make_shared<const Cells>();
  refreshColours();
}

void DetectionGridEditor::refreshColours() {
  const shell::AppThemeData theme = currentTheme();
  QColor blocked = colourOf(theme.primary);
  blocked.setAlphaF(0.58);
  DetectionGridPainter next = painter_;
  next.blockedColor = blocked;
  next.lineColor = QColor(255, 255, 255, static_cast<int>((theme.isDark() ? 0.28 : 0.36) * 255));
  if (next.shouldRepaint(painter_)) {
    painter_ = next;
    overlay_->update();
  }
}

void DetectionGridEditor::setBlockedCells(std::shared_ptr<const Cells> cells) {
  DetectionGridPainter next = painter_;
  next.blockedCells = cells ? std::move(cells) : std::make_shared<const Cells>();
  const bool repaint = next.shouldRepaint(painter_);
  painter_ = std::move(next);
  refreshColours();
  if (repaint) overlay_->update();
}

void DetectionGridEditor::setTextureId(std::optional<int64_t> textureId) {
  if (textureId && *textureId <= 0) textureId.reset();
  if (textureId == textureId_) return;
  textureId_ = textureId;
  if (view_) {
    view_->setTextureId(textureId_.value_or(0));
    view_->setVisible(textureId_.has_value());
  }
  spinner_->setVisible(!textureId_ && loadingPreview_);
  update();
  overlay_->update();
}

void DetectionGridEditor::setLoadingPreview(bool loading) {
  loadingPreview_ = loading;
  spinner_->setVisible(!textureId_ && loadingPreview_);
  update();
}

void DetectionGridEditor::placeLayers() {
  if (view_) view_->setGeometry(rect());
  overlay_->setGeometry(rect());
  spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
  overlay_->raise();
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}

void DetectionGridEditor::resizeEvent(QResizeEvent*) { placeLayers(); }

void DetectionGridEditor::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (textureId_ || loadingPreview_) return;
  // A camera outline, white at 28 %.
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor faint(255, 255, 255, static_cast<int>(0.28 * 255));
  painter.setPen(QPen(faint, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  const QPointF centre = QRectF(rect()).center();
  const double side = kCameraIconSide;
  const QRectF body(centre.x() - side * 0.42, centre.y() - side * 0.25, side * 0.6, side * 0.5);
  painter.drawRoundedRect(body, 6, 6);
  QPolygonF lens;
  lens << QPointF(body.right() + 4, centre.y() - side * 0.06) << QPointF(centre.x() + side * 0.42, centre.y() - side * 0.2)
       << QPointF(centre.x() + side * 0.42, centre.y() + side * 0.2) << QPointF(body.right() + 4, centre.y() + side * 0.06);
  painter.drawPolygon(lens);
}

void DetectionGridEditor::_applyAt(QPointF point) {
  const auto cell = detection_grid::cellAt(point, QSizeF(size()));
  if (!cell || cell == lastCell_) return;
  lastCell_ = cell;
  Cells next = *painter_.blockedCells;
  const bool changed = eraseMode_ ? next.erase(*cell) > 0 : next.insert(*cell).second;
  if (changed && onChanged_) onChanged_(std::move(next));
}

void DetectionGridEditor::_recordStrokePoint(QPointF point) {
  if (eraseMode_) return;
  if (point.x() < 0 || point.y() < 0 || point.x() > width() || point.y() > height()) return;
  strokePoints_.push_back(point);
}

void DetectionGridEditor::_fillStrokeArea() {
  std::vector<QPointF> stroke;
  stroke.swap(strokePoints_);
  if (eraseMode_ || stroke.size() < 3) return;
  Cells filled = detection_grid::fillStroke(*painter_.blockedCells, stroke, QSizeF(size()));
  if (filled.size() != painter_.blockedCells->size() && onChanged_) onChanged_(std::move(filled));
}

void DetectionGridEditor::pointerDown(QPointF point) {
  lastCell_.reset();
  _applyAt(point);
}

void DetectionGridEditor::dragStart(QPointF point) {
  lastCell_.reset();
  strokePoints_.clear();
  _recordStrokePoint(point);
  _applyAt(point);
}

void DetectionGridEditor::dragUpdate(QPointF point) {
  _recordStrokePoint(point);
  _applyAt(point);
}

void DetectionGridEditor::dragEnd() {
  _fillStrokeArea();
  lastCell_.reset();
}

void DetectionGridEditor::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !editable_) return;
  pressed_ = true;
  dragging_ = false;
  pressPoint_ = event->position();
  pointerDown(pressPoint_);
}

void DetectionGridEditor::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_ || !editable_) return;
  const QPointF point = event->position();
  if (!dragging_) {
    if ((point - pressPoint_).manhattanLength() < kDragDistance) return;
    dragging_ = true;
    dragStart(pressPoint_);
  }
  dragUpdate(point);
}

void DetectionGridEditor::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  if (dragging_) dragEnd();
  dragging_ = false;
}

}  // namespace pages
