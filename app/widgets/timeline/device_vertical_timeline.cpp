/*
 * Builds the day strip out of child widgets and feeds their pointer input into one shared state.
 * New parameters make the timeline replace its scale and columns, while zoom, scroll, hover and
 * the click guard stay in state_, outside the widgets thrown away. Wheel, drag and hover handlers
 * change that state and ask for a repaint. A column's paint then makes a fresh painter from the
 * current parameters and state and keeps it, and a later click is tested against that kept
 * painter.
 */
#include "widgets/timeline/device_vertical_timeline.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include "core/coro.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/device_list/nvr_compatible_info.h"
#include "widgets/timeline/device_timeline_row.h"
#include "widgets/timeline/vertical_time_scale_painter.h"

namespace widgets {

namespace device_vertical_timeline {

constexpr std::chrono::milliseconds kVerticalHeightAnimation{200};

// Returns a copy, with nullopt for a missing key, so a stored 0 or false stays distinct from no
// entry. A stored null pointer still counts as found, which is why callers also test the value
// itself.
template <typename Map>
auto valueOf(const Map& map, const std::string& key) -> std::optional<typename Map::mapped_type> {
  const auto found = map.find(key);
  if (found == map.end()) return std::nullopt;
  return found->second;
}

}  // namespace device_vertical_timeline

using namespace device_vertical_timeline;

// Whoever fills deviceDowloadProgress must build its keys here: a different name, start or end
// simply finds no progress.
std::string verticalTimelineFileKey(const std::string& deviceId, const RecordFileTimeline& file) {
  return deviceId + "|" + file.fileName + "|" + std::to_string(file.startTime) + "|" + std::to_string(file.endTime);
}

// The key is taken from the first parameters so that the first setParameters has something to
// compare with. The layout must exist before rebuild(), which adds the strip to it.
DeviceVerticalTimeline::DeviceVerticalTimeline(DeviceVerticalTimelineParams params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)), state_(this, [this] { refresh(); }) {
  key_ = boxKey();
  setFixedHeight(params_.height);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(0);
  rebuild();
}

// The animation's step captures `this` and sets its height, so it is stopped while the widget is
// still whole.
DeviceVerticalTimeline::~DeviceVerticalTimeline() { heightAnimation_.stop(); }

// Counts map entries, not the files inside a list. One device with one file list, one loading
// state and one focus entry gives "vtl_4"; swapping the focus entry for a hover entry gives
// "vtl_4" again and so counts as the same box.
std::string DeviceVerticalTimeline::boxKey() const {
  const size_t sum = params_.selectedDevices.size() + params_.deviceRecordFiles.size() +
                     params_.deviceLoadingStates.size() + params_.deviceDowloadProgress.size() +
                     params_.deviceFocusProgress.size() + params_.deviceHoverProgress.size() +
                     params_.activeFileDownloadProgress.size();
  return "vtl_" + std::to_string(sum);
}

void DeviceVerticalTimeline::setParameters(DeviceVerticalTimelineParams params) {
  params_ = std::move(params);
  const std::string key = boxKey();
  // The start is the height on screen now, so a change during a running animation goes on from
  // where that one had got to.
  const int from = height();
  const int target = params_.height;
  if (key != key_) {
    // A new box: the new height at once.
    key_ = key;
    heightAnimation_.stop();
    setFixedHeight(target);
  } else if (target != from) {
    // With the key unchanged the height glides: from 400 to 500, a step at 0.5 sets 450.
    heightAnimation_.start(this, kVerticalHeightAnimation, QEasingCurve::Linear, [this, from, target](double eased) {
      setFixedHeight(static_cast<int>(std::lround(from + (target - from) * eased)));
    });
  }
  // Runs on every call, even when key and height are unchanged, because columns take their loading
  // state, colour and file progress only when constructed.
  rebuild();
}

void DeviceVerticalTimeline::rebuild() {
  // Hiding a widget under the pointer makes Qt send it a leave event; a column not retired by then
  // would clear the hover that its replacement should take over.
  for (auto* column : columns_) column->retire();
  columns_.clear();
  if (strip_) {
    strip_->hide();
    // Deleted later, not here, since a rebuild may be set off from a handler of one of these very
    // widgets.
    strip_->deleteLater();
  }
  strip_ = new QWidget(this);
  strip_->installEventFilter(this);
  layout()->addWidget(strip_);
  auto* row = new QHBoxLayout(strip_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  scale_ = new DeviceVerticalTimelineScale(*this, strip_);
  scale_->setFixedWidth(kScaleWidth);
  row->addWidget(scale_);
  row->addSpacing(8);
  auto* columns = new QWidget(strip_);
  // The columns share this fixed width: one gets all 25 px, four get 4 px each after three gaps of
  // 3 px.
  columns->setFixedWidth(kColumnsWidth);
  auto* side = new QHBoxLayout(columns);
  side->setContentsMargins(0, 0, 0, 0);
  side->setSpacing(kColumnGap);
  const size_t shown = std::min<size_t>(params_.selectedDevices.size(), DeviceTimeline::kMaxRows);
  for (size_t i = 0; i < shown; ++i) {
    const TimelineDevice& device = params_.selectedDevices[i];
    // A null device takes no column but keeps its place: with the second of three null, the third
    // still gets index 2 and so the same colour request.
    if (!device) continue;
    auto* column =
        new DeviceVerticalTimelineColumn(*this, device, nvrCompatibleInfoOf(*device).deviceId, static_cast<int>(i),
                                         columns);
    side->addWidget(column, 1);
    columns_.push_back(column);
  }
  row->addWidget(columns);
  row->addStretch(1);
  strip_->show();
}

// update() only schedules a paint, so several calls in one event turn cost one repaint. The
// painters are made anew then, not here.
void DeviceVerticalTimeline::refresh() {
  for (auto* column : columns_) column->update();
  if (scale_) scale_->update();
}

// Scale and columns leave the wheel unhandled, so it climbs to the strip and is caught here once
// for all of them. The strip's layouts have no margins, so its y is also the y in a column.
// Returning true keeps the wheel from going on to the parents.
bool DeviceVerticalTimeline::eventFilter(QObject* watched, QEvent* event) {
  if (watched == strip_ && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    state_.viewport.wheel(-wheel->angleDelta().y(), wheel->position().y());
    refresh();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void DeviceVerticalTimeline::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(0xAA141414));
  // The half pixel inset keeps the antialiased edge inside the widget; the line below starts and
  // ends 6 px in, clear of the rounded corners.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  painter.setPen(QPen(QColor(128, 128, 128, 128), 1));
  painter.drawLine(QPointF(6, 0.5), QPointF(width() - 6, 0.5));
}

DeviceVerticalTimelineColumn::DeviceVerticalTimelineColumn(DeviceVerticalTimeline& timeline, TimelineDevice device,
                                                           std::string deviceId, int index, QWidget* parent)
    : QWidget(parent), timeline_(timeline), device_(std::move(device)), deviceId_(std::move(deviceId)), index_(index) {
  const auto& params = timeline.parameters();
  // A device without an entry counts as not loading.
  loading_ = valueOf(params.deviceLoadingStates, deviceId_).value_or(false);
  colour_ = params.getDeviceColor ? params.getDeviceColor(deviceId_, index_) : QColor(Qt::white);
  if (loading_) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(timelineLoadingIndicator(colour_, shell::trKey("加载中..."), 11, this));
    return;
  }
  // The cache progress of each file, clamped into it, before it is drawn.
  if (const auto files = valueOf(params.deviceRecordFiles, deviceId_); files && *files)
    for (const TimelineFile& file : **files)
      if (file)
        if (const auto progress = valueOf(params.deviceDowloadProgress, verticalTimelineFileKey(deviceId_, *file)))
          file->downloadProgress = std::clamp(*progress, 0.0, 1.0);
  // Without tracking, Qt reports moves only while a button is down and the hover line would not
  // follow the pointer. A loading column has returned before this and keeps the plain cursor.
  setMouseTracking(true);
  setCursor(Qt::OpenHandCursor);
}

bool DeviceVerticalTimelineColumn::hovered() const {
  return timeline_.state()._hoveringDeviceId == deviceId_;
}

// The painter gets values as they are now, so a later scroll or hover needs a new one. The stored
// pointer position is in the hovered column's coordinates, hence the other columns get none. The
// click lambda copies callback and device rather than using the column, as a painter can outlive
// it during a running click.
std::shared_ptr<VerticalTimelinePainter> DeviceVerticalTimelineColumn::makePainter() const {
  const auto& params = timeline_.parameters();
  const auto& state = timeline_.state();
  const auto files = valueOf(params.deviceRecordFiles, deviceId_);
  auto click = params.onFileClick;
  TimelineDevice device = device_;
  return std::make_shared<VerticalTimelinePainter>(VerticalTimelinePainter::Params{
      .recordFiles = files && *files ? *files : std::make_shared<const TimelineFiles>(),
      .getFileTypeColor = params.getFileTypeColor,
      .onFileClick = [click, device](const TimelineFile& file, int second) -> QCoro::Task<void> {
        if (click) co_await click(device, file, second);
      },
      .zoomLevel = state.viewport.zoom(),
      .scrollOffset = state.viewport.scroll(),
      .viewportHeight = state.viewport.length(),
      .mousePosition = hovered() ? state._mousePosition : std::nullopt,
      .isHovering = state._isHovering && hovered(),
      .currentProgress = valueOf(params.deviceFocusProgress, deviceId_),
      .hoverProgress = valueOf(params.deviceHoverProgress, deviceId_)});
}

void DeviceVerticalTimelineColumn::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The viewport is shared, so its length is the height of whichever column was resized last; the
  // row layout gives them all the same height.
  timeline_.state().viewport.layout(height());
}

void DeviceVerticalTimelineColumn::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  painter.fillPath(shape, QColor::fromRgba(0xFF303030));
  if (!loading_) {
    // The clip ends at restore(), before the border is drawn; otherwise it would cut off the outer
    // half of that line.
    painter.save();
    painter.setClipPath(shape);
    painter_ = makePainter();
    painter_->paint(painter, size());
    painter.restore();
  }
  QColor border = colour_;
  border.setAlphaF(0.25f);
  painter.setPen(QPen(border, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shape);
}

void DeviceVerticalTimelineColumn::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (loading_) return;
  auto& state = timeline_.state();
  state._isHovering = true;
  state._hoveringDeviceId = deviceId_;
  state._mousePosition = event->position();
  timeline_.refresh();
  if (timeline_.parameters().onDeviceHover) timeline_.parameters().onDeviceHover(device_, true, 1);
}

void DeviceVerticalTimelineColumn::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // A loading column never set the hover, so it has none to clear.
  if (loading_ || retired_) return;
  auto& state = timeline_.state();
  state._isHovering = false;
  state._hoveringDeviceId.reset();
  state._mousePosition.reset();
  timeline_.refresh();
  if (timeline_.parameters().onDeviceHover) timeline_.parameters().onDeviceHover(device_, false, 1);
}

void DeviceVerticalTimelineColumn::mousePressEvent(QMouseEvent* event) {
  if (loading_ || event->button() != Qt::LeftButton) return;
  pressed_ = true;
  pressAt_ = event->position();
}

void DeviceVerticalTimelineColumn::mouseMoveEvent(QMouseEvent* event) {
  if (loading_) return;
  auto& state = timeline_.state();
  // Small movements below the slop still count as a click. The drag starts at the press point, not
  // here, so the distance already moved is not lost.
  if (pressed_ && !state.viewport.dragging() && std::abs(event->position().y() - pressAt_.y()) >= kTimelineDragSlop) {
    state.viewport.dragStart(pressAt_.y());
    setCursor(Qt::ClosedHandCursor);
  }
  if (state.viewport.dragging()) state.viewport.dragUpdate(event->position().y());
  state._isHovering = true;
  state._hoveringDeviceId = deviceId_;
  state._mousePosition = event->position();
  timeline_.refresh();
}

void DeviceVerticalTimelineColumn::mouseReleaseEvent(QMouseEvent* event) {
  if (loading_ || event->button() != Qt::LeftButton) return;
  pressed_ = false;
  auto& state = timeline_.state();
  // A release that ends a drag stops here and never opens a file.
  if (state.viewport.dragging()) {
    state.viewport.dragEnd();
    setCursor(Qt::OpenHandCursor);
    timeline_.refresh();
    return;
  }
  if (!hovered() || !state._mousePosition || !painter_) return;
  // Starting the click triggers a repaint, which replaces painter_; the local copies keep the
  // painter and the point that were clicked until the action ends.
  const std::shared_ptr<VerticalTimelinePainter> tapped = painter_;
  const QPointF at = *state._mousePosition;
  (void)state.click.run([tapped, at]() -> QCoro::Task<void> { (void)co_await tapped->handleTap(at); });
}

DeviceVerticalTimelineScale::DeviceVerticalTimelineScale(DeviceVerticalTimeline& timeline, QWidget* parent)
    : QWidget(parent), timeline_(timeline) {}

void DeviceVerticalTimelineScale::paintEvent(QPaintEvent*) {
  const auto& params = timeline_.parameters();
  const auto& state = timeline_.state();
  // Only the first selected device's list hover reaches the scale, even with several columns.
  std::optional<int> external;
  if (!params.selectedDevices.empty() && params.selectedDevices.front())
    external = valueOf(params.deviceHoverProgress, nvrCompatibleInfoOf(*params.selectedDevices.front()).deviceId);
  QPainter painter(this);
  VerticalTimeScalePainter({.zoomLevel = state.viewport.zoom(),
                            .scrollOffset = state.viewport.scroll(),
                            .viewportHeight = state.viewport.length(),
                            .mousePosition = state._mousePosition,
                            .isHovering = state._isHovering,
                            .externalHoverSeconds = external})
      .paint(painter, size());
}

}  // namespace widgets
