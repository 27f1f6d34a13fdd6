#include "pages/app_video_preview/views/live_grid_binding.h"

#include "core/coro.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "video_grid/video_layout_manager.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace live_grid_binding {

template <typename T>
std::vector<int64_t> widened(const std::vector<T>& values) {
  return std::vector<int64_t>(values.begin(), values.end());
}

std::map<int64_t, int> widened(const std::map<int, int>& values) {
  return std::map<int64_t, int>(values.begin(), values.end());
}

// Runs a cell button's operation; its answer is not needed here.
template <typename T>
void run(QCoro::Task<T>&& task, const char* what) {
  core::launch(std::move(task), what);
}

}  // namespace live_grid_binding

using namespace live_grid_binding;

LiveGridBinding::LiveGridBinding(AppVideoPreviewLogic& controller, engine::TextureSource* textures,
                                 core::Rx<std::optional<bool>>& showIndex, core::Rx<std::optional<bool>>& showTitle,
                                 QColor selectedBorder)
    : controller_(controller) {
  AppVideoPreviewState& state = controller.state();
  textureIds_.assign(widened(state.textureIds.value()));
  selectedItems_.assign(widened(state.selectedItems.value()));
  timedOut_.assign(widened(state.livePreviewTimedOut.value()));
  textureWatch_ = state.textureIds.listen([this](const std::vector<int>& ids) { textureIds_.assign(widened(ids)); });
  selectionWatch_ =
      state.selectedItems.listen([this](const std::vector<int>& items) { selectedItems_.assign(widened(items)); });
  timedOutWatch_ =
      state.livePreviewTimedOut.listen([this](const std::map<int, int>& map) { timedOut_.assign(widened(map)); });
  // A page's scene registers after the page is shown: the grid looks its texture up again.
  sceneWatch_ = state.layoutModeTextureMap.listen([this](const auto&) { textureIds_.refresh(); });

  auto* self = &controller;
  video_grid::VideoGridConfig config;
  config.currentPage = &state.currentPage;
  config.layoutMode = &state.currentLayoutMode;
  config.textureIds = &textureIds_;
  config.selectedVideoItems = &selectedItems_;
  config.videoControlStates = &AppVideoPreviewLogic::sync().liveVideoControlStates;
  config.playMode = player_binding::DesktopPlayMode::livePlayMode;
  config.showIndexNumber = &showIndex;
  config.showTitle = &showTitle;
  config.livePreviewTimedOut = &timedOut_;
  config.textures = textures;
  config.selectedBorderColor = selectedBorder;
  config.getVideoTitle = [self](int64_t magnitude) { return self->recording().getDevNameBytxtId(magnitude); };
  config.onVideoTap = [self](int64_t index) { self->lift().handleVideoTap(static_cast<int>(index)); };
  config.onVideoSwap = [self](int64_t from, int64_t to) {
    run(self->lift().handleVideoSwap(static_cast<int>(from), static_cast<int>(to)), "cell swap");
  };
  config.onSnapshot = [self](int64_t t) { self->recording().snapshoot(t); };
  config.onEnterFullscreen = [self](int64_t t) {
    const AppVideoPreviewState& s = self->state();
    run(self->lift().enterFullscreen(0, player_binding::indexOf(s.currentLayoutMode.value()), std::nullopt, t), "cell full screen");
  };
  config.getAudioVolume = [self](int64_t t) -> std::optional<int> { return self->lift().getAudioVolume(t); };
  config.getAudioInputVolume = [self](int64_t t) -> std::optional<int> { return self->lift().getAudioInputVolume(t); };
  config.onPlayPause = [self](int64_t t, bool playing) { run(self->lift().handlePlayPause(t, playing), "cell play"); };
  config.onListen = [self](int64_t t, bool on) { run(self->lift().handleAudioListen(t, on), "cell listen"); };
  config.onTalk = [self](int64_t t, bool on) { run(self->lift().handleAudioTalk(t, on), "cell talk"); };
  config.onRecord = [self](int64_t t, bool on) { run(self->lift().handleRecording(t, on), "cell record"); };
  config.onAudioVolumeChange = [self](int64_t t, int v) { run(self->lift().handleAudioVolumeChange(t, v), "cell volume"); };
  config.onAudioInputVolumeChange = [self](int64_t t, int v) {
    run(self->lift().handleAudioInputVolumeChange(t, v), "cell talk volume");
  };
  // The cell's quality menu: the controller's entries and labels; a choice switches the
  // device's stream (a camera's resolution, an NVR's stream mode).
  config.onResolutionOptions = [self](int64_t t, const video_grid::VideoControlState& control)
      -> std::optional<std::vector<video_grid::VideoResolutionLayout>> {
    return self->resolution().getResolutionOptions(t, control);
  };
  config.onResolutionDisplayName = [self](int64_t t, const video_grid::VideoControlState& control,
                                          video_grid::VideoResolutionLayout option) -> std::optional<QString> {
    return self->resolution().getResolutionDisplayName(t, control, option);
  };
  config.onResolutionChange = [self](int64_t t, int resolutionId) {
    run(self->resolution().changeResolution(t, resolutionId), "cell resolution");
  };
  config.getPageCompositeTextureId = [self](int page) -> std::optional<int64_t> {
    const AppVideoPreviewState& s = self->state();
    const int64_t texture = s.pageTexture(s.currentLayoutMode.value(), page);
    return texture > 0 ? std::optional<int64_t>(texture) : std::nullopt;
  };
  grid_ = new video_grid::VideoLayoutManager(std::move(config));
  grid_->setObjectName(QStringLiteral("liveGrid"));
  grid_->isPerformance.set(true);
  state.videoLayoutManager = grid_;
}

LiveGridBinding::~LiveGridBinding() {
  AppVideoPreviewState& state = controller_.state();
  if (state.videoLayoutManager == grid_.data()) state.videoLayoutManager = nullptr;
  delete grid_.data();
}

}  // namespace pages
