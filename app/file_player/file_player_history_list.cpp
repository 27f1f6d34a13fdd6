/*
 * Shows a long column of rows with widgets for just the part near the view. setRows() computes the
 * top of each row, drops widgets whose key is gone and sets the scroll range; scrolling, resizing
 * and setRows() all end in layoutRows(), which builds, places and drops widgets. built_ maps a key
 * to its widget, so keys must be unique within a list.
 */
#include "file_player/file_player_history_list.h"

#include <QScrollBar>
#include <set>

namespace file_player {

FilePlayerHistoryList::FilePlayerHistoryList(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(30);
  viewport()->setAutoFillBackground(false);
}

void FilePlayerHistoryList::setRows(std::vector<Row> rows, Factory factory) {
  rows_ = std::move(rows);
  factory_ = std::move(factory);
  tops_.clear();
  int top = 0;
  for (const Row& row : rows_) {
    // Heights 40, 60 and 60 give the tops 0, 40 and 100; the final sum, 160, is the height of the
    // content.
    tops_.push_back(top);
    top += row.height;
  }
  // Rows whose key went are dropped; the others are placed again.
  std::set<QString> keys;
  for (const Row& row : rows_) keys.insert(row.key);
  for (auto it = built_.begin(); it != built_.end();) {
    if (keys.count(it->first) != 0) {
      ++it;
      continue;
    }
    it->second->deleteLater();
    it->second->hide();
    it = built_.erase(it);
  }
  // Shrinking the range can move the scroll value and so run layoutRows() at once; rows_, tops_
  // and factory_ must already be the new ones here.
  verticalScrollBar()->setRange(0, std::max(0, top - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  layoutRows();
}

QWidget* FilePlayerHistoryList::rowWidget(const QString& key) const {
  const auto found = built_.find(key);
  return found == built_.end() ? nullptr : found->second;
}

// The scroll bar limits the value, so a row near the end may stay below the top.
void FilePlayerHistoryList::scrollToRow(const QString& key) {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].key == key) verticalScrollBar()->setValue(tops_[i]);
  }
}

void FilePlayerHistoryList::layoutRows() {
  const int offset = verticalScrollBar()->value();
  // At offset 1000 with a view 600 high, rows that touch 640 to 1960 get a widget.
  const int from = offset - kBuildMargin;
  const int to = offset + viewport()->height() + kBuildMargin;
  const int width = viewport()->width();
  std::set<QString> near;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const Row& row = rows_[i];
    if (tops_[i] + row.height < from || tops_[i] > to) continue;
    near.insert(row.key);
    QWidget*& widget = built_[row.key];
    if (widget == nullptr) {
      widget = factory_ ? factory_(i, viewport()) : nullptr;
      if (widget == nullptr) {
        // The lookup above has inserted a null slot; erasing it keeps built_ free of null widgets.
        built_.erase(row.key);
        continue;
      }
      widget->setParent(viewport());
    }
    widget->setGeometry(0, tops_[i] - offset, width, row.height);
    widget->show();
  }
  for (auto it = built_.begin(); it != built_.end();) {
    if (near.count(it->first) != 0) {
      ++it;
      continue;
    }
    // Deleted later and hidden now, so a row disappears at once but can still finish an event it
    // is handling.
    it->second->deleteLater();
    it->second->hide();
    it = built_.erase(it);
  }
}

void FilePlayerHistoryList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  const int total = tops_.empty() ? 0 : tops_.back() + rows_.back().height;
  verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  layoutRows();
}

void FilePlayerHistoryList::scrollContentsBy(int, int) { layoutRows(); }

}  // namespace file_player
