/*
 * Draws a flat icon button entirely by itself, in layers: background, icon, dot and badge. The
 * setters and the hover events only store a value and ask for a repaint; paintEvent() then decides
 * from these values and the button's state what to show.
 */
#include "pages/app_video_preview/views/toolbar/toolbar_button.h"

#include <QFontMetrics>
#include <QPainter>

namespace pages {
namespace toolbar_button {

constexpr int kBadgeMin = 16;
constexpr int kBadgePadding = 4;
constexpr int kBadgeInset = 1;
constexpr int kBadgeFontSize = 10;
constexpr int kDotSide = 6;

}  // namespace toolbar_button

using namespace toolbar_button;

ToolbarIconButton::ToolbarIconButton(IconPainter paintIcon, QSize size, int iconSide, ToolbarButtonLook look,
                                     QWidget* parent)
    : QAbstractButton(parent), paintIcon_(std::move(paintIcon)), size_(size), iconSide_(iconSide), look_(std::move(look)) {
  setFixedSize(size_);
  setCursor(Qt::PointingHandCursor);
}

// update() only queues a paint, so several setters called in a row normally cost one repaint.
void ToolbarIconButton::setLook(const ToolbarButtonLook& look) {
  look_ = look;
  update();
}

void ToolbarIconButton::setIconPainter(IconPainter paintIcon) {
  paintIcon_ = std::move(paintIcon);
  update();
}

// An empty text removes the badge.
void ToolbarIconButton::setBadge(const QString& text, QColor foreground, QColor background) {
  badge_ = text;
  badgeForeground_ = foreground;
  badgeBackground_ = background;
  update();
}

// An invalid colour removes the dot.
void ToolbarIconButton::setDot(QColor colour) {
  dot_ = colour;
  update();
}

void ToolbarIconButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void ToolbarIconButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void ToolbarIconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = look_.background;
  // Pressed wins over hover. A disabled button keeps its plain background, even with the pointer
  // over it.
  if (isEnabled() && isDown()) {
    fill = look_.pressed;
  } else if (isEnabled() && hovered_) {
    fill = look_.hover;
  }
  if (fill.alpha() > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), look_.radius, look_.radius);
  }
  const QColor glyph = isEnabled() ? look_.foreground : look_.disabled;
  if (paintIcon_) {
    const QPixmap icon = paintIcon_(glyph, iconSide_, devicePixelRatioF());
    // Turns device pixels into logical ones for centring: 40 pixels at ratio 2 are 20 units, which
    // start at 6 in a button 32 wide.
    const QSizeF iconSize = QSizeF(icon.size()) / icon.devicePixelRatio();
    painter.drawPixmap(QPointF((width() - iconSize.width()) / 2, (height() - iconSize.height()) / 2), icon);
  }
  if (dot_.isValid()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot_);
    painter.drawEllipse(QRectF(width() - kDotSide - 2, 2, kDotSide, kDotSide));
  }
  // Drawn last, because the badge shares the top right corner with the dot and covers it.
  if (!badge_.isEmpty()) {
    QFont font = painter.font();
    font.setPixelSize(kBadgeFontSize);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const int textWidth = QFontMetrics(font).horizontalAdvance(badge_);
    // Text 6 wide needs 14 and gets the minimum of 16; text 18 wide gets 26. The corner radius of
    // 8 is half the height, so the smallest badge is a circle and wider ones are pills.
    const int w = std::max(kBadgeMin, textWidth + 2 * kBadgePadding);
    const QRectF box(width() - kBadgeInset - w, kBadgeInset, w, kBadgeMin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badgeBackground_);
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(badgeForeground_);
    painter.drawText(box, Qt::AlignCenter, badge_);
  }
}

}  // namespace pages
