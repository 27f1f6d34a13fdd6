// The drop cells of the video panel: while a live view is dragged from the device list
// (the state's `draggingLivePayload`), one cell over each cell of the page shown. A
// free cell takes the drop and starts the device there through the controller; a cell
// that shows a live view, waits for a device or has timed out refuses it.
#pragma once

#include <QColor>
#include <QWidget>
#include <chrono>

#include "core/clock.h"

class QMimeData;
class QDragMoveEvent;

#include "pages/app_video_preview/views/page_cell_layer.h"

namespace pages {

class AppVideoPreviewLogic;

// How a drop cell looks.
struct DropCellLook {
  QColor border;
  int borderWidth = 1;
  QColor fill;
};
// available and dragged over: green; available: light blue; otherwise red, stronger
// when a live view occupies the cell.
DropCellLook dropCellLook(bool available, bool occupied, bool draggedOver);

class LiveDropTargetCell : public QWidget {
  Q_OBJECT
 public:
  LiveDropTargetCell(AppVideoPreviewLogic& controller, int globalIndex, QWidget* parent = nullptr);

  int globalIndex() const { return globalIndex_; }
  bool available() const { return available_; }
  bool occupied() const { return occupied_; }
  bool draggedOver() const { return draggedOver_; }
  DropCellLook look() const { return dropCellLook(available_, occupied_, draggedOver_); }
  // What is drawn now: the look, or a step of the 100 ms change towards it.
  DropCellLook shownLook() const;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool acceptsFrom(const QMimeData* mime) const;
  // Accepts a copy of a live payload over an available cell; ignores anything else.
  bool acceptPayload(QDragMoveEvent* event) const;
  // Changes whether the payload is over the cell, easing the look over 100 ms.
  void setDraggedOver(bool over);

  AppVideoPreviewLogic& controller_;
  int globalIndex_;
  bool available_ = false;
  bool occupied_ = false;
  bool draggedOver_ = false;
  DropCellLook from_;
  std::chrono::milliseconds changedAt_{-1};
  core::TimerHandle easing_;
};

class LiveDropOverlay : public PageCellLayer {
  Q_OBJECT
 public:
  explicit LiveDropOverlay(AppVideoPreviewLogic& controller, QWidget* parent = nullptr);

  LiveDropTargetCell* cellAt(int pageIndex) const;

 private:
  void rebuild();

  AppVideoPreviewLogic& controller_;
};

}  // namespace pages
