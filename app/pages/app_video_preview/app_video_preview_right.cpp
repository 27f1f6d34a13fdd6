// The device-list side of the live page controller: set-up and close, list selection
// with its revision, the rows' preview gestures, the NVR channel masks, covers, sound
// and talk forwards, the lens steps, the drag out of the list, copying an id, and the
// user's own order of the list.
#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <functional>
#include <set>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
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
#include "device/camera_device/camera_device.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/app_video_preview/live_device_lookup.h"
#include "pages/app_video_preview/nvr_channel_availability.h"
#include "pages/app_video_preview/the_right/nvr_play_masks.h"
#include "shell/translations/tr.h"
#include "stores/device_manager.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

namespace app_video_preview_right {

using namespace std::chrono_literals;
// Runs the device list beside the live picture. A click goes through onDeviceSelected, which marks
// the row at once, then connects, may start the picture, reads the parameters and only then
// publishes the device. A revision number lets a newer selection overtake an older one at each
// wait. Playing of NVR channels is kept as bit masks that are changed first and put back if the
// player refuses. The order of the list lives in right_->sort, and the edited and isSavingSort
// marks keep reloads from overwriting it. setUpTheRight must run before the zoom, drag and sort
// methods, which use right_.
constexpr auto kSortRefreshDelay = 300ms;
constexpr auto kNoticeDuration = 2000ms;
constexpr const char* kSortKeySuffix = "_device_sort";

// Both lookups are done at each use and give null when no provider is registered, so callers have
// to test the result.
model::IDeviceSettingProvider* settings() { return core::tryFind<model::IDeviceSettingProvider>(); }
model::IDeviceProvider* devices() { return core::tryFind<model::IDeviceProvider>(); }

// The NVR's current channel (-1: the NVR itself).
int currentNvrChannel(const std::string& nvrId) {
  const auto& map = device::GlobalData::instance().nvrCurrentData;
  const auto found = map.find(nvrId);
  return found == map.end() ? -1 : found->second;
}

void setCurrentNvrChannel(const std::string& nvrId, int channel) {
  device::GlobalData::instance().nvrCurrentData[nvrId] = channel;
}

// An empty text means that the channel is out of range or that its slot holds no device.
std::string slotDeviceId(const model::DeviceDesktop& nvr, int channel) {
  if (channel < 0 || static_cast<size_t>(channel) >= nvr.nvrList.size()) return {};
  const auto& slot = nvr.nvrList[static_cast<size_t>(channel)];
  return slot ? slot->id : std::string();
}

// Center has no movement to stop and gives nothing. The switch has no default, so a compiler can
// warn when a direction is added and not handled here.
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
  // Without a provider there is nothing to read, and the selection may go on as long as it is
  // still current.
  if (provider == nullptr) co_return goOn();
  auto params = provider->getCameraParams(device);
  (void)co_await std::move(params);
  if (!goOn()) co_return false;
  // Looked up again because the provider may have been unregistered during the wait.
  provider = settings();
  if (provider == nullptr) co_return goOn();
  auto status = provider->getStatus(device);
  (void)co_await std::move(status);
  co_return goOn();
}

// The title comes in as a key and is translated here, while the message has to arrive translated.
void notice(const char* titleKey, const QString& message) {
  (void)core::Snack::show(message, shell::trKey(titleKey), kNoticeDuration);
}

}  // namespace app_video_preview_right

using namespace app_video_preview_right;
using DesktopPtr = std::shared_ptr<model::DeviceDesktop>;

// ---- set-up and close ----

void AppVideoPreviewLogic::setUpTheRight() {
  auto& locator = core::Locator::global();
  // The list logic is shared through the locator. An instance already there is used as it is, so
  // its loaded devices are kept.
  if (!locator.isRegistered<widgets::AppDeviceLogic>()) {
    locator.put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
  }
  deviceLogic_ = locator.tryFind<widgets::AppDeviceLogic>();
  LiveListDrag::Sources drag;
  // The drag part gets a pointer into the page state, so that state must live as long as right_.
  drag.published = &state().draggingLivePayload;
  drag.hasOpenExtensionWindows = [this] { return services_.extensions->hasOpenExtensionWindows(); };
  drag.screenSize = &LiveListDrag::firstScreenSize;
  drag.crossWindow = services_.crossWindowDrag;
  // Built before the check of deviceLogic_, so drags and lens steps have their parts even without
  // a list.
  right_ = std::make_unique<TheRightParts>(state().modelList, this, std::move(drag));
  if (!deviceLogic_) return;
  // Without a device provider there is no list to load (and a failed load would end the
  // session).
  if (devices()) core::launch(deviceLogic_->refreshData(), "device list refresh");
  // The order is taken over each time a load ends. The call after this one covers a list that was
  // loaded before the page came.
  _devicesLoadingListener = deviceLogic_->state().isLoading.listen([this](const bool& loading) {
    if (!loading) _syncSortModelList();
  });
  _syncSortModelList();
}

void AppVideoPreviewLogic::closeTheRightLogic() {
  _devicesLoadingListener.cancel();
  // right_ is null if the set-up never ran, so closing must not count on it.
  if (right_) right_->zoom.cancel();
}

// ---- selection ----

QCoro::Task<void> AppVideoPreviewLogic::onDeviceSelected(DesktopPtr entry, int index, bool startPreview,
                                                         std::optional<int> subChannel) {
  if (!entry) co_return;
  auto self = core::guard(this);
  auto& s = state();
  // Each selection takes the next number, and an older one notices at its next check that it has
  // been overtaken. If row A took 7 and row B then took 8, A ends after its current wait and
  // cannot publish its device over B.
  const int revision = ++s.deviceSelectionRevision;
  // self is tested first, so the state of a page that has gone is not read. The references
  // captured here point into this coroutine's frame and stay valid in readParamsAndStatus because
  // that task is awaited from here.
  const auto stillMine = [&self, &s, revision] { return self && s.deviceSelectionRevision == revision; };
  const auto own = entry->ownDeviceModel();
  // A channel given for a device that is not an NVR is ignored, and the row is treated as that of
  // the device itself.
  const bool channelRow = subChannel.has_value() && entry->isNvr;
  if (channelRow) {
    setCurrentNvrChannel(own->id, *subChannel);
    entry->deviceLiveSelectedNvrChannel.set(*subChannel);
  } else if (entry->isNvr) {
    entry->deviceLiveSelectedNvrChannel.set(-1);
  }
  // The row is marked before the first wait, so the list answers the click without waiting for the
  // network. The false keeps this call from overtaking the selection it belongs to.
  if (channelRow) {
    syncSelectSubItems(entry, index, *subChannel, false);
  } else {
    syncSelectItems(own, index, false);
  }
  auto reveal = selection_->revealLivePreviewForListSelection(own->id, channelRow, revision,
                                                              channelRow ? subChannel : std::nullopt);
  (void)co_await std::move(reveal);
  if (!stillMine()) co_return;

  if (!channelRow) {
    s.realNVRCamera.set(-1);
    if (auto* provider = devices()) {
      auto connecting = provider->connectDevice(own, true);
      (void)co_await std::move(connecting);
      if (!stillMine()) co_return;
    }
    // An NVR is never started from here. Its channels are played through the mask methods below,
    // which the row gestures call.
    if (startPreview && !entry->isNvr) {
      auto starting = startLivePlay(own->id);
      const bool started = co_await std::move(starting);
      if (!stillMine()) co_return;
      if (started) {
        // Revealed a second time because the device may have had no cell before it was started.
        auto again = selection_->revealLivePreviewForListSelection(own->id, false, revision, std::nullopt);
        (void)co_await std::move(again);
        if (!stillMine()) co_return;
      }
    }
    s.isNVR.set(entry->isNvr);
    auto reading = readParamsAndStatus(own, stillMine);
    // A false means that another selection has taken over or the page has gone, so nothing further
    // may be published.
    if (!co_await std::move(reading)) co_return;
    if (deviceLogic_) deviceLogic_->updateFilteredDevices();
    // The filtered list has just been built anew, so the row is marked again before the device is
    // published.
    syncSelectItems(own, index, false);
    s.deviceModel.set(entry);
    if (const auto shown = entry->device()) {
      // The slider starts from the zoom the device reports. Without a report it keeps its old
      // value.
      if (const auto zoom = shown->CurZoomMultiple.value()) s.guangxueSliderValue.set(static_cast<double>(*zoom));
    }
    co_return;
  }

  const int channel = *subChannel;
  // The NVR's own model stands in when the channel is out of range or its slot is empty, so the
  // reading below has a device to ask.
  auto channelModel = entry->device();
  if (channel >= 0 && static_cast<size_t>(channel) < entry->nvrList.size() && entry->nvrList[channel]) {
    channelModel = entry->nvrList[static_cast<size_t>(channel)];
  }
  // The channel is woken before its parameters and status are read from it.
  if (auto* provider = devices()) {
    auto waking = provider->wakeupNVRChn(own, channel);
    (void)co_await std::move(waking);
    if (!stillMine()) co_return;
  }
  auto reading = readParamsAndStatus(channelModel, stillMine);
  if (!co_await std::move(reading)) co_return;
  syncSelectSubItems(entry, index, channel, false);
  s.isNVR.set(true);
  s.realNVRCamera.set(channel);
  s.deviceModel.set(entry);
  // Choosing another channel of the same NVR sets the same pointer, so the refresh is needed to
  // tell the listeners about the change.
  s.deviceModel.refresh();
}

// ---- preview gestures ----

QCoro::Task<void> AppVideoPreviewLogic::previewByLeadingIcon(DesktopPtr entry, int index,
                                                             std::optional<int> subChannel) {
  auto selecting = onDeviceSelected(std::move(entry), index, true, subChannel);
  co_await std::move(selecting);
}

QCoro::Task<void> AppVideoPreviewLogic::togglePreviewByLeadingImage(DesktopPtr entry, int index, bool playing) {
  if (!entry) co_return;
  // For an NVR the playing argument is not used: passing no wish makes the call flip the entry's
  // own play-all mark.
  if (entry->isNvr) {
    auto toggling = toggledPlayAllSubNvrChannels(entry, std::nullopt);
    co_await std::move(toggling);
  } else if (playing) {
    stopPlay(entry->ownDeviceModel());
  } else {
    auto previewing = previewByLeadingIcon(entry, index, std::nullopt);
    co_await std::move(previewing);
  }
}

QCoro::Task<void> AppVideoPreviewLogic::togglePreviewByRowDoubleTap(DesktopPtr entry, int index, bool playing) {
  if (!entry) co_return;
  auto self = core::guard(this);
  const bool isNvr = entry->isNvr;
  // Decides on the playing state as it was at the double click, since it may change during the
  // selection. An NVR is selected without a start and then switched as a whole, with the wished
  // state given outright.
  const bool start = !playing && !isNvr;
  auto selecting = onDeviceSelected(entry, index, start, std::nullopt);
  co_await std::move(selecting);
  CORE_GUARD_OR_RETURN(self);
  if (isNvr) {
    auto toggling = toggledPlayAllSubNvrChannels(entry, !playing);
    co_await std::move(toggling);
  } else if (playing) {
    stopPlay(entry->ownDeviceModel());
  }
}

void AppVideoPreviewLogic::selectDeviceRowImmediately(int index) {
  if (deviceLogic_) deviceLogic_->state().selectedDeviceIndex.set(index);
}

QCoro::Task<void> AppVideoPreviewLogic::startPlay(std::shared_ptr<model::DeviceModel> device) {
  if (!device) co_return;
  auto self = core::guard(this);
  if (auto* provider = devices()) {
    auto connecting = provider->connectDevice(device, true);
    (void)co_await std::move(connecting);
    // The page may go during the connecting, and startLivePlay is its own method, so the guard
    // stands between them.
    CORE_GUARD_OR_RETURN(self);
  }
  auto starting = startLivePlay(device->id);
  (void)co_await std::move(starting);
}

void AppVideoPreviewLogic::stopPlay(std::shared_ptr<model::DeviceModel> device) {
  if (!device) return;
  std::string id = device->id;
  if (deviceLogic_) {
    const auto info = deviceLogic_->getNvrCompatibleInfo(*device);
    // A model that belongs to an NVR is stopped under the NVR's id and not under its own.
    if (info.isNvr) id = device->nvrId;
  }
  core::launch(stopLivePlay(id), "list stop");
}

// ---- NVR channels ----

uint64_t AppVideoPreviewLogic::_buildPlayableNvrMask(const model::DeviceDesktop& nvr) const {
  return playableNvrMask(nvr);
}

void AppVideoPreviewLogic::syncNvrPlayAllState(model::DeviceDesktop& nvr, std::optional<uint64_t> playableMask) {
  syncNvrPlayAllFlag(nvr, playableMask);
}

// A reload may have put a new object for the same id into the list. The play-all mark has to be
// set on the object the list shows, and the given entry serves when the list does not know the id.
DesktopPtr AppVideoPreviewLogic::listEntryOf(const DesktopPtr& entry) const {
  if (deviceLogic_) {
    if (auto listed = deviceLogic_->getDModelById(entry->ownDevice().id)) return listed;
  }
  return entry;
}

QCoro::Task<bool> AppVideoPreviewLogic::playNvrSubChannel(int channel, DesktopPtr nvr, bool flag) {
  if (!flag) {
    auto stopping = stopNvrSubChannel(channel, std::move(nvr));
    co_return co_await std::move(stopping);
  }
  if (!nvr || channel < 0) co_return false;
  auto& store = stores::DeviceManager::getInstance();
  const std::string nvrId = nvr->ownDevice().id;
  // A device the manager does not know is refused before a mask is touched, so nothing has to be
  // put back.
  if (store.deviceModels(nvrId) == nullptr) co_return false;
  auto self = core::guard(this);
  // Taken before the bit is set, so it holds the state to return to. With channel 0 playing, the
  // mask is 1, and adding channel 2 makes it 5. If the mode or the player refuses, it becomes 1
  // again.
  const auto before = NvrMaskSnapshot::of(*nvr);
  nvr->livePlayMaskNvr.setBit(channel);
  // The slot of this channel is not filled yet, so the channels are loaded into the entry before
  // the mode is set.
  if (static_cast<size_t>(channel) >= nvr->nvrList.size() || !nvr->nvrList[static_cast<size_t>(channel)]) {
    (void)nvrPlay_->_hydrateNvrChannels(*nvr);
  }
  auto applying = setNvrStreamMode(nvr, getNvrStreamMode(nvrId), false);
  const bool applied = co_await std::move(applying);
  CORE_GUARD_OR_RETURN(self, false);
  if (applied) {
    // The player gets the whole mask and not just the new channel, so channels already playing
    // stay in the request. It is read after the wait and therefore includes changes made
    // meanwhile.
    auto playing = nvrPlay_->playNvrLiveStream(nvrId, static_cast<uint64_t>(nvr->livePlayMaskNvr.value()),
                                               static_cast<uint64_t>(nvr->livePlayResolutionMaskNvr.value()));
    const bool played = co_await std::move(playing);
    CORE_GUARD_OR_RETURN(self, false);
    if (played) {
      syncNvrPlayAllState(*listEntryOf(nvr), std::nullopt);
      co_return true;
    }
  }
  before.restore(*nvr);
  co_return false;
}

QCoro::Task<bool> AppVideoPreviewLogic::stopNvrSubChannel(int channel, DesktopPtr nvr) {
  if (!nvr || channel < 0) co_return false;
  auto self = core::guard(this);
  const auto before = NvrMaskSnapshot::of(*nvr);
  // Cleared before the player is asked, and put back if it refuses. From mask 5, stopping channel
  // 0 leaves 4. Just the live mask was changed, so restoreLive is enough here.
  nvr->livePlayMaskNvr.clearBit(channel);
  auto stopping = nvrPlay_->stopNvrLiveStream(nvr->ownDevice().id, channel);
  const bool stopped = co_await std::move(stopping);
  CORE_GUARD_OR_RETURN(self, false);
  if (!stopped) {
    before.restoreLive(*nvr);
    co_return false;
  }
  syncNvrPlayAllState(*listEntryOf(nvr), std::nullopt);
  co_return true;
}

QCoro::Task<void> AppVideoPreviewLogic::toggledPlayAllSubNvrChannels(DesktopPtr nvr, std::optional<bool> onOff) {
  if (!nvr) co_return;
  auto self = core::guard(this);
  // Without a given wish the present play-all mark is flipped.
  const bool on = onOff.value_or(!nvr->liveNvrPlayAll.value());
  const std::string nvrId = nvr->ownDevice().id;
  (void)nvrPlay_->_hydrateNvrChannels(*nvr);
  if (!on) {
    // The mask is emptied before the stop and is not put back. The stop's answer is dropped, so
    // the play-all mark goes off even if the player refuses.
    setNvrMask(*nvr, 0);
    auto stopping = nvrPlay_->stopNvrLiveStream(nvrId, -1);
    (void)co_await std::move(stopping);
    CORE_GUARD_OR_RETURN(self);
    nvr->liveNvrPlayAll.set(false);
    co_return;
  }
  const uint64_t playable = _buildPlayableNvrMask(*nvr);
  // With no playable channel there is nothing to ask the player for. Mask and mark are cleared so
  // that the list does not show the NVR as playing.
  if (playable == 0) {
    setNvrMask(*nvr, 0);
    nvr->liveNvrPlayAll.set(false);
    co_return;
  }
  const auto before = NvrMaskSnapshot::of(*nvr);
  setNvrMask(*nvr, playable);
  // The mark is normally set on the object the list shows, which is looked up after the player has
  // answered. If the mode was refused, it stays with the given entry.
  auto target = nvr;
  auto applying = setNvrStreamMode(nvr, getNvrStreamMode(nvrId), false);
  const bool applied = co_await std::move(applying);
  CORE_GUARD_OR_RETURN(self);
  if (!applied) {
    before.restore(*nvr);
  } else {
    auto playing = nvrPlay_->playNvrLiveStream(nvrId, static_cast<uint64_t>(nvr->livePlayMaskNvr.value()),
                                               static_cast<uint64_t>(nvr->livePlayResolutionMaskNvr.value()));
    const bool played = co_await std::move(playing);
    CORE_GUARD_OR_RETURN(self);
    if (!played) before.restore(*nvr);
    target = listEntryOf(nvr);
  }
  // Runs after success and failure alike, so the mark follows the mask as it stands now, restored
  // or not. It is judged by the same playable mask the request was made from.
  syncNvrPlayAllState(*target, playable);
}

void AppVideoPreviewLogic::expandedToggledNvrDevice(DesktopPtr nvr) {
  if (!nvr) return;
  auto& fold = nvr->ownDevice().isNvrRelayFold;
  fold.set(!fold.value());
  // Expanded is the opposite of folded, and fold has just been flipped. A folded NVR thus becomes
  // unfolded and expanded, and only then are the NVR devices refreshed.
  nvr->isExpandedNvr.set(!fold.value());
  if (nvr->isExpandedNvr.value() && deviceLogic_) deviceLogic_->state().refreshNvrDevices.set(true);
}

// ---- covers ----

std::vector<int> AppVideoPreviewLogic::getLiveCoverChannels(const model::DeviceDesktop& entry) const {
  // The set sorts the channels and drops doubles. Take cells with textures 5, 0 and 9, where the
  // control of 5 names channel 3 and 9 has no control: 0 is skipped, 9 counts by its place 2, and
  // the result is 2, 3.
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

QCoro::Task<void> AppVideoPreviewLogic::refreshDeviceCover(DesktopPtr entry, int channel) {
  if (!entry) co_return;
  auto info = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(entry->ownDevice().id);
  if (!info) co_return;
  const auto session = info->device();
  const std::optional<int64_t> handle = session ? session->clientPtr() : std::nullopt;
  // A cover can be taken only from a live session with a positive handle. The work is launched and
  // not awaited, so this task ends before the cover is there.
  if (handle && *handle > 0) {
    core::launch(covers_->updateLiveCover(entry, *handle, channel), "live cover");
    co_return;
  }
  notice("提示", shell::trKey("当前无有效预览，无法更新封面"));
}

// ---- sound and talk ----

std::optional<bool> AppVideoPreviewLogic::getAudioState(const model::DeviceDesktop& entry, int channel) const {
  // The sound state belongs to the device as a whole, so for an NVR it is true of the current
  // channel alone. Other channels report false, unless their slot holds the same device id as the
  // current one.
  const auto listening = sound_->getLiveAudioState(entry.ownDevice());
  if (channel < 0 || !entry.isNvr) return listening;
  const int current = currentNvrChannel(entry.ownDevice().id);
  if (channel == current) return listening;
  if (current >= 0 && slotDeviceId(entry, channel) == slotDeviceId(entry, current)) return listening;
  return false;
}

void AppVideoPreviewLogic::switchPlayAudio(DesktopPtr entry, bool on, int channel) {
  if (!entry) return;
  // The cells are collected now, before the task runs. A negative channel stands for the device
  // itself and is passed on as no channel.
  auto textures = liveCellsOfDevice(entry->ownDevice().id);
  core::launch(sound_->switchLivePlayAudio(entry, on, channel < 0 ? std::nullopt : std::optional<int>(channel),
                                           std::move(textures)),
               "list listen");
}

std::optional<bool> AppVideoPreviewLogic::getAudioInputState(const model::DeviceModel& device) const {
  return sound_->getLiveAudioInputState(device);
}

bool AppVideoPreviewLogic::isOpeningInputAudio(const model::DeviceDesktop& entry, int channel) const {
  return sound_->isOpeningTalk(entry.ownDevice().id, channel < 0 ? std::nullopt : std::optional<int>(channel));
}

void AppVideoPreviewLogic::switchPlayInputAudio(DesktopPtr entry, bool on, int channel) {
  if (!entry) return;
  const std::string id = entry->ownDevice().id;
  // The current channel is set even when the next line returns because this talk is already being
  // opened. getAudioState reads the same value, so the talk also moves the channel whose sound the
  // list shows.
  if (entry->isNvr) setCurrentNvrChannel(id, channel < 0 ? -1 : channel);
  if (on && sound_->isOpeningTalk(id, channel < 0 ? std::nullopt : std::optional<int>(channel))) return;
  auto textures = liveCellsOfDevice(id);
  core::launch(sound_->switchLivePlayInputAudio(entry, on, channel < 0 ? std::nullopt : std::optional<int>(channel),
                                        std::move(textures)),
               "list talk");
}

std::string AppVideoPreviewLogic::getDeviceTalkWarningMessage(const model::DeviceModel& device) const {
  const auto& states = state().userVideoControlStates.value();
  // A device without a control state has no warning, which is reported as an empty text.
  const auto found = states.find(device.id);
  if (found == states.end() || !found->second) return {};
  return found->second->deviceTalkWarningMessage.value().toStdString();
}

bool AppVideoPreviewLogic::hasPendingDeviceTalkCloseForDevice(const model::DeviceModel& device) const {
  return sound_->hasPendingDeviceTalkClose(device.id);
}

// ---- lens steps and the motor switch ----

void AppVideoPreviewLogic::guangXueMutiZoom(int step, DesktopPtr entry) {
  if (!entry) return;
  auto& slider = state().guangxueSliderValue;
  // The slider moves at once, without waiting for the lens. A step of 1 takes 4.0 to 5.0, and any
  // other value takes it to 3.0.
  slider.set(slider.value() + (step == 1 ? 1.0 : -1.0));
  right_->zoom.click(OpticalLensStep::zoom, step, entry->device());
}

void AppVideoPreviewLogic::guangXueMutiZoomFocus(int step, DesktopPtr entry) {
  if (!entry) return;
  right_->zoom.click(OpticalLensStep::focus, step, entry->device());
}

// To be awaited before the motor is changed, so that the stop has been answered while the old
// motor is still the chosen one.
QCoro::Task<void> AppVideoPreviewLogic::stopPtzMovementBeforeSwitchMotor(int motor) {
  if (ptzTargets_->hasKeyboardTarget()) cancelPtzKeyboardControl();  // stops the keyboard's movement itself
  auto self = core::guard(this);
  auto& s = state();
  // Center gives no stop, and then nothing is sent. The direction is read before the wait, since
  // it may change during it.
  const auto stop = stopOf(s.preDirection);
  const auto selected = s.deviceModel.value();
  if (stop && selected) {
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
  // Also reached when nothing was sent, so the next direction after the switch counts as a fresh
  // start.
  state().preDirection = DirectionMovement::center;
}

// ---- drags out of the list ----

LivePreviewDragPayload AppVideoPreviewLogic::buildDeviceDragPayload(const model::DeviceDesktop& entry) const {
  LivePreviewDragPayload payload;
  payload.deviceId = entry.ownDevice().id;
  payload.label = entry.ownDevice().name.value();
  payload.isNvr = entry.isNvr;
  return payload;
}

LivePreviewDragPayload AppVideoPreviewLogic::buildNvrChannelDragPayload(const model::DeviceDesktop& nvr,
                                                                        int channel) const {
  LivePreviewDragPayload payload;
  // The id is that of the NVR and not of the channel's own device. The channel number picks the
  // camera, and the label shows the channel's name.
  payload.deviceId = nvr.ownDevice().id;
  payload.label = nvr.getName(channel);
  payload.channel = channel;
  payload.isNvr = true;
  return payload;
}

void AppVideoPreviewLogic::beginLivePreviewDrag(const LivePreviewDragPayload& payload) { right_->drag.begin(payload); }

void AppVideoPreviewLogic::updateLivePreviewDrag(QPoint globalPosition) { right_->drag.update(globalPosition); }

void AppVideoPreviewLogic::endLivePreviewDrag() { right_->drag.end(); }

void AppVideoPreviewLogic::copyDeviceId(const std::string& deviceId) {
  // The clipboard exists only with a running GUI application, so qGuiApp is tested first.
  auto* clipboard = qGuiApp ? QGuiApplication::clipboard() : nullptr;
  if (clipboard == nullptr) {
    notice("复制失败", shell::trKey("无法复制设备ID: ") + QStringLiteral("no clipboard"));
    return;
  }
  const QString text = QString::fromStdString(deviceId);
  clipboard->setText(text);
  // setText reports no failure, and another program may be holding the clipboard. Reading the text
  // back is the way to tell whether it was taken.
  if (clipboard->text() != text) {
    notice("复制失败", shell::trKey("无法复制设备ID: ") + QStringLiteral("the clipboard did not take the text"));
    return;
  }
  notice("复制成功", shell::trKey("设备ID已复制到剪贴板"));
}

// ---- the list's order ----

void AppVideoPreviewLogic::_syncSortModelList() {
  // While the user's order is unsaved or just being saved, a finished load must not replace it
  // with the order of the loaded list.
  if (!deviceLogic_ || !right_ || state().edited.value() || isSavingSort.value()) return;
  right_->sort.takeFrom(deviceLogic_->state().devices.value());
}

void AppVideoPreviewLogic::_applyCurrentSortToDeviceList() {
  if (!deviceLogic_) return;
  auto& list = deviceLogic_->state();
  // The order goes into the full list first. The filtered list is then built from it, and the
  // refresh makes the view draw the rows anew.
  right_->sort.applyTo(list);
  deviceLogic_->updateFilteredDevices();
  list.filteredDevices.refresh();
}

void AppVideoPreviewLogic::onReorderSort(int oldPosition, int newPosition) {
  if (!deviceLogic_) return;
  SortIdList shown;
  // The positions count the rows on screen, which may be a filtered part of the list. If A, B, C,
  // D are filtered to A and C, position 1 means C, so the sort part needs the shown ids to find
  // the right device.
  for (const auto& entry : deviceLogic_->state().filteredDevices.value()) shown.push_back(entry->ownDevice().id);
  if (!right_->sort.move(shown, oldPosition, newPosition)) return;
  _applyCurrentSortToDeviceList();
  // Asks the sort part instead of simply setting true, so the mark follows whether the order
  // really differs.
  state().edited.set(right_->sort.isChanged());
}

void AppVideoPreviewLogic::_restoreSavedSortOrder() {
  // The saved order must be back before it is applied, and the mark is cleared last, so a load
  // ending in between cannot step in.
  right_->sort.restoreSaved();
  _applyCurrentSortToDeviceList();
  state().edited.set(false);
}

QCoro::Task<void> AppVideoPreviewLogic::saveFunctionSort() {
  // A second save is ignored while one is running. The mark set below also holds back
  // _syncSortModelList and the question before the add-device page.
  if (isSavingSort.value()) co_return;
  auto self = core::guard(this);
  isSavingSort.set(true);
  // An exception is kept until the saving mark has been cleared, otherwise no further save could
  // start. It is then thrown on to the caller.
  std::exception_ptr failure;
  try {
    _applyCurrentSortToDeviceList();
    // Copied before the first wait, so the order that is written is the one at the time of saving.
    auto entries = right_->sort.entries();
    auto& users = core::Locator::global().find<model::IUserProvider>();
    auto signedIn = users.getSignUser();
    const auto user = co_await std::move(signedIn);
    CORE_GUARD_OR_RETURN(self);
    if (!user) throw std::runtime_error("no signed-in user");
    auto* provider = settings();
    if (provider == nullptr) throw std::runtime_error("no device settings provider");
    auto writing = provider->setDeviceSortModelList(std::to_string(user->userId), std::move(entries));
    const bool written = co_await std::move(writing);
    CORE_GUARD_OR_RETURN(self);
    if (!written)
      throw std::runtime_error("the order was not stored under " + std::to_string(user->userId) + kSortKeySuffix);
    // Waits 300 ms after the write before the list is asked to sort itself again, and checks the
    // page once more afterwards.
    co_await core::sleepFor(kSortRefreshDelay);
    CORE_GUARD_OR_RETURN(self);
    if (deviceLogic_) core::launch(deviceLogic_->sortDevicesRefresh(), "sortDevicesRefresh");
    // Reached only after a successful write. A failed save leaves the edited mark on and the
    // user's order unsaved but still there.
    right_->sort.markSaved();
    state().edited.set(false);
  } catch (...) {
    failure = std::current_exception();
  }
  CORE_GUARD_OR_RETURN(self);
  isSavingSort.set(false);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<bool> AppVideoPreviewLogic::confirmSortBeforeAddDevicePage() {
  // True lets the caller go on: nothing was edited, the order was saved, or it was set back to the
  // saved one. False comes while a save is running, when the question gets no answer, or when the
  // page has gone. A failed save throws out of here, so the caller does not go on then either.
  if (!state().edited.value()) co_return true;
  if (isSavingSort.value()) co_return false;
  auto self = core::guard(this);
  auto asking = right_->sortPrompt->ask("是否保存本次编辑结果？");
  const auto answer = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self, false);
  if (!answer) co_return false;
  if (*answer == SortPromptAnswer::save) {
    auto saving = saveFunctionSort();
    co_await std::move(saving);
    CORE_GUARD_OR_RETURN(self, false);
  } else {
    _restoreSavedSortOrder();
  }
  co_return true;
}

QCoro::Task<void> AppVideoPreviewLogic::refreshDeviceListWithSortPrompt() {
  auto self = core::guard(this);
  if (state().edited.value()) {
    auto asking = right_->sortPrompt->ask("当前排序尚未保存，是否保存后刷新列表？");
    const auto answer = co_await std::move(asking);
    CORE_GUARD_OR_RETURN(self);
    if (!answer) co_return;
    if (*answer == SortPromptAnswer::save) {
      auto saving = saveFunctionSort();
      co_await std::move(saving);
      CORE_GUARD_OR_RETURN(self);
    } else {
      // Unlike the method above, this does not restore the saved order, because the load below
      // brings a new list. The mark has to be off for _syncSortModelList to take over its order
      // when that load ends.
      state().edited.set(false);
    }
  }
  // Reached without a question when nothing was edited. An unanswered question or a failed save
  // ends the task before this, and the list stays as it is.
  if (deviceLogic_) core::launch(deviceLogic_->refreshData(), "device list refresh");
}

}  // namespace pages
