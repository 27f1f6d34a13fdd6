// The record-day summaries of the controller: the days with recordings on a camera's
// card, on each NVR channel and in the two local caches, the cache folders, and the
// look-up of one cached recording.
#include <QDebug>
#include <algorithm>
#include <chrono>

#include "core/clock.h"
#include "core/coro.h"
#include "core/day_text.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "platform/user_manager.h"
#include "services/storage/app_storage_directory_mapper.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/app_device_logic_private.h"
#include "widgets/device_list/record_cache_scan.h"
#include "widgets/services/device_video_sync_service.h"

namespace widgets {
namespace record_day_summary {

// An NVR month read this long ago is read again.
constexpr std::chrono::seconds kNvrSummaryFresh{300};

// Keeps "no entry" ("null") apart from "entry without days" ("[]") in the log.
std::string listText(const std::vector<std::string>* days) {
  if (days == nullptr) return "null";
  std::string text = "[";
  for (size_t i = 0; i < days->size(); ++i) text += (i ? ", " : "") + (*days)[i];
  return text + "]";
}

}  // namespace record_day_summary

std::string AppDeviceLogic::yyyymmdd(const QDateTime& date) { return core::dayText(date.date()); }

void AppDeviceLogic::setRecordPresence(const std::string& id, int code) {
  // Without a registered sync service the code is dropped, and callers are not told.
  if (auto* sync = core::tryFind<DeviceVideoSyncService>()) sync->deviceHasRecordFile.put(id, code);
}

// The two flags choose one of four sources. Cloud days that are not local come back as stored,
// even when empty; the other three hold day texts that are parsed and sorted here.
std::optional<AppDeviceLogic::DateList> AppDeviceLogic::getRecordTypeSearchDate(const std::string& id, bool local,
                                                                               bool cloud) const {
  const auto& s = state();
  if (cloud && !local) {
    const auto* days = s.existDateSourceCloud.find(id);
    return days ? std::optional<DateList>(*days) : std::nullopt;
  }
  // Cloud without local has already returned, so "not local" here means the listDates map.
  const DayTextMap& map = !local ? s.listDates : cloud ? s.listCloudDatesLocal : s.listDatesLocal;
  const auto found = map.find(id);
  const std::vector<std::string>* days = found == map.end() ? nullptr : &found->second;
  KQLog::file("TF录像摘要 : " + id + "  listDates：" + record_day_summary::listText(days), "TF Summary");
  // An absent entry and an empty one both become none.
  if (days == nullptr || days->empty()) return std::nullopt;
  DateList dates;
  for (const auto& text : *days) {
    // Text that is no valid day is skipped, so the result can be present and yet empty.
    if (const auto date = core::dateOfDayText(text)) dates.emplace_back(*date, QTime(0, 0));
  }
  // Cached days arrive in folder listing order, so the order has to be made here.
  std::sort(dates.begin(), dates.end());
  return dates;
}

QCoro::Task<void> AppDeviceLogic::updateAllRecordTypeSearchDate() {
  auto self = core::guard(this);
  // A copy, since the device list may change while a device is being waited for. Devices are taken
  // one after another.
  const ModelList devices = state().devices.value();
  for (const auto& device : devices) {
    co_await updateRecordTypeSearchDate(device->id);
    CORE_GUARD_OR_RETURN(self);
  }
}

// Finds the NVR's desktop entry by its own device id and summarises its channels in sequence. An
// NVR without an entry is left alone.
QCoro::Task<void> AppDeviceLogic::updateRecordTypeSearchDateNvrSummary(std::string nvrId) {
  auto self = core::guard(this);
  DesktopPtr entry;
  for (const auto& candidate : state().desktopDevices.value()) {
    if (candidate->ownDevice().id == nvrId) {
      entry = candidate;
      break;
    }
  }
  if (!entry) co_return;
  // Channels the NVR listed after its entry was built (a first sign-in) take their
  // slots now; otherwise they would never be summarised.
  if (const auto held = channelModelMap(); held.contains(nvrId)) _fillNvrChannelSlots(*entry, held.at(nvrId));
  // Copied after the slots are filled, so new channels are included and a change to the entry
  // during a wait cannot upset the loop.
  const auto channels = entry->nvrList;
  for (const auto& channel : channels) {
    if (!channel) continue;
    (void)co_await updateRecordTypeSearchDateChildNvrSummary(channel, false);
    CORE_GUARD_OR_RETURN(self);
  }
}

// Wakes the channel, gets the selected month's days from the kept summary or the NVR, then
// publishes them and the presence codes. True means that a presence code was set for the channel;
// false covers a model that is no NVR channel, a destroyed controller and a channel without known
// days.
QCoro::Task<bool> AppDeviceLogic::updateRecordTypeSearchDateChildNvrSummary(ModelPtr channel, bool useCache) {
  auto self = core::guard(this);
  const NvrCompatibleInfo info = getNvrCompatibleInfo(*channel);
  if (!info.isNvr || !info.nvrIndex) co_return false;
  const std::string nvrId = info.mainId;
  const int number = *info.nvrIndex;
  const std::string channelId = info.deviceId;

  auto* provider = core::tryFind<model::IDeviceProvider>();
  if (provider) {
    // The wake-up comes before the month query, and its result is ignored: the query goes out
    // either way.
    if (auto nvr = provider->getDeviceModel(nvrId)) {
      (void)co_await provider->wakeupNVRChn(nvr, number);
      CORE_GUARD_OR_RETURN(self, false);
    }
  }

  const QDateTime selected = state().selectDateLocalPlay.value();
  // The key holds the selected day although the query covers its month, so 3 May and 4 May have
  // separate entries with separate ages.
  const std::string key = channelId + "_" + yyyymmdd(selected);
  auto& s = state();
  std::vector<std::string> days;
  const auto cached = s.nvrChannelSummary.find(key);
  const auto readAt = d_->getNvrRecordSummaryRefreshTime.find(key);
  const bool usable = cached != s.nvrChannelSummary.end() && !cached->second.empty();
  const bool stale = readAt == d_->getNvrRecordSummaryRefreshTime.end() ||
                     core::Clock::instance().preciseNow() - readAt->second > record_day_summary::kNvrSummaryFresh;
  // The iterators are used before the next wait. After it the maps are written by key, since other
  // code may have changed them meanwhile.
  if (useCache && usable && !stale) {
    days = cached->second;
  } else {
    const DateList dates =
        co_await getNvrSummaryMonthDate(nvrId, number, -1, selected.date().month(), selected.date().year());
    CORE_GUARD_OR_RETURN(self, false);
    for (const auto& date : dates) days.push_back(yyyymmdd(date));
    // An empty answer is stored as well, but the usable test above rejects it, so the next call
    // asks again.
    s.nvrChannelSummary[key] = days;
    d_->getNvrRecordSummaryRefreshTime[key] = core::Clock::instance().preciseNow();
  }
  // An empty month leaves the channel's earlier days in place. A channel with days also marks its
  // NVR as having recordings.
  if (!days.empty()) {
    s.listDates[channelId] = days;
    setRecordPresence(nvrId, kRecordPresenceRecordings);
  }
  // The local scan is launched, not awaited, so this method's result does not wait for it to
  // finish.
  core::launch(updateLocalRecordTypeSearchDate(channelId, false), "updateLocalRecordTypeSearchDate");
  const auto code = record_cache::presenceFromDays(s, channelId);
  // With no days in either list the channel's earlier presence code stays as it is.
  if (!code) co_return false;
  setRecordPresence(channelId, *code);
  co_return true;
}

// The query is built from the first of the month. Without a provider the result is an empty list,
// which the caller cannot tell from a month without recordings.
QCoro::Task<AppDeviceLogic::DateList> AppDeviceLogic::getNvrSummaryMonthDate(std::string nvrId, int channel, int mask,
                                                                             int month, int year) {
  auto* records = core::tryFind<model::IRecordFileProvider>();
  if (!records) co_return DateList{};
  co_return co_await records->getRecordMonthDate(std::move(nvrId), channel, mask,
                                                 core::recordMonthQuery(QDate(year, month, 1)));
}

QCoro::Task<core::Result<std::string>> AppDeviceLogic::getRecordLocalDir(bool isCloud) {
  // A reference to the kept path of the chosen kind, so the assignment below fills the state.
  // Nothing is awaited in between.
  auto& kept = isCloud ? state().currentUserCloudRecordDir : state().currentUserRecordDir;
  if (kept) co_return core::Result<std::string>::success(*kept);
  const auto user = platform::UserManager::getInstance().currentUser();
  // Failures are returned without being kept, so a later call tries again.
  if (!user) co_return core::Result<std::string>::failure("no_user", "nobody is signed in");
  // The fixed path, made usable: a folder the user moved elsewhere is reached through it.
  using services::AppStorageDirectoryType;
  const auto folder = services::AppStorageDirectoryMapper::ensureDirectory(
      isCloud ? AppStorageDirectoryType::cloudVideoCache : AppStorageDirectoryType::localVideoCache,
      std::to_string(user->id));
  if (!folder) co_return core::Result<std::string>::failure("storage_folder", folder.error->text());
  kept = *folder.value;
  co_return core::Result<std::string>::success(*kept);
}

// The kept paths are built from the user's id and are returned without looking at the current
// user, so a change of user needs a reset before the next getRecordLocalDir.
void AppDeviceLogic::invalidateRecordLocalDir(bool cloud, bool local) {
  if (local) state().currentUserRecordDir.reset();
  if (cloud) state().currentUserCloudRecordDir.reset();
}

// Scans one id's cache folder and replaces its day list in the map of the kind. An error or an
// absent folder leaves the earlier list in place.
QCoro::Task<void> AppDeviceLogic::updateLocalRecordTypeSearchDate(std::string id, bool cloud) {
  auto self = core::guard(this);
  // The id becomes a folder name below, and one such as ".." or "a/b" would lead out of the cache
  // folder.
  if (!record_cache::isPlainName(id)) {
    KQLog::warn("本地录像缓存扫描跳过: 设备id不能作为文件夹名: " + id, "device");
    co_return;
  }
  const auto dir = co_await getRecordLocalDir(cloud);
  CORE_GUARD_OR_RETURN(self);
  if (!dir.ok()) {
    qWarning().noquote() << "检查文件时发生错误: " << QString::fromStdString(dir.errorMessage);
    co_return;
  }
  const auto days = record_cache::cachedDays(QString::fromStdString(*dir.value), id, cloud);
  if (!days.ok()) {
    qWarning().noquote() << "检查文件时发生错误: " << QString::fromStdString(days.errorMessage);
    co_return;
  }
  // No device folder keeps the old entry, whereas a folder without recordings goes on and stores
  // an empty list.
  if (!*days.value) co_return;
  (cloud ? state().listCloudDatesLocal : state().listDatesLocal)[id] = **days.value;
}

std::string AppDeviceLogic::_recordCacheFileName(const std::string& path) { return record_cache::lastComponent(path); }

std::string AppDeviceLogic::_recordCacheMatchName(const std::string& name) { return record_cache::withoutKq(name); }

// Turns a recording's name or path into the full path of its cached copy. Every failure comes back
// as none, so callers cannot tell an error from a file that is not cached.
QCoro::Task<std::optional<std::string>> AppDeviceLogic::checkRecordFileLocalExists(std::string name, std::string id,
                                                                                   bool isCloud) {
  if (name.size() < 8) co_return std::nullopt;
  auto self = core::guard(this);
  const auto dir = co_await getRecordLocalDir(isCloud);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  if (!dir.ok()) co_return std::nullopt;
  const std::string file = _recordCacheFileName(name);
  // Checked again on the last component, whose first eight characters name the day folder:
  // "a/b/1.mp4" passes the first length test but leaves just "1.mp4".
  if (file.size() < 8) co_return std::nullopt;
  if (!record_cache::isPlainName(id) || !record_cache::isPlainName(file)) {
    KQLog::warn("本地录像缓存查找跳过: 不能作为文件名: did=" + id + ", name=" + file, "device");
    co_return std::nullopt;
  }
  const auto found = record_cache::findCachedFile(QString::fromStdString(*dir.value), id, file);
  if (!found.ok()) {
    KQLog::file("检查本地录像缓存文件失败: " + name + ", did=" + id + ", err=" + found.errorMessage, "device");
    co_return std::nullopt;
  }
  // The result wraps an optional: ok with none inside means that the search worked and found
  // nothing.
  if (!*found.value) co_return std::nullopt;
  co_return (*found.value)->toStdString();
}

}  // namespace widgets
