#include "pages/app_cloud_play/cloud_video_panel/cloud_video_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/coro.h"
#include "core/language_follower.h"
#include "core/layout_swap.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_timeline_entries.h"
#include "pages/app_cloud_play/cloud_video_panel/cloud_grid_binding.h"
#include "pages/app_cloud_play/cloud_video_panel/cloud_panel_overlays.h"
#include "pages/app_cloud_play/cloud_video_panel/cloud_timeline_legend.h"
#include "pages/common/coalesced_call.h"
#include "translations/tr.h"
#include "video_grid/video_layout_manager.h"
#include "widgets/controls/app_layout_switcher.h"
#include "widgets/controls/pagination_controls.h"
#include "widgets/controls/toolbar_look.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace cloud_video_panel {

constexpr int kCloudMode = 2;  // the player's cloud mode and the sync service's cloud type

widgets::DeviceVideoSyncService& sync() { return core::Locator::global().find<widgets::DeviceVideoSyncService>(); }

// The state's day lists in the timeline's form: a new list object at every build.
std::map<std::string, widgets::TimelineFileList> timelineFiles(const AppCloudPlayState& state) {
  std::map<std::string, widgets::TimelineFileList> files;
  for (const auto& [id, entries] : state.timelineRecordings.value()) {
    auto list = std::make_shared<widgets::TimelineFiles>();
    list->reserve(entries.size());
    for (const auto& entry : entries) list->push_back(std::make_shared<widgets::RecordFileTimeline>(entry));
    files[id] = std::move(list);
  }
  return files;
}

void restoreProgress(AppCloudPlayState& state, const std::string& deviceId, std::optional<int> previous) {
  if (previous)
    state.devicePlayProgress.put(deviceId, *previous);
  else
    state.devicePlayProgress.remove(deviceId);
}

}  // namespace cloud_video_panel

using namespace cloud_video_panel;

CloudVideoPanel::CloudVideoPanel(QWidget* parent)
    : QWidget(parent),
      controller_(dynamic_cast<AppCloudPlayLogic*>(
          core::Locator::global().tryFind<CloudVideoPanelLogic>(AppCloudPlayState::kTypeName))) {
  setObjectName(QStringLiteral("cloudVideoPanel"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  if (!controller_) return;
  AppCloudPlayState& state = controller_->state();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* videoArea = new QWidget(this);
  videoArea->setObjectName(QStringLiteral("cloudVideoArea"));
  auto* stack = new QGridLayout(videoArea);
  stack->setContentsMargins(0, 0, 0, 0);
  const shell::AppThemeData theme = widgets::currentTheme();
  grid_ = cloudVideoGrid(*controller_, _allVideosIndexShow, _allVideosTitleShow, widgets::colourOf(theme.primary));
  grid_->setParent(videoArea);
  stack->addWidget(grid_, 0, 0);
  banner_ = new CloudResumeBanner(videoArea);
  stack->addWidget(banner_, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
  column->addWidget(videoArea, 1);

  widgets::DeviceTimelineParams none;
  timeline_ = new widgets::DeviceTimeline(std::move(none), this);
  timeline_->setObjectName(QStringLiteral("cloudDeviceTimeline"));
  column->addWidget(timeline_);

  barHolder_ = new QWidget(this);
  auto* barRow = new QHBoxLayout(barHolder_);
  barRow->setContentsMargins(0, 0, 0, 0);
  column->addWidget(barHolder_);

  busy_ = new CloudBusyLayer(this);
  busy_->hide();
  _clickBusy.listen(this, [this](bool busy) { busy_->setBusy(busy); });

  timelineRebuild_ = new CoalescedCall(this, [this] { rebuildTimeline(); });
  barRebuild_ = new CoalescedCall(this, [this] { rebuildBar(); });
  const auto timelineChanged = [this](const auto&) { timelineRebuild_->schedule(); };
  state.selectedDevices.listen(this, timelineChanged);
  state.showTimeline.listen(this, timelineChanged);
  state.selectDate.listen(this, timelineChanged);
  state.timelineRecordings.listen(this, timelineChanged);
  state.deviceLoadingStates.listen(this, timelineChanged);
  state.devicePlayProgress.listen(this, timelineChanged);
  state.deviceColorIndices.listen(this, timelineChanged);
  state.cloudReplayVisibleCategories.listen(this, timelineChanged);
  const auto barChanged = [this](const auto&) { barRebuild_->schedule(); };
  state.currentLayoutMode.listen(this, barChanged);
  state.currentPage.listen(this, barChanged);
  state.textureIds.listen(this, barChanged);
  widgets::followTheme(this);
  // The legend's names and the bar's tooltips are built in the language of their build.
  core::rebuildAfterLanguageChange(this, [this] {
    rebuildTimeline();
    rebuildBar();
  });
  rebuildTimeline();
  rebuildBar();
}

CloudVideoPanel::~CloudVideoPanel() = default;

void CloudVideoPanel::flush() {
  if (timelineRebuild_ && timelineRebuild_->isPending()) {
    timelineRebuild_->cancel();
    rebuildTimeline();
  }
  if (barRebuild_ && barRebuild_->isPending()) {
    barRebuild_->cancel();
    rebuildBar();
  }
}

void CloudVideoPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (busy_) busy_->setGeometry(rect());
}

QColor CloudVideoPanel::_getDeviceColor(const AppCloudPlayState& state, const std::string& deviceId, int row) {
  const int* slot = state.deviceColorIndices.find(deviceId);
  return QColor::fromRgba(cloud_play::deviceColorForIndex(slot ? *slot : row));
}

std::string CloudVideoPanel::deviceIdOf(const widgets::TimelineDevice& device) const {
  return controller_->deviceLogic.getNvrCompatibleInfo(*device).deviceId;
}

void CloudVideoPanel::rebuildTimeline() {
  if (!controller_) return;
  const AppCloudPlayState& state = controller_->state();
  const bool shown = !state.selectedDevices.empty() && state.showTimeline.value();
  timeline_->setVisible(shown);
  if (!shown) {
    legendShown_ = state.cloudReplayVisibleCategories.value();
    return;
  }
  QPointer<CloudVideoPanel> self(this);
  QPointer<AppCloudPlayLogic> controller = controller_;
  widgets::DeviceTimelineParams params;
  params.selectedDevices = state.selectedDevices.value();
  params.currentDate = state.selectDate.value().date();
  params.deviceRecordFiles = timelineFiles(state);
  params.deviceLoadingStates = state.deviceLoadingStates.value();
  for (const auto& [id, second] : state.devicePlayProgress.value()) params.devicePlayProgress[id] = second;
  params.getDeviceColor = [controller](const std::string& id, int row) {
    return controller ? _getDeviceColor(controller->state(), id, row) : QColor(Qt::white);
  };
  params.getFileTypeColor = [](int fileType) { return cloud_play::fileTypeColor(fileType); };
  params.legendBuilder = [self]() -> QWidget* { return self ? self->_buildLegend() : nullptr; };
  params.onDeviceHover = [self](const widgets::TimelineDevice& device, bool entered, int area) {
    if (self) self->onDeviceHover(device, entered, area);
  };
  params.onDeviceTitleTap = [controller](const widgets::TimelineDevice& device) {
    if (controller && device) controller->deviceLogic.scrollToReplayDevice(*device);
  };
  params.onFileClick = [self](const widgets::TimelineDevice& device, const widgets::TimelineFile& file,
                              int second) -> QCoro::Task<void> {
    if (!self) co_return;
    auto clicking = self->onFileClick(device, file, second);
    co_await std::move(clicking);
  };
  timeline_->setParameters(std::move(params));
}

QWidget* CloudVideoPanel::_buildLegend() {
  auto* legend = new CloudTimelineLegend;
  for (int category : controller_->state().cloudReplayCategoryIdx) legend->addItem(static_cast<CloudLegendItem*>(_buildLegendItem(category, legend)));
  legendShown_ = controller_->state().cloudReplayVisibleCategories.value();
  return legend;
}

QWidget* CloudVideoPanel::_buildLegendItem(int category, QWidget* parent) {
  const bool visible = controller_->isCloudReplayCategoryVisible(category);
  const bool wasVisible = legendShown_.count(category) > 0;
  QPointer<AppCloudPlayLogic> controller = controller_;
  return new CloudLegendItem(category, cloud_play::cloudReplayCategoryName(category),
                             QColor::fromRgba(cloud_play::cloudReplayCategoryColor(category)), visible, wasVisible,
                             [controller](int tapped) {
                               if (controller) controller->toggleCloudReplayCategory(tapped);
                             },
                             parent);
}

void CloudVideoPanel::rebuildBar() {
  if (!controller_) return;
  const AppCloudPlayState& state = controller_->state();
  const player_binding::LayoutMode layout = state.currentLayoutMode.value();
  QWidget* old = bar_;
  auto* bar = new QWidget(barHolder_);
  bar->setObjectName(QStringLiteral("cloudVideoBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 4, 8, 4);
  row->setSpacing(0);
  QPointer<AppCloudPlayLogic> controller = controller_;

  widgets::AppLayoutSwitcherOptions switcher;
  switcher.currentMode = layout;
  switcher.availableModes =
      std::vector<player_binding::LayoutMode>(widgets::kReplayLayoutModes.begin(), widgets::kReplayLayoutModes.end());
  switcher.onLayoutChanged = [controller](player_binding::LayoutMode mode) {
    if (controller) core::launch(controller->handleLayoutChange(mode), "cloud layout switch");
  };
  auto* layouts = new widgets::AppLayoutSwitcher(std::move(switcher), bar);
  layouts->setObjectName(QStringLiteral("cloudLayoutSwitcher"));
  row->addWidget(layouts);
  row->addStretch();
  const int pages = state.videoLayoutManager ? state.videoLayoutManager->getTotalPages() : 1;
  QWidget* paging = widgets::buildPaginationControls(
      pages, state.currentPage.value(), player_binding::indexOf(layout), widgets::currentTheme(),
      [controller](int page, int layoutIndex) {
        if (controller) core::launch(controller->updatePlayerPage(page, layoutIndex), "cloud page turn");
      },
      bar);
  paging->setObjectName(QStringLiteral("cloudPageControl"));
  row->addWidget(paging);
  row->addStretch();
  row->addWidget(_buildFullscreenButton(bar));
  bar_ = bar;
  core::swapIntoLayout(*static_cast<QBoxLayout*>(barHolder_->layout()), old, bar, core::OldWidget::deleteNow);
}

QWidget* CloudVideoPanel::_buildFullscreenButton(QWidget* parent) {
  auto* button = new widgets::ToolbarIconButton(widgets::iconPainter(widgets::ToolbarIcon::fullscreen), QSize(32, 32), 20,
                                                widgets::plainToolbarLook(), parent);
  button->setObjectName(QStringLiteral("cloudFullscreen"));
  button->setToolTip(shell::trKey("全屏显示"));
  QPointer<AppCloudPlayLogic> controller = controller_;
  connect(button, &QAbstractButton::clicked, button, [controller] {
    if (!controller) return;
    const int layout = player_binding::indexOf(controller->state().currentLayoutMode.value());
    core::launch(controller->enterFullscreen(kCloudMode, layout, -1), "cloud full screen");
  });
  return button;
}

void CloudVideoPanel::onDeviceHover(const widgets::TimelineDevice& device, bool entered, int area) {
  if (!controller_ || !device) return;
  AppCloudPlayState& state = controller_->state();
  auto& sync = cloud_video_panel::sync();
  const std::string deviceId = deviceIdOf(device);
  const auto* cells = sync.deviceIdToVideoMapCloudRplay.find(deviceId);
  if (!cells) {
    state.selectedItems.assign({});
    return;
  }
  const std::vector<int64_t> textures = *cells;
  std::vector<int64_t> selected;
  const std::vector<int64_t>& ids = state.textureIds.value();
  for (int64_t texture : textures) {
    const auto at = std::find(ids.begin(), ids.end(), texture);
    if (at != ids.end()) selected.push_back(at - ids.begin());
    if (auto control = sync.getVideoControlState(kCloudMode, texture)) control->isHovering.set(entered && area == 0);
  }
  sync.selectedVideoIndex.put(kCloudMode, selected);
  std::vector<int> items;
  if (entered)
    for (int64_t index : selected) items.push_back(static_cast<int>(index));
  state.selectedItems.assign(std::move(items));
}

QCoro::Task<void> CloudVideoPanel::onFileClick(widgets::TimelineDevice device, widgets::TimelineFile file, int second) {
  if (!controller_ || !device || !file) co_return;
  if (_clickBusy.value() || file->previewOnly) co_return;
  QPointer<CloudVideoPanel> self(this);
  QPointer<AppCloudPlayLogic> controller = controller_;
  const std::string deviceId = deviceIdOf(device);
  const widgets::RecordFileTimeline entry = *file;
  const int* held = controller->state().devicePlayProgress.find(deviceId);
  const std::optional<int> previous = held ? std::optional<int>(*held) : std::nullopt;
  bool started = false;
  _clickBusy.set(true);
  std::string failure;
  try {
    do {
      // One turn of the loop, so that the busy layer shows.
      co_await core::sleepFor(std::chrono::milliseconds(0));
      if (!self) co_return;
      if (!controller) break;
      auto resolving = controller->resolveCloudTimelineClickOffset(device, entry, second - entry.startTime);
      const std::optional<int> offset = co_await std::move(resolving);
      if (!self) co_return;
      if (!controller) break;
      if (!offset) {
        KQLog::debug("onFileClick ignored unloaded cloud range deviceId:" + deviceId + " file:" + entry.fileName +
                     " requested:" + std::to_string(second));
        break;
      }
      const int position = entry.startTime + *offset;
      controller->state().devicePlayProgress.put(deviceId, position);
      started = true;
      core::launch(controller->switchPauseSingleDevice(deviceId, true), "cloud replay resume before a start");
      auto starting = controller->startCloudRecordPlay(device, entry, *offset);
      const bool result = co_await std::move(starting);
      if (!self) co_return;
      if (!controller) break;
      KQLog::debug("onFileClick deviceId:" + deviceId + " file:" + entry.fileName + " secTime:" +
                   std::to_string(position) + " requested:" + std::to_string(second) +
                   " result:" + (result ? "true" : "false"));
      if (!result) {
        core::launch(controller->switchPauseSingleDevice(deviceId, false), "cloud replay pause after a failed start");
        restoreProgress(controller->state(), deviceId, previous);
      }
    } while (false);
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "unknown exception";
  }
  if (!self) co_return;
  if (!failure.empty() && controller) {
    core::launch(controller->switchPauseSingleDevice(deviceId, false), "cloud replay pause after a failed start");
    if (started) restoreProgress(controller->state(), deviceId, previous);
    (void)core::Snack::show(shell::trKey("播放失败"), shell::trKey("提示"));
    KQLog::debug("onFileClick failed file:" + entry.fileName + " requested:" + std::to_string(second) + " error:" + failure);
  }
  _clickBusy.set(false);
}

}  // namespace pages
