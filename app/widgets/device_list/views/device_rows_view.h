// The rows of a device list: one slot per device id, kept while the id stays in the
// list (so a row keeps its identity when the list changes or is reordered), whose
// content the page's item builder makes again when its entry, selection or position
// changes. Optionally reorderable: a row dragged past the drag distance follows the
// mouse as a picture (decorated by the page) and its drop reports the old index and
// the new one, counted with the row still in its old place.
#pragma once

#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace model {
class DeviceDesktop;
}

namespace widgets {

class DeviceRowSlot;

class DeviceRowsView final : public QScrollArea {
  Q_OBJECT
 public:
  using Entry = std::shared_ptr<model::DeviceDesktop>;
  using ItemBuilder = std::function<QWidget*(const Entry& entry, bool selected, int index)>;
  using ReorderHandler = std::function<void(int oldIndex, int newIndex)>;
  using ProxyDecorator = std::function<void(QWidget* proxy)>;

  DeviceRowsView(ItemBuilder builder, ReorderHandler onReorder, ProxyDecorator decorator, QWidget* parent = nullptr);

  void show(const std::vector<Entry>& entries, int selectedIndex);
  bool isReorderable() const { return static_cast<bool>(on_reorder_); }
  // The slots in list order; each slot's objectName is its device id.
  std::vector<DeviceRowSlot*> rowSlots() const { return order_; }

 private:
  friend class DeviceRowSlot;
  void beginDrag(DeviceRowSlot* slot, const QPoint& viewportPos);
  void moveDrag(const QPoint& viewportPos);
  void endDrag(const QPoint& viewportPos);

  ItemBuilder builder_;
  ReorderHandler on_reorder_;
  ProxyDecorator decorator_;
  QWidget* content_;
  QVBoxLayout* layout_;
  std::map<std::string, DeviceRowSlot*> by_id_;
  std::vector<DeviceRowSlot*> order_;
  QPointer<DeviceRowSlot> dragged_;
  QPointer<QLabel> proxy_;
  int grab_offset_ = 0;
};

// One keyed row: holds the row the page built and, in a reorderable list, starts a
// drag when the mouse moves far enough with the button held.
class DeviceRowSlot final : public QWidget {
  Q_OBJECT
 public:
  DeviceRowSlot(DeviceRowsView* view, const std::string& id);

  QWidget* row() const { return row_; }
  int index() const { return index_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  friend class DeviceRowsView;
  void build(const DeviceRowsView::Entry& entry, bool selected, int index);

  DeviceRowsView* view_;
  QWidget* row_ = nullptr;
  DeviceRowsView::Entry entry_;
  bool selected_ = false;
  int index_ = -1;
  QPoint press_;
  bool pressed_ = false;
  bool dragging_ = false;
};

}  // namespace widgets
