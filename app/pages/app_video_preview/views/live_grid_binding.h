// The live page's grid view and what it reads: the page state's cell lists in the
// grid's 64-bit form (kept in step with the state), the live cells' control states of
// the video sync service, and the cell buttons answered by the video panel's
// controller. The grid draws the page's composed texture under its cells.
#pragma once

#include <QColor>
#include <QPointer>
#include <optional>

#include "core/rx.h"
#include "video_grid/video_grid_config.h"

namespace engine {
class TextureSource;
}
namespace video_grid {
class VideoLayoutManager;
}

namespace pages {

class AppVideoPreviewLogic;

class LiveGridBinding {
 public:
  // `showIndex` and `showTitle` are the panel's flags; they outlive the binding.
  LiveGridBinding(AppVideoPreviewLogic& controller, engine::TextureSource* textures,
                  core::Rx<std::optional<bool>>& showIndex, core::Rx<std::optional<bool>>& showTitle,
                  QColor selectedBorder);
  ~LiveGridBinding();
  LiveGridBinding(const LiveGridBinding&) = delete;
  LiveGridBinding& operator=(const LiveGridBinding&) = delete;

  // The grid (the caller parents it); the state's `videoLayoutManager` names it while it
  // lives.
  video_grid::VideoLayoutManager* grid() const { return grid_; }

 private:
  AppVideoPreviewLogic& controller_;
  core::RxList<int64_t> textureIds_;
  core::RxList<int64_t> selectedItems_;
  core::RxMap<int64_t, int> timedOut_;
  core::Subscription textureWatch_, selectionWatch_, timedOutWatch_, sceneWatch_;
  QPointer<video_grid::VideoLayoutManager> grid_;
};

}  // namespace pages
