/*
 * Draws a caption button entirely by hand. Hover events and the setters for icon, colours and
 * badge store their value and request a repaint; paintEvent then draws from that state, first the
 * background, then the icon, then the badge. The icon drawing saves and restores the painter, so
 * its pen and hints do not leak into the caller's.
 */
#include "pages/chrome/window_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pages {

void drawCaptionIcon(QPainter& painter, CaptionIcon icon, const QRectF& box, QColor colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  // The inset leaves room for the stroke: a box of 24 gives a drawing of 16.
  const QRectF r = box.adjusted(4, 4, -4, -4);
  switch (icon) {
    case CaptionIcon::settings: {
      // A gear outline: a toothed ring around a hole.
      const QPointF c = r.center();
      const double outer = r.width() / 2, inner = outer * 0.72;
      QPainterPath path;
      // Sixteen steps of 22.5 degrees alternate between the outer and inner radius, which makes
      // eight teeth; the step at i = 16 returns to the start and closes the outline.
      for (int i = 0; i <= 16; ++i) {
        const double angle = i * M_PI / 8;
        const double radius = (i % 2 == 0) ? outer : inner;
        const QPointF p(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
        if (i == 0) path.moveTo(p); else path.lineTo(p);
      }
      painter.drawPath(path);
      painter.drawEllipse(c, outer * 0.32, outer * 0.32);
      break;
    }
    case CaptionIcon::minimize:
      painter.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
      break;
    case CaptionIcon::maximize:
      painter.drawRect(r.adjusted(1, 1, -1, -1));
      break;
    case CaptionIcon::restore: {
      // With a width of 16, d is 4: the front window is 12 x 12 at the lower left. The line for
      // the back window starts on the front's top edge and ends on its right edge, so its covered
      // part is not drawn.
      const double d = r.width() * 0.25;
      painter.drawRect(QRectF(r.left(), r.top() + d, r.width() - d, r.height() - d));
      painter.drawPolyline(QPolygonF({QPointF(r.left() + d, r.top() + d), QPointF(r.left() + d, r.top()),
                                      QPointF(r.right(), r.top()), QPointF(r.right(), r.bottom() - d),
                                      QPointF(r.right() - d, r.bottom() - d)}));
      break;
    }
    case CaptionIcon::close:
      painter.drawLine(r.topLeft(), r.bottomRight());
      painter.drawLine(r.topRight(), r.bottomLeft());
      break;
  }
  painter.restore();
}

WindowButton::WindowButton(CaptionIcon icon, QColor foreground, QColor hover, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), foreground_(foreground), hover_(hover) {
  setCursor(Qt::PointingHandCursor);
  setFixedWidth(kWidth);
  // The width is fixed while the height follows the layout, so the button fills the bar from top
  // to bottom.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  setAttribute(Qt::WA_Hover);
}

void WindowButton::setIcon(CaptionIcon icon) {
  icon_ = icon;
  update();
}
void WindowButton::setForeground(QColor colour) {
  foreground_ = colour;
  update();
}
void WindowButton::setHoverColor(QColor colour) {
  hover_ = colour;
  update();
}
void WindowButton::setShowBadge(bool show) {
  show_badge_ = show;
  update();
}
void WindowButton::setDarkTheme(bool dark) { dark_ = dark; }

void WindowButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void WindowButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void WindowButton::mousePressEvent(QMouseEvent* event) {
  // The base class ignores presses of buttons other than the left one, so the accept has to come
  // after it.
  QAbstractButton::mousePressEvent(event);
  event->accept();  // never reaches the title bar's drag
}

void WindowButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Pressed wins over hovered. The alphas are about 24 % white on dark (61 / 255) and 26 % black
  // on light (66 / 255).
  if (isDown())
    painter.fillRect(rect(), dark_ ? QColor(255, 255, 255, 61) : QColor(0, 0, 0, 66));
  else if (hovered_)
    painter.fillRect(rect(), hover_);
  const QRectF icon(QPointF((width() - kIconSize) / 2.0, (height() - kIconSize) / 2.0), QSizeF(kIconSize, kIconSize));
  // The hover colour, not the icon, decides the switch to white: it happens only when hover_
  // equals kCloseHover exactly, alpha included.
  drawCaptionIcon(painter, icon_, icon, hovered_ && hover_.rgba() == kCloseHover ? QColor(Qt::white) : foreground_);
  if (show_badge_) {
    // Set again because drawCaptionIcon has restored the painter to its earlier state.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(QColor(Qt::red));
    // The badge is centred 4 to the right of and 4 above the icon box's top right corner, so it
    // stands mostly clear of the drawing.
    const QPointF centre = icon.topRight() + QPointF(4, -4);
    painter.drawEllipse(centre, kBadgeSize / 2.0, kBadgeSize / 2.0);
  }
}

}  // namespace pages
