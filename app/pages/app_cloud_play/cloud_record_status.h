// What the cloud holds for a device, decided from what is loaded: whether its AOV
// records and event messages are asked for (and whether the unite branch is tried),
// the merge of a day's event messages into its AOV records, the device's cloud record
// status shown by the device list, and the calendar's hidden days after a day was
// checked. Pure functions over the models and the tab's state.
#pragma once

#include <QDate>
#include <QDateTime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "widgets/timeline/record_file_timeline.h"

namespace model {
class CloudVideoGroupModel;
class DeviceModel;
class MessageModel;
}  // namespace model

namespace pages {
class AppCloudPlayState;
}

namespace pages::cloud_play {

using Messages = std::vector<std::shared_ptr<model::MessageModel>>;
using Timeline = std::vector<widgets::RecordFileTimeline>;

// The device list's cloud record status of a device.
inline constexpr int kCloudStatusNothing = 1;
inline constexpr int kCloudStatusPlayable = 2;
inline constexpr int kCloudStatusCachedOnly = 3;
inline constexpr int kCloudStatusImageOnly = 4;

// The device id of models made for cached copies that the index does not list.
inline constexpr const char* kCloudLocalFileDeviceId = "CloudLocalFile";

// "2024-3-5": the date's own numbers, no leading zeros.
std::string cloudDayKey(const QDate& day);

// A device whose unite mark is not known yet and that is low-power or has a SIM card.
bool shouldProbeUniteAovCloud(const model::DeviceModel* device);
// Whether the device's AOV records and event messages are asked for. `status` is the
// device's cloud record status, when it has one.
bool shouldRequestCloudMessageTimeline(const model::DeviceModel* device, std::optional<int> status,
                                       bool hasMessageSummaryDays);
// Whether the AOV list of a day is asked for at all (before the event messages).
bool aovCloudBranchApplies(const model::DeviceModel* device, bool supportsTimeline);

// A record's sort time: the AOV record's start, else the message time, in epoch seconds.
int64_t messageSortTime(const model::MessageModel& message);
// The events go into the records: each replaces the first record of the same key and
// kind (picture-only or playable), else the first of the same millisecond and kind,
// else it is added. Sorted by sort time.
Messages mergeAovCloudEventMessages(Messages records, const Messages& events);

// An entry made for a cached copy that the index does not list.
bool isCloudLocalTimelineFile(const widgets::RecordFileTimeline& entry);

// What else is known of the device besides the messages and entries in question.
struct CloudDataOfDevice {
  bool hasTraditionalCloudData = false;
  bool hasCachedDays = false;  // days with cached copies of cloud recordings
};
int cloudRecordStatusFromMessages(const Messages& messages, CloudDataOfDevice known);
int cloudRecordStatusFromTimeline(const Timeline& entries, const Messages& allMessages, CloudDataOfDevice known);

// A traditional summary day counts unless checking it found it empty; any cached group
// list counts too. `validation` is the device's day key -> result map (none: nothing
// checked), `groupDays` its device-day key -> groups map.
bool hasTraditionalCloudData(
    const std::vector<QDateTime>& summaryDays, const std::map<std::string, bool>* validation,
    const std::map<std::string, std::vector<std::shared_ptr<model::CloudVideoGroupModel>>>* groupDays);
// A message summary day that has not been checked yet.
bool hasUnverifiedMessageSummary(const std::vector<QDateTime>& summaryDays,
                                 const std::map<std::string, bool>* validation);

// Stores the check of a day and shows or hides the device's calendar mark of that day.
void updateCalendarCloudMarkVisibility(AppCloudPlayState& state, const std::string& deviceId,
                                       const std::string& dayKey, bool visible);

}  // namespace pages::cloud_play
