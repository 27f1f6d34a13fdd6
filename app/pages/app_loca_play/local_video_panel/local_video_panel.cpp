/*
 * Connects the shared replay panel frame to the controller of the device-recording tab. The
 * constructor looks the controller up, hands its observable values to the base class as triggers
 * for rebuilding the timeline and the bar, and then assembles the grid. Each rebuild reads the
 * controller's current state afresh and passes down callbacks that carry the user's actions back
 * to the controller. The callbacks hold guarded pointers, because they can be called after the
 * panel or the controller is gone. The only state kept here besides the controller pointer is the
 * set of record types the legend last showed.
 */
#include "pages/app_loca_play/local_video_panel/local_video_panel.h"

#include <array>

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_record_types.h"
#include "pages/common/replay_device_palette.h"
#include "pages/common/replay_grid_binding.h"
#include "pages/common/replay_legend.h"
#include "pages/common/replay_panel_parts.h"
#include "pages/common/replay_timeline_click.h"
#include "video_grid/video_layout_manager.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace local_video_panel {

// The grid, the hover handling and the full-screen request all use this one mode, so they address
// the same set of replay cells.
constexpr auto kPanelPlayMode = widgets::DesktopPlayMode::recordPlayMode;
const QString kPrefix = QStringLiteral("local");

widgets::DeviceVideoSyncService& sync() { return core::Locator::global().find<widgets::DeviceVideoSyncService>(); }

// The legend's picture of each record type 0..21; any other type a camera.
constexpr std::array<ReplayLegendIcon, 22> kTypeIcons{
    ReplayLegendIcon::videocam,  ReplayLegendIcon::motion,       ReplayLegendIcon::person,    ReplayLegendIcon::fire,
    ReplayLegendIcon::warning,   ReplayLegendIcon::cropFree,     ReplayLegendIcon::clock,     ReplayLegendIcon::parking,
    ReplayLegendIcon::arrows,    ReplayLegendIcon::work,         ReplayLegendIcon::car,       ReplayLegendIcon::parcel,
    ReplayLegendIcon::bike,      ReplayLegendIcon::allInclusive, ReplayLegendIcon::timelapse, ReplayLegendIcon::notification,
    ReplayLegendIcon::soundWave, ReplayLegendIcon::child,        ReplayLegendIcon::thermostat, ReplayLegendIcon::pets,
    ReplayLegendIcon::child,     ReplayLegendIcon::recordDot,
};

// The lower bound is tested before the cast, since -1 as a size_t would be a huge index. Type 21
// is the last with its own entry; 22 falls back to the camera.
ReplayLegendIcon legendIconOf(int type) {
  return type >= 0 && type < static_cast<int>(kTypeIcons.size()) ? kTypeIcons[static_cast<size_t>(type)]
                                                                  : ReplayLegendIcon::videocam;
}

// The offered types that are shown now.
std::set<int> visibleTypes(const AppLocalPlayLogic& controller) {
  std::set<int> visible;
  for (int type : controller.localReplayAvailableRecordTypes())
    if (controller.isLocalReplayRecordTypeVisible(type)) visible.insert(type);
  return visible;
}

}  // namespace local_video_panel

using namespace local_video_panel;

// The locator is searched by the panel's interface, so the cast yields null both when nothing is
// registered and when the object is of another class. The panel then stays unassembled, and the
// rebuilds and event handlers return at once.
LocalVideoPanel::LocalVideoPanel(QWidget* parent)
    : ReplayVideoPanel(kPrefix, parent),
      controller_(dynamic_cast<AppLocalPlayLogic*>(
          core::Locator::global().tryFind<LocalVideoPanelLogic>(AppLocalPlayState::kTypeName))) {
  if (!controller_) return;
  AppLocalPlayState& state = controller_->state();
  const shell::AppThemeData theme = widgets::currentTheme();
  ReplayGridLook look{kPanelPlayMode, &sync().replayVideoControlStates, QStringLiteral("localGrid"), &_allVideosIndexShow,
                      &_allVideosTitleShow, widgets::colourOf(theme.primary)};
  // Seeded before the timeline is set up, so that the first legend finds no difference between the
  // earlier and the current visibility.
  legendShown_ = visibleTypes(*controller_);
  // These are the values rebuildTimeline and its legend depend on. A further observable read there
  // has to be listed here too, or a change to it alone will not redraw the timeline.
  rebuildTimelineOn(state.selectedDevices, state.showTimeline, state.selectDateTime, state.timelineRecordings,
                    state.deviceLoadingStates, state.devicePlayProgress, state.deviceColorIndices,
                    state.localReplayVisibleRecordTypes);
  rebuildBarOn(state.currentLayoutMode, state.currentPage, state.textureIds);
  assemble(replayVideoGrid(*controller_, look), kPanelPlayMode);
}

// A device with slot 3 keeps colour 3 wherever it stands in the timeline. Without a slot, row 1
// gives colour 1, and the colour changes when the device moves to another row.
QColor LocalVideoPanel::_getDeviceColor(const AppLocalPlayState& state, const std::string& deviceId, int row) {
  const int* slot = state.deviceColorIndices.find(deviceId);
  return QColor::fromRgba(replayDeviceColor(slot ? *slot : row));
}

// Dereferences both the controller and the device, so callers check the two first. The id is the
// NVR-compatible one, which is what the replay video map is searched with.
std::string LocalVideoPanel::deviceIdOf(const widgets::TimelineDevice& device) const {
  return controller_->appDeviceLogic.getNvrCompatibleInfo(*device).deviceId;
}

void LocalVideoPanel::rebuildTimeline() {
  if (!controller_) return;
  const AppLocalPlayState& state = controller_->state();
  const bool shown = !state.selectedDevices.empty() && state.showTimeline.value();
  timeline()->setVisible(shown);
  if (!shown) {
    // No legend is built while the timeline is hidden. Keeping the set current here stops types
    // toggled in the meantime from animating when the timeline returns.
    legendShown_ = visibleTypes(*controller_);
    return;
  }
  // The timeline keeps the callbacks below beyond this call, so they capture guarded pointers and
  // not the raw this.
  QPointer<LocalVideoPanel> self(this);
  QPointer<AppLocalPlayLogic> controller = controller_;
  widgets::DeviceTimelineParams params = timelineParams([self] { return self ? self->_buildLegend() : nullptr; });
  params.selectedDevices = state.selectedDevices.value();
  // With no date selected, currentDate keeps the default of the parameters.
  if (state.selectDateTime.value()) params.currentDate = state.selectDateTime.value()->date();
  params.deviceRecordFiles = timelineFiles(state.timelineRecordings.value());
  params.deviceLoadingStates = state.deviceLoadingStates.value();
  for (const auto& [id, second] : state.devicePlayProgress.value()) params.devicePlayProgress[id] = second;
  // The state is read when a colour is asked for, not copied now. White is the answer once the
  // controller is gone.
  params.getDeviceColor = [controller](const std::string& id, int row) {
    return controller ? _getDeviceColor(controller->state(), id, row) : QColor(Qt::white);
  };
  params.getFileTypeColor = [](int type) { return local_play::localRecordTypeColor(type); };
  params.onDeviceTitleTap = [controller](const widgets::TimelineDevice& device) {
    if (controller && device) controller->appDeviceLogic.scrollToReplayDevice(*device);
  };
  timeline()->setParameters(std::move(params));
}

QWidget* LocalVideoPanel::_buildLegend() {
  auto* legend = new ReplayTimelineLegend(kPrefix, kLegendMaxWidth);
  // Hidden types get a chip as well, since tapping it is how they are switched on again.
  for (int type : controller_->localReplayAvailableRecordTypes())
    legend->addItem(static_cast<ReplayLegendItem*>(_buildLegendItem(type, legend)));
  // Updated only after all the chips exist, because each one compares itself with the previous
  // set. Done earlier, the old and new visibility would always match and no chip would animate.
  legendShown_ = visibleTypes(*controller_);
  return legend;
}

// After a tap switches type 1 off, the rebuilt chip gets visible false and wasVisible true, and
// animates between the two. A chip whose values agree has nothing to animate.
QWidget* LocalVideoPanel::_buildLegendItem(int type, QWidget* parent) {
  const bool visible = controller_->isLocalReplayRecordTypeVisible(type);
  const bool wasVisible = legendShown_.count(type) > 0;
  QPointer<AppLocalPlayLogic> controller = controller_;
  return new ReplayLegendItem(kPrefix, type, controller_->localReplayRecordTypeName(type),
                              QColor::fromRgba(controller_->getFileTypeColor(type)), legendIconOf(type), visible,
                              wasVisible,
                              [controller](int tapped) {
                                if (controller) controller->toggleLocalReplayRecordType(tapped);
                              },
                              parent);
}

// Builds a whole new bar from the present state and replaces the old one, so nothing in the bar
// itself survives a change of layout or page.
void LocalVideoPanel::rebuildBar() {
  if (!controller_) return;
  const AppLocalPlayState& state = controller_->state();
  QPointer<AppLocalPlayLogic> controller = controller_;
  ReplayBarSpec spec;
  spec.prefix = kPrefix;
  spec.layout = state.currentLayoutMode.value();
  // Without a layout manager the bar shows a single page.
  spec.totalPages = state.videoLayoutManager ? state.videoLayoutManager->getTotalPages() : 1;
  spec.currentPage = state.currentPage.value();
  // The bar calls back synchronously while the controller's handlers are coroutines, so they are
  // launched detached; the text labels the task.
  spec.onLayoutChanged = [controller](player_binding::LayoutMode mode) {
    if (controller) core::launch(controller->handleLayoutChange(mode), "local layout switch");
  };
  spec.onPageChanged = [controller](int page, int layoutIndex) {
    if (controller) core::launch(controller->updatePlayerPage(page, layoutIndex), "local page turn");
  };
  spec.onFullscreen = [controller] {
    if (!controller) return;
    // Read at the moment of the click, so the request carries the layout then in force and not the
    // one from when the bar was built.
    const int layout = player_binding::indexOf(controller->state().currentLayoutMode.value());
    controller->enterFullscreen(player_binding::indexOf(kPanelPlayMode), layout, std::nullopt);
  };
  replaceBar(buildReplayBar(std::move(spec), barHolder()));
}

void LocalVideoPanel::onDeviceHover(const widgets::TimelineDevice& device, bool entered, int area) {
  if (!controller_ || !device) return;
  // The qualified name is needed because the local variable hides the function from its own
  // initialiser on.
  auto& sync = local_video_panel::sync();
  applyReplayDeviceHover(sync, kPanelPlayMode, sync.deviceIdToVideoMapRplay.find(deviceIdOf(device)),
                         controller_->state().textureIds.value(), controller_->state().selectedItems, entered, area);
}

// Collects what the shared click routine needs into one object and leaves the order of steps to
// that routine. Device and file are taken by value, so they stay alive while the coroutine is
// suspended.
QCoro::Task<void> LocalVideoPanel::onFileClick(widgets::TimelineDevice device, widgets::TimelineFile file, int second) {
  if (!controller_ || !device || !file) co_return;
  QPointer<AppLocalPlayLogic> controller = controller_;
  ReplayTimelineClick click;
  click.tab = "local";
  click.deviceId = deviceIdOf(device);
  click.fileName = file->fileName;
  click.startTime = file->startTime;
  click.second = second;
  click.sayWhenRefused = true;
  // A controller that still exists but has been closed counts as gone too.
  click.open = [controller] { return controller && !controller->isClosed(); };
  click.progress = &controller->state().devicePlayProgress;
  click.resolveOffset = [controller, device, name = file->fileName](int requested) {
    return controller->resolveRecordTimelineClickOffset(device, name, requested);
  };
  // The file name is copied into the capture, so the start does not depend on the file object once
  // the click has been handed over.
  click.start = [controller, device, name = file->fileName](int offset) {
    return controller->startRecordPlay(device, name, offset);
  };
  // The id is copied out of the click while the click is still intact; it is moved away below.
  click.switchPause = [controller, deviceId = click.deviceId](bool play) {
    if (controller)
      core::launch(controller->switchPauseSingleDevice(deviceId, play), play ? "local replay resume before a start"
                                                                            : "local replay pause after a failed start");
  };
  auto clicking = runReplayTimelineClick(std::move(click), _clickBusy, QPointer<QObject>(this));
  co_await std::move(clicking);
}

}  // namespace pages
