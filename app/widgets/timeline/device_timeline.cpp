/*
 * Puts the day timeline together and keeps it moving. The constructor and setParameters both go
 * through rebuild, which throws away the whole content widget and makes header, names, rows and
 * scale anew from params_, while zoom, scroll and hover live in state_ and survive. Header, rows
 * and scale change that shared state and then call refresh, which repaints them together. A ticker
 * that runs only while the widget is shown moves the scrolling texts, and the wheel over the
 * devices area goes to the viewport. Message pictures are passed on to preview_.
 */
#include "widgets/timeline/device_timeline.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/coro.h"

#include "model/view_model/device_model.h"
#include "widgets/device_list/nvr_compatible_info.h"
#include "widgets/timeline/device_timeline_header.h"
#include "widgets/timeline/device_timeline_row.h"
#include "widgets/timeline/message_picture_dialog.h"

namespace widgets {

namespace device_timeline {

constexpr std::chrono::milliseconds kTickerFrame{16};
constexpr std::chrono::milliseconds kHeightAnimation{200};

// No device still counts as one row, so the empty timeline keeps the height of a single row.
size_t shownRows(size_t devices) { return std::clamp<size_t>(devices, 1, DeviceTimeline::kMaxRows); }

}  // namespace device_timeline

using namespace device_timeline;

// Gaps lie only between rows: 3 devices give 24 * 3 + 4 * 2 = 80, none gives 24, and 6 are cut to
// 4 rows, 108.
int DeviceTimeline::_devicesAreaHeight(size_t devices) {
  const int n = static_cast<int>(shownRows(devices));
  return kRowHeight * n + kRowGap * (n - 1);
}

// 40 is the header (32) with the spacing under it (8), 26 the time scale, 16 the content's top and
// bottom margins; the last 4 are spare and go to the column's stretch. One device gives 110, three
// give 166. A change to one of those sizes in rebuild, the header or the scale has to be made here
// too.
int DeviceTimeline::_timelineHeight(size_t devices) { return 40 + _devicesAreaHeight(devices) + 26 + 16 + 4; }

DeviceTimeline::DeviceTimeline(DeviceTimelineParams params, QWidget* parent)
    : QWidget(parent),
      params_(std::move(params)),
      state_(this, [this] { refresh(); }),
      preview_(std::make_unique<TimelineMessagePreview>(this)) {
  setAttribute(Qt::WA_StyledBackground, false);
  preview_->setPictureDialog([this](const std::shared_ptr<model::MessageModel>& message,
                                    const std::filesystem::path& picture) {
    core::launch(showMessagePictureDialog(this, message, picture, platformSavePathPicker(window())),
                 "message picture dialog");
  });
  // The first height is set without animation; targetHeight_ is what animateHeight later compares
  // with.
  targetHeight_ = _timelineHeight(params_.selectedDevices.size());
  setFixedHeight(targetHeight_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

// The overlay goes first, while the timeline is still whole. The ticker and the height animation
// call back into this object, so both are stopped before its members are destroyed.
DeviceTimeline::~DeviceTimeline() {
  preview_->_removeMessagePreviewOverlay();
  ticker_.cancel();
  heightAnimation_.stop();
}

// The new parameters have to be in place first, as both calls read them.
void DeviceTimeline::setParameters(DeviceTimelineParams params) {
  params_ = std::move(params);
  rebuild();
  animateHeight();
}

void DeviceTimeline::rebuild() {
  // Retired rows ignore the leave event that hiding them can bring; otherwise it would clear the
  // hover state and the message preview that are meant to survive the rebuild.
  for (DeviceTimelineRow* row : rows_) row->retire();
  rows_.clear();
  header_ = nullptr;
  scale_ = nullptr;
  if (content_) {
    content_->hide();
    // Deleted later, not now, because the rebuild may have been started from an event handler of
    // one of these children, which still has to return.
    content_->deleteLater();
  }
  content_ = new QWidget(this);
  layout()->addWidget(content_);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(0);

  header_ = new DeviceTimelineHeader(*this, content_);
  column->addWidget(header_);
  column->addSpacing(8);

  devicesArea_ = new QWidget(content_);
  // Rows and names do not handle the wheel, so Qt passes it up to this widget, where eventFilter
  // takes it.
  devicesArea_->installEventFilter(this);
  devicesArea_->setFixedHeight(_devicesAreaHeight(params_.selectedDevices.size()));
  auto* area = new QHBoxLayout(devicesArea_);
  area->setContentsMargins(0, 0, 0, 0);
  area->setSpacing(0);
  auto* names = new QVBoxLayout;
  names->setSpacing(kRowGap);
  auto* rows = new QVBoxLayout;
  rows->setSpacing(kRowGap);
  auto* nameColumn = new QWidget(devicesArea_);
  nameColumn->setFixedWidth(kNameColumnWidth);
  nameColumn->setLayout(names);
  names->setContentsMargins(0, 0, 0, 0);
  rows->setContentsMargins(0, 0, 0, 0);
  area->addWidget(nameColumn);
  area->addLayout(rows, 1);

  const size_t shown = std::min<size_t>(params_.selectedDevices.size(), kMaxRows);
  for (size_t i = 0; i < shown; ++i) {
    const TimelineDevice& device = params_.selectedDevices[i];
    // An empty entry gets no row, but the area keeps its height for the full count and the
    // stretches below fill the rest. `index` stays the place in selectedDevices, so the colours of
    // later devices do not shift.
    if (!device) continue;
    const NvrCompatibleInfo info = nvrCompatibleInfoOf(*device);
    const int index = static_cast<int>(i);
    const QColor colour = params_.getDeviceColor ? params_.getDeviceColor(info.deviceId, index) : QColor(Qt::white);
    names->addWidget(new DeviceTimelineNameEntry(params_, device, info.deviceName, colour, nameColumn));
    auto* row = new DeviceTimelineRow(*this, device, info.deviceId, index, devicesArea_);
    rows->addWidget(row);
    rows_.push_back(row);
  }
  names->addStretch(1);
  rows->addStretch(1);

  auto* scaleStrip = new QHBoxLayout;
  scaleStrip->setContentsMargins(0, 0, 0, 0);
  scaleStrip->setSpacing(0);
  // Moves the scale right by the name column, so that its left edge and width match the rows' and
  // one x means the same time in both.
  scaleStrip->addSpacing(kNameColumnWidth);
  scale_ = new DeviceTimelineScale(*this, content_);
  scaleStrip->addWidget(scale_, 1);
  column->addWidget(devicesArea_);
  column->addLayout(scaleStrip);
  column->addStretch(1);
  // A child made under a visible parent starts hidden, so a rebuild on screen shows the new
  // content here at once.
  content_->show();
}

void DeviceTimeline::animateHeight() {
  const int target = _timelineHeight(params_.selectedDevices.size());
  // With the same target a running animation is left to finish.
  if (target == targetHeight_) return;
  // Starts from the height of this moment, not from the old target, so a change in mid-animation
  // goes on without a jump. From 110 to 166, the halfway frame is 138.
  const int from = height();
  targetHeight_ = target;
  heightAnimation_.start(this, kHeightAnimation, QEasingCurve::Linear, [this, from, target](double eased) {
    setFixedHeight(static_cast<int>(std::lround(from + (target - from) * eased)));
  });
}

void DeviceTimeline::refresh() {
  if (header_) header_->refresh();
  // update() only schedules a repaint and Qt merges repeated requests, so this can be called on
  // every mouse move.
  for (DeviceTimelineRow* row : rows_) row->update();
  if (scale_) scale_->update();
}

bool DeviceTimeline::eventFilter(QObject* watched, QEvent* event) {
  if (watched == devicesArea_ && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    // Qt counts a turn away from the user as positive; the timeline takes the
    // scrolled distance, positive towards the user.
    const double towardsUser = -wheel->angleDelta().y();
    // The position is relative to the devices area, names included; the viewport counts from the
    // rows' left edge, so x 340 becomes 240.
    state_.viewport.wheel(towardsUser, wheel->position().x() - kNameColumnWidth);
    refresh();
    // The event ends here, so a scrolling parent does not move along with the timeline.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void DeviceTimeline::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(0xAA141414));
  painter.drawRoundedRect(box, 6, 6);
  painter.setPen(QPen(QColor(128, 128, 128, 128), 1));
  // The top edge only, between the rounded corners; the half pixel puts the 1 pixel line exactly
  // on the first pixel row.
  painter.drawLine(QPointF(6, 0.5), QPointF(width() - 6, 0.5));
}

void DeviceTimeline::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A show event can arrive while the ticker already runs, and a second start would reset its time
  // base.
  if (ticker_.isActive()) return;
  // Moves the start back by the time already played, so the texts go on where they stopped. With a
  // last tick of 3000 ms and the clock at 10000, the start is 7000 and a tick 16 ms later reports
  // 3016.
  tickerStart_ = core::Clock::instance().monotonic() - std::chrono::duration_cast<std::chrono::milliseconds>(
                                                           state_._lastTextScrollTick);
  ticker_ = core::Clock::instance().repeating(kTickerFrame, this, [this] { onTick(); });
}

void DeviceTimeline::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  ticker_.cancel();
}

void DeviceTimeline::onTick() {
  const auto elapsed = core::Clock::instance().monotonic() - tickerStart_;
  // The rows are repainted only when the state reports a change; header and scale do not depend on
  // the text scroll.
  if (state_.tick(std::chrono::duration_cast<std::chrono::microseconds>(elapsed)))
    for (DeviceTimelineRow* row : rows_) row->update();
}

void DeviceTimeline::hoverMessagePreview(const TimelineDevice& device, const TimelineFile& file,
                                         QPointF windowPosition) {
  // `file` may be null, which means that the pointer is on no file; it is passed on as it is.
  if (device) preview_->hover(file, nvrCompatibleInfoOf(*device), windowPosition);
}

void DeviceTimeline::leaveMessagePreview() { preview_->_clearHoveredMessagePreview(); }

void DeviceTimeline::rightClickMessagePreview(const TimelineDevice& device, const std::string& deviceId,
                                              QPointF position) {
  // The painter of the row's last paint does the hit test, so the file found is the one on screen
  // at that place. A row that has not been painted yet has none and the click is dropped.
  const auto painter = state_._timelinePainters.find(deviceId);
  if (!device || painter == state_._timelinePainters.end()) return;
  const TimelineFile file = painter->second->hitTestMessagePreviewFile(position);
  const auto message = file ? timelineFileMessage(*file) : nullptr;
  // The message is null whenever the file is, so the file check after it never sees a null file.
  if (!message || !TimelineMessagePreview::_canShowMessagePreviewForFile(file)) return;
  const int channel = TimelineMessagePreview::_resolveMessagePreviewChannel(file, nvrCompatibleInfoOf(*device));
  core::launch(preview_->_showMessagePreviewImageDialog(message, channel), "message preview picture");
}

}  // namespace widgets
