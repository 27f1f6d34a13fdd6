// A replay tab's video grid (cloud and device recordings) and what it reads: the tab
// state's cell lists in the grid's 64-bit form (kept in step with the state), the cell
// control states of the tab's play mode in the video sync service, and the cell buttons
// answered by the controller's video panel face. The state names the grid while it
// lives; the lists live as a child of it, and the grid keeps the state while it lives.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <type_traits>

#include "core/coro.h"
#include "core/rx.h"
#include "pages/services/texture_source.h"
#include "video_grid/video_layout_manager.h"

namespace pages {

// The state's lists as the grid reads them, kept in step with the state.
class ReplayGridLists final : public QObject {
 public:
  ReplayGridLists(core::RxList<int64_t>& stateTextureIds, core::RxList<int>& stateSelectedItems);
  core::RxList<int64_t> textureIds;
  core::RxList<int64_t> selectedItems;
};

// What differs between the tabs' grids.
struct ReplayGridLook {
  video_grid::DesktopPlayMode playMode;
  video_grid::ControlStates* controlStates = nullptr;
  QString objectName;
  core::Rx<std::optional<bool>>* showIndex = nullptr;  // must outlive a new grid
  core::Rx<std::optional<bool>>* showTitle = nullptr;
  QColor selectedBorder;
};

namespace replay_grid_binding {

// Calls a handler; a task it answers is started without waiting.
template <typename Call>
void fire(Call&& call, const char* what) {
  if constexpr (std::is_void_v<std::invoke_result_t<Call>>)
    call();
  else
    core::launch(call(), what);
}

}  // namespace replay_grid_binding

// The grid of the controller's state: the one it names, else a new one stored there.
template <typename Controller>
video_grid::VideoLayoutManager* replayVideoGrid(Controller& controller, const ReplayGridLook& look) {
  using replay_grid_binding::fire;
  auto& state = controller.state();
  if (state.videoLayoutManager) return state.videoLayoutManager;
  auto* lists = new ReplayGridLists(state.textureIds, state.selectedItems);
  QPointer<Controller> alive(&controller);
  Controller* self = &controller;
  const int mode = player_binding::indexOf(look.playMode);
  video_grid::VideoGridConfig config;
  config.currentPage = &state.currentPage;
  config.layoutMode = &state.currentLayoutMode;
  config.textureIds = &lists->textureIds;
  config.selectedVideoItems = &lists->selectedItems;
  config.videoControlStates = look.controlStates;
  config.playMode = look.playMode;
  config.showIndexNumber = look.showIndex;
  config.showTitle = look.showTitle;
  config.textures = appTextureSource();
  config.selectedBorderColor = look.selectedBorder;
  config.showRecordBtn = false;
  config.getVideoTitle = [alive, self](int64_t texture) -> std::optional<QString> {
    if (!alive) return std::nullopt;
    const auto name = self->getDevNameBytxtId(texture);
    return name ? std::optional<QString>(QString::fromStdString(*name)) : std::nullopt;
  };
  config.getAudioVolume = [alive, self](int64_t t) -> std::optional<int> {
    return alive ? std::optional<int>(self->getAudioVolume(t)) : std::nullopt;
  };
  config.onAudioVolumeChange = [alive, self](int64_t t, int v) {
    if (alive) fire([&] { return self->handleAudioVolumeChange(t, v); }, "replay cell volume");
  };
  config.onListen = [alive, self](int64_t t, bool on) {
    if (alive) fire([&] { return self->handleAudioListen(t, on); }, "replay cell listen");
  };
  config.onPlayPause = [alive, self](int64_t t, bool playing) {
    if (alive) fire([&] { return self->handlePlayPause(t, playing); }, "replay cell play");
  };
  config.onSpeedChange = [alive, self](int64_t t, double speed) {
    if (alive) fire([&] { return self->handleSpeedChange(t, speed); }, "replay cell speed");
  };
  if constexpr (requires { self->getSpeedList(int64_t{}); }) {
    config.onSpeedListShowing = [alive, self](int64_t t) {
      return alive ? self->getSpeedList(t) : std::vector<double>{};
    };
  }
  config.onSnapshot = [alive, self](int64_t t) {
    if (alive) fire([&] { return self->snapshoot(t); }, "replay cell snapshot");
  };
  config.onEnterFullscreen = [alive, self, mode](int64_t t) {
    if (!alive) return;
    const int layout = player_binding::indexOf(self->state().currentLayoutMode.value());
    fire([&] { return self->enterFullscreen(mode, layout, t); }, "replay cell full screen");
  };
  config.onVideoSwap = [alive, self](int64_t from, int64_t to) {
    if (alive)
      fire([&] { return self->handleVideoSwap(static_cast<int>(from), static_cast<int>(to)); }, "replay cell swap");
  };
  config.onVideoTap = [alive, self](int64_t index) {
    if (alive) self->handleVideoTap(static_cast<int>(index));
  };
  config.onRecord = [alive, self](int64_t t, bool on) {
    if (!alive) return;
    if constexpr (requires { self->handleRecording(t, on); })
      self->handleRecording(t, on);
    else
      self->handleRecording();
  };
  auto* grid = new video_grid::VideoLayoutManager(std::move(config));
  lists->setParent(grid);
  grid->setObjectName(look.objectName);
  state.videoLayoutManager = grid;
  // The grid reads the state (its page, its layout, the lists it follows) for as long as it
  // lives, and the page's widgets may go after the controller: the grid holds a share of
  // the state until its end, when its cells and lists are gone.
  QObject::connect(grid, &QObject::destroyed, [kept = controller.stateRx().value()] {});
  // The state forgets the grid when it goes (with the page that holds it).
  QObject::connect(grid, &QObject::destroyed, &controller, [alive, grid] {
    if (alive && alive->state().videoLayoutManager == grid) alive->state().videoLayoutManager = nullptr;
  });
  return grid;
}

}  // namespace pages
