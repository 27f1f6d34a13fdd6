/*
 * Gives the panel a fixed width worked out from a wanted width, the limits and the width of its
 * top-level window. A strip laid over the left edge turns pointer movement into width changes: a
 * drag calls dragStarted, then _updatePanelWidthByDelta for each move, then _finishResize, which
 * stores the result. Each change goes through relayout(), the one place that applies the width.
 * The window is watched by an event filter; its resizes alter the width shown but not the wanted
 * one.
 */
#include "widgets/controls/resizable_right_side_panel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "core/kv_store.h"
#include "logging/kq_log.h"
#include "shell/startup/app_stores.h"
#include "widgets/device_list/views/view_assets.h"

namespace widgets {
namespace resizable_right_side_panel {

constexpr qreal kLineWidth = 2;
constexpr qreal kDragSlop = 1;  // a mouse moving this far has started a drag

// The drag strip: the resize cursor and the line at its left edge; horizontal drags
// resize the panel, a click or a wheel goes on to the child beneath.
class DragStrip final : public QWidget {
 public:
  // A child of the panel that is not put into its layout, so it lies over the content and takes no
  // room from it.
  DragStrip(ResizableRightSidePanel& panel, QWidget* child) : QWidget(&panel), panel_(panel), child_(child) {
    setObjectName(QStringLiteral("sidePanelDragStrip"));
    setCursor(Qt::SizeHorCursor);
    followTheme(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const shell::AppThemeData theme = currentTheme();
    // The theme has no outline variant: its on-surface colour (the on-background of
    // the scheme) stands in.
    const QColor line = panel_._resizing() ? withOpacity(colourOf(theme.primary), 0.75)
                                           : withOpacity(colourOf(theme.onSurface), 0.85);
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, kLineWidth, height()), line);
  }

  void mousePressEvent(QMouseEvent* event) override {
    // Other buttons go to the child at once; a left press is held back until the release tells a
    // click from a drag.
    if (event->button() != Qt::LeftButton) return forward(event);
    pressed_ = true;
    dragging_ = false;
    // Screen coordinates, because the strip moves with the panel's edge during a drag and a local
    // x would shift under the pointer.
    pressX_ = lastX_ = event->globalPosition().x();
    pressAt_ = event->position();
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!pressed_) return;
    const qreal x = event->globalPosition().x();
    if (!dragging_) {
      if (std::abs(x - pressX_) <= kDragSlop) return;
      dragging_ = true;
      panel_.dragStarted();
      // A press at 500 first seen as moved at 497 gives a delta of -3, so the distance spent on
      // the slop is not lost.
      lastX_ = pressX_;  // the whole movement since the press counts
    }
    panel_._updatePanelWidthByDelta(x - lastX_, panel_.windowWidth());
    lastX_ = x;
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (!pressed_) return forward(event);
    pressed_ = false;
    if (dragging_) {
      dragging_ = false;
      panel_._finishResize();
      return;
    }
    // No drag: the click was the child's.
    QMouseEvent press(QEvent::MouseButtonPress, pressAt_, mapToGlobal(pressAt_), event->button(), event->buttons() | event->button(),
                      event->modifiers());
    forward(&press);
    forward(event);
  }

  void wheelEvent(QWheelEvent* event) override { forward(event); }

  bool event(QEvent* event) override {
    // A lost grab ends the drag as a release does.
    if ((event->type() == QEvent::UngrabMouse || event->type() == QEvent::Hide ||
         event->type() == QEvent::WindowDeactivate) &&
        dragging_) {
      // Cleared before the resize is finished, so another of these events, such as a hide after
      // the lost grab, finds no drag to end.
      pressed_ = dragging_ = false;
      panel_._finishResize();
    }
    return QWidget::event(event);
  }

 private:
  // Hands a pointer event to the child's widget under it.
  void forward(QInputEvent* event) {
    // Only wheel and mouse events may be passed in: whatever is not a wheel event is cast to a
    // mouse event.
    const QPointF local = event->type() == QEvent::Wheel ? static_cast<QWheelEvent*>(event)->position()
                                                         : static_cast<QMouseEvent*>(event)->position();
    // The strip lies over the child, not inside it: positions go through the screen.
    const QPointF global = mapToGlobal(local);
    // childAt gives the deepest widget at that point, or null where only the child itself lies;
    // the child then takes the event.
    QWidget* target = child_->childAt(child_->mapFromGlobal(global).toPoint());
    if (!target) target = child_;
    const QPointF there = target->mapFromGlobal(global);
    if (event->type() == QEvent::Wheel) {
      const auto* wheel = static_cast<QWheelEvent*>(event);
      // A copy is needed because the position must be in the target's coordinates. It can live on
      // the stack, as sendEvent delivers before it returns.
      QWheelEvent copy(there, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                       wheel->modifiers(), wheel->phase(), wheel->inverted());
      QApplication::sendEvent(target, &copy);
      return;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    QMouseEvent copy(mouse->type(), there, mouse->globalPosition(), mouse->button(), mouse->buttons(),
                     mouse->modifiers());
    QApplication::sendEvent(target, &copy);
  }

  ResizableRightSidePanel& panel_;
  QWidget* child_;
  bool pressed_ = false;
  bool dragging_ = false;
  qreal pressX_ = 0;
  qreal lastX_ = 0;
  QPointF pressAt_;
};

}  // namespace resizable_right_side_panel

using namespace resizable_right_side_panel;

// The limits are read from options_, not from the parameter, which has been moved from by then;
// this needs options_ to be declared before limits_.
ResizableRightSidePanel::ResizableRightSidePanel(Options options, QWidget* child, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      limits_{options_.minWidth, options_.maxWidth, options_.minMainContentWidth},
      child_(child) {
  setObjectName(QStringLiteral("resizableRightSidePanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(child_);
  handle_ = new DragStrip(*this, child_);
  panel_width_ = _loadStoredWidth();
  relayout();
}

core::KvStore* ResizableRightSidePanel::box() const {
  // A store given in the options goes before the application's; the result can be null, and both
  // users check for that.
  return options_.settingsBox ? options_.settingsBox : shell::AppStores::settingsBox();
}

std::optional<double> ResizableRightSidePanel::_loadStoredWidth() const {
  const core::KvStore* settings = box();
  if (!settings) return std::nullopt;
  const auto stored = settings->get(options_.storageKey);
  if (!stored) return std::nullopt;
  std::optional<double> width;
  // The store may hold the number as a double or as an integer; a value of another type leaves the
  // width empty.
  if (const auto* number = std::get_if<double>(&*stored)) width = *number;
  if (const auto* number = std::get_if<int64_t>(&*stored)) width = static_cast<double>(*number);
  // NaN, infinity, zero and negative values count as nothing stored, so the default width is used.
  if (!width || !std::isfinite(*width) || *width <= 0) return std::nullopt;
  return width;
}

void ResizableRightSidePanel::_savePanelWidth() {
  core::KvStore* settings = box();
  if (!settings || !panel_width_) return;
  // The store writes through: the put is the flush.
  if (!settings->set(options_.storageKey, *panel_width_))
    KQLog::warn(QStringLiteral("侧边栏宽度保存失败 ") + QString::fromStdString(options_.storageKey));
}

double ResizableRightSidePanel::_maxPanelWidthForWindow(double windowWidth) const {
  return maxPanelWidthForWindow(limits_, windowWidth);
}

double ResizableRightSidePanel::_clampPanelWidth(double width, double windowWidth) const {
  return clampPanelWidth(limits_, width, windowWidth);
}

double ResizableRightSidePanel::_effectivePanelWidth(double windowWidth) const {
  // Clamped on each reading and not written back: a wanted width too large for a small window
  // returns once the window grows.
  return _clampPanelWidth(panel_width_.value_or(options_.defaultWidth), windowWidth);
}

void ResizableRightSidePanel::dragStarted() {
  resizing_ = true;
  // Takes the width on screen as the wanted one, so that the drag starts from the visible edge and
  // not from a stored width the limits had cut.
  panel_width_ = _effectivePanelWidth(window_width_);
  relayout();
}

void ResizableRightSidePanel::_updatePanelWidthByDelta(double dx, double windowWidth) {
  // The panel's free edge is its left one, so a move to the left widens it: 300 with dx = -12
  // gives 312 before clamping.
  panel_width_ = _clampPanelWidth(_effectivePanelWidth(windowWidth) - dx, windowWidth);
  relayout();
}

void ResizableRightSidePanel::_finishResize() {
  // Reset before the repaint, which picks the line's colour by this flag.
  resizing_ = false;
  handle_->update();
  _savePanelWidth();
}

bool ResizableRightSidePanel::event(QEvent* event) {
  // ParentChange reaches only the widget whose own parent changed; Show also catches the case
  // where an ancestor was moved to another window.
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) watchWindow();
  return QWidget::event(event);
}

bool ResizableRightSidePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_window_ && event->type() == QEvent::Resize) relayout();
  return QWidget::eventFilter(watched, event);
}

void ResizableRightSidePanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout places the strip, so it is fitted to the panel's height here and raised to stay
  // above the child.
  handle_->setGeometry(0, 0, static_cast<int>(std::lround(options_.handleWidth)), height());
  handle_->raise();
}

void ResizableRightSidePanel::watchWindow() {
  QWidget* top = window();
  if (top == watched_window_) return;
  if (watched_window_) watched_window_->removeEventFilter(this);
  // A panel that is itself the top-level window is not watched: its own width would otherwise
  // decide its own width.
  watched_window_ = top != this ? top : nullptr;
  if (watched_window_) watched_window_->installEventFilter(this);
  relayout();
}

// The window's width as it is now decides the width shown.
void ResizableRightSidePanel::relayout() {
  // Without a watched window the limits are worked out for a width of 0.
  window_width_ = watched_window_ ? watched_window_->width() : 0;
  // Only the width shown is rounded to whole pixels; panel_width_ keeps its fraction, so small
  // drag steps do not add up rounding errors.
  setFixedWidth(static_cast<int>(std::lround(_effectivePanelWidth(window_width_))));
  handle_->update();
}

}  // namespace widgets
