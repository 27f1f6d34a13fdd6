/*
 * Keeps the selection, the calendar day maps and the file panel of the cloud list in step with
 * what the shared device logic has loaded. Selecting a device fetches its summary, rewrites its
 * days in the maps, reloads the replayed day and then examines the summary days; deselecting takes
 * the entries out again. The work runs as coroutines on the one controller object, so code that
 * goes on after a co_await first checks that the controller still exists, and often that the
 * device is still selected. A timer loop shared by the process repeats the part that needs no
 * summary fetch for connected devices.
 */
#include "pages/app_cloud_play/cloud_device_list/cloud_device_list_logic.h"

#include <algorithm>
#include <set>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_record_status.h"
#include "player_binding/app_player_desktop.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/file_panel/one_shot_completion.h"
#include "widgets/services/device_video_sync_service.h"
#include "widgets/timeline/replay_file_panel_refresh_policy.h"

namespace pages {
namespace cloud_device_list_logic {

constexpr std::chrono::milliseconds kNoticeTime{2000};

// The one periodic loop of the process and its pending pass.
struct PeriodicRefresh {
  bool running = false;  // the flag the views' controllers share
  // Kept so that a new controller, or the last one closing, can cancel the pass still waiting.
  core::TimerHandle pass;
};

PeriodicRefresh& periodic() {
  static auto* loop = new PeriodicRefresh;  // outlives every controller and clock
  return *loop;
}

bool isNvrDevice(const model::DeviceModel& device) { return device.data && device.data->type() == "NVR"; }

void notice(const QString& title, const QString& text) { (void)core::Snack::show(text, title, kNoticeTime); }

// Null also when the shared device logic is no longer registered, because a pass reads its devices
// through it.
CloudDeviceListLogic* registeredList() {
  auto& locator = core::Locator::global();
  if (!locator.isRegistered<widgets::AppDeviceLogic>()) return nullptr;
  return locator.tryFind<CloudDeviceListLogic>(AppCloudPlayLogic::tag());
}

// Takes `id` out of the day's list; a list left empty takes the day with it.
bool dropFromDay(std::map<std::string, CloudDeviceListLogic::DeviceIds>& map, const std::string& dayKey,
                 const std::string& id) {
  auto day = map.find(dayKey);
  if (day == map.end()) return false;
  auto& ids = day->second;
  const auto at = std::find(ids.begin(), ids.end(), id);
  if (at == ids.end()) return false;
  ids.erase(at);
  if (ids.empty()) map.erase(day);
  return true;
}

// The refresh policy works on PreciseTime, so each load time is converted through milliseconds
// since the epoch; the keys pass unchanged.
widgets::ReplayTimelineFilePanelRefreshPolicy::LoadTimes loadTimesOf(const std::map<std::string, QDateTime>& loaded) {
  widgets::ReplayTimelineFilePanelRefreshPolicy::LoadTimes times;
  for (const auto& [key, at] : loaded)
    times.emplace(key, core::PreciseTime(std::chrono::milliseconds(at.toMSecsSinceEpoch())));
  return times;
}

}  // namespace cloud_device_list_logic

using namespace cloud_device_list_logic;

// The downcast is unchecked and valid only because this class is the base part of an
// AppCloudPlayLogic; an object of this class alone must not call it.
AppCloudPlayLogic& CloudDeviceListLogic::controller() { return static_cast<AppCloudPlayLogic&>(*this); }
const AppCloudPlayLogic& CloudDeviceListLogic::controller() const {
  return static_cast<const AppCloudPlayLogic&>(*this);
}

void CloudDeviceListLogic::selectSingleDate(const QDateTime& day) {
  // The day is set before the reload starts, so that whatever the reload reads from the state is
  // already the new day.
  controller().state().selectDate.set(day);
  if (calendarFloating.value()) showDatePicker.set(false);
  controller().refreshAllDeviceCloudRecordings();
}

// The order of the tests matters. Deselecting comes before the limit, so a full selection can
// still be reduced, and a selected device passes the replay test whatever its status, so it can be
// let go after its recordings have disappeared.
void CloudDeviceListLogic::toggleDeviceSelection(std::shared_ptr<model::DeviceModel> device) {
  if (!device) return;
  AppCloudPlayLogic& self = controller();
  if (isNvrDevice(*device)) {
    notice(shell::trKey("提示"), shell::trKey("NVR类型设备不支持云存播放器"));
    return;
  }
  const std::string id = device->id;
  const int* status = self.sync().deviceHasCloudRecordFile.find(id);
  const bool replayable = status && (*status == 2 || *status == 3 || *status == 4);
  // A device whose status does not allow replay can still be picked while its message days are
  // unverified; selecting it is what leads to their examination in _validateCloudSummaryDates().
  const bool unverified = self.shouldRequestCloudMessageTimeline(*device) && self.hasUnverifiedMessageSummary(id);
  const bool selected = self.isDeviceSelected(id);
  if (!replayable && !unverified && !selected) return;
  auto& state = self.state();
  if (selected) {
    state.selectedDevices.update([&](auto& devices) {
      devices.erase(std::remove_if(devices.begin(), devices.end(),
                                   [&](const auto& held) { return held && held->id == id; }),
                    devices.end());
    });
    self.sync().removeAutoPausedDevice(widgets::DesktopPlayMode::cloudPlayMode, id);
    removeDeviceRecordingDates(*device);
    // Launched last and not awaited: the selection, the colour and the marks are already gone when
    // the stop begins.
    core::launch(self.stopPlayCloudRecord(device), "cloud replay stop after deselection");
    return;
  }
  // With a limit of 4 and 3 devices held, 3 >= 4 is false and the device goes in as the fourth;
  // with 4 held the next one is refused.
  if (static_cast<int>(state.selectedDevices.size()) >= state.maxSelectedDevices) {
    notice(shell::trKey("选择限制"),
           shell::trParams("最多只能选择 @count 台设备", {{"count", QString::number(state.maxSelectedDevices)}}));
    return;
  }
  // Must come before the refresh is launched: updateDateMark() writes day marks and loads
  // recordings only for a device it finds selected.
  state.selectedDevices.add(device);
  deviceLogic.state().cloudTimeLoading.update([](auto&) {});
  core::launch(_refreshDeviceRecordingsWithLoadingState(device), "cloud device marks after selection");
  self.assignDeviceColorIndex(id);
}

void CloudDeviceListLogic::removeDeviceRecordingDates(const model::DeviceModel& device) {
  auto& state = controller().state();
  const std::string id = device.id;
  // Freed before the early return below, so a device without any loaded days still gives its
  // colour slot back.
  state.deviceColorIndices.remove(id);
  const auto& devices = deviceLogic.state();
  const auto* cloudDays = devices.existDateSourceCloud.find(id);
  if (!cloudDays && !devices.listCloudDatesLocal.count(id)) return;
  // Both maps are changed as copies and assigned once at the end, which spares listeners a
  // notification for each day.
  auto cloudMap = state.dateToDeviceMap.value();
  auto localMap = state.dateToDeviceMapLocal.value();
  if (cloudDays) {
    for (const QDateTime& day : *cloudDays) {
      const std::string key = cloud_play::cloudDayKey(day.date());
      dropFromDay(cloudMap, key, id);
      dropFromDay(localMap, key, id);
    }
  }
  // Cached days need not appear in the cloud summary, so they are walked as well. A day already
  // dropped above just makes dropFromDay() return false.
  if (const auto cached = deviceLogic.getRecordTypeSearchDate(id, true, true))
    for (const QDateTime& day : *cached) dropFromDay(localMap, cloud_play::cloudDayKey(day.date()), id);
  state.dateToDeviceMap.assign(std::move(cloudMap));
  state.dateToDeviceMapLocal.assign(std::move(localMap));
  state.deviceColorIndices.update([](auto&) {});
}

// Takes the device out of every day, then puts it back under `days` if it is selected. For device
// A with days d2 and d3, the map d1:[A,B], d2:[A] first becomes d1:[B] and then d1:[B], d2:[A],
// d3:[A]. For an unselected device only the removal happens. The map is left unassigned only if
// the device was in none of its days and gets none.
void CloudDeviceListLogic::_syncDeviceDateMap(core::RxMap<std::string, DeviceIds>& map,
                                              const model::DeviceModel& device, const std::vector<QDateTime>& days) {
  const std::string id = device.id;
  auto entries = map.value();  // the map is rewritten from a copy
  bool changed = false;
  for (auto day = entries.begin(); day != entries.end();) {
    auto& ids = day->second;
    const auto at = std::find(ids.begin(), ids.end(), id);
    if (at == ids.end()) {
      ++day;
      continue;
    }
    ids.erase(at);
    changed = true;
    // An emptied day is erased and the loop goes on from the iterator that erase() returns, since
    // the old one is no longer valid.
    day = ids.empty() ? entries.erase(day) : std::next(day);
  }
  if (controller().isDeviceSelected(id)) {
    for (const QDateTime& day : days) {
      auto& ids = entries[cloud_play::cloudDayKey(day.date())];
      // Two times on the same date give the same key; this test keeps the id in that day's list
      // once.
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        ids.push_back(id);
        changed = true;
      }
    }
  }
  if (changed) map.assign(std::move(entries));
}

QCoro::Task<void> CloudDeviceListLogic::updateDateMark(std::shared_ptr<model::DeviceModel> device, bool refresh) {
  if (!device) co_return;
  AppCloudPlayLogic& owner = controller();
  // The guarded owner and `this` are one object, so after an await neither the state nor
  // deviceLogic may be touched before the guard has been checked.
  auto self = core::guard(&owner);
  auto& state = owner.state();
  const std::string id = device->id;
  if (refresh) {
    // Earlier verdicts and hidden days are forgotten before the new summary arrives. If the
    // validated entry stayed, _validateCloudSummaryDates() would return at its first test and the
    // new days would go unexamined.
    state.cloudSummaryValidatedDevices.erase(id);
    state.cloudDateValidationResults.erase(id);
    auto hidden = state.hiddenCloudDateToDeviceMap.value();
    bool changed = false;
    for (auto day = hidden.begin(); day != hidden.end();) {
      auto& ids = day->second;
      const auto at = std::find(ids.begin(), ids.end(), id);
      if (at != ids.end()) {
        ids.erase(at);
        changed = true;
      }
      day = ids.empty() ? hidden.erase(day) : std::next(day);
    }
    if (changed) state.hiddenCloudDateToDeviceMap.assign(std::move(hidden));
    co_await deviceLogic.updateCloudDateSource(device);
    CORE_GUARD_OR_RETURN(self);
  }
  // A device without a summary entry keeps the marks it has, whereas an entry with an empty day
  // list clears them.
  if (const auto* days = deviceLogic.state().existDateSourceCloud.find(id))
    _syncDeviceDateMap(state.dateToDeviceMap, *device, *days);
  // The scan's result is read by the next pass.
  core::launch(deviceLogic.updateLocalRecordTypeSearchDate(id, true), "cloud cache day scan");
  owner.refreshCloudRecordStatusFromLoadedData(id);
  if (const auto cached = deviceLogic.getRecordTypeSearchDate(id, true, true))
    _syncDeviceDateMap(state.dateToDeviceMapLocal, *device, *cached);
  // The periodic pass, which calls without `refresh`, ends here and so reloads no recordings. A
  // refresh of an unselected device ends here too, with its summary fetched but no day loaded.
  if (!refresh || !owner.isDeviceSelected(id)) co_return;
  co_await owner.updateSingleDeviceCloudRecordings(device, state.selectDate.value().date(), true);
  CORE_GUARD_OR_RETURN(self);
  // The device may have been deselected while its day was loading, and its summary days then need
  // no examination.
  if (!owner.isDeviceSelected(id)) co_return;
  co_await _validateCloudSummaryDates(device);
}

void CloudDeviceListLogic::updateAllCloudMark() {
  // The loop walks its own copy, so a launched refresh that changes the shared list cannot upset
  // the iteration.
  const auto devices = deviceLogic.state().devices.value();
  for (const auto& device : devices)
    if (device) core::launch(updateDateMark(device, true), "cloud day marks");
}

bool CloudDeviceListLogic::isRecordingQueryPending(const std::string& deviceId) const {
  const int* count = pendingRecordingQueryCounts.find(deviceId);
  return count && *count > 0;
}

QCoro::Task<void> CloudDeviceListLogic::_refreshDeviceRecordingsWithLoadingState(
    std::shared_ptr<model::DeviceModel> device) {
  if (!device) co_return;
  auto self = core::guard(&controller());
  const std::string id = device->id;
  const int* before = pendingRecordingQueryCounts.find(id);
  // A count, not a flag, because refreshes of one device can overlap. Two of them take it from
  // nothing to 1 and then 2; the first to end puts 1 back, so the device still counts as pending,
  // and the second removes the entry.
  pendingRecordingQueryCounts.put(id, (before ? *before : 0) + 1);
  const auto lower = [this, id] {
    const int* count = pendingRecordingQueryCounts.find(id);
    // A missing entry is read as 1 and ends in the removal branch, so the count cannot go below
    // zero.
    const int now = count ? *count : 1;
    if (now <= 1)
      pendingRecordingQueryCounts.remove(id);
    else
      pendingRecordingQueryCounts.put(id, now - 1);
  };
  try {
    co_await updateDateMark(device, true);
  } catch (...) {
    // A failed refresh has to lower the count as well, or the device would stay pending and block
    // the automatic load of its file panel. The error then goes on to the caller.
    if (self) lower();
    throw;
  }
  CORE_GUARD_OR_RETURN(self);
  lower();
}

QCoro::Task<void> CloudDeviceListLogic::_validateCloudSummaryDates(std::shared_ptr<model::DeviceModel> device) {
  if (!device) co_return;
  AppCloudPlayLogic& owner = controller();
  auto self = core::guard(&owner);
  auto& state = owner.state();
  const std::string id = device->id;
  // The two sets have different jobs: the validated one spares repeated work until a refresh
  // clears it, the validating one stops a second walk from starting while the first is waiting.
  if (state.cloudSummaryValidatedDevices.count(id) || state.cloudSummaryValidatingDevices.count(id)) co_return;
  std::vector<QDate> days;
  if (const auto* summary = deviceLogic.state().existDateSourceCloud.find(id))
    for (const QDateTime& day : *summary) days.push_back(day.date());
  // unique() removes only equal neighbours, so the sort must come first: days 3, 1, 3 become 1, 3,
  // 3 and then 1, 3. It also puts the oldest day in front.
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  state.cloudSummaryValidatingDevices.insert(id);
  bool walked = true;
  try {
    for (const QDate& day : days) {
      // Tested for each day because the selection can change during the await below. A walk broken
      // off here does not mark the device as validated, so selecting it again can start a new one.
      if (!owner.isDeviceSelected(id)) {
        walked = false;
        break;
      }
      std::optional<bool> result;
      if (auto device_results = state.cloudDateValidationResults.find(id);
          device_results != state.cloudDateValidationResults.end()) {
        if (auto found = device_results->second.find(cloud_play::cloudDayKey(day)); found != device_results->second.end())
          result = found->second;
      }
      // Only a day without a stored verdict is asked about; a stored "empty" lets the walk move on
      // without waiting.
      if (!result) {
        const bool holds = co_await owner.validateCloudSummaryDate(device, day);
        CORE_GUARD_OR_RETURN(self);
        result = holds;
      }
      // One day with content is enough. If day 1 is empty and day 2 holds something, day 3 is not
      // asked about.
      if (*result) break;
    }
  } catch (...) {
    // An id left in this set would make every later call for the device return at the first test.
    if (self) state.cloudSummaryValidatingDevices.erase(id);
    throw;
  }
  // Finding a day with content, running out of days and having no days at all each count as a
  // finished walk.
  if (walked) {
    state.cloudSummaryValidatedDevices.insert(id);
    owner.refreshCloudRecordStatusFromLoadedData(id);
  }
  state.cloudSummaryValidatingDevices.erase(id);
}

QCoro::Task<void> CloudDeviceListLogic::openFileListPanel(std::shared_ptr<model::DeviceModel> device,
                                                          double startOffset) {
  if (!device || panelClosing.value()) co_return;
  if (isNvrDevice(*device)) {
    notice(shell::trKey("提示"), shell::trKey("NVR类型设备不支持云存播放器"));
    co_return;
  }
  AppCloudPlayLogic& owner = controller();
  const auto entry = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(device->id);
  if (!entry) co_return;
  const auto session = entry->device();
  const auto handle = session ? session->clientPtr() : std::nullopt;
  // The player is told about the device only when there is a session with a positive handle.
  // Without one the panel still opens, since this call is not needed for listing files.
  if (handle && *handle > 0) {
    engine::EncodableMap info{{engine::EncodableValue("id"), engine::EncodableValue(entry->id())}};
    core::launch(owner.player_.updateDeviceInfo(static_cast<int64_t>(*handle), std::move(info)),
                 "cloud file panel device info");
  }
  panelErrorMessage.set(std::nullopt);
  // The slide is started before the load, so the panel does not wait for the files. The load is
  // automatic and may be skipped by the refresh policy.
  slidePanelIn(device, startOffset, &owner);
  co_await loadPanelRecordings(device, true);
}

void CloudDeviceListLogic::closeFileListPanel(double endOffset) {
  if (panelClosing.value()) return;
  slidePanelOut(endOffset, &controller(), [this] {
    panelLoading.set(false);
    panelErrorMessage.set(std::nullopt);
  });
}

QCoro::Task<void> CloudDeviceListLogic::loadPanelRecordings(std::shared_ptr<model::DeviceModel> device, bool automatic,
                                                            bool showSuccessToast) {
  if (!device) co_return;
  AppCloudPlayLogic& owner = controller();
  auto self = core::guard(&owner);
  // Read once before any waiting, so picking another day during the load does not change which day
  // is being loaded.
  const QDate day = owner.state().selectDate.value().date();
  const std::string id = device->id;
  // Only an automatic load gives way to a running query or a recent load; retryPanelRecordings()
  // passes false and so loads in either case.
  if (automatic) {
    const bool* loading = owner.state().deviceLoadingStates.find(id);
    const bool busy = isRecordingQueryPending(id) || (loading && *loading);
    if (!widgets::ReplayTimelineFilePanelRefreshPolicy::shouldAutoRefresh(
            day, id, busy, loadTimesOf(owner.state().replayFileListLoadedAt)))
      co_return;
  }
  panelLoading.set(true);
  panelErrorMessage.set(std::nullopt);
  // The load is not cancelled at the time limit; its end is then ignored.
  auto done = std::make_shared<widgets::OneShotCompletion>();
  // The coroutine gets its values as parameters, not captures. Parameters are kept in the
  // coroutine frame, while the temporary lambda and its captures would be gone after the first
  // suspension.
  core::launch(
      [](AppCloudPlayLogic* owner, std::shared_ptr<model::DeviceModel> device, QDate day,
         std::shared_ptr<widgets::OneShotCompletion> done) -> QCoro::Task<void> {
        bool loaded = false;
        try {
          co_await owner->updateSingleDeviceCloudRecordings(device, day, true);
          loaded = true;
        } catch (...) {
        }
        // Reached after a failure too, so the waiting side learns of it at once and does not sit
        // out the time limit.
        done->finish(loaded);
      }(&owner, device, day, done),
      "cloud file panel load");
  // There are three results: true for loaded, false for failed, and no value when the limit passed
  // first. The last is handled as a failure.
  const std::optional<bool> outcome = co_await done->wait(kPanelLoadLimit);
  CORE_GUARD_OR_RETURN(self);
  if (outcome.value_or(false)) {
    panelLastLoadedAt.set(core::Clock::instance().now());
    if (showSuccessToast) notice(shell::trKey("提示"), shell::trKey("文件列表已刷新"));
  } else {
    const QString failed = shell::trKey("文件列表加载失败，请稍后重试");
    panelErrorMessage.set(failed);
    notice(shell::trKey("提示"), failed);
  }
  panelLoading.set(false);
}

QCoro::Task<void> CloudDeviceListLogic::retryPanelRecordings() {
  const auto device = panelDevice.value();
  if (!device) co_return;
  co_await loadPanelRecordings(device, false, true);
}

bool CloudDeviceListLogic::periodicRefreshRunning() { return periodic().running; }

void CloudDeviceListLogic::_setupPeriodicRefresh() {
  // A new controller takes the one loop over from the pass pending: the loop serves
  // whichever list is registered, and the pending pass may sit on a clock that is gone.
  PeriodicRefresh& loop = periodic();
  loop.pass.cancel();
  loop.running = true;
  schedulePeriodicPass();
}

void CloudDeviceListLogic::schedulePeriodicPass() {
  PeriodicRefresh& loop = periodic();
  CloudDeviceListLogic* list = registeredList();
  if (!list) {
    loop.running = false;
    return;
  }
  // The callback captures nothing, so a pass still pending when its controller goes away holds no
  // pointer to it.
  loop.pass = core::Clock::instance().singleShot(std::chrono::seconds(list->refreshInterval), nullptr, [] {
    // The controller registered now, which need not be the one that scheduled the pass.
    CloudDeviceListLogic* current = registeredList();
    if (!current) {
      periodic().running = false;
      return;
    }
    // Raised before the next pass is scheduled, which reads it: the first pass comes after 8 s,
    // the second 9 s later, at 17 s. The value belongs to the list, so a new controller begins at
    // 8 again.
    current->refreshInterval += 1;
    current->runMarkPass();
    schedulePeriodicPass();
  });
}

// Leaves `refresh` false, so a pass rebuilds marks from loaded data and scans for cached days
// without fetching a summary.
void CloudDeviceListLogic::runMarkPass() {
  const auto devices = deviceLogic.state().devices.value();
  for (const auto& device : devices)
    if (device && device->connectState.value() == model::DeviceConnectState::connected)
      core::launch(updateDateMark(device), "cloud day marks pass");
}

void CloudDeviceListLogic::closeDeviceList() {
  cancelPanelDelays();
  // The loop ends with the last controller; the next one starts it again.
  if (!core::Locator::global().tryFind<CloudDeviceListLogic>(AppCloudPlayLogic::tag())) {
    periodic().pass.cancel();
    periodic().running = false;
  }
}

}  // namespace pages
