/*
 * Keeps the button's look, glyph painter, badge and dot as plain values and draws them all in
 * paintEvent. The setters and the hover events only store a value and ask for a repaint. Painting
 * goes from back to front: tint, glyph, dot, badge, so a badge covers a dot where they meet.
 */
#include "widgets/controls/toolbar_icon_button.h"

#include <QFontMetrics>
#include <QPainter>

namespace widgets {
namespace toolbar_button {

constexpr int kBadgeMin = 16;
constexpr int kBadgePadding = 4;
constexpr int kBadgeInset = 1;
constexpr int kBadgeFontSize = 10;
constexpr qreal kDotSide = 8;
constexpr qreal kDotRing = 1;

}  // namespace toolbar_button

using namespace toolbar_button;

ToolbarIconButton::ToolbarIconButton(IconPainter paintIcon, QSize size, int iconSide, ToolbarButtonLook look,
                                     QWidget* parent)
    : QAbstractButton(parent), paintIcon_(std::move(paintIcon)), size_(size), iconSide_(iconSide), look_(std::move(look)) {
  setFixedSize(size_);
  setCursor(Qt::PointingHandCursor);
}

void ToolbarIconButton::setLook(const ToolbarButtonLook& look) {
  look_ = look;
  update();
}

void ToolbarIconButton::setIconPainter(IconPainter paintIcon) {
  paintIcon_ = std::move(paintIcon);
  update();
}

void ToolbarIconButton::setBadge(const QString& text, QColor foreground, QColor background) {
  badge_ = text;
  badgeForeground_ = foreground;
  badgeBackground_ = background;
  update();
}

void ToolbarIconButton::setDot(QColor colour, QColor ring) {
  dot_ = colour;
  dotRing_ = ring;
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
  // Press wins over hover, as the pointer is usually over a pressed button; a disabled button
  // shows neither, even if hovered_ is still set.
  if (isEnabled() && isDown()) {
    fill = look_.pressed;
  } else if (isEnabled() && hovered_) {
    fill = look_.hover;
  }
  // A fully transparent fill is skipped, which is the default look at rest.
  if (fill.alpha() > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), look_.radius, look_.radius);
  }
  const QColor glyph = isEnabled() ? look_.foreground : look_.disabled;
  // The nominal glyph square, which places the dot even when no icon painter is set.
  const QRectF iconBox((width() - iconSide_) / 2.0, (height() - iconSide_) / 2.0, iconSide_, iconSide_);
  if (paintIcon_) {
    const QPixmap icon = paintIcon_(glyph, iconSide_, devicePixelRatioF());
    // The pixmap counts device pixels; divided by its ratio it gives logical ones, so a 40-pixel
    // icon at ratio 2 is centred as 20.
    const QSizeF iconSize = QSizeF(icon.size()) / icon.devicePixelRatio();
    painter.drawPixmap(QPointF((width() - iconSize.width()) / 2, (height() - iconSize.height()) / 2), icon);
  }
  if (dot_.isValid()) {
    const QRectF dot(iconBox.right() - kDotSide, iconBox.top(), kDotSide, kDotSide);
    painter.setPen(Qt::NoPen);
    // The ring is a full disc under a smaller one. Without a ring colour both discs use the dot's
    // colour, so the dot still measures 8 across.
    painter.setBrush(dotRing_.isValid() ? dotRing_ : dot_);
    painter.drawEllipse(dot);
    painter.setBrush(dot_);
    painter.drawEllipse(dot.adjusted(kDotRing, kDotRing, -kDotRing, -kDotRing));
  }
  if (!badge_.isEmpty()) {
    QFont font = painter.font();
    font.setPixelSize(kBadgeFontSize);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const int textWidth = QFontMetrics(font).horizontalAdvance(badge_);
    // A text 5 wide needs 13 and gets the minimum 16, a circle with the corner radius of 8; one 20
    // wide gets a pill of 28. The box grows to the left, as its right edge is fixed.
    const int w = std::max(kBadgeMin, textWidth + 2 * kBadgePadding);
    const QRectF box(width() - kBadgeInset - w, kBadgeInset, w, kBadgeMin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badgeBackground_);
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(badgeForeground_);
    painter.drawText(box, Qt::AlignCenter, badge_);
  }
}

}  // namespace widgets
