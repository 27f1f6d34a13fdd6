/*
 * A wheel-like list picker driven by one number, offset_, the fractional index of the item at the
 * middle. Wheel, drag, jumps and animations all change it through setOffset, which clamps,
 * repaints and reports a new selection. The controller reaches the picker through an attachment
 * they share, and does nothing while no picker is attached. WheelStepPicker lays an event filter
 * over the picker that replaces free wheel scrolling with single steps and can turn taps into
 * steps.
 */
#include "widgets/controls/wheel_step_picker.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "widgets/device_list/views/view_assets.h"

namespace widgets {

namespace wheel_step_picker {

constexpr int kVisibleItems = 5;
// Each wheel event restarts this delay, so the list snaps to an item only after the wheel has
// rested.
constexpr std::chrono::milliseconds kSettleDelay{150};
constexpr std::chrono::milliseconds kSettleDuration{200};
// The picker's own wheel handling: a notch scrolls this many items, not one.
constexpr double kFreeItemsPerNotch = 2.5;

}  // namespace wheel_step_picker

using namespace wheel_step_picker;

int FixedExtentScrollController::selectedItem() const {
  return attachment_->picker ? attachment_->picker->selectedItem() : 0;
}
int FixedExtentScrollController::targetItem() const {
  return attachment_->picker ? attachment_->picker->targetItem() : 0;
}

void FixedExtentScrollController::animateToItem(int item, std::chrono::milliseconds duration) {
  if (attachment_->picker) attachment_->picker->animateToItem(item, duration);
}

void FixedExtentScrollController::jumpToItem(int item) {
  if (attachment_->picker) attachment_->picker->jumpToItem(item);
}

// An extent below 1 is raised to 1, since dragging divides by it.
FixedExtentPicker::FixedExtentPicker(QStringList items, int itemExtent, FixedExtentScrollController& controller,
                                     QWidget* parent)
    : QWidget(parent), items_(std::move(items)), extent_(std::max(1, itemExtent)), attachment_(controller.attachment_) {
  attachment_->picker = this;
  setMinimumHeight(extent_);
  followTheme(this);
}

// The comparison matters when another picker has since attached to the same controller: that one
// must stay attached.
FixedExtentPicker::~FixedExtentPicker() {
  // Cleared while this is still a picker: nothing reaches it through the controller
  // while its QWidget and QObject parts go.
  if (attachment_->picker == this) attachment_->picker = nullptr;
}

QSize FixedExtentPicker::sizeHint() const { return {120, extent_ * kVisibleItems}; }

// The item nearest the middle, with halves rounded up: offset 1.5 selects item 2. An empty list
// also gives 0.
int FixedExtentPicker::selectedItem() const {
  if (items_.isEmpty()) return 0;
  return std::clamp(static_cast<int>(std::lround(offset_)), 0, itemCount() - 1);
}

void FixedExtentPicker::setOffset(double offset) {
  offset_ = items_.isEmpty() ? 0.0 : std::clamp(offset, 0.0, double(itemCount() - 1));
  update();
  // Reported once per change, not per movement, and after the fields are set, so a listener reads
  // the new item. An animation from 1 to 3 reports 2 on its way.
  if (const int now = selectedItem(); now != reported_) {
    reported_ = now;
    selectedItemChanged.notify(now);
  }
}

void FixedExtentPicker::animateToItem(int item, std::chrono::milliseconds duration) {
  // A pending settle would otherwise start its own animation in the middle of this one.
  settleTimer_.cancel();
  const double from = offset_;
  const double to = items_.isEmpty() ? 0.0 : std::clamp(item, 0, itemCount() - 1);
  animationTarget_ = static_cast<int>(to);
  animation_.start(this, duration, QEasingCurve::OutCubic,
                   [this, from, to](double eased) { setOffset(from + (to - from) * eased); });
}

// While an animation runs, the item it heads for, so that quick steps add up instead of starting
// from the item passing by.
int FixedExtentPicker::targetItem() const { return animation_.isRunning() ? animationTarget_ : selectedItem(); }

void FixedExtentPicker::jumpToItem(int item) {
  animation_.stop();
  setOffset(item);
}

void FixedExtentPicker::settle() { animateToItem(selectedItem(), kSettleDuration); }

void FixedExtentPicker::wheelEvent(QWheelEvent* event) {
  event->accept();
  animation_.stop();
  // A usual wheel notch is 120 units. One notch up from offset 4 gives 1.5, which then settles on
  // item 2.
  const double notches = event->angleDelta().y() / 120.0;
  setOffset(offset_ - notches * kFreeItemsPerNotch);
  settleTimer_.cancel();
  settleTimer_ = core::Clock::instance().singleShot(kSettleDelay, this, [this] { settle(); });
}

void FixedExtentPicker::mousePressEvent(QMouseEvent* event) {
  event->accept();
  animation_.stop();
  dragFrom_ = event->position();
  // Movement is measured from the press, not from the previous event, so clamping at the ends adds
  // no drift.
  dragStartOffset_ = offset_;
  dragged_ = false;
}

void FixedExtentPicker::mouseMoveEvent(QMouseEvent* event) {
  if (!dragFrom_) return;
  const double dy = event->position().y() - dragFrom_->y();
  // Small movements below the platform's drag distance do not scroll; once passed, the drag stays
  // on until release.
  if (std::abs(dy) >= QApplication::startDragDistance()) dragged_ = true;
  // Dragging down shows earlier items: with an extent of 40, 60 pixels down from offset 3 gives
  // 1.5.
  if (dragged_) setOffset(dragStartOffset_ - dy / extent_);
}

void FixedExtentPicker::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  dragFrom_.reset();
  if (dragged_) settle();
  dragged_ = false;
}

void FixedExtentPicker::paintEvent(QPaintEvent*) {
  const shell::AppThemeData theme = currentTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double middle = height() / 2.0;
  const QRectF band(0, middle - extent_ / 2.0, width(), extent_);
  painter.fillRect(band, withOpacity(colourOf(theme.primary), 0.10));
  QFont font = painter.font();
  font.setPixelSize(std::max(10, extent_ * 2 / 5));
  for (int i = 0; i < itemCount(); ++i) {
    // The centre of row i; the row at offset_ lies exactly in the middle band.
    const double y = middle + (i - offset_) * extent_;
    // Rows out of view are skipped, with a spare margin so that partly visible ones are still
    // drawn.
    if (y < -extent_ || y > height() + extent_) continue;
    const double distance = std::abs(i - offset_);
    font.setBold(distance < 0.5);
    painter.setFont(font);
    QColor colour = distance < 0.5 ? colourOf(theme.primary) : colourOf(theme.onSurface);
    // Rows fade with distance: 1.0 at the middle, then 0.7, 0.4 and 0.25 from the third on.
    colour.setAlphaF(static_cast<float>(std::max(0.25, 1.0 - distance * 0.3)));
    painter.setPen(colour);
    painter.drawText(QRectF(0, y - extent_ / 2.0, width(), extent_), Qt::AlignCenter, items_[i]);
  }
}

// Counts from the target item, not the shown one, so two quick steps from 1 end at 3. Past either
// end it goes to the opposite end: with 5 items, one step on from 4 gives 0. The animation runs
// back through the items between.
void stepFixedExtentPicker(FixedExtentScrollController& controller, int step, int itemCount) {
  if (itemCount <= 0 || !controller.hasClients() || step == 0) return;
  int target = controller.targetItem() + step;
  if (target < 0) target = itemCount - 1;
  if (target >= itemCount) target = 0;
  controller.animateToItem(target, kPickerStepDuration);
}

void handleWheelToStepOne(FixedExtentScrollController& controller, const QWheelEvent& event, int itemCount) {
  // A wheel turned towards the user (down) has a negative angle delta.
  stepFixedExtentPicker(controller, event.angleDelta().y() < 0 ? 1 : -1, itemCount);
}

WheelStepPicker::WheelStepPicker(FixedExtentPicker* picker, FixedExtentScrollController& controller, int itemCount,
                                 bool enableTapStep, QWidget* parent)
    : QWidget(parent),
      picker_(picker),
      controller_(controller.attachment_),
      itemCount_(itemCount),
      enableTapStep_(enableTapStep) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The layout makes the picker a child of this widget, which then owns it.
  layout->addWidget(picker_);
  // The layer over the picker: it sees taps and wheel events before the picker does.
  picker_->installEventFilter(this);
}

bool WheelStepPicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched != picker_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Wheel:
      handleWheelToStepOne(controller_, *static_cast<QWheelEvent*>(event), itemCount_);
      // Consumed, so the picker's own scrolling by 2.5 items does not run as well.
      return true;
    case QEvent::MouseButtonPress:
      pressedAt_ = static_cast<QMouseEvent*>(event)->position();
      return false;  // the picker may still be dragged
    case QEvent::MouseButtonRelease: {
      const QPointF at = static_cast<QMouseEvent*>(event)->position();
      // A tap is a release close to its press; a release without a recorded press does not count.
      const bool tap = pressedAt_ && (at - *pressedAt_).manhattanLength() < QApplication::startDragDistance();
      pressedAt_.reset();
      // The picker must get this release, as it ends a drag and settles the list there.
      if (!tap || !enableTapStep_) return false;
      // The upper half steps to the previous item, the lower half to the next.
      stepFixedExtentPicker(controller_, at.y() < picker_->height() / 2.0 ? -1 : 1, itemCount_);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace widgets
