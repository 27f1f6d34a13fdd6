/*
 * Carries out the user's actions in the device list: selecting, deselecting, stopping, resuming
 * and changing the day. A selection first checks for recording days, then the limits, then enters
 * the item in the page state and loads its recordings; deselecting takes it out again and stops
 * its replay. Cameras and NVR channels share these paths and are told apart by isNvrChannel, with
 * the item key from getNvrCompatibleInfo used for every per-item lookup. The work that waits runs
 * as coroutines that check a guard on the controller before they go on.
 */
#include "pages/app_loca_play/local_device_list/local_device_list_logic.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "model/interface/i_device_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_replay_engine.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace local_device_list_logic {

constexpr std::chrono::milliseconds kNoticeTime{2000};
constexpr std::chrono::milliseconds kFirmwareNoticeTime{3000};

// A row's recording state and its subtitle key.
struct RecordingStateText {
  int state;
  const char* key;
};
// Holds the untranslated keys; getItemSubTitle translates at each call, so the text follows the
// current language.
constexpr RecordingStateText kRecordingStateTexts[] = {
    {0, shell::trNoop("离线")},
    {1, shell::trNoop("无录像")},
    {2, shell::trNoop("有录像")},
    {3, shell::trNoop("仅有本机录像")},
};

// An NVR channel's list entry carries the NVR's type.
bool isNvrChannel(const model::DeviceModel& device) { return device.data && device.data->type() == "NVR"; }

void notice(const QString& title, const QString& text, std::chrono::milliseconds duration = kNoticeTime) {
  (void)core::Snack::show(text, title, duration);
}

// Compares the date and ignores the time of day; two missing days do not count as the same.
bool sameDay(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b) {
  return a && b && a->date() == b->date();
}

}  // namespace local_device_list_logic

using namespace local_device_list_logic;

// The downcast is valid only because AppLocalPlayLogic derives from this class; no other class may
// be built on this role.
AppLocalPlayLogic& LocalDeviceListLogic::controller() { return static_cast<AppLocalPlayLogic&>(*this); }
const AppLocalPlayLogic& LocalDeviceListLogic::controller() const {
  return static_cast<const AppLocalPlayLogic&>(*this);
}

// ---- selection ----

QCoro::Task<void> LocalDeviceListLogic::toggleDeviceSelection(std::shared_ptr<model::DeviceModel> device) {
  if (!device) co_return;
  AppLocalPlayLogic& owner = controller();
  // Taken before the first wait and checked after each one that has more work behind it, because
  // the controller can close while the coroutine is suspended.
  auto self = core::guard(&owner);
  auto hasDays = deviceHasRecordings(device);
  const bool recorded = co_await std::move(hasDays);
  CORE_GUARD_OR_RETURN(self);
  // The selection is read after the wait, as it may have changed meanwhile. An item that is
  // already selected is deselected whether or not it has recordings; an unselected one without any
  // is left alone.
  if (!recorded || isDeviceSelected(*device)) {
    if (isDeviceSelected(*device)) clearPlay(device);
    co_return;
  }
  auto& state = owner.state();
  const bool nvr = isNvrChannel(*device);
  // Checked before adding: with a limit of 4 and 4 items held, 4 >= 4 refuses the next one.
  if (static_cast<int>(state.selectedDevices.size()) >= state.maxSelectedDevices) {
    notice(shell::trKey("选择限制"),
           shell::trParams("最多只能选择 @count 台设备", {{"count", QString::number(state.maxSelectedDevices)}}));
    co_return;
  }
  if (nvr) {
    const widgets::NvrCompatibleInfo info = deviceLogic.getNvrCompatibleInfo(*device);
    // The restriction applies only to a host that is found and does not report the newer support.
    if (const auto host = deviceLogic.getDModelById(info.mainId);
        host && !host->ownDevice().isNvrSupportNewPb.value()) {
      const auto selected = state.selectedDevices.value();
      // Looks for another channel of the same host: equal mainId, different deviceId. With channel
      // 1 of an NVR held, its channel 2 is refused, while a channel of a second NVR does not
      // match.
      const bool otherChannel = std::any_of(selected.begin(), selected.end(), [&](const auto& held) {
        if (!held) return false;
        const auto other = deviceLogic.getNvrCompatibleInfo(*held);
        return other.isNvr && other.mainId == info.mainId && other.deviceId != info.deviceId;
      });
      if (otherChannel) {
        notice(shell::trKey("NVR固件不支持"), shell::trKey("该NVR设备不支持多通道回放，只能选择一个通道进行回放"),
               kFirmwareNoticeTime);
        co_return;
      }
    }
  }
  // The item joins the selection before its recordings load, because selectDevice goes on to its
  // retry check only for an item that is still selected.
  state.selectedDevices.add(device);
  assignDeviceColorIndex(*device);
  if (nvr) {
    // The shared list's day is set before the summary is asked for, as in selectedDate; without a
    // chosen day it is the present time.
    deviceLogic.state().selectDateLocalPlay.set(state.selectDateTime.value().value_or(core::Clock::instance().now()));
    auto summary = deviceLogic.updateRecordTypeSearchDateChildNvrSummary(device);
    (void)co_await std::move(summary);
    CORE_GUARD_OR_RETURN(self);
  }
  auto loading = selectDevice(device);
  co_await std::move(loading);
}

QCoro::Task<void> LocalDeviceListLogic::selectDevice(std::shared_ptr<model::DeviceModel> device) {
  if (!device) co_return;
  AppLocalPlayLogic& owner = controller();
  auto self = core::guard(&owner);
  auto loading = owner.loadDeviceRecordings(device);
  (void)co_await std::move(loading);
  CORE_GUARD_OR_RETURN(self);
  auto days = fetchDeviceRecordingDates(device);
  co_await std::move(days);
  CORE_GUARD_OR_RETURN(self);
  auto& state = owner.state();
  const std::optional<QDateTime> day = state.selectDateTime.value();
  // The user may have deselected the channel or changed the day during the two loads, so both are
  // read afresh here.
  if (!isNvrChannel(*device) || !isDeviceSelected(*device) || !day) co_return;
  const std::string key = deviceLogic.getNvrCompatibleInfo(*device).deviceId;
  const auto summary = deviceLogic.getRecordTypeSearchDate(key, false, false);
  const bool summaryHoldsDay = summary && std::any_of(summary->begin(), summary->end(),
                                                      [&](const QDateTime& d) { return d.date() == day->date(); });
  const auto* timeline = state.timelineRecordings.find(key);
  // A retry needs a contradiction: the summary lists the day, yet the timeline is missing or
  // empty. If either condition fails, the first answer stands.
  if (!summaryHoldsDay || (timeline && !timeline->empty())) co_return;
  // The NVR can answer the day's list empty right after the channel woke: one more
  // try, unless the user moved on meanwhile. The delay ends with the page.
  std::erase_if(channelRetries_, [](const auto& entry) { return !entry.second.isActive(); });
  // Cancelling first keeps at most one retry pending per channel; the sweep above drops handles
  // that are no longer active, so the map does not grow with old keys.
  channelRetries_[key].cancel();
  channelRetries_[key] = core::Clock::instance().singleShot(kChannelReloadDelay, &owner, [this, device, day] {
    AppLocalPlayLogic& logic = controller();
    // The day was captured when the timer was set: if the 3rd was loaded and the user picks the
    // 4th within the delay, nothing is reloaded.
    if (!isDeviceSelected(*device) || !sameDay(logic.state().selectDateTime.value(), day)) return;
    // Calls the load directly and not selectDevice, so an empty second answer does not set another
    // timer here.
    core::launch(logic.loadDeviceRecordings(device), "NVR channel day reload");
  });
}

void LocalDeviceListLogic::clearPlay(std::shared_ptr<model::DeviceModel> device) {
  if (!device) return;
  auto& state = controller().state();
  const std::string key = deviceLogic.getNvrCompatibleInfo(*device).deviceId;
  state.selectedDevices.update([&](auto& devices) {
    // Matches by item key and not by pointer, so another model object for the same item works too.
    // If none matches, the clean-up below still runs.
    const auto at = std::find_if(devices.begin(), devices.end(), [&](const auto& held) {
      return held && deviceLogic.getNvrCompatibleInfo(*held).deviceId == key;
    });
    if (at != devices.end()) devices.erase(at);
  });
  if (state.syncService) state.syncService->removeAutoPausedDevice(widgets::DesktopPlayMode::recordPlayMode, key);
  removeDeviceRecordingDates(*device);
  stopRecord(device);
}

void LocalDeviceListLogic::stopRecord(std::shared_ptr<model::DeviceModel> device) {
  if (!device) return;
  if (isNvrChannel(*device)) {
    stopNvrRecordPlay(device);
    return;
  }
  core::launch(controller().stopRecordPlay(device), "device replay stop");
}

void LocalDeviceListLogic::stopNvrRecordPlay(std::shared_ptr<model::DeviceModel> channel) {
  if (!channel) return;
  const widgets::NvrCompatibleInfo info = deviceLogic.getNvrCompatibleInfo(*channel);
  // A non-null host implies that nvrIndex holds a value, which is what lets the next line read it.
  const auto host = info.isNvr && info.nvrIndex ? deviceLogic.getDModelById(info.mainId) : nullptr;
  if (!host || *info.nvrIndex < 0) return;
  const int index = *info.nvrIndex;
  AppLocalPlayLogic& owner = controller();
  // The bit is cleared first, so the rest of the mask shows whether other channels still play.
  // From 0b0101, stopping channel 2 leaves 0b0001 and only that channel ends; stopping channel 0
  // next leaves 0 and ends the whole replay.
  host->replayPlayMaskNvr.clearBit(index);
  if (host->replayPlayMaskNvr.value() == 0) {
    core::launch(owner.stopRecordPlay(channel), "NVR replay stop");
    return;
  }
  // The slot is the position in pindexs that holds this channel's index, not the index itself; -1
  // means that it has none.
  const int slot = index <= 255 ? host->pindexs.findInt8ValueIndexAtFirst(index) : -1;
  if (slot >= 0) {
    core::launch(owner.stopRecordPlay(channel, slot), "NVR replay slot stop");
    return;
  }
  const auto& kinds = owner.state().recordType;
  // Without a slot, only a channel playing a cached copy has something to stop, and that goes
  // through the replay engine by channel index.
  const auto kind = kinds.find(info.deviceId);
  if (kind != kinds.end() && kind->second == LocalRecordSource::nvrCachedCopy)
    core::launch(owner.replay().stopRecordFilePlay(channel, index), "NVR cached file stop");
}

QCoro::Task<void> LocalDeviceListLogic::continueRecordPlay(std::shared_ptr<model::DeviceModel> device) {
  if (!device) co_return;
  AppLocalPlayLogic& owner = controller();
  auto self = core::guard(&owner);
  const widgets::NvrCompatibleInfo info = deviceLogic.getNvrCompatibleInfo(*device);
  if (isNvrChannel(*device)) {
    if (!owner.replay().canStartNvrReplay(*device, true)) co_return;
    auto& locator = core::Locator::global();
    // Waking is skipped when no provider is registered, and its result is not used: the resume
    // goes on either way.
    if (info.nvrIndex && locator.isRegistered<model::IDeviceProvider>()) {
      auto waking = locator.find<model::IDeviceProvider>().wakeupNVRChn(device, *info.nvrIndex);
      (void)co_await std::move(waking);
      CORE_GUARD_OR_RETURN(self);
    }
  }
  auto& state = owner.state();
  const int* progress = state.devicePlayProgress.find(info.deviceId);
  const int position = progress ? *progress : 0;
  const auto* files = state.timelineRecordings.find(info.deviceId);
  if (!files) co_return;
  // Both ends count as inside, and where two files meet the first in the list wins. A position in
  // a gap between files starts nothing.
  const auto file = std::find_if(files->begin(), files->end(), [&](const widgets::RecordFileTimeline& entry) {
    return entry.startTime <= position && position <= entry.endTime;
  });
  if (file == files->end()) co_return;
  const std::string name = file->fileName;
  // The offset counts from the file's start: position 3700 in a file covering 3600 to 4200 gives
  // 100.
  const int offset = position - static_cast<int>(file->startTime);
  auto starting = owner.startRecordPlay(device, name, offset);
  (void)co_await std::move(starting);
}

QCoro::Task<bool> LocalDeviceListLogic::deviceHasRecordings(std::shared_ptr<model::DeviceModel> device) {
  if (!device) co_return false;
  AppLocalPlayLogic& owner = controller();
  auto self = core::guard(&owner);
  auto merging = fetchDeviceRecordingDates(device);
  co_await std::move(merging);
  CORE_GUARD_OR_RETURN(self, false);
  // A missing entry counts as no recordings, just like an empty one.
  const auto* days = owner.state().deviceRecordingDates.find(deviceLogic.getNvrCompatibleInfo(*device).deviceId);
  co_return days && !days->empty();
}

QString LocalDeviceListLogic::getItemSubTitle(int recordingState) {
  for (const auto& entry : kRecordingStateTexts)
    if (entry.state == recordingState) return shell::trKey(entry.key);
  return shell::trKey("未知状态");
}

int LocalDeviceListLogic::recordingStateOf(const std::string& deviceKey) const {
  const auto* sync = controller().state().syncService;
  const int* state = sync ? sync->deviceHasRecordFile.find(deviceKey) : nullptr;
  return state ? *state : 1;
}

void LocalDeviceListLogic::selectedNvrDevice(model::DeviceDesktop& host, int64_t channel) {
  host.deviceReplaySelectedNvrChannel.set(channel);
}

void LocalDeviceListLogic::expandedToggledNvrDevice(model::DeviceDesktop& host) {
  // This is the new state, not the old one: a folded list gives false here, is unfolded and then
  // asks for fresh channels.
  const bool folded = !host.isNvrRecordListFold.value();
  host.isNvrRecordListFold.set(folded);
  if (!folded) deviceLogic.state().refreshNvrDevices.set(true);
}

void LocalDeviceListLogic::copyDeviceId(const QString& id) {
  QClipboard* clipboard = qGuiApp ? QGuiApplication::clipboard() : nullptr;
  if (clipboard) clipboard->setText(id);
  // setText returns no result, so reading the text back is the way to tell whether the copy
  // worked.
  if (clipboard && clipboard->text() == id) {
    notice(shell::trKey("复制成功"), shell::trKey("设备ID已复制到剪贴板"));
    return;
  }
  const QString error = clipboard ? QStringLiteral("the clipboard did not take the text") : QStringLiteral("no clipboard");
  notice(shell::trKey("复制失败"), shell::trKey("无法复制设备ID: ") + error);
}

// ---- the slide panel ----

void LocalDeviceListLogic::openFileListPanel(std::shared_ptr<model::DeviceModel> device, double width) {
  if (!device || panelClosing.value()) return;
  slidePanelIn(std::move(device), width, &controller());
}

void LocalDeviceListLogic::closeFileListPanel(double width) {
  if (panelClosing.value()) return;
  slidePanelOut(width, &controller());
}

// ---- days ----

void LocalDeviceListLogic::selectSingleDate(const QDateTime& day) {
  AppLocalPlayLogic& owner = controller();
  // The day must be set before the reload at the end, which works on the page's day; a pending
  // channel retry for the old day then fails its day check.
  owner.state().selectDateTime.set(day);
  deviceLogic.state().selectDateLocalPlay.set(day);
  if (calendarFloating.value()) showDatePicker.set(false);
  owner.refreshAllDeviceRecordings();
}

QCoro::Task<void> LocalDeviceListLogic::selectedDate(const QDateTime& monthStart) {
  AppLocalPlayLogic& owner = controller();
  auto self = core::guard(&owner);
  deviceLogic.state().selectDateLocalPlay.set(monthStart);
  // A copy, so the loop stays valid if the selection changes during the waits inside it.
  const auto selected = owner.state().selectedDevices.value();
  for (const auto& device : selected) {
    if (!device || !isNvrChannel(*device)) continue;
    auto summary = deviceLogic.updateRecordTypeSearchDateChildNvrSummary(device);
    (void)co_await std::move(summary);
    CORE_GUARD_OR_RETURN(self);
    auto merging = fetchDeviceRecordingDates(device);
    co_await std::move(merging);
    CORE_GUARD_OR_RETURN(self);
  }
}

void LocalDeviceListLogic::refreshData() {
  // deviceLogic is a reference and cannot be tested for null, so the registration is checked
  // instead.
  if (!core::Locator::global().isRegistered<widgets::AppDeviceLogic>()) return;
  core::launch(deviceLogic.updateAllRecordTypeSearchDate(), "device recording-day summaries");
}

void LocalDeviceListLogic::closeDeviceList() {
  cancelPanelDelays();
  // The retry callbacks use this object, so they are cancelled before their handles are dropped.
  for (auto& [key, retry] : channelRetries_) retry.cancel();
  channelRetries_.clear();
}

}  // namespace pages
