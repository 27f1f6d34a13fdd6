// The device-list panel's side of the live page: set-up and close, list selection with
// its revision, the rows' preview gestures, live start and stop of a row, covers, sound
// and talk forwards, the lens steps, the drag out of the list and copying an id.
#include "pages/app_video_preview/parts/the_right_panel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <functional>
#include <set>

#include "core/coro.h"
#include "core/kv_store.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "device/global_data.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/interface/i_user_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/settings/motor_direction.h"
#include "model/records/user_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_lookup.h"
#include "pages/app_video_preview/live_page_services.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/nvr_channel_availability.h"
#include "pages/app_video_preview/parts/live_camera_play.h"
#include "pages/app_video_preview/parts/live_covers.h"
#include "pages/app_video_preview/parts/live_list_selection.h"
#include "pages/app_video_preview/parts/live_ptz_targets.h"
#include "pages/app_video_preview/parts/live_reconnect_logic.h"
#include "pages/app_video_preview/parts/live_resolution_logic.h"
#include "pages/app_video_preview/parts/live_sound_logic.h"
#include "pages/app_video_preview/the_right/the_right_parts.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

namespace app_video_preview_right {

using namespace std::chrono_literals;
constexpr auto kNoticeDuration = 2000ms;

// Both lookups ask the locator on each call and can come back null, so callers test the pointer
// before use.
model::IDeviceSettingProvider* settings() { return core::tryFind<model::IDeviceSettingProvider>(); }
model::IDeviceProvider* devices() { return core::tryFind<model::IDeviceProvider>(); }

// The NVR's current channel (-1: the NVR itself).
int currentNvrChannel(const std::string& nvrId) {
  const auto& map = device::GlobalData::instance().nvrCurrentData;
  const auto found = map.find(nvrId);
  // A lookup with find keeps a mere read from adding an entry for an NVR that was never selected.
  return found == map.end() ? -1 : found->second;
}

// The map is process-wide: a channel row's selection and the list's talk button write it here, and
// getAudioState reads it to tell which channel the NVR's sound belongs to.
void setCurrentNvrChannel(const std::string& nvrId, int channel) {
  device::GlobalData::instance().nvrCurrentData[nvrId] = channel;
}

// Gives the id of the device in a channel's slot, or an empty string for a negative channel, one
// past the list or an empty slot. With four slots, channel 4 gives the empty string.
std::string slotDeviceId(const model::DeviceDesktop& nvr, int channel) {
  if (channel < 0 || static_cast<size_t>(channel) >= nvr.nvrList.size()) return {};
  const auto& slot = nvr.nvrList[static_cast<size_t>(channel)];
  return slot ? slot->id : std::string();
}

// Pairs a movement with the command that ends it, such as up with stopUp. The centre means nothing
// is moving, so it has no stop command and the caller sends none.
std::optional<model::MotorDirection> stopOf(DirectionMovement direction) {
  switch (direction) {
    case DirectionMovement::right:
      return model::MotorDirection::stopRight;
    case DirectionMovement::up:
      return model::MotorDirection::stopUp;
    case DirectionMovement::left:
      return model::MotorDirection::stopLeft;
    case DirectionMovement::down:
      return model::MotorDirection::stopDown;
    case DirectionMovement::center:
      break;
  }
  return std::nullopt;
}

// The device's parameters, then its status (when a settings provider is registered);
// false as soon as `goOn` says the caller's selection was overtaken.
QCoro::Task<bool> readParamsAndStatus(std::shared_ptr<model::DeviceModel> device, std::function<bool()> goOn) {
  auto* provider = settings();
  // With no provider there is nothing to read, which does not count as a failure: the caller goes
  // on as long as its selection still stands.
  if (provider == nullptr) co_return goOn();
  auto params = provider->getCameraParams(device);
  (void)co_await std::move(params);
  // Tested between the two reads so that an overtaken selection does not send the device a second
  // request.
  if (!goOn()) co_return false;
  // Looked up afresh because the registration may have changed while the first read was awaited.
  provider = settings();
  if (provider == nullptr) co_return goOn();
  auto status = provider->getStatus(device);
  (void)co_await std::move(status);
  // The results of both reads are dropped, so false means only that the selection was overtaken,
  // never that a read failed.
  co_return goOn();
}

void notice(const char* titleKey, const QString& message) {
  (void)core::Snack::show(message, shell::trKey(titleKey), kNoticeDuration);
}

}  // namespace app_video_preview_right

using namespace app_video_preview_right;
using DesktopPtr = std::shared_ptr<model::DeviceDesktop>;

widgets::DeviceVideoSyncService& TheRightPanel::sync() { return LivePageSources::sync(); }

TheRightPanel::TheRightPanel(TheRightNeeds needs)
    : state_(needs.state),
      services_(needs.services),
      cameraPlay_(needs.cameraPlay),
      nvrPlay_(needs.nvrPlay),
      resolution_(needs.resolution),
      reconnect_(needs.reconnect),
      selection_(needs.selection),
      ptzTargets_(needs.ptzTargets),
      sound_(needs.sound),
      covers_(needs.covers) {}

TheRightPanel::~TheRightPanel() = default;

widgets::AppDeviceLogic* TheRightPanel::deviceLogic() const { return deviceLogic_; }

// ---- set-up and close ----

void TheRightPanel::setUp() {
  auto& locator = core::Locator::global();
  // An instance that is already registered is kept, so the panel works on the same list logic as
  // its other users; one is created only when there is none.
  if (!locator.isRegistered<widgets::AppDeviceLogic>()) {
    locator.put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
  }
  deviceLogic_ = locator.tryFind<widgets::AppDeviceLogic>();
  LiveListDrag::Sources drag;
  drag.published = &state().draggingLivePayload;
  // The callback holds the bare panel pointer. It goes into parts_, which the panel itself owns.
  drag.hasOpenExtensionWindows = [this] { return services_.extensions->hasOpenExtensionWindows(); };
  drag.screenSize = &LiveListDrag::firstScreenSize;
  drag.crossWindow = services_.crossWindowDrag;
  // Built before the early return below, because the lens steps and the drag calls use parts_
  // without testing it. They need setUp to have run, even when there is no list logic.
  parts_ = std::make_unique<TheRightParts>(state().modelList, this, std::move(drag));
  if (!deviceLogic_) return;
  // Without a device provider there is no list to load (and a failed load would end the
  // session).
  if (devices()) core::launch(deviceLogic_->refreshData(), "device list refresh");
  // Acts on the end of a load only; the change to loading is ignored. The subscription is kept in
  // a member so that closeTheRightLogic can cancel it.
  _devicesLoadingListener = deviceLogic_->state().isLoading.listen([this](const bool& loading) {
    if (!loading) _syncSortModelList();
  });
  // Run once right away as well, so that entries already in the list do not wait for the next load
  // to end.
  _syncSortModelList();
}

void TheRightPanel::closeTheRightLogic() {
  _devicesLoadingListener.cancel();
  // parts_ is null when the page closes without setUp having run.
  if (parts_) parts_->zoom.cancel();
}

// ---- selection ----

QCoro::Task<void> TheRightPanel::onDeviceSelected(DesktopPtr entry, int index, bool startPreview,
                                                         std::optional<int> subChannel) {
  if (!entry) co_return;
  auto self = core::guard(this);
  auto& s = state();
  // Takes the newest revision, which overtakes any selection still waiting. Example: row A takes 7
  // and awaits its connection, row B is clicked and takes 8; when A resumes, 8 differs from 7 and
  // A returns without writing its device over B's. Each await below must therefore be followed by
  // this test.
  const int revision = ++s.deviceSelectionRevision;
  // The guard is tested first, so the state is not read once the panel is gone. The lambda refers
  // to locals of this coroutine, which stay alive while it awaits readParamsAndStatus.
  const auto stillMine = [&self, &s, revision] { return self && s.deviceSelectionRevision == revision; };
  const auto own = entry->ownDeviceModel();
  // A channel counts only on an NVR. For a plain camera it is ignored and the row is handled as a
  // device row.
  const bool channelRow = subChannel.has_value() && entry->isNvr;
  if (channelRow) {
    setCurrentNvrChannel(own->id, *subChannel);
    entry->deviceLiveSelectedNvrChannel.set(*subChannel);
  } else if (entry->isNvr) {
    entry->deviceLiveSelectedNvrChannel.set(-1);
  }
  // The row is marked before the first await, so the list answers the click at once, however long
  // the device takes to connect.
  if (channelRow) {
    selection_.syncSelectSubItems(entry, index, *subChannel, false, std::nullopt);
  } else {
    selection_.syncSelectItems(own, index, false, std::nullopt);
  }
  auto reveal = selection_.revealLivePreviewForListSelection(own->id, channelRow, revision,
                                                              channelRow ? subChannel : std::nullopt);
  (void)co_await std::move(reveal);
  if (!stillMine()) co_return;

  if (!channelRow) {
    // -1 stands for the device itself rather than one of its channels.
    s.realNVRCamera.set(-1);
    if (auto* provider = devices()) {
      // The result is not looked at: a failed connection still goes on to the preview start and
      // the reads below.
      auto connecting = provider->connectDevice(own, true);
      (void)co_await std::move(connecting);
      if (!stillMine()) co_return;
    }
    // startPreview matters only for a device row that is no NVR. An NVR's channels are started
    // through toggledPlayAllSubNvrChannels instead.
    if (startPreview && !entry->isNvr) {
      auto starting = cameraPlay_.startLivePlay(own->id);
      const bool started = co_await std::move(starting);
      if (!stillMine()) co_return;
      if (started) {
        // The first reveal ran before this preview was started, so it is repeated once the start
        // has succeeded.
        auto again = selection_.revealLivePreviewForListSelection(own->id, false, revision, std::nullopt);
        (void)co_await std::move(again);
        if (!stillMine()) co_return;
      }
    }
    s.isNVR.set(entry->isNvr);
    auto reading = readParamsAndStatus(own, stillMine);
    if (!co_await std::move(reading)) co_return;
    if (deviceLogic_) deviceLogic_->updateFilteredDevices();
    // The row is marked a second time, after the filtered list has been updated and the reads are
    // through.
    selection_.syncSelectItems(own, index, false, std::nullopt);
    s.deviceModel.set(entry);
    if (const auto shown = entry->device()) {
      // The slider takes over the zoom the device reports; guangXueMutiZoom then moves it on from
      // there in steps of one.
      if (const auto zoom = shown->CurZoomMultiple.value()) s.guangxueSliderValue.set(static_cast<double>(*zoom));
    }
    co_return;
  }

  const int channel = *subChannel;
  // The NVR's own model stands in when the slot is missing or empty. Channel 5 in a list of four
  // slots, for example, reads the NVR's parameters and status.
  auto channelModel = entry->device();
  if (channel >= 0 && static_cast<size_t>(channel) < entry->nvrList.size() && entry->nvrList[channel]) {
    channelModel = entry->nvrList[static_cast<size_t>(channel)];
  }
  if (auto* provider = devices()) {
    // The wake-up goes to the NVR with the channel number, not to the channel's own model, and
    // must come before the channel's parameters are read.
    auto waking = provider->wakeupNVRChn(own, channel);
    (void)co_await std::move(waking);
    if (!stillMine()) co_return;
  }
  auto reading = readParamsAndStatus(channelModel, stillMine);
  if (!co_await std::move(reading)) co_return;
  selection_.syncSelectSubItems(entry, index, channel, false, std::nullopt);
  s.isNVR.set(true);
  s.realNVRCamera.set(channel);
  s.deviceModel.set(entry);
  // Going from one channel to another of the same NVR sets the same entry pointer again, so a
  // refresh is asked for explicitly.
  s.deviceModel.refresh();
}

// ---- preview gestures ----

QCoro::Task<void> TheRightPanel::previewByLeadingIcon(DesktopPtr entry, int index,
                                                             std::optional<int> subChannel) {
  auto selecting = onDeviceSelected(std::move(entry), index, true, subChannel);
  co_await std::move(selecting);
}

QCoro::Task<void> TheRightPanel::togglePreviewByLeadingImage(DesktopPtr entry, int index, bool playing) {
  if (!entry) co_return;
  if (entry->isNvr) {
    // For an NVR the playing argument is not used: with no value given, play all flips the NVR's
    // own liveNvrPlayAll mark.
    auto toggling = toggledPlayAllSubNvrChannels(entry, std::nullopt);
    co_await std::move(toggling);
  } else if (playing) {
    stopPlay(entry->ownDeviceModel());
  } else {
    auto previewing = previewByLeadingIcon(entry, index, std::nullopt);
    co_await std::move(previewing);
  }
}

QCoro::Task<void> TheRightPanel::togglePreviewByRowDoubleTap(DesktopPtr entry, int index, bool playing) {
  if (!entry) co_return;
  auto self = core::guard(this);
  const bool isNvr = entry->isNvr;
  // A camera at rest is started by the selection itself, so nothing is left to do for it
  // afterwards. A playing camera is selected first and then stopped.
  const bool start = !playing && !isNvr;
  auto selecting = onDeviceSelected(entry, index, start, std::nullopt);
  co_await std::move(selecting);
  CORE_GUARD_OR_RETURN(self);
  if (isNvr) {
    // Unlike the click on the leading image, the wanted state is passed on explicitly, taken from
    // what the row showed at the double tap and not from the mark after the await.
    auto toggling = toggledPlayAllSubNvrChannels(entry, !playing);
    co_await std::move(toggling);
  } else if (playing) {
    stopPlay(entry->ownDeviceModel());
  }
}

void TheRightPanel::selectDeviceRowImmediately(int index) {
  // Moves the list's selected index only. It takes no revision, so a selection still in progress
  // is not overtaken.
  if (deviceLogic_) deviceLogic_->state().selectedDeviceIndex.set(index);
}

QCoro::Task<void> TheRightPanel::startPlay(std::shared_ptr<model::DeviceModel> device) {
  if (!device) co_return;
  auto self = core::guard(this);
  // Starts a preview without selecting the row. The connection comes first, but its result is
  // ignored and the start is tried either way.
  if (auto* provider = devices()) {
    auto connecting = provider->connectDevice(device, true);
    (void)co_await std::move(connecting);
    CORE_GUARD_OR_RETURN(self);
  }
  auto starting = cameraPlay_.startLivePlay(device->id);
  (void)co_await std::move(starting);
}

void TheRightPanel::stopPlay(std::shared_ptr<model::DeviceModel> device) {
  if (!device) return;
  std::string id = device->id;
  if (deviceLogic_) {
    // When the list logic reports the model as belonging to an NVR, the play is stopped under
    // nvrId instead of the model's own id.
    const auto info = deviceLogic_->getNvrCompatibleInfo(*device);
    if (info.isNvr) id = device->nvrId;
  }
  core::launch(cameraPlay_.stopLivePlay(id), "list stop");
}

// ---- covers ----

std::vector<int> TheRightPanel::getLiveCoverChannels(const model::DeviceDesktop& entry) const {
  // The set drops duplicates and sorts the result. Textures 0, 41 and 42, where 41 has a control
  // state with channel 3 and 42 has none, give channels 2 and 3: the first is skipped, 41 brings
  // its channel and 42 falls back to its position in the list.
  std::set<int> channels;
  const auto* list = sync().deviceIdToVideoMapLivePlay.find(entry.ownDevice().id);
  if (list == nullptr) return {};
  for (size_t i = 0; i < list->size(); ++i) {
    const int64_t texture = (*list)[i];
    if (texture <= 0) continue;
    const auto* control = sync().liveVideoControlStates.find(texture);
    channels.insert(control && *control ? (*control)->channel.value() : static_cast<int>(i));
  }
  return {channels.begin(), channels.end()};
}

QCoro::Task<void> TheRightPanel::refreshDeviceCover(DesktopPtr entry, int channel) {
  if (!entry) co_return;
  auto info = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(entry->ownDevice().id);
  if (!info) co_return;
  const auto session = info->device();
  const std::optional<int64_t> handle = session ? session->clientPtr() : std::nullopt;
  // A cover can only be taken through a session with a positive handle. Without one the user is
  // told so, while a device missing from the store ends the call silently above.
  if (handle && *handle > 0) {
    core::launch(covers_.updateLiveCover(entry, *handle, channel), "live cover");
    co_return;
  }
  notice("提示", shell::trKey("当前无有效预览，无法更新封面"));
}

// ---- sound and talk ----

std::optional<bool> TheRightPanel::getAudioState(const model::DeviceDesktop& entry, int channel) const {
  // The sound state is kept per device, so for an NVR it is credited to the current channel only.
  // With channel 2 current, channel 2 shows the device's state and channel 3 shows false.
  const auto listening = sound_.getLiveAudioState(entry.ownDevice());
  if (channel < 0 || !entry.isNvr) return listening;
  const int current = currentNvrChannel(entry.ownDevice().id);
  if (channel == current) return listening;
  // Two slots that hold the same device id count as the same channel for the sound.
  if (current >= 0 && slotDeviceId(entry, channel) == slotDeviceId(entry, current)) return listening;
  return false;
}

void TheRightPanel::switchPlayAudio(DesktopPtr entry, bool on, int channel) {
  if (!entry) return;
  // The device's cells are collected at the click, before the task is launched. A negative channel
  // means the whole device and is passed on as no channel.
  auto textures = liveCellsOfDevice(entry->ownDevice().id);
  core::launch(sound_.switchLivePlayAudio(entry, on, channel < 0 ? std::nullopt : std::optional<int>(channel),
                                           std::move(textures)),
               "list listen");
}

std::optional<bool> TheRightPanel::getAudioInputState(const model::DeviceModel& device) const {
  return sound_.getLiveAudioInputState(device);
}

bool TheRightPanel::isOpeningInputAudio(const model::DeviceDesktop& entry, int channel) const {
  return sound_.isOpeningTalk(entry.ownDevice().id, channel < 0 ? std::nullopt : std::optional<int>(channel));
}

void TheRightPanel::switchPlayInputAudio(DesktopPtr entry, bool on, int channel) {
  if (!entry) return;
  const std::string id = entry->ownDevice().id;
  // The current channel changes even if the request is dropped on the next line; any negative
  // channel is stored as -1.
  if (entry->isNvr) setCurrentNvrChannel(id, channel < 0 ? -1 : channel);
  // A repeated switch-on is dropped while the talk is still opening. A switch-off always goes
  // through, so an opening talk can be ended.
  if (on && sound_.isOpeningTalk(id, channel < 0 ? std::nullopt : std::optional<int>(channel))) return;
  auto textures = liveCellsOfDevice(id);
  core::launch(sound_.switchLivePlayInputAudio(entry, on, channel < 0 ? std::nullopt : std::optional<int>(channel),
                                        std::move(textures)),
               "list talk");
}

std::string TheRightPanel::getDeviceTalkWarningMessage(const model::DeviceModel& device) const {
  const auto& states = state().userVideoControlStates.value();
  const auto found = states.find(device.id);
  // An unknown device and an entry without a control state both give an empty text, meaning no
  // warning.
  if (found == states.end() || !found->second) return {};
  return found->second->deviceTalkWarningMessage.value().toStdString();
}

bool TheRightPanel::hasPendingDeviceTalkCloseForDevice(const model::DeviceModel& device) const {
  return sound_.hasPendingDeviceTalkClose(device.id);
}

// ---- lens steps and the motor switch ----

void TheRightPanel::guangXueMutiZoom(int step, DesktopPtr entry) {
  if (!entry) return;
  auto& slider = state().guangxueSliderValue;
  // The slider moves at once, without waiting for the device. Step 1 adds one and any other step
  // takes one off: from 3.0, step 1 gives 4.0 and step -1 gives 2.0.
  slider.set(slider.value() + (step == 1 ? 1.0 : -1.0));
  parts_->zoom.click(OpticalLensStep::zoom, step, entry->device());
}

void TheRightPanel::guangXueMutiZoomFocus(int step, DesktopPtr entry) {
  if (!entry) return;
  // Focus clicks go through the same object as zoom clicks, so the cancel at closing covers both.
  // The zoom slider is left alone.
  parts_->zoom.click(OpticalLensStep::focus, step, entry->device());
}

QCoro::Task<void> TheRightPanel::stopPtzMovementBeforeSwitchMotor(int motor) {
  if (ptzTargets_.hasKeyboardTarget()) ptzTargets_.cancelPtzKeyboardControl();  // stops the keyboard's movement itself
  auto self = core::guard(this);
  auto& s = state();
  // Read after the keyboard control has been cancelled, so the direction is the one that still
  // stands then.
  const auto stop = stopOf(s.preDirection);
  const auto selected = s.deviceModel.value();
  if (stop && selected) {
    // An NVR is told to stop by its selected channel and the motor number is not used; a single
    // camera gets the motor number.
    if (s.isNVR.value()) {
      if (auto* provider = devices()) {
        auto stopping = provider->controlNVRMotorDirection(*stop, selected->ownDeviceModel(), s.realNVRCamera.value());
        (void)co_await std::move(stopping);
        CORE_GUARD_OR_RETURN(self);
      }
    } else if (auto* motors = core::tryFind<model::IMotorProvider>()) {
      auto stopping = motors->cameraControlMotorDirection(*stop, selected->ownDeviceModel(), std::nullopt, motor);
      (void)co_await std::move(stopping);
      CORE_GUARD_OR_RETURN(self);
    }
  }
  // Reset even when no stop could be sent, so that the next motor switch does not send a stop for
  // the old direction.
  state().preDirection = DirectionMovement::center;
}

// ---- drags out of the list ----

LivePreviewDragPayload TheRightPanel::buildDeviceDragPayload(const model::DeviceDesktop& entry) const {
  LivePreviewDragPayload payload;
  payload.deviceId = entry.ownDevice().id;
  payload.label = entry.ownDevice().name.value();
  // The payload's channel is left at its default here; only buildNvrChannelDragPayload fills it
  // in.
  payload.isNvr = entry.isNvr;
  return payload;
}

LivePreviewDragPayload TheRightPanel::buildNvrChannelDragPayload(const model::DeviceDesktop& nvr,
                                                                        int channel) const {
  LivePreviewDragPayload payload;
  payload.deviceId = nvr.ownDevice().id;
  payload.label = nvr.getName(channel);
  payload.channel = channel;
  payload.isNvr = true;
  return payload;
}

void TheRightPanel::beginLivePreviewDrag(const LivePreviewDragPayload& payload) { parts_->drag.begin(payload); }

void TheRightPanel::updateLivePreviewDrag(QPoint globalPosition) { parts_->drag.update(globalPosition); }

void TheRightPanel::endLivePreviewDrag() { parts_->drag.end(); }

void TheRightPanel::setPtzOverlayJoystickEnabled(bool enabled) {
  if (!enabled) {
    // The running movement and the hover mark are cleared before the joystick is hidden, so
    // neither outlives the overlay.
    ptzTargets_.cancelPtzOverlayControl();
    state().hoveredPtzOverlayIndex.set(-1);
  }
  state().showPtzOverlayJoystick.set(enabled);
  // The switch already holds for this session; a failed save is only logged, and without a
  // settings box nothing is stored.
  if (services_.settingsBox && !services_.settingsBox->set(kShowPtzOverlayKey, core::KvValue(enabled))) {
    KQLog::warn("画面云台摇杆设置保存失败");
  }
}

// ---- the quality and play all of the page ----

NvrStreamMode TheRightPanel::getNvrStreamMode(const std::string& deviceId) const {
  return resolution_.getNvrStreamMode(deviceId);
}

QCoro::Task<bool> TheRightPanel::setNvrStreamMode(DesktopPtr nvr, NvrStreamMode mode, bool restart) {
  return resolution_.setNvrStreamMode(std::move(nvr), mode, restart);
}

// Not a coroutine itself: it hands on the other part's task, so nothing of this panel is touched
// after an await and no guard is needed.
QCoro::Task<void> TheRightPanel::switchAllLivePlay(bool on) { return reconnect_.switchAllLivePlay(on); }

QCoro::Task<void> TheRightPanel::switchAllLivePlayPause(bool pause) { return reconnect_.switchAllLivePlayPause(pause); }

void TheRightPanel::copyDeviceId(const std::string& deviceId) {
  // qGuiApp is null when no GUI application exists, and the clipboard must not be asked for then.
  auto* clipboard = qGuiApp ? QGuiApplication::clipboard() : nullptr;
  if (clipboard == nullptr) {
    notice("复制失败", shell::trKey("无法复制设备ID: ") + QStringLiteral("no clipboard"));
    return;
  }
  const QString text = QString::fromStdString(deviceId);
  clipboard->setText(text);
  // setText reports no failure, so the text is read back and success is announced only when it
  // matches.
  if (clipboard->text() != text) {
    notice("复制失败", shell::trKey("无法复制设备ID: ") + QStringLiteral("the clipboard did not take the text"));
    return;
  }
  notice("复制成功", shell::trKey("设备ID已复制到剪贴板"));
}

}  // namespace pages
