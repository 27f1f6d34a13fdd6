/*
 * Draws a device's files over the day and turns the pointer into hover, drag and tap. Each paint
 * of a loaded row makes a painter from the current parameters and state and stores it under the
 * device id; hover, tap and right click look it up there, so they hit what was last drawn. Pointer
 * position, hover flag and viewport are shared by all rows and the time scale, so a change in one
 * is followed by a refresh of the whole timeline. The name entries beside the rows only report
 * hover and title clicks to the page.
 */
#include "widgets/timeline/device_timeline_row.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/coro.h"
#include "translations/tr.h"
#include "video_grid/marquee_widget.h"
#include "widgets/timeline/time_scale_painter.h"

namespace widgets {

namespace device_timeline_row {


class LoadingRing : public QWidget {
 public:
  LoadingRing(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) { setFixedSize(16, 16); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour_, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise when positive: this one starts
    // at the top and runs 270 degrees clockwise. The inset of 1 leaves room for half of the 2
    // pixel pen.
    painter.drawArc(QRectF(1, 1, 14, 14), 90 * 16, -270 * 16);
  }

 private:
  QColor colour_;
};

}  // namespace device_timeline_row

using namespace device_timeline_row;

// The stretches on both sides keep ring and text together in the middle; the box belongs to
// `parent`.
QWidget* timelineLoadingIndicator(QColor colour, const QString& text, int textPixels, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addStretch(1);
  row->addWidget(new LoadingRing(colour, box));
  auto* label = new QLabel(text, box);
  label->setStyleSheet(QString("color: rgba(255, 255, 255, 179); font-size: %1px;").arg(textPixels));
  row->addWidget(label);
  row->addStretch(1);
  return box;
}

DeviceTimelineRow::DeviceTimelineRow(DeviceTimeline& timeline, TimelineDevice device, std::string deviceId, int index,
                                     QWidget* parent)
    : QWidget(parent), timeline_(timeline), device_(std::move(device)), deviceId_(std::move(deviceId)), index_(index) {
  const auto& params = timeline.parameters();
  const auto loading = params.deviceLoadingStates.find(deviceId_);
  // A device without an entry counts as loaded. The value is fixed for the life of the row; a new
  // loading state comes with the row that the next rebuild makes.
  loading_ = loading != params.deviceLoadingStates.end() && loading->second;
  setObjectName(QStringLiteral("deviceTimelineRow_") + QString::fromStdString(deviceId_));
  setFixedHeight(DeviceTimeline::kRowHeight);
  if (loading_) {
    const QColor colour = params.getDeviceColor ? params.getDeviceColor(deviceId_, index_) : QColor(Qt::white);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(timelineLoadingIndicator(colour, shell::trKey("加载录像文件中..."), 12, this));
    return;
  }
  // Without tracking, Qt sends moves only while a button is held, and hovering would find no file.
  // A loading row has returned before this and ignores the mouse.
  setMouseTracking(true);
  updateCursor();
}

std::shared_ptr<TimelinePainter> DeviceTimelineRow::makePainter() const {
  const auto& params = timeline_.parameters();
  const auto& state = timeline_.state();
  const auto files = params.deviceRecordFiles.find(deviceId_);
  const auto progress = params.devicePlayProgress.find(deviceId_);
  // The callback and the device are copied for the lambda below, so a tap still running after a
  // rebuild does not reach back into a deleted row.
  auto click = params.onFileClick;
  TimelineDevice device = device_;
  // A missing or null file list becomes an empty one, so the painter always has a list. Zoom,
  // scroll and pointer are copied as they are now, which is why each paint needs a new painter;
  // the text scroll is a pointer into the timeline's state and must not be used after that is
  // gone.
  return std::make_shared<TimelinePainter>(TimelinePainter::Params{
      .recordFiles = files != params.deviceRecordFiles.end() && files->second
                         ? files->second
                         : std::make_shared<const TimelineFiles>(),
      .getFileTypeColor = params.getFileTypeColor,
      .onFileClick = [click, device](const TimelineFile& file, int second) -> QCoro::Task<void> {
        if (click) co_await click(device, file, second);
      },
      .zoomLevel = state.viewport.zoom(),
      .scrollOffset = state.viewport.scroll(),
      .viewportWidth = state.viewport.length(),
      .mousePosition = state._mousePosition,
      .isHovering = state._isHovering,
      .currentProgress = progress != params.devicePlayProgress.end() ? progress->second : std::nullopt,
      .textScrollNotifier = &state._textScrollElapsed});
}

void DeviceTimelineRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The viewport gets its length from the rows, not from the timeline: at a timeline width of 900
  // a row has 900 - 16 margins - 100 names = 784. All rows share one layout column, so they report
  // the same width.
  timeline_.state().viewport.layout(width());
}

void DeviceTimelineRow::paintEvent(QPaintEvent*) {
  ++paintCount_;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  const QRectF area(rect());
  shape.addRoundedRect(area, 4, 4);
  shape.addRect(area.adjusted(0, 0, -4, 0));  // square left corners
  // The two shapes overlap, and the default odd-even rule would leave the overlap unfilled;
  // winding fills their union.
  shape.setFillRule(Qt::WindingFill);
  painter.fillPath(shape, QColor(0x30, 0x30, 0x30));
  // A loading row shows only the background, with the indicator as a child widget on top, and
  // stores no painter.
  if (loading_) return;
  painter.setClipPath(shape);
  auto made = makePainter();
  made->paint(painter, size());
  // Stored after painting for the hit tests. It replaces the previous painter, which lives on only
  // if a running tap still holds it.
  timeline_.state()._timelinePainters[deviceId_] = std::move(made);
}

void DeviceTimelineRow::updateCursor() {
  setCursor(timeline_.state().viewport.dragging() ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

void DeviceTimelineRow::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (loading_) return;
  timeline_.state()._isHovering = true;
  timeline_.refresh();
  // The page's callback comes last, when the state is already consistent, since it may lead to new
  // parameters and so to the retirement of this row.
  if (timeline_.parameters().onDeviceHover) timeline_.parameters().onDeviceHover(device_, true, 1);
}

void DeviceTimelineRow::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // A retired row must not clear the state, as the row that replaced it may already be under the
  // pointer.
  if (loading_ || retired_) return;
  auto& state = timeline_.state();
  state._isHovering = false;
  // With no position, click() does nothing until the pointer moves over a row or the scale again.
  state._mousePosition.reset();
  timeline_.leaveMessagePreview();
  timeline_.refresh();
  if (timeline_.parameters().onDeviceHover) timeline_.parameters().onDeviceHover(device_, false, 1);
}

void DeviceTimelineRow::hoverAt(QPointF position) {
  auto& state = timeline_.state();
  const auto painter = state._timelinePainters.find(deviceId_);
  // Null when the row has not been painted yet or no file lies under the pointer; the preview is
  // told in either case.
  const TimelineFile file =
      painter != state._timelinePainters.end() ? painter->second->hitTestFile(position) : nullptr;
  state._mousePosition = position;
  // The preview works in window coordinates, while the stored position stays relative to the row.
  timeline_.hoverMessagePreview(device_, file, mapTo(window(), position));
  timeline_.refresh();
}

void DeviceTimelineRow::mousePressEvent(QMouseEvent* event) {
  if (loading_) return;
  if (event->button() == Qt::LeftButton) {
    // A press decides nothing yet: the move handler may turn it into a drag, and otherwise the
    // release makes it a click.
    pressed_ = true;
    pressAt_ = event->position();
  }
}

void DeviceTimelineRow::mouseMoveEvent(QMouseEvent* event) {
  if (loading_) return;
  auto& viewport = timeline_.state().viewport;
  // Small movements below the slop still count as a click, so a shaky hand does not scroll the
  // timeline.
  if (pressed_ && !viewport.dragging() && std::abs(event->position().x() - pressAt_.x()) >= kTimelineDragSlop) {
    // The drag starts where the button went down, not where the slop was passed. After a press at
    // 200 the viewport gets 200 here and the current x just below, so the distance moved so far is
    // not lost.
    viewport.dragStart(pressAt_.x());
    updateCursor();
  }
  if (viewport.dragging()) viewport.dragUpdate(event->position().x());
  // After the viewport has moved, because the refresh inside repaints the rows and the scale with
  // the new scroll.
  hoverAt(event->position());
}

void DeviceTimelineRow::mouseReleaseEvent(QMouseEvent* event) {
  if (loading_) return;
  auto& viewport = timeline_.state().viewport;
  if (event->button() == Qt::RightButton) {
    timeline_.rightClickMessagePreview(device_, deviceId_, event->position());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  pressed_ = false;
  // A release that ends a drag must not seek as well, so it returns before click().
  if (viewport.dragging()) {
    viewport.dragEnd();
    updateCursor();
    timeline_.refresh();
    return;
  }
  click();
}

void DeviceTimelineRow::click() {
  auto& state = timeline_.state();
  const auto painter = state._timelinePainters.find(deviceId_);
  // The tap uses the position of the last pointer move, not that of the release event; without
  // one, or before the first paint, there is nothing to hit.
  if (!state._mousePosition || painter == state._timelinePainters.end()) return;
  // This copy keeps the painter alive while the tap is awaited, even when a repaint puts a new one
  // in the map meanwhile. The position is copied for the same reason: the pointer may move on or
  // leave.
  const std::shared_ptr<TimelinePainter> tapped = painter->second;
  const QPointF at = *state._mousePosition;
  (void)state.click.run([tapped, at]() -> QCoro::Task<void> { (void)co_await tapped->handleTap(at); });
}

DeviceTimelineScale::DeviceTimelineScale(DeviceTimeline& timeline, QWidget* parent)
    : QWidget(parent), timeline_(timeline) {
  setMouseTracking(true);
  // The same 26 is part of DeviceTimeline::_timelineHeight.
  setFixedHeight(26);
}

void DeviceTimelineScale::paintEvent(QPaintEvent*) {
  const auto& state = timeline_.state();
  QPainter painter(this);
  // Takes the same zoom, scroll, length and pointer as the rows' painters, so the hour marks stay
  // in line with the files above. Nothing is hit-tested here, so the painter is not kept.
  TimeScaleWithLabelsPainter({.zoomLevel = state.viewport.zoom(),
                              .scrollOffset = state.viewport.scroll(),
                              .viewportWidth = state.viewport.length(),
                              .mousePosition = state._mousePosition,
                              .isHovering = state._isHovering})
      .paint(painter, size());
}

void DeviceTimelineScale::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  timeline_.state()._isHovering = true;
  timeline_.refresh();
}

void DeviceTimelineScale::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  timeline_.state()._isHovering = false;
  timeline_.state()._mousePosition.reset();
  timeline_.refresh();
}

void DeviceTimelineScale::mouseMoveEvent(QMouseEvent* event) {
  // The scale starts at the same x as the rows, so its position can be shared with them unchanged;
  // the refresh redraws the rows with it too.
  timeline_.state()._mousePosition = event->position();
  timeline_.refresh();
}

DeviceTimelineNameEntry::DeviceTimelineNameEntry(const DeviceTimelineParams& params, TimelineDevice device,
                                                 const std::string& name, QColor colour, QWidget* parent)
    : QWidget(parent), params_(params), device_(std::move(device)), colour_(colour) {
  setFixedHeight(DeviceTimeline::kRowHeight);
  auto* label = new QLabel(QString::fromStdString(name));
  label->setStyleSheet(QString("color: %1; font-size: 12px; font-weight: 500;").arg(colour.name()));
  auto* marquee = new video_grid::MarqueeWidget(label, video_grid::MarqueeWidget::Timing{}, this);
  auto* layout = new QHBoxLayout(this);
  // The left margin is the 3 pixel colour bar drawn in paintEvent plus a gap of 4.
  layout->setContentsMargins(7, 0, 4, 0);
  layout->addWidget(marquee);
}

void DeviceTimelineNameEntry::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  const QRectF area(rect());
  shape.addRoundedRect(area, 4, 4);
  // Mirrors the row's shape: names round the left corners, rows the right ones, so the two sides
  // look like one bar.
  shape.addRect(area.adjusted(4, 0, 0, 0));  // square right corners
  shape.setFillRule(Qt::WindingFill);
  QColor faint = colour_;
  faint.setAlphaF(0.15f);
  painter.fillPath(shape, faint);
  // The clip makes the colour bar follow the rounded left corners.
  painter.setClipPath(shape);
  painter.fillRect(QRectF(0, 0, 3, height()), colour_);
}

void DeviceTimelineNameEntry::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (params_.onDeviceHover) params_.onDeviceHover(device_, true, 0);
}

void DeviceTimelineNameEntry::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (params_.onDeviceHover) params_.onDeviceHover(device_, false, 0);
}

void DeviceTimelineNameEntry::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that was pressed even when the pointer has left it, so the
  // position check lets the user cancel by moving away.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && params_.onDeviceTitleTap)
    params_.onDeviceTitleTap(device_);
}

}  // namespace widgets
