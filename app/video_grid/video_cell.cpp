/*
 * Keeps one grid cell in step with the values its grid holds, paints its box and turns pointer
 * input into changes of the video's shared control state or calls to the owner. Binding gathers
 * everything the cell depends on into one comparable value, and only a difference there updates
 * the texture layer, the overlay and the cell's own picture. Both children are placed by a
 * separate layout pass that runs on resize, on selection changes and when the grid asks for it.
 * Drag, scrub and tooltip start from delayed timers, so their callbacks check again that the
 * gesture still applies, and binding another video cancels them.
 */
#include "video_grid/video_cell.h"

#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "engine/texture_view.h"
#include "translations/tr.h"
#include "video_grid/cell_overlay.h"
#include "video_grid/cell_pictures.h"
#include "video_grid/video_layout_manager.h"

namespace video_grid {
namespace {

const QColor kUnselectedBorder(0xFF424242u);
constexpr int kCellMargin = 1;

// Yields nothing for a drag of another kind or for data that is not a whole number, so callers can
// treat both as not a cell: "7" gives 7, "abc" gives no value.
std::optional<int64_t> draggedIndex(const QMimeData* data) {
  if (data == nullptr || !data->hasFormat(kCellDragMimeType)) return std::nullopt;
  bool ok = false;
  const qlonglong index = data->data(kCellDragMimeType).toLongLong(&ok);
  return ok ? std::optional<int64_t>(index) : std::nullopt;
}

// The box's border inside `outer`: four filled edges, which give the pixels a mitred
// stroke gives, much faster; a box too small for them is stroked.
void paintBorder(QPainter& painter, const QRect& outer, int border, const QColor& color) {
  if (outer.width() < 2 * border || outer.height() < 2 * border) {
    QPen pen(color, border);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so moving the path in by half the width keeps the stroke
    // inside `outer`.
    const double inset = border / 2.0;
    painter.drawRect(QRectF(outer).adjusted(inset, inset, -inset, -inset));
    return;
  }
  const int side = outer.height() - 2 * border;
  painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), border), color);
  // QRect::bottom() is the last row inside the rectangle, hence the +1: with top 1, height 60 and
  // border 2, bottom is 60 and the edge fills rows 59 and 60. The side edges leave out the corner
  // rows, so no pixel is blended twice if the colour is translucent.
  painter.fillRect(QRect(outer.left(), outer.bottom() - border + 1, outer.width(), border), color);
  painter.fillRect(QRect(outer.left(), outer.top() + border, border, side), color);
  painter.fillRect(QRect(outer.right() - border + 1, outer.top() + border, border, side), color);
}

}  // namespace

VideoCell::VideoCell(VideoLayoutManager* grid, int position) : QWidget(grid), grid_(grid), position_(position) {
  if (grid_->config().selectedVideoItems != nullptr) {
    grid_->config().selectedVideoItems->listen(this, [this](const std::vector<int64_t>&) {
      if (isEmptySlot()) return;
      // Layout runs before the comparison because the content area depends on the selection: a
      // selected cell has a border one pixel wider on each side. The repaint is skipped when
      // another cell's selection changed.
      layoutContent();
      if (isSelected() == shownSelected_) return;
      shownSelected_ = isSelected();
      update();
    });
  }
}

VideoCell::Inputs VideoCell::inputsFor(int64_t globalIndex) const {
  Inputs in;
  in.globalIndex = globalIndex;
  in.performance = grid_->isPerformance.value();
  in.layout = grid_->layout();
  // Performance mode and layout are filled in before this return because an empty slot depends on
  // them as well. Such a slot keeps a null state, texture id 0 and no dragging.
  if (globalIndex < 0) return in;
  in.textureId = grid_->textureIdAt(globalIndex);
  in.state = grid_->controlStateFor(globalIndex, in.textureId);
  in.dragAllowed = grid_->enableDragDrop.value() && in.layout != LayoutMode::single;
  // The placeholder is taken only where it can be shown, so changing it leaves the inputs of
  // playing cells equal and does not rebind them.
  if (!in.performance && in.textureId < 1) in.placeholder = grid_->unusedVideoCellPlaceholder.value();
  // A stopped video has the negated id, so -2027 still finds the title of 2027. The cell does not
  // draw the title, but having it among the inputs makes a title change reach the overlay.
  if (const auto& getTitle = grid_->config().getVideoTitle) in.title = getTitle(std::llabs(in.textureId)).value_or(QString());
  return in;
}

void VideoCell::bind(int64_t globalIndex) {
  Inputs next = inputsFor(globalIndex);
  // bound_ is needed besides the comparison: default inputs equal those of an empty slot in a
  // normal-mode single layout, so a first bind to -1 would otherwise be skipped and leave the
  // attributes unset.
  if (bound_ && next == inputs_) return;
  const bool sameVideo = bound_ && next.globalIndex == inputs_.globalIndex && next.textureId == inputs_.textureId &&
                         next.state == inputs_.state;
  const bool newState = !bound_ || next.state != inputs_.state;
  const bool wasBound = std::exchange(bound_, true);
  // This must be read before forgetVideo clears both marks, or the repaint that removes them from
  // the screen would be missed.
  const bool clearsMarks = !sameVideo && (dropHighlight_ || draggingOut_);
  // Runs while inputs_ still describes the old video, so hover is ended on the state that had it
  // and not on the new one.
  if (wasBound && !sameVideo) forgetVideo(inputs_);
  const Inputs before = std::exchange(inputs_, std::move(next));
  const bool empty = isEmptySlot();
  setAttribute(Qt::WA_TransparentForMouseEvents, empty);
  setMouseTracking(!empty);
  setAcceptDrops(inputs_.dragAllowed);
  bindZoomLayer(newState);
  bindOverlay(newState);
  // A pointer resting on the cell causes no enter event when the video beneath it changes, so the
  // hover of the new video is started here.
  if (!sameVideo && underMouse()) hoverStarted();
  // The grid places the content of its cells after binding them. The cell's own picture
  // (its box, border and placeholder) depends on these only.
  const bool repaint = !wasBound || clearsMarks || before.performance != inputs_.performance ||
                       before.globalIndex != inputs_.globalIndex || before.textureId != inputs_.textureId ||
                       before.layout != inputs_.layout || before.placeholder != inputs_.placeholder;
  shownSelected_ = isSelected();
  if (repaint) update();
}

// What a new cell would not have: the gestures and hover of the video shown before.
void VideoCell::forgetVideo(const Inputs& before) {
  dragHold_.cancel();
  scrubHold_.cancel();
  gestureTip_.cancel();
  dropHighlight_ = false;
  draggingOut_ = false;
  primaryHeld_ = false;
  if (before.state && underMouse()) before.state->setHovering(false);
}

void VideoCell::bindZoomLayer(bool newState) {
  if (!hasZoomLayer()) {
    zoomWatch_.clear();
    if (zoomLayer_ != nullptr) {
      // deleteLater waits for the event loop, so the layer is hidden now to vanish at once. The
      // texture view is its child and is deleted with it, which is why only the pointer is reset.
      zoomLayer_->hide();
      zoomLayer_->deleteLater();
      zoomLayer_ = nullptr;
      texture_ = nullptr;
    }
    return;
  }
  if (zoomLayer_ == nullptr) {
    zoomLayer_ = new QWidget(this);
    zoomLayer_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A new child is placed on top of its siblings; without this a texture created after the
    // overlay would cover the title and buttons.
    if (overlay_ != nullptr) zoomLayer_->stackUnder(overlay_);
    zoomLayer_->show();
    // The subscriptions were cleared when the previous layer went, so a new layer needs them even
    // if the state is the same, for example when a stopped video plays again.
    newState = true;
  }
  const bool wantsTexture = !inputs_.performance && grid_->config().textures != nullptr;
  if (wantsTexture && texture_ == nullptr) {
    texture_ = new engine::TextureView(grid_->config().textures, zoomLayer_);
    texture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    texture_->show();
  } else if (!wantsTexture && texture_ != nullptr) {
    texture_->hide();
    texture_->deleteLater();
    texture_ = nullptr;
  }
  if (texture_ != nullptr) texture_->setTextureId(inputs_.textureId);
  if (newState) {
    zoomWatch_.clear();
    zoomWatch_.push_back(inputs_.state->displayScale.listen([this](const double&) { placeTexture(); }));
    zoomWatch_.push_back(inputs_.state->displayOffset.listen([this](const QPointF&) { placeTexture(); }));
  }
}

void VideoCell::bindOverlay(bool newState) {
  if (isEmptySlot()) {
    if (overlay_ != nullptr) {
      // Detaching comes first, because the overlay lives on until the event loop deletes it and
      // could otherwise still react to changes meant for a cell that has moved on.
      overlay_->detach();
      overlay_->hide();
      overlay_->deleteLater();
      overlay_ = nullptr;
    }
    return;
  }
  if (overlay_ == nullptr) {
    overlay_ = new CellOverlay(this);
    overlay_->show();
  } else {
    overlay_->rebind(newState);
  }
}

bool VideoCell::isSelected() const {
  // An index may stay in the selection after its video stops; a cell without a playing video is
  // not drawn as selected even then.
  if (isEmptySlot() || inputs_.textureId < 1 || grid_->config().selectedVideoItems == nullptr) return false;
  const auto& selected = grid_->config().selectedVideoItems->value();
  return std::find(selected.begin(), selected.end(), inputs_.globalIndex) != selected.end();
}

QRect VideoCell::contentRect() const {
  const int border = isSelected() ? 2 : 1;
  // In a 100x80 cell the content is 96x76 when unselected (margin 1, border 1) and 94x74 when
  // selected (margin 1, border 2).
  return rect().adjusted(kCellMargin + border, kCellMargin + border, -(kCellMargin + border), -(kCellMargin + border));
}

void VideoCell::resizeEvent(QResizeEvent*) { layoutContent(); }

void VideoCell::layoutContent() {
  const QRect content = contentRect();
  if (zoomLayer_ != nullptr) {
    zoomLayer_->setGeometry(content);
    // The texture is fitted to the zoom layer's size, so this has to follow setGeometry.
    placeTexture();
    // Keeps the native item in step after a resize or rebuild.
    grid_->scheduleSceneItemViewportTransformSync(inputs_.globalIndex, inputs_.textureId, inputs_.state, QSizeF(content.size()));
  }
  if (overlay_ != nullptr) overlay_->setGeometry(content);
}

void VideoCell::placeTexture() {
  if (texture_ == nullptr || zoomLayer_ == nullptr) return;
  const QSizeF size = zoomLayer_->size();
  // The texture at 16:9, centred; zoomed: moved by the offset, then scaled about its centre.
  QSizeF fitted = size;
  // The limit of 1 avoids a division by zero while the layer has no height. A 400x300 area has a
  // ratio of 1.33, so the width is kept and the height becomes 225; a 400x200 area has a ratio of
  // 2, so the height is kept and the width becomes about 356.
  if (size.width() / std::max(size.height(), 1.0) > 16.0 / 9.0) {
    fitted.setWidth(size.height() * 16.0 / 9.0);
  } else {
    fitted.setHeight(size.width() * 9.0 / 16.0);
  }
  const double scale = inputs_.state->isDisplayZoomed() ? inputs_.state->displayScale.value() : 1.0;
  const QPointF offset = inputs_.state->isDisplayZoomed() ? inputs_.state->displayOffset.value() : QPointF();
  const QPointF centre = QPointF(size.width() / 2, size.height() / 2) + offset;
  const QSizeF scaled = fitted * scale;
  // With a 400x225 area, scale 2 and offset (10, 0), the centre is (210, 112.5) and the 800x450
  // picture starts at (-190, -112.5); the parent clips what lies outside. toAlignedRect rounds
  // outwards, so no gap opens at the edges.
  texture_->setGeometry(QRectF(centre - QPointF(scaled.width() / 2, scaled.height() / 2), scaled).toAlignedRect());
}

void VideoCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect outer = rect().adjusted(kCellMargin, kCellMargin, -kCellMargin, -kCellMargin);
  const QRect content = isEmptySlot() ? outer.adjusted(1, 1, -1, -1) : contentRect();
  // In performance mode the content stays unpainted so that the page texture beneath shows
  // through. Later steps paint over earlier ones: the drag cover hides the content, and the drop
  // highlight lies over everything.
  if (!inputs_.performance) painter.fillRect(content, Qt::black);
  if (isEmptySlot()) {
    if (!inputs_.performance) drawBlockedIcon(painter, content.center(), 24);
  } else if (!inputs_.performance && inputs_.textureId < 1) {
    paintPlaceholder(painter, content);
  }
  if (draggingOut_) {
    painter.fillRect(content, QColor(0x80, 0x80, 0x80));
    drawSwapIcon(painter, content.center(), 28);
  }
  const bool selected = isSelected();
  paintBorder(painter, outer, selected ? 2 : 1, selected ? grid_->config().selectedBorderColor : kUnselectedBorder);
  if (dropHighlight_) {
    painter.fillRect(content, QColor(0x21, 0x96, 0xF3, 0x40));
    painter.setPen(QPen(QColor(0x21, 0x96, 0xF3), 4));
    painter.drawRect(QRectF(outer).adjusted(2, 2, -2, -2));
  }
}

void VideoCell::paintPlaceholder(QPainter& painter, const QRect& area) {
  const CellSizes sizes = cellSizesOf(grid_->layout());
  const bool disconnected = std::llabs(inputs_.textureId) > 1000;
  const QString text = placeholderText();
  QFont font = painter.font();
  font.setPixelSize(sizes.font);
  const QFontMetrics metrics(font);
  const int blockHeight = sizes.picture + 8 + metrics.height();
  // Picture, gap and text are centred as one block: a 40-pixel picture with text 16 pixels high
  // makes 64 pixels, starting 32 above the centre.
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
  if (inputs_.performance || isEmptySlot() || inputs_.textureId >= 1) return QString();
  // The disconnected text comes before the owner's placeholder, so an id of -2027 reports the lost
  // connection even when the owner has set its own text, while 0 shows that text.
  if (std::llabs(inputs_.textureId) > 1000) return shell::trKey("连接断开");
  if (const auto& own = grid_->unusedVideoCellPlaceholder.value()) return *own;
  return shell::trKey("请选择一个设备");
}

QString VideoCell::gestureTooltip() const {
  const bool live = grid_->config().playMode == DesktopPlayMode::livePlayMode;
  return shell::trKey(gestureTooltipKey(grid_->layout(), live, inputs_.state && inputs_.state->isPlaying.value()));
}

void VideoCell::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    primaryHeld_ = true;
    if (grid_->config().onVideoTap) grid_->config().onVideoTap(inputs_.globalIndex);
    // The pan is started before the drag test below, which reads isDisplayPanning: a press that
    // begins a pan must not also arm the drag. Empty slots ignore the mouse, so the state exists
    // here.
    if (hasZoomLayer() && event->buttons() == Qt::LeftButton) inputs_.state->startDisplayPan(event->globalPosition());
    if (inputs_.dragAllowed && !inputs_.state->isDisplayZoomed() && !inputs_.state->isDisplayPanning.value()) {
      QPointer<VideoCell> self(this);
      dragHold_ = core::Clock::instance().singleShot(kDragHold, this, [self] {
        // The conditions are tested again because the button may have been released or the picture
        // zoomed during the 300 ms wait.
        if (self && self->primaryHeld_ && !self->inputs_.state->isDisplayZoomed() && !self->inputs_.state->isDisplayPanning.value()) {
          self->startDrag();
        }
      });
    }
  } else if (event->button() == Qt::RightButton && inputs_.textureId > 0 && inputs_.state->playSpeed.value().has_value()) {
    // A short right click does nothing by itself: the scrub starts only after 500 ms, and
    // releasing earlier cancels it.
    scrubHold_ = core::Clock::instance().singleShot(kScrubHold, this, [this] { startScrub(); });
  }
  event->accept();
}

void VideoCell::mouseMoveEvent(QMouseEvent* event) {
  if (hasZoomLayer() && event->buttons() == Qt::LeftButton && zoomLayer_ != nullptr) {
    if (inputs_.state->updateDisplayPan(event->globalPosition(), QSizeF(zoomLayer_->size()))) {
      grid_->syncSceneItemViewportTransform(inputs_.globalIndex, *inputs_.state, QSizeF(zoomLayer_->size()));
    }
  }
  if (inputs_.state && inputs_.state->isSpeedScrubbing.value() && overlay_ != nullptr) {
    // The pointer position is in cell coordinates, while the overlay starts inside margin and
    // border, so it is mapped before use.
    overlay_->scrubTo(overlay_->mapFrom(this, event->position().toPoint()).x());
  }
}

void VideoCell::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    primaryHeld_ = false;
    dragHold_.cancel();
    if (inputs_.state) inputs_.state->endDisplayPan();
  } else if (event->button() == Qt::RightButton) {
    scrubHold_.cancel();
    endScrub();
  }
}

void VideoCell::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && inputs_.textureId > 0 && grid_->config().onEnterFullscreen) {
    grid_->config().onEnterFullscreen(inputs_.textureId);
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
  // The two factors are reciprocal, so one step in and one step out, 1.12 times 1/1.12, give the
  // starting scale unless a limit in the state intervenes.
  const double factor = event->angleDelta().y() > 0 ? kWheelIn : 1.0 / kWheelIn;
  if (inputs_.state->applyDisplayWheelZoom(local, size, factor)) {
    grid_->syncSceneItemViewportTransform(inputs_.globalIndex, *inputs_.state, size);
  }
  event->accept();
}

void VideoCell::enterEvent(QEnterEvent*) { hoverStarted(); }

void VideoCell::leaveEvent(QEvent*) { hoverEnded(); }

void VideoCell::hoverStarted() {
  if (!inputs_.state) return;
  inputs_.state->setHovering(true);
  if (inputs_.textureId > 0 && !inputs_.performance) {
    gestureTip_ = core::Clock::instance().singleShot(kGestureTooltipDelay, this, [this] {
      if (underMouse()) QToolTip::showText(QCursor::pos(), gestureTooltip(), this);
    });
  }
}

void VideoCell::hoverEnded() {
  if (!inputs_.state) return;
  gestureTip_.cancel();
  inputs_.state->setHovering(false);
}

void VideoCell::startDrag() {
  auto data = std::make_unique<QMimeData>();
  data->setData(kCellDragMimeType, QByteArray::number(static_cast<qlonglong>(inputs_.globalIndex)));
  QPixmap picture(size());
  picture.fill(Qt::transparent);
  {
    QPainter painter(&picture);
    painter.setOpacity(0.4);
    if (!inputs_.performance && inputs_.textureId > 0) {
      // The cell is rendered before draggingOut_ is set, so the drag picture shows the cell's
      // usual look and not the grey cover with the swap icon.
      render(&painter);
    } else {
      painter.fillRect(picture.rect(), QColor(40, 40, 40));
      drawVideoIcon(painter, picture.rect().center(), 32, inputs_.performance);
    }
  }
  draggingOut_ = true;
  update();
  QPointer<VideoCell> self(this);
  grid_->runDrag(this, std::move(data), picture);
  // The cell may be destroyed during the drag, so members are touched afterwards only through the
  // guarded pointer. primaryHeld_ is cleared here because the release that ends a drag need not
  // reach mouseReleaseEvent.
  if (self) {
    self->draggingOut_ = false;
    self->primaryHeld_ = false;
    self->update();
  }
}

void VideoCell::dragEnterEvent(QDragEnterEvent* event) {
  const auto from = draggedIndex(event->mimeData());
  if (!inputs_.dragAllowed || !from || *from == inputs_.globalIndex) {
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
  // The test from dragEnterEvent is repeated since the cell can be bound to another index while
  // the drag hovers over it. The cell only reports the pair, source first; its own picture changes
  // when the grid binds it again.
  if (!inputs_.dragAllowed || !from || *from == inputs_.globalIndex) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  if (grid_->config().onVideoSwap) grid_->config().onVideoSwap(*from, inputs_.globalIndex);
}

void VideoCell::startScrub() {
  // Half a second has passed since the press, so the video may have stopped or lost its play speed
  // in the meantime.
  if (inputs_.textureId < 1 || !inputs_.state->playSpeed.value().has_value()) return;
  const auto& config = grid_->config();
  const std::vector<double> speeds =
      config.onSpeedListShowing ? config.onSpeedListShowing(inputs_.textureId) : defaultSpeedOptions();
  inputs_.state->startSpeedScrubbing(centredSpeedOptions(speeds));
  if (config.onSpeedChange && inputs_.state->tempSpeed.value()) config.onSpeedChange(inputs_.textureId, *inputs_.state->tempSpeed.value());
}

void VideoCell::endScrub() {
  if (!inputs_.state) return;
  const std::optional<double> restored = inputs_.state->finishSpeedScrubbing();
  // The owner was told of the temporary speed during the scrub, so it is also told the speed to
  // return to; without a value from the state there is nothing to report.
  if (restored && inputs_.textureId > 0 && grid_->config().onSpeedChange) grid_->config().onSpeedChange(inputs_.textureId, *restored);
}

}  // namespace video_grid
