/*
 * Draws the legend's items and lays them out in a sideways scrolling row. An item's whole look
 * follows from one number, `shown_`, which runs from 0 (hidden) to 1 (shown) and sets opacity,
 * outline, fill and text style together. A tap only calls the callback with the category; the item
 * never changes its own visibility. The new state appears when the owner builds a new item that is
 * told both the old and the new visibility, and that item then fades from one to the other.
 */
#include "pages/app_cloud_play/cloud_video_panel/cloud_timeline_legend.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "translations/tr.h"

namespace pages {
namespace cloud_timeline_legend {

constexpr int kIconSide = 12;
constexpr int kHeight = 20;
constexpr double kHiddenOpacity = 0.42;

QColor withAlpha(QColor colour, double alpha) {
  colour.setAlphaF(static_cast<float>(alpha));
  return colour;
}

// Linear blend: `amount` 0 gives `hidden` and 1 gives `shown`. For example mix(0.42, 1.0, 0.5) is
// 0.42 + 0.58 * 0.5 = 0.71.
double mix(double hidden, double shown, double amount) { return hidden + (shown - hidden) * amount; }

// 0 a video camera outline, 1 an infinity sign, 2 a motion ring, 3 a sparkle, 4 a
// picture outline; any other a camera.
void drawIcon(QPainter& painter, int category, const QRectF& box, const QColor& colour) {
  painter.save();
  painter.setPen(QPen(colour, 1.3));
  painter.setBrush(Qt::NoBrush);
  const QPointF c = box.center();
  const double s = box.width();
  switch (category) {
    case 1: {
      QPainterPath path;
      path.moveTo(c);
      // Four curves start or end at the centre: the first two trace the right loop, the last two
      // mirror them on the left.
      path.cubicTo(c + QPointF(s * 0.25, -s * 0.4), c + QPointF(s * 0.55, -s * 0.1), c + QPointF(s * 0.45, 0));
      path.cubicTo(c + QPointF(s * 0.55, s * 0.1), c + QPointF(s * 0.25, s * 0.4), c);
      path.cubicTo(c + QPointF(-s * 0.25, -s * 0.4), c + QPointF(-s * 0.55, -s * 0.1), c + QPointF(-s * 0.45, 0));
      path.cubicTo(c + QPointF(-s * 0.55, s * 0.1), c + QPointF(-s * 0.25, s * 0.4), c);
      painter.drawPath(path);
      break;
    }
    case 2:
      // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
      // arc starts at 30 degrees and spans 300, ending at 330, which leaves a 60 degree gap on the
      // right.
      painter.drawArc(box.adjusted(1, 1, -1, -1), 30 * 16, 300 * 16);
      painter.setBrush(colour);
      painter.drawEllipse(c, s * 0.12, s * 0.12);
      break;
    case 3: {
      QPainterPath star;
      star.moveTo(c.x(), box.top());
      // With the centre as control point for all four curves, each side bends inwards and leaves
      // pointed tips at the top, right, bottom and left.
      star.quadTo(c, QPointF(box.right(), c.y()));
      star.quadTo(c, QPointF(c.x(), box.bottom()));
      star.quadTo(c, QPointF(box.left(), c.y()));
      star.quadTo(c, QPointF(c.x(), box.top()));
      painter.setBrush(colour);
      painter.drawPath(star);
      break;
    }
    case 4: {
      const QRectF frame = box.adjusted(0.5, 1.5, -0.5, -1.5);
      painter.drawRoundedRect(frame, 1.5, 1.5);
      QPainterPath hill;
      hill.moveTo(frame.left() + 1, frame.bottom() - 1);
      hill.lineTo(frame.left() + s * 0.35, frame.center().y());
      hill.lineTo(frame.left() + s * 0.6, frame.bottom() - 2);
      hill.lineTo(frame.right() - 1, frame.bottom() - 1);
      painter.drawPath(hill);
      break;
    }
    default: {
      // The body takes 68 % of the width, about 8.2 of 12 px; the lens triangle fills the rest,
      // with its tip on the body's right edge.
      const QRectF body(box.left(), box.top() + s * 0.2, s * 0.68, s * 0.6);
      painter.drawRoundedRect(body, 1.5, 1.5);
      QPolygonF lens;
      lens << QPointF(body.right(), c.y()) << QPointF(box.right(), box.top() + s * 0.25)
           << QPointF(box.right(), box.bottom() - s * 0.25);
      painter.drawPolygon(lens);
      break;
    }
  }
  painter.restore();
}

}  // namespace cloud_timeline_legend

using namespace cloud_timeline_legend;

// `shown_` starts from the old visibility, so the first paint shows the look the previous item had
// and the fade continues from there.
CloudLegendItem::CloudLegendItem(int category, QString name, QColor colour, bool visible, bool wasVisible,
                                 std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent),
      category_(category),
      name_(std::move(name)),
      colour_(colour),
      visible_(visible),
      shown_(wasVisible ? 1.0 : 0.0),
      onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("cloudLegendItem%1").arg(category));
  setCursor(Qt::PointingHandCursor);
  // The tooltip names what a tap will do, so a visible item offers to hide and a hidden one to
  // show.
  setToolTip(shell::trKey(visible ? shell::trNoop("隐藏") : shell::trNoop("显示")) + " " + name_);
  setFixedHeight(kHeight);
  const double target = visible ? 1.0 : 0.0;
  if (wasVisible == visible) {
    shown_ = target;
  } else {
    const double from = shown_;
    // The start value is captured as a copy because `shown_` is overwritten on every step;
    // blending from the live value would distort the curve.
    fade_.start(this, kFade, QEasingCurve::InOutQuad, [this, from, target](double eased) {
      shown_ = from + (target - from) * eased;
      update();
    });
  }
}

double CloudLegendItem::itemOpacity() const { return mix(kHiddenOpacity, 1.0, shown_); }

// Measures in bold even for an item drawn in normal weight, so the width stays the same when the
// weight flips halfway through a fade. A 40 px name gives 40 + 12 + 18 = 70 px, and paintEvent
// then leaves it 70 - 27 = 43 px of text room.
QSize CloudLegendItem::sizeHint() const {
  QFont bold = font();
  bold.setPixelSize(11);
  bold.setBold(true);
  return QSize(QFontMetrics(bold).horizontalAdvance(name_) + kIconSide + 18, kHeight);
}

void CloudLegendItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(itemOpacity());
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(withAlpha(colour_, mix(0.55, 0.9, shown_)), 1));
  painter.setBrush(withAlpha(colour_, 0.18 * shown_));
  painter.drawRoundedRect(box, kHeight / 2.0, kHeight / 2.0);
  drawIcon(painter, category_, QRectF(7, (kHeight - kIconSide) / 2.0, kIconSide, kIconSide), colour_);
  QFont text = font();
  text.setPixelSize(11);
  // Weight and text colour cannot blend here, so both switch at the midpoint of the fade, while
  // opacity, outline and fill change gradually.
  text.setBold(shown_ >= 0.5);
  painter.setFont(text);
  const QColor white(Qt::white), grey(0xBD, 0xBD, 0xBD);
  painter.setPen(shown_ >= 0.5 ? white : grey);
  painter.drawText(QRectF(kIconSide + 11, 0, width() - kIconSide - 15, height()), Qt::AlignVCenter | Qt::AlignLeft, name_);
}

void CloudLegendItem::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the item cancels the tap, and an empty callback is allowed.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_(category_);
}

CloudTimelineLegend::CloudTimelineLegend(QWidget* parent) : QScrollArea(parent), row_(new QWidget) {
  setObjectName(QStringLiteral("cloudTimelineLegend"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setMaximumWidth(kMaxWidth);
  setFixedHeight(kHeight + 6);
  // The header's colour shows through.
  setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  viewport()->setAutoFillBackground(false);
  viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
  row_->setAutoFillBackground(false);
  row_->setStyleSheet(QStringLiteral("background: transparent;"));
  auto* layout = new QHBoxLayout(row_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  setWidget(row_);
  setWidgetResizable(true);
}

// The item goes into the row's layout, which makes the row its parent; `items_` keeps plain
// pointers without owning them.
void CloudTimelineLegend::addItem(CloudLegendItem* item) {
  static_cast<QHBoxLayout*>(row_->layout())->addWidget(item);
  items_.push_back(item);
  int width = 0;
  // Each item counts with one 6 px gap, so five hints of 80 px ask for 430 px. Five of 110 px
  // would ask for 580, which is capped at 520, and the row scrolls.
  for (auto* each : items_) width += each->sizeHint().width() + 6;
  setMinimumWidth(std::min(width, kMaxWidth));
}

}  // namespace pages
