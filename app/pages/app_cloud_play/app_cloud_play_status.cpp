// The cloud playback controller's view of what the cloud holds for a device: the
// message timeline rule and the device list's cloud record status.
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "model/view_model/device_model.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

namespace {

// An unknown device gives the shared empty vector, which is static so that the returned reference
// stays valid after the call.
const std::vector<QDateTime>& daysOf(const core::RxMap<std::string, std::vector<QDateTime>>& days,
                                     const std::string& deviceId) {
  static const std::vector<QDateTime> none;
  const auto* found = days.find(deviceId);
  return found ? *found : none;
}

// Null means the key is absent, which callers can tell apart from an entry that is present but
// empty. The pointer leads into the map itself, so use it before that entry can be erased.
template <typename Map>
const typename Map::mapped_type* entryOf(const Map& map, const std::string& key) {
  const auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

}  // namespace

bool AppCloudPlayLogic::shouldRequestCloudMessageTimeline(const model::DeviceModel& device) const {
  // A device without an entry is passed on as nullopt, so a status not yet stored stays distinct
  // from a stored 0.
  const int* status = sync().deviceHasCloudRecordFile.find(device.id);
  const bool summaryDays = !daysOf(deviceLogic.state().messageDateSourceCloud, device.id).empty();
  return cloud_play::shouldRequestCloudMessageTimeline(&device, status ? std::optional<int>(*status) : std::nullopt,
                                                       summaryDays);
}

bool AppCloudPlayLogic::hasUnverifiedMessageSummary(const std::string& deviceId) const {
  return cloud_play::hasUnverifiedMessageSummary(daysOf(deviceLogic.state().messageDateSourceCloud, deviceId),
                                                 entryOf(state().cloudDateValidationResults, deviceId));
}

// Gathers the evidence that doesn't come from the loaded timeline, for
// refreshCloudRecordStatusFromLoadedData to weigh beside it.
cloud_play::CloudDataOfDevice AppCloudPlayLogic::knownCloudData(const std::string& deviceId) const {
  const auto& devices = deviceLogic.state();
  cloud_play::CloudDataOfDevice known;
  known.hasTraditionalCloudData = cloud_play::hasTraditionalCloudData(
      daysOf(devices.traditionalExistDateSourceCloud, deviceId), entryOf(state().cloudDateValidationResults, deviceId),
      entryOf(devices.filterMap, deviceId));
  const auto* cachedDays = entryOf(devices.listCloudDatesLocal, deviceId);
  // A device listed with no days counts as having none cached.
  known.hasCachedDays = cachedDays && !cachedDays->empty();
  return known;
}

// Recomputes the status from what is already in memory and requests nothing itself. It reads
// allTimelineRecordings rather than timelineRecordings, so hiding a category does not change the
// result.
void AppCloudPlayLogic::refreshCloudRecordStatusFromLoadedData(const std::string& deviceId) {
  const auto* entries = state().allTimelineRecordings.find(deviceId);
  cloud_play::Messages messages;
  // The messages are held per device-day key; the rule takes one flat list, so all days of the
  // device are joined in key order.
  if (const auto* days = entryOf(state().filterMessageMap, deviceId))
    for (const auto& [key, list] : *days) messages.insert(messages.end(), list.begin(), list.end());
  const int status = cloud_play::cloudRecordStatusFromTimeline(entries ? *entries : cloud_play::Timeline{}, messages,
                                                               knownCloudData(deviceId));
  // Replaces the value that shouldRequestCloudMessageTimeline reads, so a refresh can change its
  // next answer.
  sync().deviceHasCloudRecordFile.put(deviceId, status);
}

}  // namespace pages
