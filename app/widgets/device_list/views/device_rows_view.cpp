#include "widgets/device_list/views/device_rows_view.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/layout_swap.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"

namespace widgets {

DeviceRowsView::DeviceRowsView(ItemBuilder builder, ReorderHandler onReorder, ProxyDecorator decorator, QWidget* parent)
    : QScrollArea(parent),
      builder_(std::move(builder)),
      on_reorder_(std::move(onReorder)),
      decorator_(std::move(decorator)),
      content_(new QWidget),
      layout_(new QVBoxLayout(content_)) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  layout_->addStretch(1);
  content_->setAutoFillBackground(false);
  setWidget(content_);
  viewport()->setAutoFillBackground(false);
}

void DeviceRowsView::show(const std::vector<Entry>& entries, int selectedIndex) {
  std::map<std::string, DeviceRowSlot*> kept;
  std::vector<DeviceRowSlot*> order;
  order.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    if (!entry) continue;
    std::string key = entry->ownDevice().id;
    while (kept.contains(key)) key += "#";  // the same id twice: the later one gets its own slot
    DeviceRowSlot* slot = nullptr;
    if (const auto found = by_id_.find(key); found != by_id_.end()) {
      slot = found->second;
      by_id_.erase(found);
    } else {
      slot = new DeviceRowSlot(this, key);
    }
    slot->build(entry, static_cast<int>(i) == selectedIndex, static_cast<int>(i));
    kept.emplace(key, slot);
    order.push_back(slot);
  }
  for (auto& [id, gone] : by_id_) {
    gone->hide();
    gone->deleteLater();
  }
  by_id_ = std::move(kept);
  order_ = std::move(order);
  // Lay the slots out in list order, before the stretch.
  for (DeviceRowSlot* slot : order_) layout_->removeWidget(slot);
  for (size_t i = 0; i < order_.size(); ++i) {
    layout_->insertWidget(static_cast<int>(i), order_[i]);
    order_[i]->setVisible(true);
  }
}

void DeviceRowsView::beginDrag(DeviceRowSlot* slot, const QPoint& viewportPos) {
  dragged_ = slot;
  auto* proxy = new QLabel(viewport());
  proxy->setPixmap(slot->grab());
  proxy->resize(slot->size());
  grab_offset_ = viewportPos.y() - slot->mapTo(viewport(), QPoint(0, 0)).y();
  if (decorator_) decorator_(proxy);
  proxy->move(0, viewportPos.y() - grab_offset_);
  proxy->show();
  proxy->raise();
  proxy_ = proxy;
}

void DeviceRowsView::moveDrag(const QPoint& viewportPos) {
  if (proxy_) proxy_->move(0, viewportPos.y() - grab_offset_);
}

void DeviceRowsView::endDrag(const QPoint& viewportPos) {
  DeviceRowSlot* slot = dragged_;
  dragged_ = nullptr;
  if (proxy_) proxy_->deleteLater();
  if (!slot) return;
  // The new index counts the rows whose middle lies above the drop point, the dragged
  // row still in its old place.
  const int dropY = viewportPos.y() + verticalScrollBar()->value();
  int newIndex = 0;
  for (DeviceRowSlot* other : order_) {
    const QRect area = other->geometry();
    if (area.center().y() < dropY) ++newIndex;
  }
  if (on_reorder_) on_reorder_(slot->index(), newIndex);
}

DeviceRowSlot::DeviceRowSlot(DeviceRowsView* view, const std::string& id) : view_(view) {
  setObjectName(QString::fromStdString(id));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

void DeviceRowSlot::build(const DeviceRowsView::Entry& entry, bool selected, int index) {
  if (row_ && entry == entry_ && selected == selected_ && index == index_) return;
  entry_ = entry;
  selected_ = selected;
  index_ = index;
  QWidget* fresh = view_->builder_ ? view_->builder_(entry, selected, index) : nullptr;
  if (!fresh) fresh = new QWidget;
  // In one step, so that the slot keeps its height and the rows below it stay put.
  core::swapIntoLayout(*static_cast<QBoxLayout*>(layout()), row_, fresh, core::OldWidget::deleteLater);
  row_ = fresh;
}

void DeviceRowSlot::mousePressEvent(QMouseEvent* event) {
  if (view_->isReorderable() && event->button() == Qt::LeftButton) {
    pressed_ = true;
    press_ = event->position().toPoint();
  }
  QWidget::mousePressEvent(event);
}

void DeviceRowSlot::mouseMoveEvent(QMouseEvent* event) {
  if (pressed_ && !dragging_ &&
      (event->position().toPoint() - press_).manhattanLength() >= QApplication::startDragDistance()) {
    dragging_ = true;
    view_->beginDrag(this, mapTo(view_->viewport(), press_));
  }
  if (dragging_) view_->moveDrag(mapTo(view_->viewport(), event->position().toPoint()));
  QWidget::mouseMoveEvent(event);
}

void DeviceRowSlot::mouseReleaseEvent(QMouseEvent* event) {
  const bool wasDragging = dragging_;
  pressed_ = false;
  dragging_ = false;
  if (wasDragging) {
    view_->endDrag(mapTo(view_->viewport(), event->position().toPoint()));
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace widgets
