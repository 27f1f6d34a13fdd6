// The toolbar's icon button: a glyph on a rounded tint with hover and press tints, a
// grey glyph while disabled, and optionally a badge text or a small dot at its top
// right corner (both let the pointer through to the button).
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>

namespace pages {

struct ToolbarButtonLook {
  QColor foreground;
  QColor background = Qt::transparent;
  QColor hover = Qt::transparent;
  QColor pressed = Qt::transparent;
  QColor disabled;
  int radius = 6;
};

class ToolbarIconButton final : public QAbstractButton {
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
  // A small dot in `colour` (invalid colour: none).
  void setDot(QColor colour);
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
  QColor dot_;
  bool hovered_ = false;
};

}  // namespace pages
