// A small owner of the video grid for tests and manual checks until the pages that own
// it arrive: it holds the layout, page, texture ids, selection, titles and control
// states, and answers the grid's callbacks the way an owner would (a tap selects the
// cell, a drop swaps two entries, the controls flip their state).
#pragma once

#include <QWidget>
#include <map>

#include "video_grid/video_layout_manager.h"

namespace video_grid {

class VideoGridDemo : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    DesktopPlayMode playMode = DesktopPlayMode::livePlayMode;
    engine::TextureSource* textures = nullptr;
    bool timeLimit = false;  // gives the grid the preview time-limit map
    // Extra settings of the grid's configuration before it is built.
    std::function<void(VideoGridConfig&)> configure;
  };

  explicit VideoGridDemo(Options options, QWidget* parent = nullptr);

  core::Rx<int> currentPage{0};
  core::Rx<LayoutMode> layoutMode{LayoutMode::grid2x2};
  core::RxList<int64_t> textureIds;
  core::RxList<int64_t> selectedVideoItems;
  ControlStates controlStates;
  core::Rx<std::optional<bool>> showIndexNumber{std::nullopt};
  core::Rx<std::optional<bool>> showTitle{true};
  core::RxMap<int64_t, int> livePreviewTimedOut;
  std::map<int64_t, QString> titles;  // by texture id magnitude
  std::map<int, int64_t> pageTextures;  // composited page textures by page
  std::vector<std::pair<int64_t, int64_t>> swaps;

  VideoLayoutManager* grid() const { return grid_; }
  // The control state of a texture id, made on first use.
  VideoControlState& stateOf(int64_t textureId);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  VideoLayoutManager* grid_ = nullptr;
};

}  // namespace video_grid
