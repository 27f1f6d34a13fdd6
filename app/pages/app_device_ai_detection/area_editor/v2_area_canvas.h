// The V2 area editor's 16:9 canvas: the live picture (or a black ground with a spinner
// or a faint camera mark), the guide grid and the polygon, and one numbered handle per
// point, moved by dragging (the drag over the canvas size, clamped to 0..1). The
// handles may stick out beyond the picture's edge: the picture sits inside a margin of
// half a handle.
#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

#include "pages/app_device_ai_detection/area_editor/v2_area_points.h"

class QPainter;

namespace engine {
class TextureSource;
class TextureView;
}  // namespace engine
namespace widgets {
class ProgressSpinner;
}

namespace pages {

// A video camera drawn in `box` (no font glyph needed).
void paintVideoCameraMark(QPainter& painter, QRectF box, QColor colour);

struct V2AreaPainter {
  v2_area::Points points;
  QColor color;
  // The grid (W/4, W/2, 3W/4; H/3, 2H/3) and, from three points, the closed polygon
  // filled at alpha 46 and outlined 2 px wide.
  void paint(QPainter& painter, QSizeF size) const;
};

class V2AreaCanvas final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHandleSide = 20;
  static constexpr int kMargin = kHandleSide / 2;

  V2AreaCanvas(engine::TextureSource* textures, QWidget* parent = nullptr);

  void setPoints(v2_area::Points points);
  const v2_area::Points& points() const { return painter_.points; }
  void setOnMoved(std::function<void(size_t index, v2_area::Point point)> onMoved) { onMoved_ = std::move(onMoved); }
  void setEditable(bool editable);
  void setTextureId(std::optional<int64_t> textureId);
  void setLoadingPreview(bool loading);
  // The picture's rectangle inside the canvas (the handles' margin around it).
  QRect pictureRect() const;
  // The picture's view; null without a texture source.
  engine::TextureView* textureView() const { return view_; }
  // A drag of handle `index` by (dx, dy) pixels.
  void dragHandle(size_t index, QPointF delta);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Overlay;
  class Handle;
  void placeLayers();

  V2AreaPainter painter_;
  std::function<void(size_t, v2_area::Point)> onMoved_;
  std::optional<int64_t> textureId_;
  bool loadingPreview_ = false;
  bool editable_ = true;
  engine::TextureView* view_ = nullptr;
  widgets::ProgressSpinner* spinner_ = nullptr;
  Overlay* overlay_ = nullptr;
  std::vector<Handle*> handles_;
};

}  // namespace pages
