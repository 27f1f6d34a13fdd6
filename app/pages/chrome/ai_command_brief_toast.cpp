#include "pages/chrome/ai_command_brief_toast.h"

#include <QEasingCurve>
#include <algorithm>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "pages/chrome/ai_command_labels.h"
#include "pages/chrome/theme_access.h"

namespace pages {
namespace {

constexpr int kToastArrowWidth = 8;
constexpr int kToastArrowHeight = 12;
constexpr int kToastRadius = 6;
constexpr int kToastCircle = 16;
constexpr int kToastGlyph = 11;
constexpr int kToastPadding = 8;
constexpr int kToastTextGap = 6;

QEasingCurve toastFadeCurve() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
  return curve;
}

void paintToastMark(QPainter& painter, const QRectF& box, bool check, const QColor& colour) {
  QPen pen(colour, 1.6);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const double s = box.width();
  const QPointF o = box.topLeft();
  if (check) {
    QPainterPath path;
    path.moveTo(o + QPointF(0.12 * s, 0.52 * s));
    path.lineTo(o + QPointF(0.40 * s, 0.78 * s));
    path.lineTo(o + QPointF(0.88 * s, 0.24 * s));
    painter.drawPath(path);
  } else {
    painter.drawLine(o + QPointF(0.22 * s, 0.22 * s), o + QPointF(0.78 * s, 0.78 * s));
    painter.drawLine(o + QPointF(0.78 * s, 0.22 * s), o + QPointF(0.22 * s, 0.78 * s));
  }
}

}  // namespace

void AiCommandToastArrowPainter::paint(QPainter& canvas, const QSizeF& size) const {
  const QPointF top(0, 0);
  const QPointF tip(size.width(), size.height() / 2);
  const QPointF bottom(0, size.height());
  QPainterPath triangle;
  triangle.moveTo(top);
  triangle.lineTo(tip);
  triangle.lineTo(bottom);
  triangle.closeSubpath();
  canvas.fillPath(triangle, color);
  QPainterPath edges;
  edges.moveTo(top);
  edges.lineTo(tip);
  edges.lineTo(bottom);
  canvas.strokePath(edges, QPen(borderColor, 1));
}

bool AiCommandToastArrowPainter::shouldRepaint(const AiCommandToastArrowPainter& previous) const {
  return previous.color != color || previous.borderColor != borderColor;
}

AiCommandBriefToastBubble::AiCommandBriefToastBubble(ai_command::AiCommandReceivedRecord record,
                                                     QString operationText, QString statusText, QColor statusColor,
                                                     std::function<void()> onTap, QWidget* parent)
    : QWidget(parent),
      record_(std::move(record)),
      operationText_(std::move(operationText)),
      statusText_(std::move(statusText)),
      statusColor_(statusColor),
      onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("aiCommandBriefToast"));
  setFixedSize(kWidth, kHeight);
  setCursor(Qt::PointingHandCursor);
  setToolTip(text());
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(12);
  shadow->setOffset(0, 2);
  shadow->setColor(QColor(0, 0, 0, 40));
  setGraphicsEffect(shadow);
  controller_.start(this, kDuration, QEasingCurve::Linear, [this](double progress) {
    opacity_ = opacityAt(progress);
    update();
  });
}

double AiCommandBriefToastBubble::opacityAt(double progress) {
  const double eased = toastFadeCurve().valueForProgress(std::clamp(progress, 0.0, 1.0));
  if (eased <= 0.8) return 1.0;
  return std::clamp((1.0 - eased) / 0.2, 0.0, 1.0);
}

QString AiCommandBriefToastBubble::text() const {
  return QString::fromStdString(record_.action) + QStringLiteral(" · ") + operationText_ + QStringLiteral(" · ") +
         statusText_;
}

void AiCommandBriefToastBubble::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(opacity_);
  const shell::AppThemeData theme = currentTheme();
  const QColor card = colourOf(theme.cardColor);
  const QColor border = colourAtOpacity(statusColor_, 0.26);

  const QRectF body(0.5, 0.5, kBodyWidth - 1, kHeight - 1);
  QPainterPath shape;
  shape.addRoundedRect(body, kToastRadius, kToastRadius);
  painter.fillPath(shape, card);
  painter.strokePath(shape, QPen(border, 1));

  painter.save();
  painter.translate(kBodyWidth - 0.5, (kHeight - kToastArrowHeight) / 2.0);
  AiCommandToastArrowPainter(card, border).paint(painter, QSizeF(kToastArrowWidth, kToastArrowHeight));
  painter.restore();

  const QRectF circle(kToastPadding, (kHeight - kToastCircle) / 2.0, kToastCircle, kToastCircle);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colourAtOpacity(statusColor_, 0.12));
  painter.drawEllipse(circle);
  const double inset = (kToastCircle - kToastGlyph) / 2.0;
  paintToastMark(painter, circle.adjusted(inset, inset, -inset, -inset), record_.status == "success", statusColor_);

  QFont font = painter.font();
  font.setPixelSize(11);
  font.setWeight(QFont::Medium);
  painter.setFont(font);
  painter.setPen(colourOf(theme.onSurface));
  const int left = kToastPadding + kToastCircle + kToastTextGap;
  const QRect line(left, 0, kBodyWidth - left - kToastPadding, kHeight);
  painter.drawText(line, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(font).elidedText(text(), Qt::ElideRight, line.width()));
}

void AiCommandBriefToastBubble::mousePressEvent(QMouseEvent* event) { event->accept(); }

void AiCommandBriefToastBubble::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
    // The tap may delete this bubble: run a copy.
    const auto tap = onTap_;
    tap();
  }
}

}  // namespace pages
