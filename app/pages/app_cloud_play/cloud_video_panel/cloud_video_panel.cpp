/*
 * Fills the shared replay panel frame with the cloud tab's content. The constructor finds the
 * controller, passes the state fields that the timeline and the bar depend on, and assembles the
 * frame around the grid. Each rebuild reads the state afresh and hands over values plus callbacks,
 * and those callbacks lead user actions back to the controller. `legendShown_` carries the last
 * displayed categories from one legend to the next so that only changed items animate. Without a
 * controller the constructor stops early, and the rebuild, hover and click handlers do nothing.
 */
#include "pages/app_cloud_play/cloud_video_panel/cloud_video_panel.h"


#include "core/clock.h"
#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_timeline_entries.h"
#include "pages/common/replay_grid_binding.h"
#include "pages/common/replay_legend.h"
#include "pages/common/replay_panel_parts.h"
#include "pages/common/replay_timeline_click.h"
#include "translations/tr.h"
#include "video_grid/video_layout_manager.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace cloud_video_panel {

constexpr int kLegendMaxWidth = 520;

// The legend's picture of a category (a camera for any unknown one).
ReplayLegendIcon legendIconOf(int category) {
  // The order matters: the category number is the index into this table.
  static constexpr ReplayLegendIcon kIcons[] = {ReplayLegendIcon::videocam, ReplayLegendIcon::allInclusive,
                                                ReplayLegendIcon::motion, ReplayLegendIcon::sparkle,
                                                ReplayLegendIcon::picture};
  // The bound 5 is the table's length, so a new picture needs both changed. Category 4 gives the
  // picture icon, while -1 and 5 both give the camera.
  return category >= 0 && category < 5 ? kIcons[category] : ReplayLegendIcon::videocam;
}

widgets::DeviceVideoSyncService& sync() { return core::Locator::global().find<widgets::DeviceVideoSyncService>(); }

}  // namespace cloud_video_panel

using namespace cloud_video_panel;

// The locator lookup goes by the logic face's type and the state's tag, and the dynamic cast then
// gets from that face to the full controller. Either a missing entry or a failed cast leaves
// `controller_` null.
CloudVideoPanel::CloudVideoPanel(QWidget* parent)
    : ReplayVideoPanel(QStringLiteral("cloud"), parent),
      controller_(dynamic_cast<AppCloudPlayLogic*>(
          core::Locator::global().tryFind<CloudVideoPanelLogic>(AppCloudPlayState::kTypeName))) {
  if (!controller_) return;
  AppCloudPlayState& state = controller_->state();
  const shell::AppThemeData theme = widgets::currentTheme();
  // The grid receives the addresses of the panel's own index and title flags, not copies, so both
  // have to stay in place while the grid reads them.
  ReplayGridLook look{widgets::DesktopPlayMode::cloudPlayMode, &sync().cloudReplayVideoControlStates,
                      QStringLiteral("cloudGrid"), &_allVideosIndexShow, &_allVideosTitleShow,
                      widgets::colourOf(theme.primary)};
  rebuildTimelineOn(state.selectedDevices, state.showTimeline, state.selectDate, state.timelineRecordings,
                    state.deviceLoadingStates, state.devicePlayProgress, state.deviceColorIndices,
                    state.cloudReplayVisibleCategories);
  rebuildBarOn(state.currentLayoutMode, state.currentPage, state.textureIds);
  assemble(replayVideoGrid(*controller_, look), widgets::DesktopPlayMode::cloudPlayMode);
}

// Without a stored slot the row stands in as the palette index: a device in row 3 with slot 1 gets
// colour 1, and one with no slot gets colour 3.
QColor CloudVideoPanel::_getDeviceColor(const AppCloudPlayState& state, const std::string& deviceId, int row) {
  const int* slot = state.deviceColorIndices.find(deviceId);
  return QColor::fromRgba(cloud_play::deviceColorForIndex(slot ? *slot : row));
}

// Takes the id from the NVR-compatible info rather than from the device itself. Hover and file
// clicks both use it, so their lookups share the same keys.
std::string CloudVideoPanel::deviceIdOf(const widgets::TimelineDevice& device) const {
  return controller_->deviceLogic.getNvrCompatibleInfo(*device).deviceId;
}

// Shows the timeline only when at least one device is selected and the timeline switch is on;
// otherwise it hides the widget and skips building parameters.
void CloudVideoPanel::rebuildTimeline() {
  if (!controller_) return;
  const AppCloudPlayState& state = controller_->state();
  const bool shown = !state.selectedDevices.empty() && state.showTimeline.value();
  timeline()->setVisible(shown);
  if (!shown) {
    // Keeps the remembered categories current while hidden. Otherwise a change made in that time
    // would play as a fade when the legend is next built.
    legendShown_ = state.cloudReplayVisibleCategories.value();
    return;
  }
  // The callbacks handed to the timeline can be called after this method returns, so they hold
  // guarded pointers rather than `this`.
  QPointer<CloudVideoPanel> self(this);
  QPointer<AppCloudPlayLogic> controller = controller_;
  widgets::DeviceTimelineParams params = timelineParams([self] { return self ? self->_buildLegend() : nullptr; });
  params.selectedDevices = state.selectedDevices.value();
  params.currentDate = state.selectDate.value().date();
  params.deviceRecordFiles = timelineFiles(state.timelineRecordings.value());
  params.deviceLoadingStates = state.deviceLoadingStates.value();
  for (const auto& [id, second] : state.devicePlayProgress.value()) params.devicePlayProgress[id] = second;
  params.getDeviceColor = [controller](const std::string& id, int row) {
    // White is the fallback once the controller is gone.
    return controller ? _getDeviceColor(controller->state(), id, row) : QColor(Qt::white);
  };
  params.getFileTypeColor = [](int fileType) { return cloud_play::fileTypeColor(fileType); };
  params.onDeviceTitleTap = [controller](const widgets::TimelineDevice& device) {
    if (controller && device) controller->deviceLogic.scrollToReplayDevice(*device);
  };
  timeline()->setParameters(std::move(params));
}

QWidget* CloudVideoPanel::_buildLegend() {
  auto* legend = new ReplayTimelineLegend(QStringLiteral("cloud"), kLegendMaxWidth);
  // The cast relies on _buildLegendItem returning a ReplayLegendItem; changing what it creates
  // means changing this line too.
  for (int category : controller_->state().cloudReplayCategoryIdx) legend->addItem(static_cast<ReplayLegendItem*>(_buildLegendItem(category, legend)));
  // Must come after the loop, because each item compares against the previous set. Updated first,
  // the old and new visibility would always match and no item would fade.
  legendShown_ = controller_->state().cloudReplayVisibleCategories.value();
  return legend;
}

// Derives both states an item needs. After a tap hides category 2, the controller reports it as
// not visible while `legendShown_` still contains it, so the new item starts shown and fades out.
QWidget* CloudVideoPanel::_buildLegendItem(int category, QWidget* parent) {
  const bool visible = controller_->isCloudReplayCategoryVisible(category);
  const bool wasVisible = legendShown_.count(category) > 0;
  QPointer<AppCloudPlayLogic> controller = controller_;
  return new ReplayLegendItem(QStringLiteral("cloud"), category, cloud_play::cloudReplayCategoryName(category),
                             QColor::fromRgba(cloud_play::cloudReplayCategoryColor(category)), legendIconOf(category),
                             visible, wasVisible,
                             [controller](int tapped) {
                               if (controller) controller->toggleCloudReplayCategory(tapped);
                             },
                             parent);
}

void CloudVideoPanel::rebuildBar() {
  if (!controller_) return;
  const AppCloudPlayState& state = controller_->state();
  QPointer<AppCloudPlayLogic> controller = controller_;
  ReplayBarSpec spec;
  spec.prefix = QStringLiteral("cloud");
  spec.layout = state.currentLayoutMode.value();
  // The page count comes from the grid itself; before a grid is stored in the state, the bar shows
  // a single page.
  spec.totalPages = state.videoLayoutManager ? state.videoLayoutManager->getTotalPages() : 1;
  spec.currentPage = state.currentPage.value();
  spec.onLayoutChanged = [controller](player_binding::LayoutMode mode) {
    if (controller) core::launch(controller->handleLayoutChange(mode), "cloud layout switch");
  };
  spec.onPageChanged = [controller](int page, int layoutIndex) {
    if (controller) core::launch(controller->updatePlayerPage(page, layoutIndex), "cloud page turn");
  };
  // Passes -1 as the texture, which enterFullscreen turns into no cell at all, so the whole layout
  // is shown instead of one cell.
  spec.onFullscreen = [controller] {
    if (!controller) return;
    const int layout = player_binding::indexOf(controller->state().currentLayoutMode.value());
    core::launch(controller->enterFullscreen(kCloudMode, layout, -1), "cloud full screen");
  };
  // The bar is built anew on each rebuild and swapped in, so its callbacks and values belong
  // together.
  replaceBar(buildReplayBar(std::move(spec), barHolder()));
}

void CloudVideoPanel::onDeviceHover(const widgets::TimelineDevice& device, bool entered, int area) {
  if (!controller_ || !device) return;
  // The qualified name is needed: the local reference is also called `sync` and hides the function
  // from its own initialiser.
  auto& sync = cloud_video_panel::sync();
  applyReplayDeviceHover(sync, widgets::DesktopPlayMode::cloudPlayMode, sync.deviceIdToVideoMapCloudRplay.find(deviceIdOf(device)),
                         controller_->state().textureIds.value(), controller_->state().selectedItems, entered, area);
}

// The arguments are taken by value because the coroutine can suspend, and its frame then has to
// own them. Null pointers and preview-only files end it before anything is started.
QCoro::Task<void> CloudVideoPanel::onFileClick(widgets::TimelineDevice device, widgets::TimelineFile file, int second) {
  if (!controller_ || !device || !file) co_return;
  if (file->previewOnly) co_return;
  QPointer<AppCloudPlayLogic> controller = controller_;
  // A copy of the record, so that the callbacks below work on the values as they were at the
  // click, even if the timeline's file changes later.
  const widgets::RecordFileTimeline entry = *file;
  ReplayTimelineClick click;
  click.tab = "cloud";
  click.deviceId = deviceIdOf(device);
  click.fileName = entry.fileName;
  click.startTime = entry.startTime;
  click.second = second;
  // Reports false both when the controller is destroyed and when it still exists but is closed.
  click.open = [controller] { return controller && !controller->isClosed(); };
  click.progress = &controller->state().devicePlayProgress;
  click.resolveOffset = [controller, device, entry](int requested) {
    return controller->resolveCloudTimelineClickOffset(device, entry, requested);
  };
  click.start = [controller, device, entry](int offset) { return controller->startCloudRecordPlay(device, entry, offset); };
  // The capture copies the id out of `click` here, before `click` itself is moved into the run
  // call below.
  click.switchPause = [controller, deviceId = click.deviceId](bool play) {
    if (controller)
      core::launch(controller->switchPauseSingleDevice(deviceId, play), play ? "cloud replay resume before a start"
                                                                            : "cloud replay pause after a failed start");
  };
  auto clicking = runReplayTimelineClick(std::move(click), _clickBusy, QPointer<QObject>(this));
  co_await std::move(clicking);
}

}  // namespace pages
