// The video panel's side of the live page: layout and page changes, the cell handlers,
// tap and swap, performance mode, full screen, the panel's keys and the save button.
#include "pages/app_video_preview/parts/the_lift_panel.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <algorithm>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "device/global_data.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_page_services.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/live_position_saver.h"
#include "pages/app_video_preview/parts/live_list_selection.h"
#include "pages/app_video_preview/parts/live_ptz_targets.h"
#include "pages/app_video_preview/parts/live_reconnect_logic.h"
#include "pages/app_video_preview/parts/live_recording_logic.h"
#include "pages/app_video_preview/parts/live_resolution_logic.h"
#include "pages/app_video_preview/parts/live_sound_logic.h"
#include "pages/app_video_preview/sub_window_and_share_hooks.h"
#include "pages/app_video_preview/the_lift_key_hooks.h"
#include "pages/chrome/fullscreen_controller.h"
#include "player_binding/app_player_desktop.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "video_grid/video_layout_manager.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/message_dialog/snack_messages.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace app_video_preview_lift {

constexpr int64_t kLiveMode = 0;

void showSnack(const char* key) { widgets::showGetSnackBar(shell::trKey(key)); }

// Exchanges the entries at a and b; an index whose partner had none loses its own.
template <typename Map>
void swapEntries(Map& map, int a, int b) {
  auto atA = map.extract(a);
  auto atB = map.extract(b);
  if (!atA.empty()) {
    atA.key() = b;
    map.insert(std::move(atA));
  }
  if (!atB.empty()) {
    atB.key() = a;
    map.insert(std::move(atB));
  }
}

}  // namespace app_video_preview_lift

using namespace app_video_preview_lift;
using player_binding::LayoutMode;
using widgets::kLivePlayType;

widgets::DeviceVideoSyncService& TheLiftPanel::sync() { return LivePageSources::sync(); }

TheLiftPanel::TheLiftPanel(TheLiftNeeds needs)
    : state_(needs.state),
      services_(needs.services),
      sources_(needs.sources),
      resolution_(needs.resolution),
      reconnect_(needs.reconnect),
      sound_(needs.sound),
      recording_(needs.recording),
      ptzTargets_(needs.ptzTargets),
      selection_(needs.selection),
      closed_(needs.pageClosed) {
  windowHooks_ = std::make_shared<SubWindowAndShareHooks>(SubWindowAndShareNeeds{
      &state_, this, services_.sceneLeases.get(),
      services_.pageShare.get(), services_.pageShareDialogs.get(), services_.extensions.get(),
      [](const QString& message, const QString& title, std::chrono::milliseconds duration) {
        (void)core::Snack::show(message, title, duration);
      }});
}

TheLiftPanel::~TheLiftPanel() = default;

player_binding::AppPlayerDesktop& TheLiftPanel::player() const { return *services_.player; }

void TheLiftPanel::setUp() {
  liftKeyHooks_ = std::make_unique<LiftKeyHooks>(
      [this](const QKeyEvent& key) { return _handlePtzEarlyKeyPress(key); },
      [this](const QKeyEvent& key) { return _handleKeyPress(key); });
  // The device list registers itself after the page is set up.
  QMetaObject::invokeMethod(this, [this] { watchDeviceListLoading(); }, Qt::QueuedConnection);
}

void TheLiftPanel::watchDeviceListLoading() {
  if (closed_) return;
  auto& locator = core::Locator::global();
  if (!locator.isRegistered<widgets::AppDeviceLogic>()) return;
  auto* list = locator.tryFind<widgets::AppDeviceLogic>();
  if (!list) return;
  deviceLoadingWatch_ = list->state().isLoading.listen([this, list](const bool& loading) {
    if (!loading && !list->state().devices.value().empty()) state().deviceLoadingComplete.set(true);
  });
}

void TheLiftPanel::closeTheLiftLogic() {
  ptzTargets_.cancelPtzKeyboardControl();
  liftKeyHooks_.reset();
  deviceLoadingWatch_.cancel();
}

// ---- layout and page ----

QCoro::Task<void> TheLiftPanel::handleLayoutChange(LayoutMode layout) {
  auto self = core::guard(this);
  const int64_t index = player_binding::indexOf(layout);
  auto setting = player().setLayoutType(kLiveMode, index);
  (void)co_await std::move(setting);
  CORE_GUARD_OR_RETURN(self);
  if (closed_) co_return;
  state().currentLayoutMode.set(layout);
  const int page = state().currentModeCurrentPage.value().at(static_cast<size_t>(layoutCode(layout)));
  state().currentPage.set(page);
  auto registering = player().renderRegisterScene2(index, page);
  const core::Result<int64_t> scene = co_await std::move(registering);
  CORE_GUARD_OR_RETURN(self);
  if (closed_) co_return;
  const int64_t texture = scene.ok() ? *scene.value : -2;
  state().setPageTexture(layout, page, texture);
  state().currentSynthesizedTextureId.set(texture);
  sync().switchLayoutMode(layout);
  if (auto* box = services_.settingsBox; box && !box->set(kLayoutModeKey, int64_t{layoutCode(layout)})) {
    KQLog::warn("直播布局保存失败");
  }
}

QCoro::Task<void> TheLiftPanel::updatePlayerPage(int page, LayoutMode layout) {
  auto self = core::guard(this);
  const LayoutMode current = state().currentLayoutMode.value();
  auto paging = player().setPageId(kLiveMode, player_binding::indexOf(current), page);
  (void)co_await std::move(paging);
  CORE_GUARD_OR_RETURN(self);
  if (closed_) co_return;
  state().currentPage.set(page);
  state().currentModeCurrentPage.update(
      [&](std::vector<int>& pages) { pages.at(static_cast<size_t>(layoutCode(layout))) = page; });
  auto registering = player().renderRegisterScene2(player_binding::indexOf(current), page);
  const core::Result<int64_t> scene = co_await std::move(registering);
  CORE_GUARD_OR_RETURN(self);
  if (closed_) co_return;
  const int64_t texture = scene.ok() ? *scene.value : -2;
  state().setPageTexture(current, page, texture);
  state().currentSynthesizedTextureId.set(texture);
  resolution_.autoResolutionUpdate();
  core::launch(resolution_.autoNvrResolutionUpdate(), "live NVR resolution");
}

// ---- cells ----

QCoro::Task<bool> TheLiftPanel::handlePlayPause(int64_t textureId, bool playing) {
  auto control = sync().getVideoControlState(kLivePlayType, textureId);
  if (!control || textureId <= 0) co_return false;
  const std::string deviceId = control->did.value().toStdString();
  const auto* cells = sync().deviceIdToVideoMapLivePlay.find(deviceId);
  if (!cells) co_return false;
  const auto at = std::find(cells->begin(), cells->end(), textureId);
  if (at == cells->end()) co_return false;
  const int position = static_cast<int>(at - cells->begin());
  co_return co_await reconnect_.switchPause(deviceId, !playing, position);
}

QCoro::Task<bool> TheLiftPanel::handleAudioListen(int64_t textureId, bool on) {
  auto control = sync().getVideoControlState(kLivePlayType, textureId);
  if (!control) co_return false;
  const std::string deviceId = control->did.value().toStdString();
  const auto* cells = sync().deviceIdToVideoMapLivePlay.find(deviceId);
  core::launch(sound_.switchLivePlayAudio(services_.devices->getDModelById(deviceId), on, control->channel.value(),
                                   cells ? *cells : std::vector<int64_t>{}),
               "live listen");
  co_return true;
}

QCoro::Task<bool> TheLiftPanel::handleAudioTalk(int64_t textureId, bool on) {
  auto control = sync().getVideoControlState(kLivePlayType, textureId);
  if (!control) co_return false;
  const std::string deviceId = control->did.value().toStdString();
  const int channel = control->channel.value();
  auto entry = services_.devices->getDModelById(deviceId);
  // An NVR's next commands go to the talking channel.
  if (entry && entry->isNvr) device::GlobalData::instance().nvrCurrentData[deviceId] = std::max(channel, -1);
  const auto* cells = sync().deviceIdToVideoMapLivePlay.find(deviceId);
  core::launch(sound_.switchLivePlayInputAudio(entry, on, channel, cells ? *cells : std::vector<int64_t>{}),
               "live talk");
  co_return true;
}

QCoro::Task<bool> TheLiftPanel::handleAudioVolumeChange(int64_t textureId, int percent) {
  auto control = sync().getVideoControlState(kLivePlayType, textureId);
  if (!control) co_return false;
  auto setting = sound_.setLiveAudioVolume(control->did.value().toStdString(), percent, control->channel.value());
  co_return (co_await std::move(setting)).value_or(false);
}

QCoro::Task<bool> TheLiftPanel::handleAudioInputVolumeChange(int64_t textureId, int percent) {
  auto control = sync().getVideoControlState(kLivePlayType, textureId);
  if (!control) co_return false;
  auto setting = sound_.setLiveAudioInputVolume(control->did.value().toStdString(), percent, control->channel.value());
  co_return (co_await std::move(setting)).value_or(false);
}

int TheLiftPanel::getAudioVolume(int64_t textureId) const {
  auto control = sync().getVideoControlState(kLivePlayType, textureId);
  return control ? sound_.getLiveAudioVolume(control->did.value().toStdString()) : 100;
}

int TheLiftPanel::getAudioInputVolume(int64_t textureId) const {
  auto control = sync().getVideoControlState(kLivePlayType, textureId);
  return control ? sound_.getLiveAudioInputVolume(control->did.value().toStdString()) : 100;
}

QCoro::Task<bool> TheLiftPanel::handleRecording(int64_t textureId, bool on) {
  auto control = sync().getVideoControlState(kLivePlayType, textureId);
  if (!control) co_return false;
  auto self = core::guard(this);
  const std::string deviceId = control->did.value().toStdString();
  auto switching = recording_.switchLiveRecord(deviceId, on, control->channel.value());
  const bool switched = co_await std::move(switching);
  CORE_GUARD_OR_RETURN(self, false);
  if (closed_) co_return false;
  if (!switched) co_return false;
  auto& service = sync();
  if (control->isNvr) {
    service.handleVideoControlAction(textureId, "record", on);
  } else if (const auto* cells = service.deviceIdToVideoMapLivePlay.find(deviceId)) {
    for (const int64_t cell : std::vector<int64_t>(*cells)) {
      service.updateVideoControlState(service.activePlayType(), cell, {.isRecording = on});
    }
  }
  if (!on) showSnack(shell::trNoop("录制结束，请稍后在本地回放中查看"));
  co_return true;
}

// ---- selection and swap ----

namespace app_video_preview_lift {

int globalIndexOf(const AppVideoPreviewState& state, int index) {
  if (!state.videoLayoutManager) return index;
  return static_cast<int>(state.videoLayoutManager->mapPageIndexToGlobalIndex(index));
}

}  // namespace app_video_preview_lift

void TheLiftPanel::handleVideoTap(int index) {
  ptzTargets_.cancelPtzKeyboardControl();
  const int global = globalIndexOf(state(), index);
  state().selectedTextureIndex.set(global);
  const auto& textures = state().textureIds.value();
  if (global < 0 || global >= static_cast<int>(textures.size())) return;
  auto control = sync().getVideoControlState(kLivePlayType, textures[static_cast<size_t>(global)]);
  if (!control) return;
  const std::string deviceId = control->did.value().toStdString();
  const auto entries = services_.devices->filteredDevices();
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
    auto model = entry ? entry->device() : nullptr;
    return model && model->id == deviceId;
  });
  if (found == entries.end()) return;
  const int listIndex = static_cast<int>(found - entries.begin());
  const int channel = control->channel.value();
  const bool nvrChannel = ((*found)->isNvr || control->isNvr) && channel >= 0;
  if (selectTappedListEntry) {
    selectTappedListEntry(*found, listIndex, nvrChannel ? std::optional<int>(channel) : std::nullopt, global);
  } else if (nvrChannel) {
    selection_.syncSelectSubItems(*found, listIndex, channel, true, global);
  } else {
    selection_.syncSelectItems((*found)->device(), listIndex, true, global);
  }
  state().deviceModel.set(*found);
  services_.devices->scrollToSelectedDevice(listIndex);
}

QCoro::Task<void> TheLiftPanel::handleVideoSwap(int source, int target) {
  const int a = globalIndexOf(state(), source);
  const int b = globalIndexOf(state(), target);
  if (a < 0 || b < 0 || a >= kMainCellCount || b >= kMainCellCount) co_return;
  auto self = core::guard(this);
  auto switching = player().switchPosition(kLiveMode, a, b);
  const bool swapped = player_binding::isTrue(co_await std::move(switching));
  CORE_GUARD_OR_RETURN(self);
  if (closed_) co_return;
  // The selection follows the cell only when the player moved it.
  if (!swapped) co_return;
  if (state().selectedTextureIndex.value() == a) state().selectedTextureIndex.set(b);
  state().textureIds.update([&](std::vector<int>& ids) { std::swap(ids.at(static_cast<size_t>(a)), ids.at(static_cast<size_t>(b))); });
  state().livePreviewTimedOut.update([&](std::map<int, int>& marks) { swapEntries(marks, a, b); });
  state().livePreviewTimedOutSlots.update([&](auto& timedOut) { swapEntries(timedOut, a, b); });
  swapEntries(state().cells.disconnectedSlots, a, b);
}

// ---- panel ----

QCoro::Task<void> TheLiftPanel::toggleVideoUiVisibility(bool hide) {
  showSnack(hide ? shell::trNoop("已隐藏画面上的所有UI组件") : shell::trNoop("已显示画面上的所有UI组件"));
  state().performanceModeShowSubWidgets.set(!hide);
  if (auto* box = services_.settingsBox; box && !box->set(kPerformanceModeKey, !hide)) {
    KQLog::warn("直播界面显示设置保存失败");
  }
  co_return;
}

QCoro::Task<void> TheLiftPanel::enterFullscreen(int mode, int layoutType, std::optional<int64_t> sceneTextureId,
                                                        std::optional<int64_t> txtId) {
  if (txtId && *txtId > 0) core::launch(resolution_.temporaryAdjustHightResolution(*txtId, true), "live full-screen resolution");
  auto self = core::guard(this);
  auto& fullscreen = FullscreenController::to();
  auto entering = fullscreen.enterFullscreen(mode, layoutType, txtId, sceneTextureId);
  co_await std::move(entering);
  CORE_GUARD_OR_RETURN(self);
  if (closed_) co_return;
  QPointer<TheLiftPanel> guarded = this;
  fullscreen.exitFullscreenCtlCallback = [guarded, &fullscreen](bool, int64_t) {
    const int64_t child = fullscreen.singleProviderFromChildTextureId;
    if (guarded && child > 0) core::launch(guarded->resolution_.temporaryAdjustHightResolution(child, false), "live resolution back");
  };
}

QCoro::Task<void> TheLiftPanel::exitFullscreen() {
  auto& fullscreen = FullscreenController::to();
  if (fullscreen.singleProviderFromChildTextureId > 0) {
    core::launch(resolution_.temporaryAdjustHightResolution(fullscreen.singleProviderFromChildTextureId, false),
                 "live resolution back");
  }
  auto leaving = fullscreen.exitFullscreen();
  co_await std::move(leaving);
}

bool TheLiftPanel::_handleKeyPress(const QKeyEvent& event) {
  if (event.type() != QEvent::KeyPress || event.isAutoRepeat() || event.key() != Qt::Key_Escape) return false;
  if (state().isPtzKeyBindingDialogOpen.value()) return false;
  core::launch(exitFullscreen(), "live full-screen exit");
  return true;
}

bool TheLiftPanel::_handlePtzEarlyKeyPress(const QKeyEvent& event) {
  return ptzTargets_.handlePtzKeyboardEvent(event);
}

void TheLiftPanel::savePositions() {
  std::vector<LivePositionSaveTarget> targets;
  for (const auto& entry : services_.devices->desktopDevices()) {
    auto model = entry ? entry->device() : nullptr;
    if (!model) continue;
    auto listed = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(model->id);
    auto session = listed ? listed->device() : nullptr;
    const std::optional<int64_t> handle = session ? session->clientPtr() : std::nullopt;
    targets.push_back({model->id, handle.value_or(0)});
  }
  LivePositionSaver saver(player(), state().cells, sources_, sources_);
  saver.savePositions(targets);
}

// ---- beyond the grid: the sub render window and page share ----

QCoro::Task<void> TheLiftPanel::openNewWindowByCommand() { return windowHooks_->openNewWindow(); }

QCoro::Task<void> TheLiftPanel::createCurrentPageShare(QWidget* context) { return windowHooks_->createShare(context); }

QCoro::Task<void> TheLiftPanel::openPageShareManagement(QWidget* context) {
  return windowHooks_->openManagement(context);
}

int TheLiftPanel::activePageShareCount() const { return windowHooks_->activePageShareCount(); }

bool TheLiftPanel::isCurrentPageSharing() const { return windowHooks_->isCurrentPageSharing(); }

}  // namespace pages
