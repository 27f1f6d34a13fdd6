// A caption button of the title bar (and of the login page): 40 logical pixels wide, an
// icon of 20 centred, an optional red badge at the icon's top right, a hover colour
// and the click cursor. A press on it never moves the window.
#pragma once

#include <QAbstractButton>
#include <QColor>

namespace pages {

enum class CaptionIcon { settings, minimize, maximize, restore, close };

class WindowButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kWidth = 40;
  static constexpr int kIconSize = 20;
  static constexpr int kBadgeSize = 9;
  static constexpr uint32_t kCloseHover = 0xFFE81123;

  WindowButton(CaptionIcon icon, QColor foreground, QColor hover, QWidget* parent = nullptr);

  void setIcon(CaptionIcon icon);
  CaptionIcon captionIcon() const { return icon_; }
  void setForeground(QColor colour);
  void setHoverColor(QColor colour);
  void setShowBadge(bool show);
  bool showBadge() const { return show_badge_; }
  // The press splash: white 24% in a dark theme, black 26% in a light one.
  void setDarkTheme(bool dark);

  QSize sizeHint() const override { return {kWidth, kWidth}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  CaptionIcon icon_;
  QColor foreground_;
  QColor hover_;
  bool show_badge_ = false;
  bool hovered_ = false;
  bool dark_ = false;
};

// Draws a caption icon into `box` with a 1.5 pen of `colour`.
void drawCaptionIcon(class QPainter& painter, CaptionIcon icon, const QRectF& box, QColor colour);

}  // namespace pages
