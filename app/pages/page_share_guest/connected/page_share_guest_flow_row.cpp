/*
 * Wraps layout items into lines, with one routine, arrange, both measuring the height for a width
 * and placing the items, so the two can't disagree.
 */
#include "pages/page_share_guest/connected/page_share_guest_flow_row.h"

#include <algorithm>

namespace pages {

PageShareGuestFlowRow::PageShareGuestFlowRow(int horizontalGap, int verticalGap, QWidget* parent)
    : QLayout(parent), horizontalGap_(horizontalGap), verticalGap_(verticalGap) {
  setContentsMargins(0, 0, 0, 0);
}

// A layout owns its items, and QLayout does not delete those a subclass stores.
PageShareGuestFlowRow::~PageShareGuestFlowRow() {
  for (QLayoutItem* item : items_) delete item;
}

void PageShareGuestFlowRow::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* PageShareGuestFlowRow::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[size_t(index)] : nullptr;
}

// Ownership passes to the caller; null past the end is what stops the usual loops that empty a
// layout.
QLayoutItem* PageShareGuestFlowRow::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[size_t(index)];
  items_.erase(items_.begin() + index);
  return item;
}

void PageShareGuestFlowRow::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

QSize PageShareGuestFlowRow::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  return size;
}

int PageShareGuestFlowRow::arrange(const QRect& rect, bool place) const {
  int x = rect.x();
  int y = rect.y();
  int lineHeight = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    // The first test keeps an item wider than the line from wrapping forever onto empty lines.
    // right() is the last pixel inside, hence the + 1: at width 100 and gap 10, a 40 wide item
    // after a 60 wide one would end at 110 and wraps.
    if (x > rect.x() && x + hint.width() > rect.right() + 1) {
      x = rect.x();
      y += lineHeight + verticalGap_;
      lineHeight = 0;
    }
    if (place) item->setGeometry(QRect(QPoint(x, y), hint));
    x += hint.width() + horizontalGap_;
    lineHeight = std::max(lineHeight, hint.height());
  }
  return y + lineHeight - rect.y();
}

}  // namespace pages
