// One cell of the video grid at one page position, bound to a global index: its box and
// border, what it shows of its video (its own texture in normal mode, a transparent area
// over the page texture in performance mode, placeholders), the pointer handling (tap,
// double click, hover, wheel zoom and pan, the secondary-button speed scrub) and drag and
// drop. The grid keeps its cells and binds them again when its values change: a cell
// bound again shows exactly what a new cell bound to the same index would, and one whose
// inputs did not change does nothing.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/clock.h"
#include "core/subscription.h"
#include "video_grid/cell_rules.h"

namespace engine {
class TextureView;
}

namespace video_grid {

class CellOverlay;
class VideoLayoutManager;

class VideoCell : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kDragHold{300};
  static constexpr std::chrono::milliseconds kScrubHold{500};
  static constexpr std::chrono::milliseconds kGestureTooltipDelay{3000};
  static constexpr double kWheelIn = 1.12;

  VideoCell(VideoLayoutManager* grid, int position);

  // Shows what the grid now holds for `globalIndex` (-1: an empty slot).
  void bind(int64_t globalIndex);

  int position() const { return position_; }
  int64_t globalIndex() const { return inputs_.globalIndex; }
  int64_t textureId() const { return inputs_.textureId; }
  bool isEmptySlot() const { return inputs_.globalIndex < 0; }
  bool isSelected() const;
  bool dragAllowed() const { return inputs_.dragAllowed; }
  bool dropHighlighted() const { return dropHighlight_; }
  VideoControlState* state() const { return inputs_.state.get(); }
  const std::shared_ptr<VideoControlState>& sharedState() const { return inputs_.state; }
  CellOverlay* overlay() const { return overlay_; }
  VideoLayoutManager* grid() const { return grid_; }
  // The space the cell gives its content (inside margin and border), in cell coordinates.
  QRect contentRect() const;
  // The texture view of a normal-mode cell (null otherwise).
  engine::TextureView* textureView() const { return texture_; }
  QString gestureTooltip() const;
  // Places the content, the texture and the overlays in the cell's current size.
  void layoutContent();
  // The placeholder's text in normal mode for a cell without video, else empty.
  QString placeholderText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Everything a cell takes from the grid for its index.
  struct Inputs {
    int64_t globalIndex = -1;
    int64_t textureId = 0;
    std::shared_ptr<VideoControlState> state;
    bool performance = false;
    bool dragAllowed = false;
    LayoutMode layout = LayoutMode::single;
    std::optional<QString> placeholder;  // the owner's, for a normal-mode cell without video
    QString title;
    bool operator==(const Inputs&) const = default;
  };

  Inputs inputsFor(int64_t globalIndex) const;
  void forgetVideo(const Inputs& before);
  void bindZoomLayer(bool newState);
  void bindOverlay(bool newState);
  void hoverStarted();
  void hoverEnded();
  void placeTexture();
  void startDrag();
  void startScrub();
  void endScrub();
  bool hasZoomLayer() const { return inputs_.textureId > 0 && !isEmptySlot(); }
  void paintPlaceholder(QPainter& painter, const QRect& area);

  VideoLayoutManager* grid_;
  int position_;
  bool bound_ = false;
  Inputs inputs_;
  bool shownSelected_ = false;
  bool dropHighlight_ = false;
  bool draggingOut_ = false;
  bool primaryHeld_ = false;
  QWidget* zoomLayer_ = nullptr;
  std::vector<core::Subscription> zoomWatch_;
  engine::TextureView* texture_ = nullptr;
  CellOverlay* overlay_ = nullptr;
  core::TimerHandle dragHold_;
  core::TimerHandle scrubHold_;
  core::TimerHandle gestureTip_;
};

}  // namespace video_grid
