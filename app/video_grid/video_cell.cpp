#include "video_grid/video_cell.h"

#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "engine/texture_view.h"
#include "shell/translations/tr.h"
#include "video_grid/cell_overlay.h"
#include "video_grid/cell_pictures.h"
#include "video_grid/video_layout_manager.h"

namespace video_grid {
namespace {

const QColor kUnselectedBorder(0xFF424242u);
constexpr int kMargin = 1;

std::optional<int64_t> draggedIndex(const QMimeData* data) {
  if (data == nullptr || !data->hasFormat(kCellDragMimeType)) return std::nullopt;
  bool ok = false;
  const qlonglong index = data->data(kCellDragMimeType).toLongLong(&ok);
  return ok ? std::optional<int64_t>(index) : std::nullopt;
}

}  // namespace

VideoCell::VideoCell(VideoLayoutManager* grid, int position, int64_t globalIndex)
    : QWidget(grid), grid_(grid), position_(position), globalIndex_(globalIndex) {
  performance_ = grid_->isPerformance.value();
  if (isEmptySlot()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    return;
  }
  textureId_ = grid_->textureIdAt(globalIndex_);
  state_ = grid_->controlStateFor(globalIndex_, textureId_);
  dragAllowed_ = grid_->enableDragDrop.value() && grid_->layout() != LayoutMode::single;
  setAcceptDrops(dragAllowed_);
  setMouseTracking(true);
  if (hasZoomLayer()) {
    zoomLayer_ = new QWidget(this);
    zoomLayer_->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!performance_ && grid_->config().textures != nullptr) {
      texture_ = new engine::TextureView(grid_->config().textures, zoomLayer_);
      texture_->setAttribute(Qt::WA_TransparentForMouseEvents);
      texture_->setTextureId(textureId_);
    }
    state_->displayScale.listen(this, [this](const double&) { placeTexture(); });
    state_->displayOffset.listen(this, [this](const QPointF&) { placeTexture(); });
  }
  overlay_ = new CellOverlay(this);
  if (grid_->config().selectedVideoItems != nullptr) {
    grid_->config().selectedVideoItems->listen(this, [this](const std::vector<int64_t>&) {
      layoutContent();
      update();
    });
  }
}

bool VideoCell::isSelected() const {
  if (isEmptySlot() || textureId_ < 1 || grid_->config().selectedVideoItems == nullptr) return false;
  const auto& selected = grid_->config().selectedVideoItems->value();
  return std::find(selected.begin(), selected.end(), globalIndex_) != selected.end();
}

QRect VideoCell::contentRect() const {
  const int border = isSelected() ? 2 : 1;
  return rect().adjusted(kMargin + border, kMargin + border, -(kMargin + border), -(kMargin + border));
}

void VideoCell::resizeEvent(QResizeEvent*) { layoutContent(); }

void VideoCell::layoutContent() {
  const QRect content = contentRect();
  if (zoomLayer_ != nullptr) {
    zoomLayer_->setGeometry(content);
    placeTexture();
    // Keeps the native item in step after a resize or rebuild.
    grid_->scheduleSceneItemViewportTransformSync(globalIndex_, textureId_, state_, QSizeF(content.size()));
  }
  if (overlay_ != nullptr) overlay_->setGeometry(content);
}

void VideoCell::placeTexture() {
  if (texture_ == nullptr || zoomLayer_ == nullptr) return;
  const QSizeF size = zoomLayer_->size();
  // The texture at 16:9, centred; zoomed: moved by the offset, then scaled about its centre.
  QSizeF fitted = size;
  if (size.width() / std::max(size.height(), 1.0) > 16.0 / 9.0) {
    fitted.setWidth(size.height() * 16.0 / 9.0);
  } else {
    fitted.setHeight(size.width() * 9.0 / 16.0);
  }
  const double scale = state_->isDisplayZoomed() ? state_->displayScale.value() : 1.0;
  const QPointF offset = state_->isDisplayZoomed() ? state_->displayOffset.value() : QPointF();
  const QPointF centre = QPointF(size.width() / 2, size.height() / 2) + offset;
  const QSizeF scaled = fitted * scale;
  texture_->setGeometry(QRectF(centre - QPointF(scaled.width() / 2, scaled.height() / 2), scaled).toAlignedRect());
}

void VideoCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect outer = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
  const QRect content = isEmptySlot() ? outer.adjusted(1, 1, -1, -1) : contentRect();
  if (!performance_) painter.fillRect(content, Qt::black);
  if (isEmptySlot()) {
    if (!performance_) drawBlockedIcon(painter, content.center(), 24);
  } else if (!performance_ && textureId_ < 1) {
    paintPlaceholder(painter, content);
  }
  if (draggingOut_) {
    painter.fillRect(content, QColor(0x80, 0x80, 0x80));
    drawSwapIcon(painter, content.center(), 28);
  }
  const bool selected = isSelected();
  const int border = selected ? 2 : 1;
  QPen pen(selected ? grid_->config().selectedBorderColor : kUnselectedBorder, border);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const double inset = border / 2.0;
  painter.drawRect(QRectF(outer).adjusted(inset, inset, -inset, -inset));
  if (dropHighlight_) {
    painter.fillRect(content, QColor(0x21, 0x96, 0xF3, 0x40));
    painter.setPen(QPen(QColor(0x21, 0x96, 0xF3), 4));
    painter.drawRect(QRectF(outer).adjusted(2, 2, -2, -2));
  }
}

void VideoCell::paintPlaceholder(QPainter& painter, const QRect& area) {
  const CellSizes sizes = cellSizesOf(grid_->layout());
  const bool disconnected = std::llabs(textureId_) > 1000;
  const QString text = placeholderText();
  QFont font = painter.font();
  font.setPixelSize(sizes.font);
  const QFontMetrics metrics(font);
  const int blockHeight = sizes.picture + 8 + metrics.height();
  const int top = area.center().y() - blockHeight / 2;
  const QRect picture(area.center().x() - sizes.picture / 2, top, sizes.picture, sizes.picture);
  if (disconnected) {
    drawDisconnectedCamera(painter, picture);
  } else {
    drawNoCamera(painter, picture);
  }
  painter.setFont(font);
  painter.setPen(QColor(255, 255, 255, 178));
  painter.drawText(QRect(area.left(), picture.bottom() + 8, area.width(), metrics.height()), Qt::AlignCenter, text);
}

QString VideoCell::placeholderText() const {
  if (performance_ || isEmptySlot() || textureId_ >= 1) return QString();
  if (std::llabs(textureId_) > 1000) return shell::trKey("连接断开");
  if (const auto& own = grid_->unusedVideoCellPlaceholder.value()) return *own;
  return shell::trKey("请选择一个设备");
}

QString VideoCell::gestureTooltip() const {
  const bool live = grid_->config().playMode == DesktopPlayMode::live;
  return shell::trKey(gestureTooltipKey(grid_->layout(), live, state_ && state_->isPlaying.value()));
}

void VideoCell::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    primaryHeld_ = true;
    if (grid_->config().onVideoTap) grid_->config().onVideoTap(globalIndex_);
    if (hasZoomLayer() && event->buttons() == Qt::LeftButton) state_->startDisplayPan(event->globalPosition());
    if (dragAllowed_ && !state_->isDisplayZoomed() && !state_->isDisplayPanning.value()) {
      QPointer<VideoCell> self(this);
      dragHold_ = core::Clock::instance().singleShot(kDragHold, this, [self] {
        if (self && self->primaryHeld_ && !self->state_->isDisplayZoomed() && !self->state_->isDisplayPanning.value()) {
          self->startDrag();
        }
      });
    }
  } else if (event->button() == Qt::RightButton && textureId_ > 0 && state_->playSpeed.value().has_value()) {
    scrubHold_ = core::Clock::instance().singleShot(kScrubHold, this, [this] { startScrub(); });
  }
  event->accept();
}

void VideoCell::mouseMoveEvent(QMouseEvent* event) {
  if (hasZoomLayer() && event->buttons() == Qt::LeftButton && zoomLayer_ != nullptr) {
    if (state_->updateDisplayPan(event->globalPosition(), QSizeF(zoomLayer_->size()))) {
      grid_->syncSceneItemViewportTransform(globalIndex_, *state_, QSizeF(zoomLayer_->size()));
    }
  }
  if (state_ && state_->isSpeedScrubbing.value() && overlay_ != nullptr) {
    overlay_->scrubTo(overlay_->mapFrom(this, event->position().toPoint()).x());
  }
}

void VideoCell::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    primaryHeld_ = false;
    dragHold_.cancel();
    if (state_) state_->endDisplayPan();
  } else if (event->button() == Qt::RightButton) {
    scrubHold_.cancel();
    endScrub();
  }
}

void VideoCell::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && textureId_ > 0 && grid_->config().onEnterFullscreen) {
    grid_->config().onEnterFullscreen(textureId_);
  }
}

void VideoCell::wheelEvent(QWheelEvent* event) {
  if (zoomLayer_ == nullptr) return;
  const QSizeF size(zoomLayer_->size());
  const QPointF local = zoomLayer_->mapFrom(this, event->position());
  if (size.width() <= 0 || size.height() <= 0 || local.x() < 0 || local.y() < 0 || local.x() > size.width() ||
      local.y() > size.height()) {
    return;
  }
  const double factor = event->angleDelta().y() > 0 ? kWheelIn : 1.0 / kWheelIn;
  if (state_->applyDisplayWheelZoom(local, size, factor)) {
    grid_->syncSceneItemViewportTransform(globalIndex_, *state_, size);
  }
  event->accept();
}

void VideoCell::enterEvent(QEnterEvent*) {
  if (!state_) return;
  state_->setHovering(true);
  if (textureId_ > 0 && !performance_) {
    gestureTip_ = core::Clock::instance().singleShot(kGestureTooltipDelay, this, [this] {
      if (underMouse()) QToolTip::showText(QCursor::pos(), gestureTooltip(), this);
    });
  }
}

void VideoCell::leaveEvent(QEvent*) {
  if (!state_) return;
  gestureTip_.cancel();
  state_->setHovering(false);
}

void VideoCell::startDrag() {
  auto data = std::make_unique<QMimeData>();
  data->setData(kCellDragMimeType, QByteArray::number(static_cast<qlonglong>(globalIndex_)));
  QPixmap picture(size());
  picture.fill(Qt::transparent);
  {
    QPainter painter(&picture);
    painter.setOpacity(0.4);
    if (!performance_ && textureId_ > 0) {
      render(&painter);
    } else {
      painter.fillRect(picture.rect(), QColor(40, 40, 40));
      drawVideoIcon(painter, picture.rect().center(), 32, performance_);
    }
  }
  draggingOut_ = true;
  update();
  QPointer<VideoCell> self(this);
  grid_->runDrag(this, std::move(data), picture);
  if (self) {
    self->draggingOut_ = false;
    self->primaryHeld_ = false;
    self->update();
  }
}

void VideoCell::dragEnterEvent(QDragEnterEvent* event) {
  const auto from = draggedIndex(event->mimeData());
  if (!dragAllowed_ || !from || *from == globalIndex_) {
    event->ignore();
    return;
  }
  dropHighlight_ = true;
  update();
  event->acceptProposedAction();
}

void VideoCell::dragLeaveEvent(QDragLeaveEvent*) {
  dropHighlight_ = false;
  update();
}

void VideoCell::dropEvent(QDropEvent* event) {
  dropHighlight_ = false;
  update();
  const auto from = draggedIndex(event->mimeData());
  if (!dragAllowed_ || !from || *from == globalIndex_) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  if (grid_->config().onVideoSwap) grid_->config().onVideoSwap(*from, globalIndex_);
}

void VideoCell::startScrub() {
  if (textureId_ < 1 || !state_->playSpeed.value().has_value()) return;
  const auto& config = grid_->config();
  const std::vector<double> speeds =
      config.onSpeedListShowing ? config.onSpeedListShowing(textureId_) : defaultSpeedOptions();
  state_->startSpeedScrubbing(centredSpeedOptions(speeds));
  if (config.onSpeedChange && state_->tempSpeed.value()) config.onSpeedChange(textureId_, *state_->tempSpeed.value());
}

void VideoCell::endScrub() {
  if (!state_) return;
  const std::optional<double> restored = state_->finishSpeedScrubbing();
  if (restored && textureId_ > 0 && grid_->config().onSpeedChange) grid_->config().onSpeedChange(textureId_, *restored);
}

}  // namespace video_grid
