// The video grid: one page of 1 to 64 cells over the native player's textures. It plays
// nothing: it draws what the owner's observables say (layout, page, texture id of every
// cell, selection, control states) and reports every user action through the owner's
// callbacks. Cells lie exactly where the compositor places them on a page
// (layout_geometry), so in performance mode the page texture drawn once behind the
// transparent cells lines up with them.
//
//   video_grid::VideoGridConfig config;  // observables and callbacks of the owner
//   auto* grid = new video_grid::VideoLayoutManager(std::move(config), parent);
//   grid->isPerformance.set(true);       // live pages: one composited page texture
#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "video_grid/video_grid_config.h"

class QMimeData;
class QPixmap;

namespace engine {
class TextureView;
}

namespace video_grid {

class VideoCell;

inline constexpr const char* kCellDragMimeType = "application/x-corvane-video-cell";

class VideoLayoutManager : public QWidget {
  Q_OBJECT
 public:
  explicit VideoLayoutManager(VideoGridConfig config, QWidget* parent = nullptr);
  ~VideoLayoutManager() override;

  core::Rx<bool> enableDragDrop{true};
  core::Rx<bool> isPerformance{false};
  // Shown in cells without a camera instead of the default prompt.
  core::Rx<std::optional<QString>> unusedVideoCellPlaceholder{std::nullopt};

  // Lookups over the current values.
  int getVideosPerPage() const;
  int64_t mapPageIndexToGlobalIndex(int position) const;
  int getTotalPages() const;
  std::vector<int64_t> getCurrentPageIndices() const;
  std::vector<int64_t> getCurrentPageTextureIds() const;
  int64_t getIndexByTextureId(int64_t textureId) const;

  const VideoGridConfig& config() const { return config_; }
  LayoutMode layout() const { return config_.layoutMode->value(); }
  int nativeMode() const { return player_binding::indexOf(config_.playMode); }
  int64_t textureIdAt(int64_t globalIndex) const;
  // The 16:9 area the page fills, and a cell's outer rectangle in it (widget coordinates).
  QRectF gridArea() const;
  QRectF cellRect(int position) const;
  VideoCell* cellAtPosition(int position) const;
  const std::vector<VideoCell*>& cells() const { return cells_; }
  engine::TextureView* pageBackground() const { return background_; }

  // The control state of a cell: the owner's by texture id, else by global index, else
  // the grid's own fallback for the index.
  std::shared_ptr<VideoControlState> controlStateFor(int64_t globalIndex, int64_t textureId);

  // Runs a cell drag (default: a Qt drag); tests replace it.
  std::function<void(VideoCell* source, std::unique_ptr<QMimeData> data, const QPixmap& picture)> runDrag;

  // Zoom of a cell in the native scene item (performance mode only).
  void syncSceneItemViewportTransform(int64_t globalIndex, const VideoControlState& state, QSizeF size);
  void scheduleSceneItemViewportTransformSync(int64_t globalIndex, int64_t textureId,
                                              std::shared_ptr<VideoControlState> state, QSizeF size);
  void resetSceneItemViewportTransformForCell(int mode, int layoutType, int64_t globalIndex, VideoControlState& state,
                                              bool forceNative, bool resetControlState);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // What the viewport lifecycle remembers of the cell at one page position.
  struct Lifecycle {
    bool built = false;
    bool performance = false;
    int mode = -1;
    int layoutType = -1;
    int64_t globalIndex = -1;
    int64_t textureId = 0;
    std::shared_ptr<VideoControlState> state;
    bool invalidResetSent = false;
    int resetMode = -1;
    int resetLayoutType = -1;
    int64_t resetGlobalIndex = -1;
  };

  void rebuild();
  void advanceLifecycles();
  void sendViewport(int mode, int layoutType, int64_t globalIndex, const VideoControlState& state, QSizeF size);
  void placeCells();
  Lifecycle advanceLifecycle(Lifecycle before, Lifecycle next);
  void checkCurrentCell(Lifecycle& cell);
  void scheduleReset(const Lifecycle& cell, bool resetControlState);

  VideoGridConfig config_;
  std::vector<VideoCell*> cells_;
  std::vector<Lifecycle> lifecycles_;
  std::map<int64_t, std::shared_ptr<VideoControlState>> fallbackControlStates_;
  engine::TextureView* background_ = nullptr;
  std::optional<int64_t> compositeTextureId_;
};

}  // namespace video_grid
