#include "pages/live_background/live_picture_background.h"

#include <QWidget>
#include <chrono>

#include "core/clock.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/parts/live_resolution_logic.h"
#include "pages/services/main_window_services.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/message_dialog/confirm_dialogs.h"
#include "widgets/message_dialog/snack_messages.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace {

constexpr int kWaitChecks = 30;
constexpr std::chrono::milliseconds kWaitStep{100};

// The NVR and channel of a device that is an NVR channel, by the device-list controller.
std::optional<widgets::NvrCompatibleInfo> nvrChannelOf(const model::DeviceModel& device) {
  auto* devices = core::tryFind<widgets::AppDeviceLogic>();
  if (!devices) return std::nullopt;
  widgets::NvrCompatibleInfo info = devices->getNvrCompatibleInfo(device);
  if (!info.isNvr || !info.nvrIndex) return std::nullopt;
  return info;
}

}  // namespace

LivePictureBackground::LivePictureBackground(std::shared_ptr<model::DeviceModel> device, std::function<int()> sensor,
                                             QWidget* host, IPlayerControl* player)
    : QObject(host), device_(std::move(device)), sensor_(std::move(sensor)), host_(host), player_(player) {
  if (device_) {
    connectStateWorker_ = device_->connectState.listen([this](const auto&) { _handlePreviewDeviceStatusChanged(); });
    onlineStatusWorker_ = device_->onLineStatus.listen([this](const auto&) { _handlePreviewDeviceStatusChanged(); });
  }
}

LivePictureBackground::~LivePictureBackground() { dispose(); }

void LivePictureBackground::redraw() {
  if (open_) emit changed();
}

bool LivePictureBackground::_canEnablePreviewBackground() const {
  return device_ && (device_->connectState.value() == model::DeviceConnectState::connected ||
                     device_->onLineStatus.value() == model::DeviceOnLineState::online);
}

PreviewTextureTarget LivePictureBackground::_previewTextureTargetFor(const model::DeviceModel& device, int sensor) {
  if (const auto nvr = nvrChannelOf(device)) return {nvr->mainId, *nvr->nvrIndex};
  return {device.id, sensor};
}

std::optional<int64_t> LivePictureBackground::_findReusableTextureId(const model::DeviceModel& device, int sensor) {
  auto* sync = core::tryFind<widgets::DeviceVideoSyncService>();
  if (!sync) return std::nullopt;
  const PreviewTextureTarget target = _previewTextureTargetFor(device, sensor);
  std::vector<std::string> candidates{target.deviceId};
  if (const auto cut = device.id.find('_'); cut != std::string::npos) candidates.push_back(device.id.substr(0, cut));
  for (const std::string& id : candidates) {
    const std::vector<int64_t>* list = sync->deviceIdToVideoMapLivePlay.find(id);
    if (!list) continue;
    if (target.channel >= 0 && static_cast<size_t>(target.channel) < list->size() && (*list)[target.channel] > 0)
      return (*list)[target.channel];
    for (int64_t texture : *list)
      if (texture > 0) return texture;
  }
  for (const auto& [texture, deviceId] : sync->videoToDeviceMap.value())
    if (texture > 0 && std::find(candidates.begin(), candidates.end(), deviceId) != candidates.end()) return texture;
  return std::nullopt;
}

std::optional<int64_t> LivePictureBackground::wantedSource() const {
  if (!device_ || !previewBackgroundEnabled_ || !_canEnablePreviewBackground()) return std::nullopt;
  return _findReusableTextureId(*device_, sensor_ ? sensor_() : 0);
}

QCoro::Task<void> LivePictureBackground::_setPreviewBackgroundEnabled(bool on) {
  auto self = core::guard(this);
  if (on && !_canEnablePreviewBackground()) {
    widgets::showGetSnackBar(shell::trKey("设备离线，无法修改参数"));
    co_return;
  }
  if (on && !_findReusableTextureId(*device_, sensor_ ? sensor_() : 0)) {
    const bool started = co_await _confirmAndStartLivePreviewForBackground();
    CORE_GUARD_OR_RETURN(self);
    if (!started || !open_) co_return;
  }
  previewBackgroundEnabled_ = on;
  if (on) failedPreviewSourceTextureId_.reset();
  redraw();
  if (!on) co_await _releasePreviewSceneTexture();
}

QCoro::Task<bool> LivePictureBackground::_confirmAndStartLivePreviewForBackground() {
  auto self = core::guard(this);
  const auto answer =
      co_await widgets::showBoolDialog(host_, shell::trKey("提示"), shell::trKey("直播预览未开启，是否需要开启直播预览？"));
  CORE_GUARD_OR_RETURN(self, false);
  if (answer != std::optional<bool>(true) || !open_) co_return false;
  startingLivePreviewForBackground_ = true;
  redraw();
  bool result = false;
  try {
    auto* logic = core::tryFind<AppVideoPreviewLogic>();
    if (!logic) {
      core::Locator::global().put<AppVideoPreviewLogic>(std::make_shared<AppVideoPreviewLogic>());
      logic = core::tryFind<AppVideoPreviewLogic>();
    }
    if (logic) {
      QPointer<AppVideoPreviewLogic> live(logic);
      const bool ready = co_await _waitLivePreviewPlayerReady(*logic);
      CORE_GUARD_OR_RETURN(self, false);
      if (ready && live) {
        const bool playing = co_await _startLivePreviewForCurrentDevice(*live);
        CORE_GUARD_OR_RETURN(self, false);
        if (playing) result = co_await _waitReusableLiveTexture();
      }
    }
  } catch (const std::exception&) {
    result = false;
  }
  CORE_GUARD_OR_RETURN(self, false);
  if (!open_) co_return false;
  startingLivePreviewForBackground_ = false;
  if (!result) widgets::showGetSnackBar(shell::trKey("开启失败"));
  redraw();
  co_return result;
}

QCoro::Task<bool> LivePictureBackground::_waitLivePreviewPlayerReady(AppVideoPreviewLogic& logic) {
  auto self = core::guard(this);
  QPointer<AppVideoPreviewLogic> live(&logic);
  for (int check = 0; check < kWaitChecks; ++check) {
    if (!live || !open_) co_return false;
    if (live->state().currentSynthesizedTextureId.value() > 0) co_return true;
    co_await core::sleepFor(kWaitStep);
    CORE_GUARD_OR_RETURN(self, false);
  }
  co_return live && open_ && live->state().currentSynthesizedTextureId.value() > 0;
}

QCoro::Task<bool> LivePictureBackground::_startLivePreviewForCurrentDevice(AppVideoPreviewLogic& logic) {
  if (!device_) co_return false;
  QPointer<AppVideoPreviewLogic> live(&logic);
  const std::shared_ptr<model::DeviceModel> device = device_;
  auto* provider = core::tryFind<model::IDeviceProvider>();
  if (const auto nvr = nvrChannelOf(*device)) {
    auto* devices = core::tryFind<widgets::AppDeviceLogic>();
    const auto host = devices ? devices->getDModelById(nvr->mainId) : nullptr;
    if (!host) co_return false;
    if (provider) {
      auto connecting = provider->connectDevice(host->device(), true);
      (void)co_await std::move(connecting);
    }
    if (!live) co_return false;
    const int64_t keptChannels = host->livePlayMaskNvr.value();
    const int64_t keptResolutions = host->livePlayResolutionMaskNvr.value();
    host->deviceLiveSelectedNvrChannel.set(*nvr->nvrIndex);
    host->livePlayMaskNvr.setBit(*nvr->nvrIndex);
    const NvrStreamMode mode = live->resolution().getNvrStreamMode(nvr->mainId);
    auto restarting = live->resolution().setNvrStreamMode(host, mode);
    const bool restarted = co_await std::move(restarting);
    if (!restarted) {
      host->livePlayMaskNvr.setValue(keptChannels);
      host->livePlayResolutionMaskNvr.setValue(keptResolutions);
    }
    co_return restarted;
  }
  if (provider) {
    auto connecting = provider->connectDevice(device, true);
    (void)co_await std::move(connecting);
  }
  if (!live) co_return false;
  auto starting = live->startLivePlay(device->id);
  const bool started = co_await std::move(starting);
  co_return started;
}

QCoro::Task<bool> LivePictureBackground::_waitReusableLiveTexture() {
  auto self = core::guard(this);
  for (int check = 0; check < kWaitChecks; ++check) {
    if (!open_ || !device_) co_return false;
    if (_findReusableTextureId(*device_, sensor_ ? sensor_() : 0)) co_return true;
    co_await core::sleepFor(kWaitStep);
    CORE_GUARD_OR_RETURN(self, false);
  }
  co_return open_ && device_ && _findReusableTextureId(*device_, sensor_ ? sensor_() : 0).has_value();
}

void LivePictureBackground::afterRedraw() { _schedulePreviewSceneTexture(wantedSource()); }

void LivePictureBackground::_schedulePreviewSceneTexture(std::optional<int64_t> source) {
  if (!open_) return;
  const bool holding = previewSourceTextureId_ || previewSceneTextureId_ || previewSceneCreating_;
  if (!source && !holding) {
    scheduledPreviewSourceTextureId_.reset();
    return;
  }
  if (source && source == failedPreviewSourceTextureId_ && source == previewSourceTextureId_ && !previewSceneTextureId_ &&
      !previewSceneCreating_)
    return;
  if (source == scheduledPreviewSourceTextureId_ && source == previewSourceTextureId_ &&
      (previewSceneTextureId_.value_or(0) > 0 || previewSceneCreating_))
    return;
  scheduledPreviewSourceTextureId_ = source;
  // After the current frame: texture work never runs inside a redraw.
  QMetaObject::invokeMethod(
      this,
      [this, source] {
        if (!open_) return;
        if (previewBackgroundEnabled_ && _canEnablePreviewBackground())
          core::launch(_syncPreviewSceneTexture(source), "area background: scene");
        else
          core::launch(_releasePreviewSceneTexture(), "area background: release");
      },
      Qt::QueuedConnection);
}

QCoro::Task<void> LivePictureBackground::_syncPreviewSceneTexture(std::optional<int64_t> source) {
  auto self = core::guard(this);
  if (source && source == failedPreviewSourceTextureId_ && source == previewSourceTextureId_ && !previewSceneTextureId_ &&
      !previewSceneCreating_)
    co_return;
  if (source == previewSourceTextureId_ && (previewSceneTextureId_.value_or(0) > 0 || previewSceneCreating_)) co_return;
  const int request = ++previewSceneRequestId_;
  co_await _releasePreviewSceneTexture(false);
  CORE_GUARD_OR_RETURN(self);
  if (!source || *source <= 0) {
    if (open_ && request == previewSceneRequestId_) {
      previewSourceTextureId_.reset();
      previewSceneTextureId_.reset();
      failedPreviewSourceTextureId_.reset();
      redraw();
    }
    co_return;
  }
  previewSourceTextureId_ = source;
  if (open_) {
    previewSceneCreating_ = true;
    redraw();
  }
  IPlayerControl* player = player_;
  int64_t answer = -1;
  try {
    if (player) answer = co_await player->renderScene(0, 0, *source);
  } catch (const std::exception&) {
    answer = -1;
  }
  if (self && open_ && request == previewSceneRequestId_) {
    previewSceneCreating_ = false;
    if (answer > 0) {
      previewSceneTextureId_ = answer;
      failedPreviewSourceTextureId_.reset();
    } else {
      previewSceneTextureId_.reset();
      failedPreviewSourceTextureId_ = source;
    }
    redraw();
    co_return;
  }
  // Overtaken, or the editor is gone: the late texture goes at once.
  if (answer > 0 && player) co_await player->unregisterScene(answer, *source);
}

QCoro::Task<void> LivePictureBackground::_releasePreviewSceneTexture(bool invalidatePendingRequest) {
  if (invalidatePendingRequest) ++previewSceneRequestId_;
  const std::optional<int64_t> scene = previewSceneTextureId_;
  const std::optional<int64_t> source = previewSourceTextureId_;
  previewSceneTextureId_.reset();
  previewSourceTextureId_.reset();
  scheduledPreviewSourceTextureId_.reset();
  previewSceneCreating_ = false;
  IPlayerControl* player = player_;
  if (scene.value_or(0) > 0 && player) co_await player->unregisterScene(*scene, source.value_or(0));
}

void LivePictureBackground::_handlePreviewDeviceStatusChanged() {
  if (!open_ || !previewBackgroundEnabled_ || _canEnablePreviewBackground()) return;
  previewBackgroundEnabled_ = false;
  redraw();
  core::launch(_releasePreviewSceneTexture(), "area background: off line");
}

void LivePictureBackground::dispose() {
  if (!open_) return;
  open_ = false;
  connectStateWorker_ = core::Subscription();
  onlineStatusWorker_ = core::Subscription();
  core::launch(_releasePreviewSceneTexture(), "area background: close");
}

}  // namespace pages
