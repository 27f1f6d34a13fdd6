// What an owner gives the video grid: the observable values it draws and the callbacks
// through which it reports every user action. Texture ids are read by sign: 0 (or none)
// empty, positive the texture of the cell's video, negative a stopped or disconnected
// video whose magnitude is the id it had (up to 1000: no camera, above: disconnected).
#pragma once

#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/rx.h"
#include "player_binding/player_modes.h"
#include "player_binding/video_control_state.h"
#include "player_binding/video_resolution_layout.h"

namespace engine {
class TextureSource;
}

namespace video_grid {

using player_binding::DesktopPlayMode;
using player_binding::LayoutMode;
using player_binding::VideoControlState;
using player_binding::VideoResolutionLayout;
using ControlStates = core::RxMap<int64_t, std::shared_ptr<VideoControlState>>;

struct VideoGridConfig {
  // Required observables, owned by the owner and outliving the grid.
  core::Rx<int>* currentPage = nullptr;
  core::Rx<LayoutMode>* layoutMode = nullptr;
  core::RxList<int64_t>* textureIds = nullptr;
  core::RxList<int64_t>* selectedVideoItems = nullptr;
  // Keyed by texture id, or by global index for cells without one.
  ControlStates* videoControlStates = nullptr;
  DesktopPlayMode playMode = DesktopPlayMode::livePlayMode;
  core::Rx<std::optional<bool>>* showIndexNumber = nullptr;  // null: numbers shown
  core::Rx<std::optional<bool>>* showTitle = nullptr;
  // Optional: the live preview time left per global index (0: ended).
  core::RxMap<int64_t, int>* livePreviewTimedOut = nullptr;

  // Where the texture pictures come from (the engine's texture source); null draws none.
  engine::TextureSource* textures = nullptr;

  std::function<std::optional<QString>(int64_t magnitude)> getVideoTitle;
  std::function<void(int64_t globalIndex)> onVideoTap;
  std::function<void(int64_t from, int64_t to)> onVideoSwap;
  std::function<void(int64_t textureId, bool playing)> onPlayPause;
  std::function<void(int64_t textureId, bool listening)> onListen;
  std::function<std::optional<int>(int64_t textureId)> getAudioVolume;
  std::function<void(int64_t textureId, int volume)> onAudioVolumeChange;

  std::function<void(int64_t textureId, bool talking)> onTalk;
  std::function<std::optional<int>(int64_t textureId)> getAudioInputVolume;
  std::function<void(int64_t textureId, int volume)> onAudioInputVolumeChange;
  std::function<void(int64_t textureId, bool recording)> onRecord;
  std::function<void(int64_t textureId)> onEnterFullscreen;
  std::function<void(int64_t textureId)> onSnapshot;
  std::function<void(int64_t textureId, double speed)> onSpeedChange;
  std::function<std::vector<double>(int64_t textureId)> onSpeedListShowing;
  std::function<void(int64_t textureId, int resolutionIndex)> onResolutionChange;
  std::function<std::optional<std::vector<VideoResolutionLayout>>(int64_t textureId, const VideoControlState&)>
      onResolutionOptions;
  std::function<std::optional<QString>(int64_t textureId, const VideoControlState&, VideoResolutionLayout)>
      onResolutionDisplayName;
  std::function<std::optional<int64_t>(int page)> getPageCompositeTextureId;
  // Default: the player binding's direct viewport calls.
  std::function<bool(int mode, int layoutType, int64_t globalIndex, double scale, double offsetX, double offsetY)>
      onSceneItemViewportTransform;
  std::function<bool(int mode, int layoutType, int64_t globalIndex)> onResetSceneItemViewportTransform;
  QColor selectedBorderColor = QColor(Qt::cyan);
  bool showRecordBtn = true;
};

}  // namespace video_grid
