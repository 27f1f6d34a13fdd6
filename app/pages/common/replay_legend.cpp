#include "pages/common/replay_legend.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <cmath>
#include <tuple>

#include "translations/tr.h"

namespace pages {
namespace replay_legend {

constexpr int kLegendIconSide = 12;
constexpr int kHeight = 20;
constexpr double kHiddenOpacity = 0.42;

QColor withAlpha(QColor colour, double alpha) {
  colour.setAlphaF(static_cast<float>(alpha));
  return colour;
}

double mix(double hidden, double shown, double amount) { return hidden + (shown - hidden) * amount; }

void strokeText(QPainter& painter, const QRectF& box, const QString& text, const QColor& colour) {
  QFont font = painter.font();
  font.setPixelSize(static_cast<int>(box.height()));
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(box, Qt::AlignCenter, text);
}

}  // namespace replay_legend

using namespace replay_legend;

void drawReplayLegendIcon(QPainter& painter, ReplayLegendIcon icon, const QRectF& box, const QColor& colour) {
  painter.save();
  painter.setPen(QPen(colour, 1.3));
  painter.setBrush(Qt::NoBrush);
  const QPointF c = box.center();
  const double s = box.width();
  switch (icon) {
    case ReplayLegendIcon::allInclusive: {
      QPainterPath path;
      path.moveTo(c);
      path.cubicTo(c + QPointF(s * 0.25, -s * 0.4), c + QPointF(s * 0.55, -s * 0.1), c + QPointF(s * 0.45, 0));
      path.cubicTo(c + QPointF(s * 0.55, s * 0.1), c + QPointF(s * 0.25, s * 0.4), c);
      path.cubicTo(c + QPointF(-s * 0.25, -s * 0.4), c + QPointF(-s * 0.55, -s * 0.1), c + QPointF(-s * 0.45, 0));
      path.cubicTo(c + QPointF(-s * 0.55, s * 0.1), c + QPointF(-s * 0.25, s * 0.4), c);
      painter.drawPath(path);
      break;
    }
    case ReplayLegendIcon::motion:
      painter.drawArc(box.adjusted(1, 1, -1, -1), 30 * 16, 300 * 16);
      painter.setBrush(colour);
      painter.drawEllipse(c, s * 0.12, s * 0.12);
      break;
    case ReplayLegendIcon::sparkle: {
      QPainterPath star;
      star.moveTo(c.x(), box.top());
      star.quadTo(c, QPointF(box.right(), c.y()));
      star.quadTo(c, QPointF(c.x(), box.bottom()));
      star.quadTo(c, QPointF(box.left(), c.y()));
      star.quadTo(c, QPointF(c.x(), box.top()));
      painter.setBrush(colour);
      painter.drawPath(star);
      break;
    }
    case ReplayLegendIcon::picture: {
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
    case ReplayLegendIcon::person:
    case ReplayLegendIcon::child:
      painter.drawEllipse(QPointF(c.x(), box.top() + s * 0.25), s * (icon == ReplayLegendIcon::child ? 0.25 : 0.2),
                          s * (icon == ReplayLegendIcon::child ? 0.25 : 0.2));
      painter.drawArc(QRectF(box.left() + s * 0.1, box.top() + s * 0.55, s * 0.8, s * 0.8), 0, 180 * 16);
      break;
    case ReplayLegendIcon::fire: {
      QPainterPath flame;
      flame.moveTo(c.x(), box.top());
      flame.cubicTo(QPointF(box.right() + 1, c.y()), QPointF(box.right(), box.bottom()), QPointF(c.x(), box.bottom()));
      flame.cubicTo(QPointF(box.left(), box.bottom()), QPointF(box.left() - 1, c.y()), QPointF(c.x(), box.top()));
      painter.drawPath(flame);
      break;
    }
    case ReplayLegendIcon::warning: {
      QPolygonF triangle;
      triangle << QPointF(c.x(), box.top() + 0.5) << QPointF(box.right(), box.bottom() - 0.5)
               << QPointF(box.left(), box.bottom() - 0.5);
      painter.drawPolygon(triangle);
      painter.drawLine(QPointF(c.x(), c.y() - s * 0.1), QPointF(c.x(), c.y() + s * 0.15));
      break;
    }
    case ReplayLegendIcon::cropFree: {
      const double k = s * 0.3;
      const QRectF f = box.adjusted(1, 1, -1, -1);
      for (const auto& [corner, dx, dy] : {std::tuple{f.topLeft(), 1, 1}, std::tuple{f.topRight(), -1, 1},
                                           std::tuple{f.bottomLeft(), 1, -1}, std::tuple{f.bottomRight(), -1, -1}}) {
        painter.drawLine(corner, corner + QPointF(dx * k, 0));
        painter.drawLine(corner, corner + QPointF(0, dy * k));
      }
      break;
    }
    case ReplayLegendIcon::clock:
    case ReplayLegendIcon::timelapse:
      painter.drawEllipse(box.adjusted(1, 1, -1, -1));
      if (icon == ReplayLegendIcon::timelapse) {
        painter.setBrush(colour);
        painter.drawPie(box.adjusted(3, 3, -3, -3), 90 * 16, -120 * 16);
      } else {
        painter.drawLine(c, QPointF(c.x(), box.top() + s * 0.25));
        painter.drawLine(c, QPointF(c.x() + s * 0.22, c.y()));
      }
      break;
    case ReplayLegendIcon::parking:
      strokeText(painter, box, QStringLiteral("P"), colour);
      break;
    case ReplayLegendIcon::arrows:
      painter.drawLine(QPointF(box.left(), c.y() - s * 0.2), QPointF(box.right(), c.y() - s * 0.2));
      painter.drawLine(QPointF(box.right() - s * 0.25, c.y() - s * 0.4), QPointF(box.right(), c.y() - s * 0.2));
      painter.drawLine(QPointF(box.left(), c.y() + s * 0.2), QPointF(box.right(), c.y() + s * 0.2));
      painter.drawLine(QPointF(box.left() + s * 0.25, c.y() + s * 0.4), QPointF(box.left(), c.y() + s * 0.2));
      break;
    case ReplayLegendIcon::work:
    case ReplayLegendIcon::parcel: {
      const QRectF body(box.left() + 0.5, box.top() + s * 0.3, s - 1, s * 0.65);
      painter.drawRoundedRect(body, 1.5, 1.5);
      if (icon == ReplayLegendIcon::work)
        painter.drawRect(QRectF(c.x() - s * 0.2, box.top() + s * 0.1, s * 0.4, s * 0.2));
      else
        painter.drawLine(QPointF(c.x(), body.top()), QPointF(c.x(), body.bottom()));
      break;
    }
    case ReplayLegendIcon::car:
    case ReplayLegendIcon::bike:
      painter.drawEllipse(QPointF(box.left() + s * 0.22, box.bottom() - s * 0.22), s * 0.18, s * 0.18);
      painter.drawEllipse(QPointF(box.right() - s * 0.22, box.bottom() - s * 0.22), s * 0.18, s * 0.18);
      if (icon == ReplayLegendIcon::car)
        painter.drawRoundedRect(QRectF(box.left(), box.top() + s * 0.25, s, s * 0.4), 2, 2);
      else
        painter.drawLine(QPointF(box.left() + s * 0.22, box.bottom() - s * 0.22), QPointF(c.x(), box.top() + s * 0.3));
      break;
    case ReplayLegendIcon::notification: {
      QPainterPath bell;
      bell.moveTo(box.left() + s * 0.1, box.bottom() - s * 0.2);
      bell.cubicTo(QPointF(box.left() + s * 0.25, box.top()), QPointF(box.right() - s * 0.25, box.top()),
                   QPointF(box.right() - s * 0.1, box.bottom() - s * 0.2));
      bell.closeSubpath();
      painter.drawPath(bell);
      painter.drawPoint(QPointF(c.x(), box.bottom() - s * 0.05));
      break;
    }
    case ReplayLegendIcon::soundWave:
      for (int i = 0; i < 5; ++i) {
        const double h = s * (i % 2 ? 0.8 : 0.4);
        const double x = box.left() + s * (0.1 + 0.2 * i);
        painter.drawLine(QPointF(x, c.y() - h / 2), QPointF(x, c.y() + h / 2));
      }
      break;
    case ReplayLegendIcon::thermostat:
      painter.drawRoundedRect(QRectF(c.x() - s * 0.12, box.top(), s * 0.24, s * 0.65), s * 0.12, s * 0.12);
      painter.drawEllipse(QPointF(c.x(), box.bottom() - s * 0.2), s * 0.2, s * 0.2);
      break;
    case ReplayLegendIcon::pets:
      painter.setBrush(colour);
      painter.drawEllipse(QPointF(c.x(), c.y() + s * 0.2), s * 0.22, s * 0.18);
      for (const double dx : {-0.35, -0.12, 0.12, 0.35})
        painter.drawEllipse(QPointF(c.x() + dx * s, c.y() - s * (std::abs(dx) > 0.2 ? 0.05 : 0.25)), s * 0.08, s * 0.08);
      break;
    case ReplayLegendIcon::recordDot:
      painter.drawEllipse(box.adjusted(1, 1, -1, -1));
      painter.setBrush(colour);
      painter.drawEllipse(c, s * 0.22, s * 0.22);
      break;
    case ReplayLegendIcon::videocam:
    default: {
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


ReplayLegendItem::ReplayLegendItem(const QString& prefix, int category, QString name, QColor colour, ReplayLegendIcon icon,
                                   bool visible, bool wasVisible, std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent),
      category_(category),
      name_(std::move(name)),
      colour_(colour),
      icon_(icon),
      visible_(visible),
      shown_(wasVisible ? 1.0 : 0.0),
      onTap_(std::move(onTap)) {
  setObjectName(prefix + QStringLiteral("LegendItem%1").arg(category));
  setCursor(Qt::PointingHandCursor);
  setToolTip(shell::trKey(visible ? shell::trNoop("隐藏") : shell::trNoop("显示")) + " " + name_);
  setFixedHeight(kHeight);
  const double target = visible ? 1.0 : 0.0;
  if (wasVisible == visible) {
    shown_ = target;
  } else {
    const double from = shown_;
    fade_.start(this, kFade, QEasingCurve::InOutQuad, [this, from, target](double eased) {
      shown_ = from + (target - from) * eased;
      update();
    });
  }
}

double ReplayLegendItem::itemOpacity() const { return mix(kHiddenOpacity, 1.0, shown_); }

QSize ReplayLegendItem::sizeHint() const {
  QFont bold = font();
  bold.setPixelSize(11);
  bold.setBold(true);
  return QSize(QFontMetrics(bold).horizontalAdvance(name_) + kLegendIconSide + 18, kHeight);
}

void ReplayLegendItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(itemOpacity());
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(withAlpha(colour_, mix(0.55, 0.9, shown_)), 1));
  painter.setBrush(withAlpha(colour_, 0.18 * shown_));
  painter.drawRoundedRect(box, kHeight / 2.0, kHeight / 2.0);
  drawReplayLegendIcon(painter, icon_, QRectF(7, (kHeight - kLegendIconSide) / 2.0, kLegendIconSide, kLegendIconSide), colour_);
  QFont text = font();
  text.setPixelSize(11);
  text.setBold(shown_ >= 0.5);
  painter.setFont(text);
  const QColor white(Qt::white), grey(0xBD, 0xBD, 0xBD);
  painter.setPen(shown_ >= 0.5 ? white : grey);
  painter.drawText(QRectF(kLegendIconSide + 11, 0, width() - kLegendIconSide - 15, height()), Qt::AlignVCenter | Qt::AlignLeft, name_);
}

void ReplayLegendItem::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_(category_);
}

ReplayTimelineLegend::ReplayTimelineLegend(const QString& prefix, int maxWidth, QWidget* parent)
    : QScrollArea(parent), maxWidth_(maxWidth), row_(new QWidget) {
  setObjectName(prefix + QStringLiteral("TimelineLegend"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setMaximumWidth(maxWidth_);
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

void ReplayTimelineLegend::addItem(ReplayLegendItem* item) {
  static_cast<QHBoxLayout*>(row_->layout())->addWidget(item);
  items_.push_back(item);
  int width = 0;
  for (auto* each : items_) width += each->sizeHint().width() + 6;
  setMinimumWidth(std::min(width, maxWidth_));
}

}  // namespace pages
