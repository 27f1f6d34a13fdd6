/*
 * Wires a VideoGridConfig to the members of a demo widget and hands it to a VideoLayoutManager
 * child that fills the widget. The grid reads those members through pointers and reports back
 * through callbacks that write to the same members, so a user action returns to the grid as a
 * change of the values it observes.
 */
#include "video_grid/video_grid_demo.h"

namespace video_grid {

VideoGridDemo::VideoGridDemo(Options options, QWidget* parent) : QWidget(parent) {
  VideoGridConfig config;
  config.currentPage = &currentPage;
  config.layoutMode = &layoutMode;
  config.textureIds = &textureIds;
  config.selectedVideoItems = &selectedVideoItems;
  config.videoControlStates = &controlStates;
  config.playMode = options.playMode;
  config.showIndexNumber = &showIndexNumber;
  config.showTitle = &showTitle;
  config.textures = options.textures;
  // Left null without the option, so the grid gets no time-limit map at all.
  if (options.timeLimit) config.livePreviewTimedOut = &livePreviewTimedOut;
  config.getVideoTitle = [this](int64_t magnitude) -> std::optional<QString> {
    auto it = titles.find(magnitude);
    return it == titles.end() ? std::nullopt : std::optional<QString>(it->second);
  };
  config.onVideoTap = [this](int64_t g) { selectedVideoItems.assign({g}); };
  config.onVideoSwap = [this](int64_t from, int64_t to) {
    swaps.emplace_back(from, to);
    textureIds.update([&](std::vector<int64_t>& ids) {
      // Both positions are checked first, so a drop naming a missing entry is recorded in swaps
      // but leaves the ids alone.
      if (from >= 0 && to >= 0 && std::max(from, to) < static_cast<int64_t>(ids.size())) {
        std::swap(ids[static_cast<size_t>(from)], ids[static_cast<size_t>(to)]);
      }
    });
  };
  config.onPlayPause = [this](int64_t id, bool playing) { stateOf(id).isPlaying.set(playing); };
  config.onListen = [this](int64_t id, bool listening) { stateOf(id).isListening.set(listening); };
  config.getAudioVolume = [this](int64_t id) -> std::optional<int> { return stateOf(id).audioVolume.value(); };
  config.onAudioVolumeChange = [this](int64_t id, int volume) { stateOf(id).audioVolume.set(volume); };
  config.getPageCompositeTextureId = [this](int page) -> std::optional<int64_t> {
    auto it = pageTextures.find(page);
    return it == pageTextures.end() ? std::nullopt : std::optional<int64_t>(it->second);
  };
  // Runs after the defaults are set and before the config is moved away, so it can replace them.
  if (options.configure) options.configure(config);
  grid_ = new VideoLayoutManager(std::move(config), this);
}

VideoControlState& VideoGridDemo::stateOf(int64_t textureId) {
  // A null entry counts as missing and is replaced below.
  if (const auto* found = controlStates.find(textureId); found && *found) return **found;
  auto state = std::make_shared<VideoControlState>();
  controlStates.put(textureId, state);
  return *state;
}

void VideoGridDemo::resizeEvent(QResizeEvent*) { grid_->setGeometry(rect()); }

}  // namespace video_grid
