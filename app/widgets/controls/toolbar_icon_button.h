// The video toolbars' icon button: a glyph on a rounded tint with hover and press
// tints, a grey glyph while disabled, and optionally a badge text at its top right
// corner or a small ringed dot at the glyph's upper right (both let the pointer through
// to the button).
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>

namespace widgets {

struct ToolbarButtonLook {
  QColor foreground;
  QColor background = Qt::transparent;
  QColor hover = Qt::transparent;
  QColor pressed = Qt::transparent;
  QColor disabled;
  int radius = 6;
};

class ToolbarIconButton : public QAbstractButton {
  Q_OBJECT
 public:
  // `paintIcon` draws the glyph in a colour at a side length.
  using IconPainter = std::function<QPixmap(const QColor&, int side, qreal ratio)>;
  ToolbarIconButton(IconPainter paintIcon, QSize size, int iconSide, ToolbarButtonLook look, QWidget* parent = nullptr);

  void setLook(const ToolbarButtonLook& look);
  void setIconPainter(IconPainter paintIcon);
  const ToolbarButtonLook& look() const { return look_; }
  // A text badge (empty: none) in `foreground` on `background`.
  void setBadge(const QString& text, QColor foreground, QColor background);
  const QString& badge() const { return badge_; }
  // An 8 x 8 dot in `colour` (invalid: none) with a 1-pixel ring in `ring` (invalid: no ring).
  void setDot(QColor colour, QColor ring = QColor());
  bool hasDot() const { return dot_.isValid(); }
  QSize sizeHint() const override { return size_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  IconPainter paintIcon_;
  QSize size_;
  int iconSide_;
  ToolbarButtonLook look_;
  QString badge_;
  QColor badgeForeground_, badgeBackground_;
  QColor dot_, dotRing_;
  bool hovered_ = false;
};

}  // namespace widgets
