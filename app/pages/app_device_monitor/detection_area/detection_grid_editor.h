// The detection-area grid editor: a black ground, the live picture when one is given
// (else a spinner while it is being made, or a faint camera outline), a dim layer while
// there is no picture, and the 18 × 22 grid with its painted cells. A press paints (or
// erases) the cell under it, a drag every cell it passes, and a loop drawn in paint mode
// is filled when the drag ends. Each change is handed out as a new set.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pages/app_device_monitor/detection_area/detection_grid.h"

namespace engine {
class TextureSource;
class TextureView;
}  // namespace engine

namespace widgets {
class ProgressSpinner;
}

namespace pages {

// Draws the grid: painted cells, then 19 horizontal and 23 vertical lines.
struct DetectionGridPainter {
  std::shared_ptr<const detection_grid::Cells> blockedCells;
  QColor blockedColor;
  QColor lineColor;
  void paint(class QPainter& painter, QSizeF size) const;
  bool shouldRepaint(const DetectionGridPainter& old) const {
    return blockedCells != old.blockedCells || blockedColor != old.blockedColor || lineColor != old.lineColor;
  }
};

class DetectionGridEditor final : public QWidget {
  Q_OBJECT
 public:
  using Cells = detection_grid::Cells;
  using OnChanged = std::function<void(Cells)>;

  DetectionGridEditor(engine::TextureSource* textures, QWidget* parent = nullptr);

  void setBlockedCells(std::shared_ptr<const Cells> cells);
  void setEraseMode(bool erase) { eraseMode_ = erase; }
  // The picture behind the grid (none: no picture).
  void setTextureId(std::optional<int64_t> textureId);
  void setLoadingPreview(bool loading);
  void setOnChanged(OnChanged onChanged) { onChanged_ = std::move(onChanged); }
  void setEnabledForEditing(bool enabled) { editable_ = enabled; }

  std::optional<int64_t> textureId() const { return textureId_; }
  const std::shared_ptr<const Cells>& blockedCells() const { return painter_.blockedCells; }
  engine::TextureView* textureView() const { return view_; }

  // The editor's gestures, in its own coordinates (also what the mouse events call).
  void pointerDown(QPointF point);
  void dragStart(QPointF point);
  void dragUpdate(QPointF point);
  void dragEnd();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  class Overlay;
  void _applyAt(QPointF point);
  void _recordStrokePoint(QPointF point);
  void _fillStrokeArea();
  void placeLayers();
  void refreshColours();

  DetectionGridPainter painter_;
  bool eraseMode_ = false;
  bool editable_ = true;
  bool loadingPreview_ = false;
  std::optional<int64_t> textureId_;
  std::optional<int> lastCell_;
  std::vector<QPointF> strokePoints_;
  bool pressed_ = false;
  bool dragging_ = false;
  QPointF pressPoint_;
  OnChanged onChanged_;
  engine::TextureView* view_ = nullptr;
  Overlay* overlay_ = nullptr;
  widgets::ProgressSpinner* spinner_ = nullptr;
};

}  // namespace pages
