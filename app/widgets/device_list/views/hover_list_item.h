// A list row that tints itself with the theme's primary colour at 10 % while the mouse
// is over it.
#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

namespace widgets {

class HoverListItem final : public QWidget {
  Q_OBJECT
 public:
  // `hoverColor` is accepted for the callers' sake; the tint comes from the theme.
  explicit HoverListItem(QWidget* child, std::optional<QColor> hoverColor = std::nullopt, QWidget* parent = nullptr);

  bool isHovered() const { return is_hovered_; }
  QWidget* child() const { return child_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void setHovered(bool hovered);

  QWidget* child_;
  bool is_hovered_ = false;
};

}  // namespace widgets
