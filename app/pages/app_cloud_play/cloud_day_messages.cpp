/*
 * Gathers one day of a device's cloud messages in three layers. The inner request takes the day's
 * event messages and adds held picture-only ones, the middle one fetches AOV records and merges
 * those events in, and the outer one keeps the merged list per device and day. The outer layer
 * also rebuilds the device's record times after a non-empty fetch. These are coroutines, so their
 * arguments are taken by value, and the raw pointers in the sources must stay valid until the task
 * ends.
 */
#include "pages/app_cloud_play/cloud_day_messages.h"

#include <algorithm>
#include <set>

#include "logging/kq_log.h"
#include "model/interface/i_message_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/records/message_model.h"
#include "model/view_model/device_model.h"
#include "model/records/aov_time_line_model.h"
#include "pages/app_cloud_play/app_cloud_play_state.h"
#include "pages/app_cloud_play/cloud_message_detail.h"
#include "widgets/device_list/app_device_state.h"

namespace pages::cloud_play {

namespace {

QString isoDay(const QDate& day) { return QDateTime(day, QTime(0, 0)).toString(Qt::ISODate); }

// Both marks go together: uniteCloud 1 makes later requests ask the unite branch first, and
// supportTimeLine feeds the test of whether the AOV branch applies.
void markDeviceAsUniteCloud(model::DeviceModel& device, widgets::AppDeviceState* deviceState) {
  device.uniteCloud.set(int64_t{1});
  if (deviceState) deviceState->supportTimeLine.put(device.id, true);
}

constexpr std::string_view kCloudTag = "Cloud";

// The log lines are written outside the coroutines (GCC mishandles string literals in
// coroutine bodies).
void logMergedEvents(const std::string& deviceId, const QDate& day, size_t fromCloud, int found, int added,
                     size_t total) {
  KQLog::file("AOV云存合并事件短视频列表: " + deviceId + " " + isoDay(day).toStdString() + " v2:" +
                  std::to_string(fromCloud) + " rawPreview:" + std::to_string(found) +
                  " addedPreview:" + std::to_string(added) + " total:" + std::to_string(total),
              kCloudTag);
}

void logTryingUnite(const std::string& deviceId, const QDate& day) {
  KQLog::file("AOV云存单日列表为空，尝试Unite云存分支: " + deviceId + " " + isoDay(day).toStdString(), kCloudTag);
}

void logUniteFound(const std::string& deviceId) {
  KQLog::file("AOV云存命中Unite分支，已回写uniteCloud标记: " + deviceId, kCloudTag);
}

}  // namespace

QCoro::Task<Messages> requestCloudEventMessagesOneDay(CloudDayMessageSources sources, std::string deviceId, QDate day) {
  Messages list;
  if (sources.messages) {
    // The day's first and last millisecond: a day of 23 or 25 hours ends at the next midnight.
    const int64_t start = day.startOfDay().toMSecsSinceEpoch();
    const int64_t end = day.addDays(1).startOfDay().toMSecsSinceEpoch() - 1;
    std::vector<std::shared_ptr<model::MessageDeviceFilter>> devices;
    devices.push_back(std::make_shared<model::MessageDeviceFilter>(deviceId));
    list = co_await sources.messages->getMessagesV2(std::move(devices), {}, end, start);
  }
  const size_t fromCloud = list.size();
  std::set<std::string> keys;
  for (const auto& message : list)
    if (message) keys.insert(messageTimelineMergeKey(*message));
  int found = 0, added = 0;
  if (sources.heldMessages) {
    for (const auto& message : sources.heldMessages()) {
      // The day is compared in local time, as the bounds above are, so a message near midnight
      // falls on the same day in both.
      if (!message || message->deviceId != deviceId || message->dateTime.toLocalTime().date() != day) continue;
      if (!isPreviewOnlyTimelineMessage(*message)) continue;
      ++found;
      // The set also takes the keys of held messages, so two held copies add one entry; with three
      // different previews, one of them in the cloud's answer, found is 3 and added 2.
      if (!keys.insert(messageTimelineMergeKey(*message)).second) continue;
      list.push_back(message);
      ++added;
    }
  }
  if (!list.empty()) logMergedEvents(deviceId, day, fromCloud, found, added, list.size());
  co_return list;
}

QCoro::Task<Messages> requestAovCloudVideoOneDayWithUniteFallback(CloudDayMessageSources sources, std::string deviceId,
                                                                  QDate day, int cycleDays,
                                                                  std::shared_ptr<model::DeviceModel> device) {
  const bool unite = device && device->uniteCloud.value() == 1;
  const bool probe = shouldProbeUniteAovCloud(device.get());
  // A device missing from the map counts as one without timeline support.
  const bool supportsTimeline = sources.deviceState && sources.deviceState->supportTimeLine.find(deviceId) &&
                                *sources.deviceState->supportTimeLine.find(deviceId);
  Messages records;
  if (sources.aov && aovCloudBranchApplies(device.get(), supportsTimeline)) {
    const QDateTime midnight(day, QTime(0, 0));
    records = co_await sources.aov->requestAovVideoOneDay(deviceId, midnight, cycleDays, unite);
    if (records.empty() && probe) {
      logTryingUnite(deviceId, day);
      // The second ask uses 7 instead of the caller's cycleDays. Only a non-empty answer marks the
      // device, so an empty day proves nothing and leaves its mark as it was.
      auto second = co_await sources.aov->requestAovVideoOneDay(deviceId, midnight, 7, true);
      if (!second.empty() && device) {
        markDeviceAsUniteCloud(*device, sources.deviceState);
        logUniteFound(deviceId);
        records = std::move(second);
      }
    }
  }
  // Events are asked for even when no AOV record was found, so such a day can still have a list.
  const auto events = co_await requestCloudEventMessagesOneDay(sources, deviceId, day);
  co_return mergeAovCloudEventMessages(std::move(records), events);
}

namespace {

// The device's AOV records of every kept day, sorted by start.
Messages keptAovRecords(const std::map<std::string, Messages>& days) {
  // Event messages without an aovTimeLineModel drop out here, though the kept lists hold them.
  Messages records;
  for (const auto& [key, messages] : days)
    for (const auto& message : messages)
      if (message && message->aovTimeLineModel) records.push_back(message);
  std::stable_sort(records.begin(), records.end(),
                   [](const auto& a, const auto& b) { return messageSortTime(*a) < messageSortTime(*b); });
  return records;
}

}  // namespace

QCoro::Task<Messages> dealGetAovCloudVideoOneDay(std::shared_ptr<AppCloudPlayState> state,
                                                 CloudDayMessageSources sources, std::string deviceId, QDate day,
                                                 int cycleDays, bool force, std::shared_ptr<model::DeviceModel> device,
                                                 std::function<void(const Messages&)> onFound) {
  const std::string key = deviceId + "-" + cloudDayKey(day);
  state->filterMessageMap[deviceId];
  Messages list;
  bool fresh = false;
  const auto& kept = state->filterMessageMap[deviceId];
  if (force || !kept.count(key)) {
    list = co_await requestAovCloudVideoOneDayWithUniteFallback(sources, deviceId, day, cycleDays, device);
    // A forced fetch that comes back empty returns an empty list but leaves the list kept earlier
    // for that day in place.
    if (!list.empty()) {
      state->filterMessageMap[deviceId][key] = list;
      fresh = true;
    }
  } else {
    list = kept.at(key);
  }
  // Runs for a kept list as well as a fetched one, and before the record times below are renewed.
  if (!list.empty() && onFound) onFound(list);
  if (!state->cloudMessageTimeLoading.contains(deviceId)) state->cloudMessageTimeLoading.put(deviceId, false);
  if (fresh) {
    state->allMessageRecordTimes.put(deviceId, {});
    // Built again from the kept days rather than appended, so fetching a day twice does not list
    // its records twice.
    state->allMessageRecordTimes.put(deviceId, keptAovRecords(state->filterMessageMap[deviceId]));
  }
  co_return list;
}

}  // namespace pages::cloud_play
