/*
 * Paints one calendar cell as a rounded box with a centred label and small coloured device marks
 * in its bottom right corner, and reports left clicks. What it shows comes from the look passed to
 * the constructor; the mark colours are asked for by device id at each paint. paintDeviceMarks()
 * takes any painter and restores its state, so it does not depend on the widget.
 */
#include "widgets/calendar/calendar_cell.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "widgets/controls/timed_tooltip.h"

namespace widgets {
namespace calendar_cell {

constexpr qreal kMark = 8;
// Half the mark's size: both the width of a split half and its corner radius, so the two halves
// together form a full circle.
constexpr qreal kHalf = 4;
constexpr qreal kMarkMargin = 1;
constexpr int kRemoteAlpha = 128;
constexpr TooltipTiming kDayTooltipTiming{std::chrono::milliseconds(2000), std::nullopt};

QColor halfAlpha(QColor colour) {
  colour.setAlpha(kRemoteAlpha);
  return colour;
}

// One half of a split mark: a box with both corners of one side rounded.
QPainterPath half(const QRectF& box, bool left) {
  QPainterPath path;
  const qreal r = kHalf;
  if (left) {
    path.moveTo(box.right(), box.top());
    path.lineTo(box.left() + r, box.top());
    // Qt measures angles counter-clockwise from three o'clock, so this runs from the top of the
    // corner circle to its left side. The right half uses negative sweeps to go clockwise.
    path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 90, 90);
    path.lineTo(box.left(), box.bottom() - r);
    path.arcTo(QRectF(box.left(), box.bottom() - 2 * r, 2 * r, 2 * r), 180, 90);
    path.lineTo(box.right(), box.bottom());
  } else {
    path.moveTo(box.left(), box.top());
    path.lineTo(box.right() - r, box.top());
    path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(box.right(), box.bottom() - r);
    path.arcTo(QRectF(box.right() - 2 * r, box.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(box.left(), box.bottom());
  }
  path.closeSubpath();
  return path;
}

}  // namespace calendar_cell

using namespace calendar_cell;

// The row is aligned right and grows to the left. Each mark takes 8 + 2 * 1 = 10, so three marks
// ending at x = 100 start at 70 and their boxes begin at 71, 81 and 91.
void paintDeviceMarks(QPainter& painter, QPointF bottomRight, const std::vector<DeviceMark>& marks,
                      const CalendarCell::ColourOf& colourOf) {
  const qreal step = kMark + 2 * kMarkMargin;
  qreal left = bottomRight.x() - step * static_cast<qreal>(marks.size());
  const qreal top = bottomRight.y() - kMarkMargin - kMark;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (const DeviceMark& mark : marks) {
    // Without a colour function the marks are grey.
    const QColor colour = colourOf ? colourOf(mark.id) : QColor(Qt::gray);
    const QRectF box(left + kMarkMargin, top, kMark, kMark);
    switch (mark.kind) {
      case MarkKind::remote:
        painter.setBrush(halfAlpha(colour));
        painter.drawEllipse(box);
        break;
      case MarkKind::local:
        painter.setBrush(colour);
        painter.drawEllipse(box);
        break;
      // Left half translucent like a remote mark, right half solid like a local one.
      case MarkKind::both:
        painter.setBrush(halfAlpha(colour));
        painter.drawPath(half(QRectF(box.left(), box.top(), kHalf, kMark), true));
        painter.setBrush(colour);
        painter.drawPath(half(QRectF(box.left() + kHalf, box.top(), kHalf, kMark), false));
        break;
    }
    left += step;
  }
  painter.restore();
}

CalendarCell::CalendarCell(CalendarCellLook look, ColourOf colourOf, std::function<void()> onClick, QWidget* parent)
    : QWidget(parent), look_(std::move(look)), colour_of_(std::move(colourOf)), on_click_(std::move(onClick)) {
  // With the Ignored policy the size hint plays no part, so the surrounding layout alone decides
  // the cell's size.
  setMinimumSize(1, 1);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  if (look_.clickable) setCursor(Qt::PointingHandCursor);
  if (!look_.tooltip.isEmpty()) {
    setToolTip(look_.tooltip);
    TimedTooltip::attach(this, kDayTooltipTiming);
  }
}

QRectF CalendarCell::box() const {
  return QRectF(rect()).adjusted(look_.margin, look_.margin, -look_.margin, -look_.margin);
}

void CalendarCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF frame = box();
  if (look_.background.alpha() > 0 || look_.borderWidth > 0) {
    // A pen is centred on its path, so the path moves in by half the width to keep the border
    // inside the frame: a width of 2 moves it by 1.
    const qreal inset = look_.borderWidth / 2;
    painter.setBrush(look_.background);
    painter.setPen(look_.borderWidth > 0 ? QPen(look_.border, look_.borderWidth) : QPen(Qt::NoPen));
    painter.drawRoundedRect(frame.adjusted(inset, inset, -inset, -inset), look_.radius, look_.radius);
  }
  QFont font = painter.font();
  font.setPixelSize(14);
  font.setWeight(look_.weight);
  painter.setFont(font);
  // Replaces the border pen, or the missing one, left by the box above.
  painter.setPen(look_.text);
  painter.drawText(frame, Qt::AlignCenter, look_.label);
  if (!look_.marks.empty())
    paintDeviceMarks(painter, frame.bottomRight() - QPointF(look_.markInset, look_.markInset), look_.marks, colour_of_);
}

// Accepting the press makes Qt deliver the matching release to this cell. Other presses go to the
// base class, which lets them pass on to the parent.
void CalendarCell::mousePressEvent(QMouseEvent* event) {
  if (look_.clickable && event->button() == Qt::LeftButton) {
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void CalendarCell::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go outside the cell cancels the click.
  if (event->button() != Qt::LeftButton || !look_.clickable || !rect().contains(event->position().toPoint())) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  // The handler may build the calendar's body again, this cell included.
  auto click = on_click_;
  if (click) click();
}

}  // namespace widgets
