/*
 * Checks the rules that decide what the cloud tab asks for and shows for a device, from plain
 * values and without a server. Device flags decide which queries apply, and event messages are
 * merged into records. Messages, timeline entries and cached or index data are reduced to one
 * status per device. Day checks drive both the summary rules and the calendar's hidden marks, and
 * they share the unpadded day key, such as "2024-3-5". The last suite repeats the day arithmetic
 * on days when the clocks change.
 */
#include <gtest/gtest.h>

#include <QCoroTask>
#include <cstdlib>
#include <ctime>

#include "core/scoped_time_zone.h"
#include "model/providers/video/recording_payload.h"
#include "model/records/aov_time_line_model.h"
#include "model/records/cloud_video_group_model.h"
#include "model/records/message_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_state.h"
#include "pages/app_cloud_play/cloud_record_status.h"
#include "pages/app_cloud_play/cloud_timeline_entries.h"

namespace pages::cloud_play {
namespace {

using Json = nlohmann::ordered_json;

// A message at `ms` (epoch milliseconds) with a video, a picture, or neither.
std::shared_ptr<model::MessageModel> message(int64_t ms, bool hasImage, bool hasVideo, std::string key = {}) {
  // Without a given key the message gets "D1-" and its milliseconds, so two messages of the same
  // time share a key unless a test names another. Only a message with a picture gets a cover
  // address.
  auto made = std::make_shared<model::MessageModel>(
      std::nullopt, QDateTime::fromMSecsSinceEpoch(ms), model::MessageType(2), "D1", hasImage, hasVideo,
      std::make_shared<model::RecordingPayload>(Json::object()), std::nullopt, std::nullopt,
      hasImage ? std::optional<std::string>("https://img/cover.jpg") : std::nullopt);
  made->key = key.empty() ? "D1-" + std::to_string(ms) : key;
  return made;
}

// Takes seconds where message() takes milliseconds: a start of 1000 becomes 1000000, the number in
// the keys the merge test passes.
std::shared_ptr<model::MessageModel> aovRecord(int64_t startSec, std::string key) {
  auto made = message(startSec * 1000, false, true, std::move(key));
  made->aovTimeLineModel = std::make_shared<model::AovTimeLineModel>();
  made->aovTimeLineModel->startTime = startSec;
  return made;
}

// The defaults describe a plain camera. An empty `unite` means the answer is not known yet, which
// the rules treat differently from a known 0.
struct DeviceShape {
  bool lowPower = false, sim = false, dataFlow = false;
  std::optional<int64_t> unite;
};

std::shared_ptr<model::DeviceModel> device(DeviceShape shape) {
  auto made = std::make_shared<model::DeviceModel>("D1", nullptr);
  made->isSupportLowPower.set(shape.lowPower);
  made->isSupportSIMCard.set(shape.sim);
  made->is4GDataFlowBind.set(shape.dataFlow);
  made->uniteCloud.set(shape.unite);
  return made;
}

// Each row sets one device shape and the three answers expected for it, so a changed rule shows up
// under the row's name.
TEST(CloudMessageTimelineRules, ProbeRequestAndAovBranch) {
  struct Row {
    const char* name;
    DeviceShape shape;
    std::optional<int> status;
    bool summaryDays, supportsTimeline;
    bool probe, request, aovBranch;
  };
  // In these rows the probe needs an unknown unite state on a low-power or SIM device. A 4G plan
  // alone blocks the message request; picture messages, summary days, a due probe or a unite
  // device bring it back. The AOV branch applies when the probe is due, the device is unite or it
  // supports the timeline.
  const Row rows[] = {
      {"plain camera", {}, std::nullopt, false, false, false, true, false},
      {"4G plan, nothing else", {.dataFlow = true}, std::nullopt, false, false, false, false, false},
      {"4G plan with picture messages", {.dataFlow = true}, kCloudStatusImageOnly, false, false, false, true, false},
      {"4G plan with message summary", {.dataFlow = true}, std::nullopt, true, false, false, true, false},
      {"low-power, unite unknown", {.lowPower = true, .dataFlow = true}, std::nullopt, false, false, true, true, true},
      {"SIM card, unite unknown", {.sim = true, .dataFlow = true}, std::nullopt, false, false, true, true, true},
      {"SIM card, known not unite", {.sim = true, .dataFlow = true, .unite = 0}, std::nullopt, false, false, false,
       false, false},
      {"unite device", {.dataFlow = true, .unite = 1}, std::nullopt, false, false, false, true, true},
      {"timeline device", {}, std::nullopt, false, true, false, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto d = device(row.shape);
    EXPECT_EQ(shouldProbeUniteAovCloud(d.get()), row.probe);
    EXPECT_EQ(shouldRequestCloudMessageTimeline(d.get(), row.status, row.summaryDays), row.request);
    EXPECT_EQ(aovCloudBranchApplies(d.get(), row.supportsTimeline), row.aovBranch);
  }
  // No device means no probe, so callers may pass a null pointer.
  EXPECT_FALSE(shouldProbeUniteAovCloud(nullptr));
}

// The three records lie at 1000, 2000 and 3000 s. Four events are merged in, one for each way an
// event can meet a record.
TEST(AovCloudEventMerge, ByKeyThenTimeOfTheSameKindElseAdded) {
  const auto first = aovRecord(1000, "D1-1000000");
  const auto second = aovRecord(2000, "D1-2000000");
  const auto third = aovRecord(3000, "D1-3000000");

  // Same key and kind: replaces the record at its place.
  const auto sameKey = message(1500 * 1000, false, true, "D1-1000000");
  // No key match, same millisecond and kind as the second record.
  const auto sameTime = message(2000 * 1000, false, true, "other");
  // A picture with the third record's key: never replaces a playable record.
  const auto picture = message(2500 * 1000, true, false, "D1-3000000");
  // Nothing matches: added and sorted in.
  const auto added = message(500 * 1000, false, true);

  // Two events replace a record and two are added, so 3 + 2 = 5 messages remain. The result is
  // ordered by time: 500, 1500, 2000, 2500 and 3000 s.
  const auto merged = mergeAovCloudEventMessages({first, second, third}, {sameKey, sameTime, picture, added});
  ASSERT_EQ(merged.size(), 5u);
  EXPECT_EQ(merged[0], added);
  EXPECT_EQ(merged[1], sameKey);   // sorted by its own time (1500)
  EXPECT_EQ(merged[2], sameTime);  // the second record's place
  // The picture shares the third record's key but differs in kind, so both stay and the key
  // appears twice in the result.
  EXPECT_EQ(merged[3], picture);
  EXPECT_EQ(merged[4], third);

  // No events: the records as they came, not re-sorted.
  const auto unchanged = mergeAovCloudEventMessages({third, first}, {});
  EXPECT_EQ(unchanged, (Messages{third, first}));
}

// The group's device id tells a locally cached file from a cloud one, and `previewOnly` marks an
// entry that has just a picture.
widgets::RecordFileTimeline entry(bool previewOnly, const char* sourceDevice) {
  widgets::RecordFileTimeline made;
  made.previewOnly = previewOnly;
  made.usrData = std::make_shared<model::CloudVideoGroupModel>(sourceDevice, Json::object());
  return made;
}

// The expectations give an order of strength: playable beats cached, cached beats picture, and
// picture beats nothing. Both functions keep to it, whether the evidence is a message, an entry or
// a flag of the device.
TEST(CloudRecordStatus, FromMessagesAndFromTimeline) {
  const auto playable = message(1000, false, true);
  const auto picture = message(2000, true, false);
  const auto neither = message(3000, false, false);
  neither->hasHuamnVideo.set(false);
  // The first flag stands for traditional cloud data and is enough for "playable" without a single
  // message. The second stands for cached files and lifts a picture-only device to "cached only".
  const CloudDataOfDevice none{}, traditional{true, false}, cached{false, true};

  EXPECT_EQ(cloudRecordStatusFromMessages({neither}, none), kCloudStatusNothing);
  EXPECT_EQ(cloudRecordStatusFromMessages({picture}, none), kCloudStatusImageOnly);
  EXPECT_EQ(cloudRecordStatusFromMessages({picture}, cached), kCloudStatusCachedOnly);
  EXPECT_EQ(cloudRecordStatusFromMessages({picture, playable}, cached), kCloudStatusPlayable);
  EXPECT_EQ(cloudRecordStatusFromMessages({}, traditional), kCloudStatusPlayable);

  const auto indexEntry = entry(false, "D1");
  const auto cachedOnly = entry(false, kCloudLocalFileDeviceId);
  const auto pictureEntry = entry(true, "D1");
  EXPECT_TRUE(isCloudLocalTimelineFile(cachedOnly));
  EXPECT_FALSE(isCloudLocalTimelineFile(indexEntry));
  EXPECT_EQ(cloudRecordStatusFromTimeline({}, {}, none), kCloudStatusNothing);
  EXPECT_EQ(cloudRecordStatusFromTimeline({indexEntry}, {}, none), kCloudStatusPlayable);
  EXPECT_EQ(cloudRecordStatusFromTimeline({cachedOnly}, {}, none), kCloudStatusCachedOnly);
  EXPECT_EQ(cloudRecordStatusFromTimeline({pictureEntry}, {}, none), kCloudStatusImageOnly);
  // With no entries at all, the messages still decide the status.
  EXPECT_EQ(cloudRecordStatusFromTimeline({}, {picture}, none), kCloudStatusImageOnly);
  EXPECT_EQ(cloudRecordStatusFromTimeline({pictureEntry}, {}, cached), kCloudStatusCachedOnly);
  // One playable message outweighs the cached and the picture entry beside it.
  EXPECT_EQ(cloudRecordStatusFromTimeline({cachedOnly, pictureEntry}, {playable}, none), kCloudStatusPlayable);
}

// A day in the summary counts as data until a check refutes it. A missing map of checks, or a map
// without the day, means "not checked" and not "empty".
TEST(CloudSummaryDays, TraditionalDataAndUncheckedMessageDays) {
  const QDateTime day = QDateTime(QDate(2024, 3, 5), QTime(12, 0));
  const std::vector<QDateTime> days{day};
  std::map<std::string, bool> checks;
  std::map<std::string, std::vector<std::shared_ptr<model::CloudVideoGroupModel>>> groups;

  EXPECT_FALSE(hasTraditionalCloudData({}, nullptr, nullptr));
  EXPECT_TRUE(hasTraditionalCloudData(days, nullptr, nullptr));  // not checked: counts
  EXPECT_TRUE(hasUnverifiedMessageSummary(days, nullptr));
  EXPECT_TRUE(hasUnverifiedMessageSummary(days, &checks));
  checks["2024-3-5"] = false;  // checked and found empty
  EXPECT_FALSE(hasTraditionalCloudData(days, &checks, &groups));
  EXPECT_FALSE(hasUnverifiedMessageSummary(days, &checks));
  // A group list that is present but empty is no evidence; the first group in it is. The groups
  // are under another day than the refuted one, so data on one day is enough for the device.
  groups["D1-2024-3-6"] = {};
  EXPECT_FALSE(hasTraditionalCloudData(days, &checks, &groups));
  groups["D1-2024-3-6"].push_back(std::make_shared<model::CloudVideoGroupModel>("D1", Json::object()));
  EXPECT_TRUE(hasTraditionalCloudData(days, &checks, &groups));
  // A day checked and found to have data counts even when no groups are passed.
  checks["2024-3-5"] = true;
  EXPECT_TRUE(hasTraditionalCloudData(days, &checks, nullptr));
  EXPECT_EQ(cloudDayKey(QDate(2024, 3, 5)), "2024-3-5");
}

// Two maps are kept in step: the check results by device and then day, and the hidden marks by day
// with a list of devices. The result is stored even when the hidden list does not change.
TEST(CalendarCloudMarks, HiddenListFollowsTheChecks) {
  AppCloudPlayState state;
  int notices = 0;
  auto subscription = state.hiddenCloudDateToDeviceMap.listen([&](const auto&) { ++notices; });
  // Counted from here, so that a notice sent while subscribing would not disturb the comparisons
  // below.
  const int before = notices;

  updateCalendarCloudMarkVisibility(state, "D1", "2024-3-5", true);  // nothing hidden: no notice
  EXPECT_EQ(notices, before);
  EXPECT_TRUE(state.cloudDateValidationResults["D1"]["2024-3-5"]);

  updateCalendarCloudMarkVisibility(state, "D1", "2024-3-5", false);
  updateCalendarCloudMarkVisibility(state, "D2", "2024-3-5", false);
  updateCalendarCloudMarkVisibility(state, "D2", "2024-3-5", false);  // already hidden
  ASSERT_TRUE(state.hiddenCloudDateToDeviceMap.find("2024-3-5"));
  EXPECT_EQ(*state.hiddenCloudDateToDeviceMap.find("2024-3-5"), (std::vector<std::string>{"D1", "D2"}));
  EXPECT_FALSE(state.cloudDateValidationResults["D2"]["2024-3-5"]);
  // Three calls, two notices: hiding D2 a second time neither lists it twice nor wakes the
  // listeners.
  EXPECT_EQ(notices, before + 2);

  // D2 still hides the day, so the entry stays with one device. It is removed with the last one,
  // and a day in the map therefore has at least one device.
  updateCalendarCloudMarkVisibility(state, "D1", "2024-3-5", true);
  EXPECT_EQ(*state.hiddenCloudDateToDeviceMap.find("2024-3-5"), (std::vector<std::string>{"D2"}));
  updateCalendarCloudMarkVisibility(state, "D2", "2024-3-5", true);
  EXPECT_FALSE(state.hiddenCloudDateToDeviceMap.contains("2024-3-5"));  // gone with its last device
  EXPECT_TRUE(state.cloudDateValidationResults["D2"]["2024-3-5"]);
}

// The days, marks and entries of both change days of each zone (a day of 23 hours and
// one of 25), and of UTC's ordinary days.
class CloudDaysInAZone : public testsupport::ZoneTest {};

TEST_P(CloudDaysInAZone, MarksStatusAndEntriesFollowTheLocalDay) {
  for (const QDate day : {zone().springForward, zone().fallBack}) {
    SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
    // The first moment of the local day is asked of Qt, since a zone may change its clocks at
    // midnight and have no 00:00 that day.
    const QDateTime midnight = day.startOfDay();
    const std::string dayKey = cloudDayKey(day);
    AppCloudPlayState state;
    EXPECT_TRUE(hasUnverifiedMessageSummary({midnight}, nullptr));
    EXPECT_TRUE(hasTraditionalCloudData({midnight}, nullptr, nullptr));
    // The check finds the day empty: it is hidden, refuted and no longer unverified.
    updateCalendarCloudMarkVisibility(state, "D1", dayKey, false);
    // Taken after the update above, so it already holds the day's negative check.
    const auto* checked = &state.cloudDateValidationResults["D1"];
    EXPECT_FALSE(hasUnverifiedMessageSummary({midnight}, checked));
    EXPECT_FALSE(hasTraditionalCloudData({midnight}, checked, nullptr));
    ASSERT_TRUE(state.hiddenCloudDateToDeviceMap.find(dayKey));
    EXPECT_EQ(*state.hiddenCloudDateToDeviceMap.find(dayKey), std::vector<std::string>{"D1"});
    EXPECT_EQ(cloudRecordStatusFromTimeline({}, {}, CloudDataOfDevice{}), kCloudStatusNothing);

    // Entries take the clock time of the local day, not the seconds since its midnight;
    // a group that began ten minutes before midnight starts at -600 and keeps its part.
    const int64_t tenOClock = QDateTime(day, QTime(10, 0)).toSecsSinceEpoch();
    // 10:00 is 10 * 3600 = 36000 on both days. Counting elapsed seconds would give 32400 on a day
    // that has already lost an hour, and 39600 on one that has gained it.
    EXPECT_EQ(secondOfDayFrom(tenOClock, day), 36000);
    const int64_t beforeMidnight = midnight.toSecsSinceEpoch() - 600;
    // Times on the next day go on from 86400, whatever the day's real length: five seconds past
    // the next midnight is 86405.
    EXPECT_EQ(secondOfDayFrom(day.addDays(1).startOfDay().toSecsSinceEpoch() + 5, day), 86405);
    const auto groupAt = [](int64_t start, int64_t end) {
      auto group = std::make_shared<model::CloudVideoGroupModel>("D1", Json::object());
      group->startTime.set(start);
      group->endTime.set(end);
      return group;
    };
    const auto groups = QCoro::waitFor(
        groupTimelineEntries({groupAt(tenOClock, tenOClock + 60), groupAt(beforeMidnight, beforeMidnight + 1200)}, day, {}));
    ASSERT_EQ(groups.size(), 2u);
    // The name is built from the group's local start, date and clock time, so 10:00:00 gives
    // "100000".
    EXPECT_EQ(groups[0].fileName, day.toString("yyyyMMdd").toStdString() + "100000_100.kq");
    EXPECT_EQ(groups[0].endTime, 36060);
    // The group lasts 1200 s from ten minutes before midnight, hence -600 to 600. The start stays
    // negative, while firstSecondOfDay() cuts it to 0 for use within the day.
    EXPECT_EQ(groups[1].startTime, -600);
    EXPECT_EQ(groups[1].endTime, 600);
    EXPECT_EQ(groups[1].firstSecondOfDay(), 0);
    // The name keeps the real start, 23:50:00 of the previous day, and not the day being shown.
    EXPECT_EQ(groups[1].fileName, day.addDays(-1).toString("yyyyMMdd").toStdString() + "235000_100.kq");
    // The last second of the day is the edge case: a picture takes one second, from 86399 to
    // 86400, and still ends within the day.
    const auto late = message(QDateTime(day, QTime(23, 59, 59)).toMSecsSinceEpoch(), true, false);
    const auto pictures = QCoro::waitFor(messageTimelineEntries({late}, day, {}));
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].startTime, 86399);
    EXPECT_EQ(pictures[0].endTime, 86400);
    EXPECT_EQ(cloudRecordStatusFromTimeline(pictures, {}, CloudDataOfDevice{}), kCloudStatusImageOnly);
  }
}

// Runs the test once for each zone in the list and names each run after its zone.
INSTANTIATE_TEST_SUITE_P(Zones, CloudDaysInAZone, ::testing::ValuesIn(testsupport::daylightSavingZones()),
                         testsupport::zoneTestName);

}  // namespace
}  // namespace pages::cloud_play
