// The extension window's cell grid: the video grid in performance mode over the one
// composed picture of the window's page, fed from the page state's mirror (layout, page,
// cells, selection, control states, titles) and reporting every cell action back to it:
// taps select, drags swap, the cell controls become actions for the main window, zoom
// and pan go through the state's viewport queue. UI thread only.
#pragma once

#include <QPointer>
#include <memory>

#include "core/rx.h"
#include "core/subscription.h"
#include "video_grid/video_grid_config.h"

namespace engine {
class TextureSource;
}
namespace video_grid {
class VideoLayoutManager;
}

namespace live_extension {

class LiveExtensionWindowPageState;

class LiveExtensionGridBinding {
 public:
  // `textures`: where the composed picture comes from (null draws none).
  LiveExtensionGridBinding(LiveExtensionWindowPageState& state, engine::TextureSource* textures, QWidget* parent);
  ~LiveExtensionGridBinding();
  LiveExtensionGridBinding(const LiveExtensionGridBinding&) = delete;
  LiveExtensionGridBinding& operator=(const LiveExtensionGridBinding&) = delete;

  video_grid::VideoLayoutManager* grid() const;

 private:
  void mirrorControlStates();

  LiveExtensionWindowPageState& state_;
  core::Rx<video_grid::LayoutMode> layout_{video_grid::LayoutMode::grid8x8};
  core::RxList<int64_t> textureIds_;
  core::RxList<int64_t> selectedItems_;
  video_grid::ControlStates controlStates_;
  core::RxMap<int64_t, int> timedOut_;
  std::vector<core::Subscription> watches_;
  QPointer<video_grid::VideoLayoutManager> grid_;
};

}  // namespace live_extension
