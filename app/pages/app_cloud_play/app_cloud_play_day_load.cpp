// The cloud playback controller's day timelines: fetching a device's day from the cloud
// index, the AOV records and the event messages, building its entries with the copies
// cached on disk, checking a summary day, and the category filter.
#include <QDebug>
#include <QFileInfo>
#include <algorithm>

#include "core/clock.h"
#include "core/coro.h"
#include "core/day_text.h"
#include "core/service_locator.h"
#include "model/interface/i_message_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/providers/messages/message_provider.h"
#include "model/records/small_feature_models.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_day_messages.h"
#include "pages/app_cloud_play/cloud_message_detail.h"
#include "pages/app_cloud_play/cloud_timeline_entries.h"
#include "player_binding/app_player_desktop.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace app_cloud_play_day_load {

constexpr int kDefaultAovCycleDays = 7;

// The device's AOV retention in days; 7 without AOV information or a number.
int aovCycleDays(const model::DeviceModel& device) {
  const auto& aov = device.aovInfo.value();
  if (!aov || !aov->cycleDays) return kDefaultAovCycleDays;
  bool ok = false;
  const int cycle = QString::fromStdString(*aov->cycleDays).trimmed().toInt(&ok);
  return ok ? cycle : kDefaultAovCycleDays;
}

bool listsDevice(const std::vector<std::string>* ids, const std::string& deviceId) {
  return ids && std::find(ids->begin(), ids->end(), deviceId) != ids->end();
}

bool hasDayOf(const std::vector<QDateTime>* days, const QDate& day) {
  return days && std::any_of(days->begin(), days->end(), [&](const QDateTime& d) { return d.toLocalTime().date() == day; });
}

bool holdsAnything(const cloud_play::Messages& messages, size_t groups) {
  if (groups > 0) return true;
  return std::any_of(messages.begin(), messages.end(), [](const auto& message) {
    return message && (cloud_play::messageCanAttemptVideoPlayback(*message) ||
                       cloud_play::isPreviewOnlyTimelineMessage(*message));
  });
}

std::string countLine(size_t visible, size_t all) {
  return "Cloud file 条数=" + std::to_string(visible) + "/" + std::to_string(all);
}

}  // namespace app_cloud_play_day_load

using namespace app_cloud_play_day_load;

bool AppCloudPlayLogic::isToday(const QDate& day) { return core::Clock::instance().now().date() == day; }

std::shared_ptr<model::DeviceModel> AppCloudPlayLogic::listedDevice(const std::string& deviceId) const {
  for (const auto& device : deviceLogic.state().devices.value())
    if (device && device->id == deviceId) return device;
  return nullptr;
}

cloud_play::CloudDayMessageSources AppCloudPlayLogic::messageSources() const {
  cloud_play::CloudDayMessageSources sources;
  auto& locator = core::Locator::global();
  sources.aov = locator.tryFind<model::IAovVideoProvider>();
  sources.messages = locator.tryFind<model::IMessageProvider>();
  sources.heldMessages = [] { return *model::MessageProvider::dataSource(); };
  sources.deviceState = &deviceLogic.state();
  return sources;
}

cloud_play::CachedCopies AppCloudPlayLogic::cachedCopies(const std::string& deviceId, const QDate& day) const {
  cloud_play::CachedCopies cache;
  const std::string recordDir = state().recordDir;
  const std::string folder = recordDir + "/" + deviceId + "/" + day.toString("yyyyMMdd").toStdString() + "/";
  cache.cachedPath = [recordDir, folder](std::string fileName) -> QCoro::Task<std::optional<std::string>> {
    if (recordDir.empty() || !QFileInfo(QString::fromStdString(folder + fileName)).isFile()) co_return std::nullopt;
    co_return folder + fileName;
  };
  auto* player = &player_;
  cache.durationAttribute = [player](std::string path) -> QCoro::Task<std::optional<std::string>> {
    const auto read = co_await player->getFileAttribute(std::move(path));
    co_return read.ok() ? *read.value : std::nullopt;
  };
  return cache;
}

QCoro::Task<cloud_play::Messages> AppCloudPlayLogic::dealGetAovCloudVideoOneDay(std::string deviceId, QDate day,
                                                                              int cycleDays, bool force) {
  auto self = core::guard(this);
  auto device = listedDevice(deviceId);
  auto held = stateRx().value();  // the state outlives the controller's close
  auto onFound = [self, deviceId](const cloud_play::Messages& messages) {
    if (!self) return;
    self->sync().deviceHasCloudRecordFile.put(
        deviceId, cloud_play::cloudRecordStatusFromMessages(messages, self->knownCloudData(deviceId)));
  };
  auto list = co_await cloud_play::dealGetAovCloudVideoOneDay(held, messageSources(), deviceId, day, cycleDays, force,
                                                              device, onFound);
  co_return list;
}

void AppCloudPlayLogic::_clearCloudReplayTimelineCache(const std::string& deviceId, const QDate& day) {
  const std::string key = core::dayKey(deviceId, day);
  auto& groups = deviceLogic.state().filterMap;
  if (auto found = groups.find(deviceId); found != groups.end()) found->second.erase(key);
  if (auto found = state().filterMessageMap.find(deviceId); found != state().filterMessageMap.end())
    found->second.erase(key);
  state().allTimelineRecordings.put(deviceId, {});
  state().timelineRecordings.put(deviceId, {});
}

bool AppCloudPlayLogic::mayUseUniteBranch(const model::DeviceModel& device, bool messageSources) const {
  return !(messageSources && (device.uniteCloud.value() == 1 || cloud_play::shouldProbeUniteAovCloud(&device)));
}

QCoro::Task<void> AppCloudPlayLogic::updateSingleDeviceCloudRecordings(std::shared_ptr<model::DeviceModel> device,
                                                                       QDate day, bool forceRefresh) {
  if (!device) co_return;
  auto self = core::guard(this);
  const std::string id = device->id;
  state().deviceLoadingStates.put(id, true);
  try {
    const bool force = forceRefresh || isToday(day);
    if (force) _clearCloudReplayTimelineCache(id, day);
    const bool selected = isDeviceSelected(id);
    const bool messageSources = selected && shouldRequestCloudMessageTimeline(*device);
    const bool allowUnite = mayUseUniteBranch(*device, messageSources);
    const bool groupSource =
        selected && (forceRefresh || hasDayOf(deviceLogic.state().existDateSourceCloud.find(id), day) ||
                     listsDevice(state().dateToDeviceMap.find(cloud_play::cloudDayKey(day)), id));
    if (messageSources) {
      const int cycle = aovCycleDays(*device);
      const auto messages = co_await dealGetAovCloudVideoOneDay(id, day, cycle, force);
      (void)messages;
      CORE_GUARD_OR_RETURN(self);
    }
    if (groupSource && !device->isSupportLowPower.value().value_or(false)) {
      const auto groups = co_await deviceLogic.dealGetCloudVideoOneDay(device, day.startOfDay(), force, allowUnite);
      (void)groups;
      CORE_GUARD_OR_RETURN(self);
      // A recording of the day before may run into the day: that day's list (kept once
      // loaded) gives its part.
      const QDate before = day.addDays(-1);
      if (hasDayOf(deviceLogic.state().existDateSourceCloud.find(id), before)) {
        const auto earlier = co_await deviceLogic.dealGetCloudVideoOneDay(device, before.startOfDay(), false, allowUnite);
        (void)earlier;
        CORE_GUARD_OR_RETURN(self);
      }
    }
    co_await generateCloudRecordTimelineFiles(device, day);
    CORE_GUARD_OR_RETURN(self);
    state().replayFileListLoadedAt[core::dayKey(id, day)] = core::Clock::instance().now();
  } catch (...) {
    if (self) state().deviceLoadingStates.put(id, false);
    throw;
  }
  state().deviceLoadingStates.put(id, false);
}

QCoro::Task<void> AppCloudPlayLogic::generateCloudRecordTimelineFiles(std::shared_ptr<model::DeviceModel> device,
                                                                      QDate day) {
  if (!device) co_return;
  auto self = core::guard(this);
  const std::string id = device->id;
  const std::string key = core::dayKey(id, day);
  const bool lowPower = device->isSupportLowPower.value().value_or(false);
  std::optional<cloud_play::Messages> messages;
  if (const auto found = state().filterMessageMap.find(id); found != state().filterMessageMap.end())
    if (const auto list = found->second.find(key); list != found->second.end()) messages = list->second;
  std::optional<widgets::AppDeviceLogic::CloudGroups> groups;
  widgets::AppDeviceLogic::CloudGroups groupsBefore;
  const auto& groupDays = deviceLogic.state().filterMap;
  if (const auto found = groupDays.find(id); found != groupDays.end()) {
    if (const auto list = found->second.find(key); list != found->second.end()) groups = list->second;
    if (const auto list = found->second.find(core::dayKey(id, day.addDays(-1))); list != found->second.end())
      groupsBefore = list->second;
  }
  const bool dayHasMessages = messages && !messages->empty();
  const auto cache = cachedCopies(id, day);

  cloud_play::Timeline entries;
  if (!lowPower && (groups || !groupsBefore.empty())) {
    entries = co_await cloud_play::groupTimelineEntries(groups.value_or(widgets::AppDeviceLogic::CloudGroups{}), day,
                                                        cache, groupsBefore);
    CORE_GUARD_OR_RETURN(self);
  }
  if (messages && (lowPower || dayHasMessages)) {
    const auto messageEntries = co_await cloud_play::messageTimelineEntries(*messages, day, cache);
    CORE_GUARD_OR_RETURN(self);
    entries = lowPower ? messageEntries : cloud_play::mergeTimelineFiles(entries, messageEntries);
  }
  const bool indexHoldsAnything = !entries.empty();
  const QString folder = state().recordDir.empty()
                             ? QString()
                             : QString::fromStdString(state().recordDir + "/" + id + "/") + day.toString("yyyyMMdd");
  if (!folder.isEmpty()) {
    entries = co_await cloud_play::getCloudLocalFiles(folder, std::move(entries), lowPower, dayHasMessages, cache);
    CORE_GUARD_OR_RETURN(self);
  }
  cloud_play::updateCalendarCloudMarkVisibility(state(), id, cloud_play::cloudDayKey(day), indexHoldsAnything);
  auto shown = cloud_play::filterTimeline(entries, state().cloudReplayVisibleCategories.value(),
                                          state().showImageMessageTimeline.value());
  const size_t all = entries.size();
  const size_t visible = shown.size();
  state().allTimelineRecordings.put(id, std::move(entries));
  state().timelineRecordings.put(id, std::move(shown));
  refreshCloudRecordStatusFromLoadedData(id);
  qInfo().noquote() << QString::fromStdString(countLine(visible, all));
}

QCoro::Task<bool> AppCloudPlayLogic::validateCloudSummaryDate(std::shared_ptr<model::DeviceModel> device, QDate day) {
  if (!device) co_return false;
  auto self = core::guard(this);
  const std::string id = device->id;
  const std::string key = core::dayKey(id, day);
  auto& groupDays = deviceLogic.state().filterMap;
  if (auto found = groupDays.find(id); found != groupDays.end()) found->second.erase(key);
  if (auto found = state().filterMessageMap.find(id); found != state().filterMessageMap.end()) found->second.erase(key);
  const bool messageSources = shouldRequestCloudMessageTimeline(*device);
  cloud_play::Messages messages;
  if (messageSources) {
    const int cycle = aovCycleDays(*device);
    messages = co_await dealGetAovCloudVideoOneDay(id, day, cycle, true);
    CORE_GUARD_OR_RETURN(self, false);
  }
  size_t groups = 0;
  if (!device->isSupportLowPower.value().value_or(false)) {
    const bool allowUnite = mayUseUniteBranch(*device, messageSources);
    const auto found = co_await deviceLogic.dealGetCloudVideoOneDay(device, day.startOfDay(), true, allowUnite);
    groups = found.size();
    CORE_GUARD_OR_RETURN(self, false);
  }
  const bool holds = holdsAnything(messages, groups);
  cloud_play::updateCalendarCloudMarkVisibility(state(), id, cloud_play::cloudDayKey(day), holds);
  co_return holds;
}

void AppCloudPlayLogic::refreshAllDeviceCloudRecordings() {
  const auto devices = state().selectedDevices.value();
  if (devices.empty()) return;
  const QDate day = state().selectDate.value().date();
  const auto* localDevices = state().dateToDeviceMapLocal.find(cloud_play::cloudDayKey(day));
  for (const auto& device : devices) {
    if (!device) continue;
    const bool nothingToLoad = !shouldRequestCloudMessageTimeline(*device) &&
                               !hasDayOf(deviceLogic.state().existDateSourceCloud.find(device->id), day) &&
                               !listsDevice(localDevices, device->id);
    if (nothingToLoad) {
      state().allTimelineRecordings.put(device->id, {});
      state().timelineRecordings.put(device->id, {});
      continue;
    }
    core::launch(updateSingleDeviceCloudRecordings(device, day), "cloud day load");
  }
}

bool AppCloudPlayLogic::isCloudReplayCategoryVisible(int category) const {
  return cloud_play::isCategoryVisible(state().cloudReplayVisibleCategories.value(),
                                       state().showImageMessageTimeline.value(), category);
}

void AppCloudPlayLogic::toggleCloudReplayCategory(int category) {
  if (category == cloud_play::kCategoryImageOnly) {
    setImageMessageTimelineVisible(!state().showImageMessageTimeline.value());
    return;
  }
  state().cloudReplayVisibleCategories.set(cloud_play::toggledCategories(
      state().cloudReplayVisibleCategories.value(), state().showImageMessageTimeline.value(), category));
  _applyCloudReplayTimelineFilter();
}

void AppCloudPlayLogic::setImageMessageTimelineVisible(bool visible) {
  if (state().showImageMessageTimeline.value() == visible) return;
  state().showImageMessageTimeline.set(visible);
  state().cloudReplayVisibleCategories.set(
      cloud_play::categoriesWithImageMessages(state().cloudReplayVisibleCategories.value(), visible));
  _applyCloudReplayTimelineFilter();
}

void AppCloudPlayLogic::_applyCloudReplayTimelineFilter() {
  const auto& visible = state().cloudReplayVisibleCategories.value();
  const bool images = state().showImageMessageTimeline.value();
  const auto& all = state().allTimelineRecordings.value();
  state().timelineRecordings.update([&](auto& shown) {
    for (const auto& [deviceId, entries] : all) shown[deviceId] = cloud_play::filterTimeline(entries, visible, images);
  });
}

}  // namespace pages
