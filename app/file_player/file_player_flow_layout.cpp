/*
 * Breaks a row of items into lines that fit the given width. Measuring and placing share
 * arrange(): heightForWidth() runs it without placing and setGeometry() runs it with placing, so
 * the height promised to the parent matches the lines drawn. The layout owns its items until
 * takeAt() hands one to the caller.
 */
#include "file_player/file_player_flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace file_player {

FilePlayerFlowLayout::FilePlayerFlowLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

FilePlayerFlowLayout::~FilePlayerFlowLayout() {
  for (QLayoutItem* item : items_) delete item;
}

void FilePlayerFlowLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* FilePlayerFlowLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[size_t(index)] : nullptr;
}

QLayoutItem* FilePlayerFlowLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[size_t(index)];
  items_.erase(items_.begin() + index);
  return item;
}

// The widest and the tallest minimum, not a sum: 40x20 and 30x28 give 40x28.
QSize FilePlayerFlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  return size;
}

void FilePlayerFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  (void)arrange(rect, true);
}

int FilePlayerFlowLayout::arrange(const QRect& rect, bool place) const {
  int x = rect.x();
  int y = rect.y();
  int lineHeight = 0;
  std::vector<std::pair<QLayoutItem*, QPoint>> line;  // the current line's items, centred on it when it ends
  // Runs when a line ends, since centring needs the height of its tallest item; it must come
  // before y and lineHeight move on.
  auto endLine = [&] {
    if (place) {
      for (const auto& [item, at] : line) {
        const QSize hint = item->sizeHint();
        item->setGeometry(QRect(QPoint(at.x(), y + (lineHeight - hint.height()) / 2), hint));
      }
    }
    line.clear();
  };
  for (QLayoutItem* item : items_) {
    // isVisibleTo() gives the right answer even before the window is shown, when isVisible() would
    // be false.
    if (item->widget() && !item->widget()->isVisibleTo(parentWidget())) continue;
    const QSize hint = item->sizeHint();
    // right() is x plus width minus 1, hence the + 1. With width 100, gap 8 and items 40 wide, the
    // third would start at 96 and end at 136, so it wraps. The first item of a line stays, however
    // wide.
    if (x > rect.x() && x + hint.width() > rect.right() + 1) {
      endLine();
      x = rect.x();
      y += lineHeight + gap_;
      lineHeight = 0;
    }
    line.emplace_back(item, QPoint(x, y));
    x += hint.width() + gap_;
    lineHeight = std::max(lineHeight, hint.height());
  }
  endLine();
  return y + lineHeight - rect.y();
}

}  // namespace file_player
