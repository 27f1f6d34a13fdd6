/*
 * Loads a device's day of recordings into the shared page state and answers questions about them.
 * A load clears the device's timeline, gets the card or NVR list, merges the copies cached on disk
 * and builds timed entries. These are stored unfiltered in allTimelineRecordings and, after the
 * record-type filter, in timelineRecordings, so a filter change needs no reload. Dates, colours
 * and timelines are keyed by the id from nvrCompatibleInfoOf, which lets cameras and NVR channels
 * share one path. Member coroutines take a guard before their first await and test it afterwards,
 * because the object can be destroyed while they wait.
 */
#include "pages/app_loca_play/local_record_lists.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmapCache>
#include <algorithm>
#include <array>
#include <chrono>
#include <iostream>

#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/record_file_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/local_record_entries.h"
#include "pages/app_loca_play/local_record_types.h"
#include "pages/app_video_preview/live_cover_file.h"
#include "pages/common/replay_device_palette.h"
#include "pages/common/replay_timeline_lookup.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/video_control_state.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::local_play {
namespace local_record_lists {

constexpr std::chrono::seconds kSnapshotDelay{1};
constexpr int kRecordMode = 1;  // the player's recording playback
constexpr int kColourSlots = 4;

// The key has no leading zeros: 7 March 2024 gives "2024-3-7". Calendar marks are both added and
// removed under it, so the two sides must keep sharing this function; the day folders on disk use
// the separate yyyyMMdd form.
std::string dayKeyOf(const QDate& day) {
  return std::to_string(day.year()) + "-" + std::to_string(day.month()) + "-" + std::to_string(day.day());
}

// An NVR channel's "<NVR id>_<n>" in two parts when it names another device.
std::optional<std::pair<std::string, int>> channelOfNvrId(const model::DeviceModel& device) {
  const std::string& nvrId = device.nvrId;
  const size_t cut = nvrId.find('_');
  // Exactly one underscore is accepted: "abc_3" splits into "abc" and 3, while "abc" and "abc_3_1"
  // give none.
  if (cut == std::string::npos || nvrId.find('_', cut + 1) != std::string::npos) return std::nullopt;
  const std::string main = nvrId.substr(0, cut);
  const std::string number = nvrId.substr(cut + 1);
  // One or two characters, all digits, keep std::stoi below from throwing or overflowing; "07"
  // reads as 7.
  if (main.empty() || main == device.id || number.empty() || number.size() > 2 ||
      !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::make_pair(main, std::stoi(number));
}

// A model without data counts as no NVR channel, so its recordings are asked for by the card
// route.
bool isNvrChannel(const model::DeviceModel& device) { return device.data && device.data->type() == "NVR"; }

}  // namespace local_record_lists

using namespace local_record_lists;


// The id is checked first because it becomes part of a path in the cover folder. The slot range
// applies to cameras and NVRs alike; the narrower rule for cameras follows it.
std::optional<QString> localReplayCoverFileName(const std::string& deviceId, bool isNvr, int64_t channel) {
  if (!isCoverPathComponent(deviceId) || channel < 0 || channel >= model::DeviceDesktop::kNvrSlots) return std::nullopt;
  if (!isNvr) {
    if (channel != 0) return std::nullopt;
    return QStringLiteral("local_%1.jpg").arg(QString::fromStdString(deviceId));
  }
  return QStringLiteral("local_%1_%2.jpg").arg(QString::fromStdString(deviceId)).arg(channel);
}

LocalRecordLists::LocalRecordLists(AppLocalPlayState& state, player_binding::AppPlayerDesktop& player,
                                   CacheFileInUse inUse)
    : state_(state), player_(player), inUse_(std::move(inUse)) {}

LocalRecordLists::~LocalRecordLists() { close(); }

// Stops snapshots that have not begun; one already running is ended by its own guard once this
// object is gone. A second call finds an empty list, so the destructor can follow an explicit
// close.
void LocalRecordLists::close() {
  for (core::TimerHandle& delay : coverDelays_) delay.cancel();
  coverDelays_.clear();
}

widgets::AppDeviceLogic* LocalRecordLists::deviceList() const {
  return core::Locator::global().tryFind<widgets::AppDeviceLogic>();
}

// Returns a reference, so callers have no null to test, unlike with deviceList(), whose result can
// be null.
widgets::DeviceVideoSyncService& LocalRecordLists::sync() const {
  return core::Locator::global().find<widgets::DeviceVideoSyncService>();
}

// Compares ids rather than pointers, so another model object of the same device also counts as
// selected. Null entries in the selection are skipped.
bool LocalRecordLists::isDeviceSelected(const model::DeviceModel& device) const {
  const std::string id = widgets::nvrCompatibleInfoOf(device).deviceId;
  const auto& selected = state_.selectedDevices.value();
  return std::any_of(selected.begin(), selected.end(), [&](const auto& chosen) {
    return chosen && widgets::nvrCompatibleInfoOf(*chosen).deviceId == id;
  });
}

// Takes the lowest slot that no other device holds: with 0 and 2 held elsewhere, this device gets
// 1. Its own present slot is left out of the held set, so a repeated call does not push it on to a
// further one.
void LocalRecordLists::assignDeviceColorIndex(const model::DeviceModel& device) {
  const std::string id = widgets::nvrCompatibleInfoOf(device).deviceId;
  std::set<int> held;
  for (const auto& [holder, slot] : state_.deviceColorIndices.value())
    if (holder != id) held.insert(slot);
  int slot = 0;
  while (slot < kColourSlots && held.count(slot)) ++slot;
  // With slots 0 to 3 all held the search ends at 4, and the device then shares slot 0.
  state_.deviceColorIndices.put(id, slot < kColourSlots ? slot : 0);
}

// A device without a slot gets the colour of slot 0.
QRgb LocalRecordLists::getDeviceColorById(const std::string& deviceId) const {
  const int* slot = state_.deviceColorIndices.find(deviceId);
  return replayDeviceColor(slot ? *slot : 0);
}

// Goes from texture to device id through the sync service's map, then from id to name through the
// device list. Either step can come up empty, for instance when the video outlives the device's
// entry in the list.
std::optional<std::string> LocalRecordLists::getDevNameBytxtId(int64_t textureId) const {
  if (textureId <= 0) return std::nullopt;
  const std::string* deviceId = sync().videoToDeviceMap.find(textureId);
  if (!deviceId) return std::nullopt;
  const auto* list = deviceList();
  if (!list) return std::nullopt;
  const widgets::NvrCompatibleInfo info = list->getNvrCompatibleInfoById(*deviceId);
  if (!info.dskmodel) return std::nullopt;  // gone from the list
  return info.deviceName;
}

void LocalRecordLists::markCalendar(core::RxMap<std::string, AppLocalPlayState::DeviceIds>& map,
                                    const std::vector<QDateTime>& days, const std::string& deviceId, bool selected) {
  // Works on a copy and assigns it once at the end, so the map is never seen with only some of the
  // days marked.
  auto marks = map.value();
  bool added = false;
  for (const QDateTime& day : days) {
    // The subscript creates the day's key even for an unselected device, with an empty id list.
    // That is why the sizes are compared below as well as `added`: a new key alone is a change
    // worth storing.
    auto& ids = marks[dayKeyOf(day.date())];
    if (selected && std::find(ids.begin(), ids.end(), deviceId) == ids.end()) {
      ids.push_back(deviceId);
      added = true;
    }
  }
  if (added || marks.size() != map.value().size()) map.assign(std::move(marks));
}

// Merges the days found in the cache, on the card and in earlier calls into one list without
// duplicates. The list only grows here; removeDeviceRecordingDates() drops it and uses it to find
// the marks to take back. Without a device list nothing changes.
void LocalRecordLists::fetchDeviceRecordingDates(const model::DeviceModel& device) {
  const std::string id = widgets::nvrCompatibleInfoOf(device).deviceId;
  const auto* list = deviceList();
  if (!list) return;
  const auto cached = list->getRecordTypeSearchDate(id, true, false).value_or(std::vector<QDateTime>{});
  const auto card = list->getRecordTypeSearchDate(id, false, false).value_or(std::vector<QDateTime>{});
  std::vector<QDateTime> days;
  auto addDay = [&days](const QDateTime& day) {
    if (std::find(days.begin(), days.end(), day) == days.end()) days.push_back(day);
  };
  for (const auto& day : cached) addDay(day);
  for (const auto& day : card) addDay(day);
  // The earlier days are read before the put below replaces them. Keeping them means a search that
  // now returns fewer days still leaves the older marks removable.
  if (const auto* before = state_.deviceRecordingDates.find(id))
    for (const auto& day : *before) addDay(day);
  state_.deviceRecordingDates.put(id, std::move(days));
  const bool selected = isDeviceSelected(device);
  // The two calendars stay apart: card days mark dateToDeviceMap, cached days mark
  // dateToDeviceMapLocal. Only the days of this search are marked, not the earlier ones merged
  // above.
  markCalendar(state_.dateToDeviceMap, card, id, selected);
  markCalendar(state_.dateToDeviceMapLocal, cached, id, selected);
}

void LocalRecordLists::removeDeviceRecordingDates(const model::DeviceModel& device) {
  const std::string id = widgets::nvrCompatibleInfoOf(device).deviceId;
  // The colour slot is released before the check for held days, so a device that never had any
  // dates frees its slot too.
  state_.deviceColorIndices.remove(id);
  const auto* held = state_.deviceRecordingDates.find(id);
  if (!held) return;
  // A copy, because `held` points into the map whose entry is removed further down.
  const std::vector<QDateTime> days = *held;
  auto unmark = [&](core::RxMap<std::string, AppLocalPlayState::DeviceIds>& map) {
    auto marks = map.value();
    for (const QDateTime& day : days) {
      const auto found = marks.find(dayKeyOf(day.date()));
      if (found == marks.end()) continue;
      // Takes out only this device's id. The day's key goes once no other device is left under it,
      // and days that are not in a calendar are passed over.
      std::erase(found->second, id);
      if (found->second.empty()) marks.erase(found);
    }
    map.assign(std::move(marks));
  };
  unmark(state_.dateToDeviceMap);
  unmark(state_.dateToDeviceMapLocal);
  state_.deviceRecordingDates.remove(id);
  state_.deviceRecordingDates.update([](auto&) {});
  state_.deviceColorIndices.update([](auto&) {});
}

// The folder is asked for once and kept in state_.recordDir. A failed read leaves that empty, so
// this call returns an empty string and the next one asks again.
QCoro::Task<std::string> LocalRecordLists::cacheFolder() {
  if (!state_.recordDir.empty()) co_return state_.recordDir;
  auto self = core::guard(this);
  auto* list = deviceList();
  if (!list) co_return std::string();
  auto reading = list->getRecordLocalDir(false);
  const core::Result<std::string> folder = co_await std::move(reading);
  CORE_GUARD_OR_RETURN(self, std::string());
  // Tested again after the await, since another load may have filled the folder in the meantime;
  // the first value stays.
  if (folder.ok() && state_.recordDir.empty()) state_.recordDir = *folder.value;
  co_return std::string(state_.recordDir);
}

// No value means the list could not be fetched, and the caller then reports failure. An empty list
// is a successful answer: the load goes on and its time is recorded. Device and info are taken by
// value so that they live in the coroutine's frame across the awaits.
QCoro::Task<std::optional<RecordFiles>> LocalRecordLists::dayRecordList(std::shared_ptr<model::DeviceModel> device,
                                                                        widgets::NvrCompatibleInfo info, QDate day) {
  auto self = core::guard(this);
  if (isNvrChannel(*device)) {
    const auto channel = channelOfNvrId(*device);
    if (!channel) co_return RecordFiles{};
    auto* devices = core::Locator::global().tryFind<model::IDeviceProvider>();
    auto nvr = devices ? devices->getDeviceModel(channel->first) : nullptr;
    if (!nvr) {
      KQLog::file("回放录像列表失败: 找不到NVR " + channel->first, "localPLAY");
      co_return std::nullopt;
    }
    // The channel must be woken before its files are asked for. The result of the wake-up is not
    // looked at; the list request follows either way.
    co_await devices->wakeupNVRChn(nvr, channel->second);
    CORE_GUARD_OR_RETURN(self, std::nullopt);
    // Looked up only after the await, so no pointer to the device list is held while the wake-up
    // runs.
    auto* list = deviceList();
    if (!list) {
      KQLog::file("回放录像列表失败: 设备列表未就绪", "localPLAY");
      co_return std::nullopt;
    }
    const QDateTime midnight(day, QTime(0, 0));
    auto reading = list->getNvrRecordFile(channel->first, channel->second, -1, midnight);
    RecordFiles files = co_await std::move(reading);
    CORE_GUARD_OR_RETURN(self, std::nullopt);
    co_return files;
  }
  auto* records = core::Locator::global().tryFind<model::IRecordFileProvider>();
  if (!records) {
    KQLog::file("回放录像列表失败: 没有录像提供者", "localPLAY");
    co_return std::nullopt;
  }
  const bool typeSearch = device->supportRecordTypeSeach.value() == 2;
  const std::string dayName = day.toString("yyyyMMdd").toStdString();
  auto asking = records->getRecordFile(info.deviceId, true, dayName, typeSearch);
  std::optional<RecordFiles> files = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  co_return files.value_or(RecordFiles{});
}

QCoro::Task<bool> LocalRecordLists::loadDeviceRecordings(std::shared_ptr<model::DeviceModel> device) {
  if (!device) co_return false;
  auto self = core::guard(this);
  const widgets::NvrCompatibleInfo info = widgets::nvrCompatibleInfoOf(*device);
  const std::string id = info.deviceId;
  // The loading flag is raised and the old entries are cleared before the first await, so the
  // previous day's timeline is not shown while the new list is on its way.
  state_.deviceLoadingStates.put(id, true);
  _setLocalReplayTimelineRecordings(id, {});
  state_.recordings.put(id, {});
  // The day is fixed here, before any await, so the list, the folder and the load-time key all
  // refer to the same day even if the selection changes meanwhile. Without a selection it is
  // today.
  const QDateTime selected = state_.selectDateTime.value().value_or(core::Clock::instance().now());
  const QDate day = selected.date();
  bool loaded = false;
  std::optional<RecordFiles> list = co_await dayRecordList(device, info, day);
  CORE_GUARD_OR_RETURN(self, false);
  if (list) {
    std::cout << "getRecordFile:" << list->size() << std::endl;
    const std::string folderRoot = co_await cacheFolder();
    CORE_GUARD_OR_RETURN(self, false);
    const std::string dayName = day.toString("yyyyMMdd").toStdString();
    // For device "abc" on 7 March 2024 this is <root>/abc/20240307. Without a root it stays empty,
    // and the device's list is used without cached copies.
    const QString folder =
        folderRoot.empty()
            ? QString()
            : QDir(QString::fromStdString(folderRoot)).filePath(QString::fromStdString(id + "/" + dayName));
    // Capturing `this` is fine here because the callback is used only during the plain call below,
    // with no await in between. Without an inUse_ function no file counts as in use.
    auto inUse = [this, id](const QString& path) { return inUse_ && inUse_(id, path.toStdString()); };
    RecordFiles merged = folder.isEmpty() ? *list : getRecordFilesFromDirectory(folder, *list, inUse);
    std::cout << "getMergedData:" << merged.size() << std::endl;
    if (!merged.empty()) {
      RecordFiles dayFiles = dayFilesOf(merged, day);
      state_.recordings.put(id, dayFiles);
      LocalCopies copies;
      const std::string dayFolder = folder.toStdString();
      // Captures the folder by value, because the lookups run later, during the await on
      // localTimelineEntries().
      copies.cachedPath = [dayFolder](std::string recordName) -> QCoro::Task<std::optional<std::string>> {
        if (dayFolder.empty()) co_return std::nullopt;
        const QString path =
            QDir(QString::fromStdString(dayFolder)).filePath(QString::fromStdString(recordName + ".kq"));
        if (!QFileInfo(path).isFile()) co_return std::nullopt;
        co_return path.toStdString();
      };
      auto* player = &player_;
      copies.durationAttribute = [player](std::string path) -> QCoro::Task<std::optional<std::string>> {
        const auto read = co_await player->getFileAttribute(std::move(path));
        // A failed read gives none, just like an absent attribute, so the entry's end falls back
        // to the next file's start.
        co_return read.ok() ? *read.value : std::nullopt;
      };
      Timeline entries = co_await localTimelineEntries(std::move(dayFiles), std::move(copies));
      CORE_GUARD_OR_RETURN(self, false);
      // Play progress goes back to 0 only when there is something to play; for a day without
      // entries the earlier progress is left alone.
      if (!entries.empty()) {
        _setLocalReplayTimelineRecordings(id, std::move(entries));
        state_.devicePlayProgress.put(id, 0);
      }
    }
    // The key joins id and day, as in "abc-2024-3-7". A day without recordings gets a load time
    // too; a failed list does not.
    state_.replayFileListLoadedAt[id + "-" + dayKeyOf(day)] = core::Clock::instance().now();
    loaded = true;
  }
  state_.recordings.update([](auto&) {});
  state_.timelineRecordings.update([](auto&) {});
  // Reached after a failed list as well, so the loading flag does not stay set.
  state_.deviceLoadingStates.put(id, false);
  const auto* visible = state_.timelineRecordings.find(id);
  std::cout << "日期: " << dayKeyOf(day) << " 时间轴数据条数: " << (visible ? visible->size() : 0) << std::endl;
  co_return loaded;
}

// Each load holds its own shared pointer, so deselecting a device during the wait does not destroy
// its model.
void LocalRecordLists::refreshAllDeviceRecordings() {
  for (const auto& device : state_.selectedDevices.value())
    if (device) core::launch(loadDeviceRecordings(device), "device recordings load");
}

// Reads the unfiltered entries, so a type that is hidden at the moment is still offered and can be
// switched on again.
std::vector<int> LocalRecordLists::localReplayAvailableRecordTypes() const {
  return availableRecordTypes(actualRecordTypes(state_.allTimelineRecordings.value()));
}

// The unfiltered entries must be stored first, because the types in use are then collected over
// all devices, this one included. The visible set is trimmed to those types before the device's
// shown entries are derived from it.
void LocalRecordLists::_setLocalReplayTimelineRecordings(const std::string& deviceId, Timeline entries) {
  state_.allTimelineRecordings.put(deviceId, std::move(entries));
  const std::set<int> actual = actualRecordTypes(state_.allTimelineRecordings.value());
  const std::set<int>& visible = state_.localReplayVisibleRecordTypes.value();
  // An empty visible set means no filter and is left empty. With no types present, as during a
  // first load, the user's choice is kept rather than trimmed to nothing.
  if (!visible.empty() && !actual.empty())
    state_.localReplayVisibleRecordTypes.set(syncVisibleWithActual(visible, actual));
  state_.timelineRecordings.put(deviceId, filterLocalReplayTimelineFiles(*state_.allTimelineRecordings.find(deviceId),
                                                                         state_.localReplayVisibleRecordTypes.value()));
}

// Derives the shown entries of every device again from the unfiltered ones, so a type switched
// back on returns without asking the device.
void LocalRecordLists::_applyLocalReplayTimelineFilter() {
  const auto all = state_.allTimelineRecordings.value();
  for (const auto& [deviceId, entries] : all)
    state_.timelineRecordings.put(
        deviceId, filterLocalReplayTimelineFiles(entries, state_.localReplayVisibleRecordTypes.value()));
  state_.timelineRecordings.update([](auto&) {});
}

// With nothing loaded and no filter, the default types 0 to 4 are available, so toggling 2 leaves
// {0, 1, 3, 4} visible.
void LocalRecordLists::toggleLocalReplayRecordType(int type) {
  const std::vector<int> available = localReplayAvailableRecordTypes();
  if (available.empty()) return;
  state_.localReplayVisibleRecordTypes.set(
      toggledRecordType(state_.localReplayVisibleRecordTypes.value(), available, type));
  _applyLocalReplayTimelineFilter();
}

bool LocalRecordLists::isLocalReplayRecordTypeVisible(int type) const {
  return isRecordTypeVisible(state_.localReplayVisibleRecordTypes.value(), type);
}

nlohmann::ordered_json LocalRecordLists::_localReplayFileData(const widgets::RecordFileTimeline& entry) {
  return replayTimelineFileData(entry);
}

nlohmann::ordered_json LocalRecordLists::_localReplayTimelineRanges(const Timeline& entries) {
  return replayTimelineRanges(entries);
}

std::optional<widgets::RecordFileTimeline> LocalRecordLists::_findLocalReplayTimelineFileAt(const Timeline& entries,
                                                                                          int secondOfDay) {
  return findReplayTimelineFileAt(entries, secondOfDay);
}

bool LocalRecordLists::_isSameReplayDate(const QDateTime& a, const QDateTime& b) { return pages::isSameReplayDate(a, b); }

nlohmann::ordered_json LocalRecordLists::_localReplayDeviceData(const widgets::NvrCompatibleInfo& info) {
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  data["deviceId"] = info.deviceId;
  data["deviceName"] = info.deviceName;
  data["isNvr"] = info.isNvr;
  // Present only for an NVR channel with a known index, so readers must treat "channel" as
  // optional.
  if (info.isNvr && info.nvrIndex) data["channel"] = *info.nvrIndex;
  return data;
}

// A replay counts as playing once a file name is set or a positive texture is bound to the device.
// The control state is a last resort for cameras only; it is looked up under mainId, not under the
// deviceId used for the first two.
bool LocalRecordLists::_isDeviceLocalReplayPlaying(const widgets::NvrCompatibleInfo& info) const {
  const auto playing = state_.currentPlayingFileName.find(info.deviceId);
  if (playing != state_.currentPlayingFileName.end() && !playing->second.empty()) return true;
  if (const auto* cells = sync().deviceIdToVideoMapRplay.find(info.deviceId))
    if (std::any_of(cells->begin(), cells->end(), [](int64_t texture) { return texture > 0; })) return true;
  if (info.isNvr) return false;
  const auto* control = state_.deviceControlStates.find(info.mainId);
  return control && *control && (*control)->isPlaying.value();
}

void LocalRecordLists::updateRecordCover(std::shared_ptr<model::DeviceDesktop> desktop, int64_t handle,
                                         int64_t channel) {
  if (!desktop || !desktop->coverDirLive || desktop->coverDirLive->empty()) return;
  const auto name = localReplayCoverFileName(desktop->ownDevice().id, desktop->isNvr, channel);
  if (!name) return;
  const QString folder = QString::fromStdString(*desktop->coverDirLive);
  const QString path = QDir(folder).filePath(*name);
  if (!QDir().mkpath(folder)) {
    KQLog::file("更新本地回放封面失败: " + path.toStdString(), "localPLAY");
    return;
  }
  // Drops the handles of finished delays, so the list does not grow with every cover taken.
  std::erase_if(coverDelays_, [](const core::TimerHandle& delay) { return !delay.isActive(); });
  coverDelays_.push_back(
      core::Clock::instance().singleShot(kSnapshotDelay, this, [this, desktop, handle, channel, path] {
        // The coroutine lambda captures nothing and takes its values as parameters, which are
        // copied into its frame. Captures would belong to the temporary lambda and be gone after
        // the first suspension.
        core::launch(
            [](LocalRecordLists* lists, std::shared_ptr<model::DeviceDesktop> desktop, int64_t handle, int64_t channel,
               QString path) -> QCoro::Task<void> {
              auto self = core::guard(lists);
              auto taking = lists->player_.snapshot(handle, kRecordMode, channel, path.toStdString(), 1.0);
              const player_binding::PlayerReply reply = co_await std::move(taking);
              CORE_GUARD_OR_RETURN(self);
              if (!player_binding::isTrue(reply)) {
                KQLog::file("更新本地回放封面失败: " + path.toStdString(), "localPLAY");
                co_return;
              }
              KQLog::file("更新本地回放封面成功: " + path.toStdString(), "localPLAY");
              // The slot is checked against the list as it stands after the await. A picture
              // already set for the channel is kept; only an empty one gets the new path.
              if (desktop->isNvr && channel >= 0 && channel < static_cast<int64_t>(desktop->nvrList.size())) {
                const auto& model = desktop->nvrList[static_cast<size_t>(channel)];
                if (model && !model->backgroundImage.value()) model->backgroundImage.set(path.toStdString());
              }
              // Each snapshot overwrites the same path, so a pixmap cached under it would go on
              // showing the old picture. It has to go before the tick changes, which signals a new
              // cover although the path is unchanged.
              QPixmapCache::remove(path);
              desktop->liveCoverRefreshTick.set(desktop->liveCoverRefreshTick.value() + 1);
            }(this, desktop, handle, channel, path),
            "device replay cover");
      }));
}

}  // namespace pages::local_play
