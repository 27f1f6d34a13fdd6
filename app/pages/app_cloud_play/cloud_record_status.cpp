/*
 * Decides what to ask the cloud about a device and how to present what it holds. The device's
 * marks open or close the requests, event messages are merged into the AOV records, and the
 * messages or timeline entries are then ranked into one status together with what is already
 * known. Day checks are looked up by the text of cloudDayKey. Only
 * updateCalendarCloudMarkVisibility changes the tab's state; the other functions just return a
 * result.
 */
#include "pages/app_cloud_play/cloud_record_status.h"

#include <algorithm>

#include "model/records/aov_time_line_model.h"
#include "model/records/cloud_video_group_model.h"
#include "model/records/message_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_state.h"
#include "pages/app_cloud_play/cloud_message_detail.h"

namespace pages::cloud_play {

std::string cloudDayKey(const QDate& day) {
  // Days are matched as text, so stored checks must use this very form: "2024-03-05" would not be
  // found under "2024-3-5".
  return std::to_string(day.year()) + "-" + std::to_string(day.month()) + "-" + std::to_string(day.day());
}

bool shouldProbeUniteAovCloud(const model::DeviceModel* device) {
  // Any known unite mark ends the probing, even one other than 1.
  if (!device || device->uniteCloud.value().has_value()) return false;
  // A capability that is not known yet counts as absent.
  return device->isSupportLowPower.value().value_or(false) || device->isSupportSIMCard.value().value_or(false);
}

bool shouldRequestCloudMessageTimeline(const model::DeviceModel* device, std::optional<int> status,
                                       bool hasMessageSummaryDays) {
  // These two come before the device is looked at, so they also hold for a null device.
  if (status == kCloudStatusImageOnly || hasMessageSummaryDays) return true;
  // An unknown device is asked for here, while aovCloudBranchApplies turns it down unless the
  // timeline is supported.
  if (!device) return true;
  if (device->isSupportLowPower.value().value_or(false) || device->uniteCloud.value() == 1 ||
      shouldProbeUniteAovCloud(device))
    return true;
  return !device->is4GDataFlowBind.value();
}

bool aovCloudBranchApplies(const model::DeviceModel* device, bool supportsTimeline) {
  if (supportsTimeline) return true;
  if (!device) return false;
  return device->isSupportLowPower.value().value_or(false) || device->uniteCloud.value() == 1 ||
         shouldProbeUniteAovCloud(device);
}

int64_t messageSortTime(const model::MessageModel& message) {
  if (message.aovTimeLineModel) return message.aovTimeLineModel->startTime;
  return message.dateTime.toSecsSinceEpoch();
}

Messages mergeAovCloudEventMessages(Messages records, const Messages& events) {
  // Without events the records come back untouched: not sorted, and null entries still in place.
  if (events.empty()) return records;
  for (const auto& event : events) {
    if (!event) continue;
    const bool eventImageOnly = isPreviewOnlyTimelineMessage(*event);
    // Matching within one kind keeps a picture-only event from replacing a playable record of the
    // same key.
    const auto sameKind = [&](const auto& item) { return item && isPreviewOnlyTimelineMessage(*item) == eventImageOnly; };
    // The whole list is searched by key before time is tried, so a later record with the same key
    // wins over an earlier one of the same moment.
    auto at = std::find_if(records.begin(), records.end(),
                           [&](const auto& item) { return sameKind(item) && item->key == event->key; });
    if (at == records.end()) {
      const int64_t ms = event->dateTime.toMSecsSinceEpoch();
      // This compares message times in milliseconds, not the sort time, which is in seconds and
      // may be the AOV record's start.
      at = std::find_if(records.begin(), records.end(),
                        [&](const auto& item) { return sameKind(item) && item->dateTime.toMSecsSinceEpoch() == ms; });
    }
    // Added events join the list that later events are matched against, so of two events with the
    // same key and kind the last remains.
    if (at != records.end())
      *at = event;
    else
      records.push_back(event);
  }
  // Nulls must go before the sort, whose comparison dereferences both sides. The stable sort then
  // keeps records of the same second in their order.
  records.erase(std::remove(records.begin(), records.end(), nullptr), records.end());
  std::stable_sort(records.begin(), records.end(),
                   [](const auto& a, const auto& b) { return messageSortTime(*a) < messageSortTime(*b); });
  return records;
}

bool isCloudLocalTimelineFile(const widgets::RecordFileTimeline& entry) {
  // The entry can hold a null pointer, which counts as not local.
  if (const auto* group = std::get_if<std::shared_ptr<model::CloudVideoGroupModel>>(&entry.usrData))
    return *group && (*group)->deviceId == kCloudLocalFileDeviceId;
  if (const auto* message = std::get_if<std::shared_ptr<model::MessageModel>>(&entry.usrData))
    return *message && (*message)->deviceId == kCloudLocalFileDeviceId;
  return false;
}

namespace {

bool anyPlayable(const Messages& messages) {
  return std::any_of(messages.begin(), messages.end(),
                     [](const auto& m) { return m && messageCanAttemptVideoPlayback(*m); });
}

bool anyImageOnly(const Messages& messages) {
  return std::any_of(messages.begin(), messages.end(),
                     [](const auto& m) { return m && isPreviewOnlyTimelineMessage(*m); });
}

}  // namespace

int cloudRecordStatusFromMessages(const Messages& messages, CloudDataOfDevice known) {
  // The first match wins: playable data outranks cached days, and cached days outrank pictures.
  if (anyPlayable(messages) || known.hasTraditionalCloudData) return kCloudStatusPlayable;
  if (known.hasCachedDays) return kCloudStatusCachedOnly;
  if (anyImageOnly(messages)) return kCloudStatusImageOnly;
  return kCloudStatusNothing;
}

int cloudRecordStatusFromTimeline(const Timeline& entries, const Messages& allMessages, CloudDataOfDevice known) {
  // Local copies are left out, since they show only what is cached, not what the cloud can play.
  const auto playableEntry = [](const auto& e) { return !e.previewOnly && !isCloudLocalTimelineFile(e); };
  if (std::any_of(entries.begin(), entries.end(), playableEntry) || anyPlayable(allMessages) ||
      known.hasTraditionalCloudData)
    return kCloudStatusPlayable;
  // Playable index entries have already returned above, so a video entry found here is a local
  // copy. One such entry alone gives 3; an index video beside it gives 2.
  const bool anyVideoEntry = std::any_of(entries.begin(), entries.end(), [](const auto& e) { return !e.previewOnly; });
  if (anyVideoEntry || known.hasCachedDays) return kCloudStatusCachedOnly;
  const bool anyImageEntry = std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.previewOnly; });
  if (anyImageEntry || anyImageOnly(allMessages)) return kCloudStatusImageOnly;
  return kCloudStatusNothing;
}

bool hasTraditionalCloudData(
    const std::vector<QDateTime>& summaryDays, const std::map<std::string, bool>* validation,
    const std::map<std::string, std::vector<std::shared_ptr<model::CloudVideoGroupModel>>>* groupDays) {
  for (const auto& day : summaryDays) {
    if (!validation) return true;
    const auto found = validation->find(cloudDayKey(day.toLocalTime().date()));
    // A day not checked yet counts as data; only a stored false rules it out. With 2024-3-5 false
    // and 2024-3-6 unchecked the answer is true.
    if (found == validation->end() || found->second) return true;
  }
  if (!groupDays) return false;
  // A day kept with an empty group list does not count.
  return std::any_of(groupDays->begin(), groupDays->end(), [](const auto& day) { return !day.second.empty(); });
}

bool hasUnverifiedMessageSummary(const std::vector<QDateTime>& summaryDays,
                                 const std::map<std::string, bool>* validation) {
  return std::any_of(summaryDays.begin(), summaryDays.end(), [&](const QDateTime& day) {
    // Here any stored result settles the day, false as well as true; without a map each summary
    // day is unchecked.
    return !validation || !validation->count(cloudDayKey(day.toLocalTime().date()));
  });
}

void updateCalendarCloudMarkVisibility(AppCloudPlayState& state, const std::string& deviceId,
                                       const std::string& dayKey, bool visible) {
  // Stored before the early returns below, so the result is kept even when the mark does not
  // change.
  state.cloudDateValidationResults[deviceId][dayKey] = visible;
  const auto* held = state.hiddenCloudDateToDeviceMap.find(dayKey);
  // The list is edited as a copy and handed back through put or remove, never changed in place
  // through the found pointer.
  std::vector<std::string> hidden = held ? *held : std::vector<std::string>{};
  const auto at = std::find(hidden.begin(), hidden.end(), deviceId);
  if (visible) {
    if (at == hidden.end()) return;
    hidden.erase(at);
    // The last device to leave takes the day's entry with it, so no empty list stays behind:
    // hiding A and B and then showing both removes the key.
    if (hidden.empty())
      state.hiddenCloudDateToDeviceMap.remove(dayKey);
    else
      state.hiddenCloudDateToDeviceMap.put(dayKey, std::move(hidden));
    return;
  }
  // A device already hidden is not added again; the single erase above relies on it being listed
  // once.
  if (at != hidden.end()) return;
  hidden.push_back(deviceId);
  state.hiddenCloudDateToDeviceMap.put(dayKey, std::move(hidden));
}

}  // namespace pages::cloud_play
