/*
 * Wraps one child widget in a layout without margins and paints a tint behind it while the mouse
 * is inside. Enter and leave events set a single flag, and painting reads that flag and the
 * current theme.
 */
#include "widgets/device_list/views/hover_list_item.h"

#include <QPainter>
#include <QVBoxLayout>

#include "widgets/device_list/views/view_assets.h"

namespace widgets {

namespace {
constexpr double kHoverTintOpacity = 0.10;
}

HoverListItem::HoverListItem(QWidget* child, std::optional<QColor>, QWidget* parent) : QWidget(parent), child_(child) {
  setAttribute(Qt::WA_Hover);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // A null child is allowed and leaves an empty row.
  if (child_) layout->addWidget(child_);
  followTheme(this);
}

void HoverListItem::enterEvent(QEnterEvent* event) {
  setHovered(true);
  QWidget::enterEvent(event);
}

void HoverListItem::leaveEvent(QEvent* event) {
  setHovered(false);
  QWidget::leaveEvent(event);
}

void HoverListItem::setHovered(bool hovered) {
  // Returning on an unchanged state avoids a needless repaint.
  if (is_hovered_ == hovered) return;
  is_hovered_ = hovered;
  update();
}

void HoverListItem::paintEvent(QPaintEvent*) {
  if (!is_hovered_) return;
  QPainter painter(this);
  // The colour is looked up at each paint, so the repaint requested by followTheme is enough to
  // show a new theme.
  painter.fillRect(rect(), withOpacity(colourOf(currentTheme().primary), kHoverTintOpacity));
}

}  // namespace widgets
