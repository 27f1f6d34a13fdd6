/*
 * Builds the cloud playback grid once per controller state and wires it in both directions. Data
 * flows in through pointers to reactive fields held by the state, the sync service and a small
 * adapter of 64-bit lists. User actions flow out through callbacks that test whether the
 * controller still exists, then launch one of its coroutines without waiting, or call it directly
 * for taps and recording. A later call returns the grid stored in the state, and the grid's
 * destroyed signal clears that entry so that the next call can build a new one.
 */
#include "pages/app_cloud_play/cloud_video_panel/cloud_grid_binding.h"

#include <QPointer>

#include "core/coro.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/services/texture_source.h"
#include "video_grid/video_layout_manager.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace cloud_grid_binding {

constexpr int kCloudMode = 2;

// Keeps order and length, so {3, 7} gives the same two entries in 64 bits; a vector of int cannot
// be assigned to the int64_t list directly.
std::vector<int64_t> widened(const std::vector<int>& values) { return std::vector<int64_t>(values.begin(), values.end()); }

// The state's lists as the grid reads them; a child of the grid, so it outlives the
// grid's own body.
class CloudGridLists final : public QObject {
 public:
  // Copies the present values before subscribing, so the grid has content even if neither list
  // changes afterwards. Both subscriptions name this object as their owner.
  explicit CloudGridLists(AppCloudPlayState& state) {
    textureIds.assign(state.textureIds.value());
    selectedItems.assign(widened(state.selectedItems.value()));
    state.textureIds.listen(this, [this](const std::vector<int64_t>& ids) { textureIds.assign(ids); });
    state.selectedItems.listen(this, [this](const std::vector<int>& items) { selectedItems.assign(widened(items)); });
  }
  core::RxList<int64_t> textureIds;
  core::RxList<int64_t> selectedItems;
};

// Lets a plain void callback start a coroutine: the task is handed over and the callback returns
// at once, with `what` as its label.
template <typename T>
void run(QCoro::Task<T>&& task, const char* what) {
  core::launch(std::move(task), what);
}

}  // namespace cloud_grid_binding

using namespace cloud_grid_binding;

video_grid::VideoLayoutManager* cloudVideoGrid(AppCloudPlayLogic& controller, core::Rx<std::optional<bool>>& showIndex,
                                               core::Rx<std::optional<bool>>& showTitle, QColor selectedBorder) {
  AppCloudPlayState& state = controller.state();
  // With a grid already stored, the other three arguments are ignored: a new border colour or new
  // flags do not reach the existing grid.
  if (state.videoLayoutManager) return state.videoLayoutManager;
  auto* lists = new CloudGridLists(state);
  // `alive` turns null when the controller is destroyed, while `self` would dangle, so the
  // callbacks below test `alive` before they use `self`.
  QPointer<AppCloudPlayLogic> alive(&controller);
  auto* self = &controller;
  video_grid::VideoGridConfig config;
  config.currentPage = &state.currentPage;
  config.layoutMode = &state.currentLayoutMode;
  config.textureIds = &lists->textureIds;
  config.selectedVideoItems = &lists->selectedItems;
  config.videoControlStates = &core::Locator::global().find<widgets::DeviceVideoSyncService>().cloudReplayVideoControlStates;
  config.playMode = player_binding::DesktopPlayMode::cloudPlayMode;
  config.showIndexNumber = &showIndex;
  config.showTitle = &showTitle;
  config.textures = appTextureSource();
  config.selectedBorderColor = selectedBorder;
  config.showRecordBtn = false;
  // Gives no title in two cases: the controller is gone, or it knows no name for this texture.
  config.getVideoTitle = [alive, self](int64_t texture) -> std::optional<QString> {
    if (!alive) return std::nullopt;
    const auto name = self->getDevNameBytxtId(texture);
    return name ? std::optional<QString>(QString::fromStdString(*name)) : std::nullopt;
  };
  config.getAudioVolume = [alive, self](int64_t t) -> std::optional<int> {
    return alive ? std::optional<int>(self->getAudioVolume(static_cast<int>(t))) : std::nullopt;
  };
  config.onAudioVolumeChange = [alive, self](int64_t t, int v) {
    if (alive) run(self->handleAudioVolumeChange(t, v), "cloud cell volume");
  };
  config.onListen = [alive, self](int64_t t, bool on) {
    if (alive) run(self->handleAudioListen(t, on), "cloud cell listen");
  };
  config.onPlayPause = [alive, self](int64_t t, bool playing) {
    if (alive) run(self->handlePlayPause(t, playing), "cloud cell play");
  };
  config.onSpeedChange = [alive, self](int64_t t, double speed) {
    if (alive) run(self->handleSpeedChange(t, speed), "cloud cell speed");
  };
  config.onSnapshot = [alive, self](int64_t t) {
    if (alive) run(self->snapshoot(t), "cloud cell snapshot");
  };
  // The layout is read when the button is pressed, not when the grid is built, so a layout switch
  // in between is respected.
  config.onEnterFullscreen = [alive, self](int64_t t) {
    if (!alive) return;
    run(self->enterFullscreen(kCloudMode, player_binding::indexOf(self->state().currentLayoutMode.value()), t),
        "cloud cell full screen");
  };
  config.onVideoSwap = [alive, self](int64_t from, int64_t to) {
    if (alive) run(self->handleVideoSwap(static_cast<int>(from), static_cast<int>(to)), "cloud cell swap");
  };
  config.onVideoTap = [alive, self](int64_t index) {
    if (alive) self->handleVideoTap(static_cast<int>(index));
  };
  config.onRecord = [alive, self](int64_t, bool) {
    if (alive) self->handleRecording();
  };
  // The config already holds the addresses of both lists, so from here on the grid depends on
  // `lists` staying alive.
  auto* grid = new video_grid::VideoLayoutManager(std::move(config));
  // The adapter has no owner until this line. As a child it is deleted by the QObject base
  // destructor, after the grid's own destructor has run, so the list pointers stay valid there.
  lists->setParent(grid);
  grid->setObjectName(QStringLiteral("cloudGrid"));
  state.videoLayoutManager = grid;
  // The state forgets the grid when it goes (with the page that holds it).
  QObject::connect(grid, &QObject::destroyed, &controller, [alive, grid] {
    // `grid` serves only as an address to compare, since the object is already being destroyed.
    // The comparison keeps a different grid stored in the meantime from being wiped out.
    if (alive && alive->state().videoLayoutManager == grid) alive->state().videoLayoutManager = nullptr;
  });
  return grid;
}

}  // namespace pages
