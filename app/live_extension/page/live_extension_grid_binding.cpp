#include "live_extension/page/live_extension_grid_binding.h"

#include "core/coro.h"
#include "live_extension/page/live_extension_window_page_state.h"
#include "video_grid/video_layout_manager.h"

namespace live_extension {
namespace live_extension_grid_binding {

using video_grid::VideoResolutionLayout;

template <typename T>
std::vector<int64_t> widened(const std::vector<T>& values) {
  return std::vector<int64_t>(values.begin(), values.end());
}

video_grid::LayoutMode layoutOf(int layoutType) {
  return layoutType >= 0 && layoutType <= player_binding::indexOf(video_grid::LayoutMode::grid8x8)
             ? video_grid::LayoutMode(layoutType)
             : video_grid::LayoutMode::grid8x8;
}

// A cell control's action, sent without waiting: the next snapshot shows its outcome.
void send(LiveExtensionWindowPageState& state, const char* action, nlohmann::json data) {
  core::launch(state.sendAction(action, std::move(data)), std::string("live extension ") + action);
}

}  // namespace live_extension_grid_binding

using namespace live_extension_grid_binding;

LiveExtensionGridBinding::LiveExtensionGridBinding(LiveExtensionWindowPageState& state,
                                                   engine::TextureSource* textures, QWidget* parent)
    : state_(state) {
  layout_.set(layoutOf(state.layoutType.value()));
  textureIds_.assign(state.textureIds.value());
  selectedItems_.assign(widened(state.selectedItems.value()));
  mirrorControlStates();
  watches_.push_back(state.layoutType.listen([this](int layout) { layout_.set(layoutOf(layout)); }));
  watches_.push_back(state.textureIds.listen([this](const std::vector<int64_t>& ids) { textureIds_.assign(ids); }));
  watches_.push_back(
      state.selectedItems.listen([this](const std::vector<int>& items) { selectedItems_.assign(widened(items)); }));
  watches_.push_back(state.timedOutStates.listen([this](const std::map<int, int>& marks) {
    timedOut_.assign(std::map<int64_t, int>(marks.begin(), marks.end()));
  }));
  watches_.push_back(state.controlStatesRevision.listen([this](int) { mirrorControlStates(); }));
  // A new picture of the same page: the grid looks its background up again.
  watches_.push_back(state.compositeTextureId.listen([this](int64_t) { textureIds_.refresh(); }));

  auto* page = &state;
  video_grid::VideoGridConfig config;
  config.currentPage = &state.currentPage;
  config.layoutMode = &layout_;
  config.textureIds = &textureIds_;
  config.selectedVideoItems = &selectedItems_;
  config.videoControlStates = &controlStates_;
  config.playMode = player_binding::DesktopPlayMode::livePlayMode;
  config.showIndexNumber = &state.showLocalIndex;
  config.showTitle = &state.showTitle;
  config.livePreviewTimedOut = &timedOut_;
  config.textures = textures;
  config.getVideoTitle = [page](int64_t magnitude) -> std::optional<QString> {
    const auto found = page->titles.find(magnitude);
    return found == page->titles.end() ? std::nullopt : std::optional<QString>(found->second);
  };
  config.getPageCompositeTextureId = [page](int) -> std::optional<int64_t> {
    const int64_t texture = page->compositeTextureId.value();
    return texture > 0 ? std::optional<int64_t>(texture) : std::nullopt;
  };
  config.onVideoTap = [page](int64_t pageIndex) { page->selectCell(static_cast<int>(pageIndex)); };
  config.onVideoSwap = [page](int64_t from, int64_t to) {
    page->swapCells(static_cast<int>(from), static_cast<int>(to));
  };
  config.onPlayPause = [page](int64_t t, bool on) { send(*page, "playPause", {{"textureId", t}, {"isPlaying", on}}); };
  config.onListen = [page](int64_t t, bool on) { send(*page, "listen", {{"textureId", t}, {"isListening", on}}); };
  config.onTalk = [page](int64_t t, bool on) { send(*page, "talk", {{"textureId", t}, {"isTalking", on}}); };
  config.onRecord = [page](int64_t t, bool on) { send(*page, "record", {{"textureId", t}, {"isRecording", on}}); };
  config.onSnapshot = [page](int64_t t) { send(*page, "snapshot", {{"textureId", t}}); };
  config.onEnterFullscreen = [page](int64_t t) {
    core::launch(page->enterCellFullscreen(t), "live extension cell full screen");
  };
  config.onResolutionChange = [page](int64_t t, int id) {
    send(*page, "resolution", {{"textureId", t}, {"resolutionId", id}});
  };
  auto volume = [page](const char* action) {
    return [page, action](int64_t t, int percent) {
      core::launch(page->sendBooleanAction(action, {{"textureId", t}, {"volumePercent", percent}}),
                   std::string("live extension ") + action);
    };
  };
  config.onAudioVolumeChange = volume("audioVolume");
  config.onAudioInputVolumeChange = volume("audioInputVolume");
  auto mirroredVolume = [page](bool input) {
    return [page, input](int64_t t) -> std::optional<int> {
      const auto found = page->controlStates().find(t);
      if (found == page->controlStates().end()) return 100;
      return input ? found->second->audioInputVolume.value() : found->second->audioVolume.value();
    };
  };
  config.getAudioVolume = mirroredVolume(false);
  config.getAudioInputVolume = mirroredVolume(true);
  config.onResolutionOptions = [page](int64_t t,
                                      const video_grid::VideoControlState&) -> std::optional<std::vector<VideoResolutionLayout>> {
    const auto found = page->resolutionOptions.find(t);
    if (found != page->resolutionOptions.end()) return found->second;
    return std::vector<VideoResolutionLayout>{VideoResolutionLayout::superHD, VideoResolutionLayout::high,
                                              VideoResolutionLayout::general, VideoResolutionLayout::low,
                                              VideoResolutionLayout::automatic};
  };
  // The grid's global index is the window's local index; the main window adds the base.
  config.onSceneItemViewportTransform = [page](int, int layoutType, int64_t local, double scale, double x, double y) {
    page->queueViewportCommand("viewport", {{"localIndex", local}, {"layoutType", layoutType}, {"scale", scale},
                                            {"offsetX", x}, {"offsetY", y}});
    return true;
  };
  config.onResetSceneItemViewportTransform = [page](int, int layoutType, int64_t local) {
    page->queueViewportCommand("resetViewport", {{"localIndex", local}, {"layoutType", layoutType}});
    return true;
  };
  grid_ = new video_grid::VideoLayoutManager(std::move(config), parent);
  grid_->setObjectName(QStringLiteral("extensionWindowGrid"));
  grid_->isPerformance.set(true);
  grid_->enableDragDrop.set(true);
}

LiveExtensionGridBinding::~LiveExtensionGridBinding() {
  watches_.clear();
  delete grid_.data();
}

video_grid::VideoLayoutManager* LiveExtensionGridBinding::grid() const { return grid_.data(); }

void LiveExtensionGridBinding::mirrorControlStates() {
  std::map<int64_t, std::shared_ptr<video_grid::VideoControlState>> states(state_.controlStates().begin(),
                                                                         state_.controlStates().end());
  controlStates_.assign(std::move(states));
}

}  // namespace live_extension
