/*
 * Turns a day's cloud groups, messages and cached files into timeline entries and checks their
 * times, names, types and categories. Groups and messages each become a list of entries;
 * mergeTimelineFiles joins such lists, getCloudLocalFiles adds files found on disk, and
 * filterTimeline picks what is shown. The cache is replaced by an in-memory map behind the same
 * two asynchronous lookups, and run waits for each task, so the tests read as plain sequential
 * code. The fixture fixes the time zone and the day, since seconds of the day and file names both
 * depend on them.
 */
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ctime>

#include "core/scoped_time_zone.h"
#include "model/providers/video/recording_payload.h"
#include "model/records/aov_time_line_model.h"
#include "model/records/cloud_video_group_model.h"
#include "model/records/message_model.h"
#include "pages/app_cloud_play/cloud_timeline_entries.h"

namespace pages::cloud_play {
namespace {

using Json = nlohmann::ordered_json;

// Blocks until the task is done while Qt's event loop keeps running, then returns its result.
template <typename T>
T run(QCoro::Task<T> task) {
  return QCoro::waitFor(std::move(task));
}

// A null mark leaves the group without any segment; otherwise it gets one segment with that mark.
std::shared_ptr<model::CloudVideoGroupModel> group(int64_t start, int64_t end, const char* mark, bool aov = false) {
  auto made = std::make_shared<model::CloudVideoGroupModel>("D1", Json::object());
  made->startTime.set(start);
  made->endTime.set(end);
  made->duration.set(end - start);
  if (mark) {
    auto segment = std::make_shared<model::VideoSegment>();
    segment->eventMark.set(mark);
    made->original.add(segment);
  }
  if (aov) made->isAovFile = true;
  return made;
}

// The text is read in the local time zone, which is why these tests need the zone of the fixture.
// A duration of 0 leaves the field out of the payload altogether.
std::shared_ptr<model::MessageModel> message(const char* localTime, bool hasImage, bool hasVideo, int duration = 0) {
  const QDateTime time = QDateTime::fromString(localTime, "yyyy-MM-dd HH:mm:ss");
  Json detail = Json::object();
  if (duration) detail["duration"] = duration;
  auto made = std::make_shared<model::MessageModel>(std::nullopt, time, model::MessageType(2), "D1", hasImage, hasVideo,
                                                    std::make_shared<model::RecordingPayload>(detail), std::nullopt,
                                                    std::nullopt, std::nullopt);
  // Set by hand from device and time, so messages of different moments differ in their key.
  made->key = "D1-" + std::to_string(time.toMSecsSinceEpoch());
  return made;
}

// A cache that holds the named copies with their "duration" attributes.
CachedCopies cacheOf(std::map<std::string, std::optional<std::string>> copies) {
  // Both lookups share one map through a shared_ptr, so it outlives this function for as long as
  // the returned cache does.
  auto held = std::make_shared<std::map<std::string, std::optional<std::string>>>(std::move(copies));
  CachedCopies cache;
  // The name is taken by value because a coroutine keeps its own copy of value parameters, while a
  // reference could dangle after a suspension. The captured map lives in the lambda, so the cache
  // must outlive a running task.
  cache.cachedPath = [held](std::string name) -> QCoro::Task<std::optional<std::string>> {
    if (!held->count(name)) co_return std::nullopt;
    co_return "/cache/" + name;
  };
  cache.durationAttribute = [held](std::string path) -> QCoro::Task<std::optional<std::string>> {
    const auto name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    const auto found = held->find(name);
    // A copy that is cached but has no attribute and a copy that is not cached both give no value
    // here; only cachedPath tells them apart.
    co_return found == held->end() ? std::nullopt : found->second;
  };
  return cache;
}

class CloudTimelineEntries : public ::testing::Test {
 protected:
  // With UTC the day begins at 1709596800 on every machine, so the expected seconds and names hold
  // everywhere.
  testsupport::ScopedTimeZone zone_{"UTC"};
  const QDate day_{2024, 3, 5};
};

TEST_F(CloudTimelineEntries, GroupsGiveTypesCategoriesNamesAndCachedEnds) {
  // Times may be epoch seconds or already seconds of the day: 1709600000 becomes 3200, while 36000
  // and -5 stay as they are. Both kinds are mixed here to show that they end up on the same scale.
  const auto entries = run(groupTimelineEntries(
      {group(1709600000, 1709600060, "ev"), group(36000, 36100, nullptr), group(-5, 30, nullptr),
       group(40000, 40010, "", true), group(50000, 50010, nullptr), group(1709596800 - 600, 1709596800 + 600, nullptr),
       group(-100, 0, nullptr), group(1709596800 - 600, 1709596800, nullptr), group(1709683200 + 10, 1709683200 + 70, nullptr)},
      day_, cacheOf({{"20240305110640_100.mp4", "45"}, {"20240305135320_100.kq", "abc"}})));
  struct Row {
    int start, end, type, category;
    const char* name;
    bool cached;
  };
  // 1709600000 is 00:53:20 UTC, 1709596800 the day's midnight. A group that began the
  // day before starts at a negative second and is named by its own start; groups wholly
  // before or after the day are skipped. A cached copy's length sets the end; an
  // attribute that is not a number counts as 0.
  const std::vector<Row> expected = {{3200, 3260, 2, 2, "20240305005320_010.kq", false},
                                     {36000, 36100, 4, 0, "20240305100000_100.kq", false},
                                     {-5, 30, 4, 0, "20240304235955_100.kq", false},
                                     {40000, 40045, 4, 1, "20240305110640_100.mp4", true},
                                     {50000, 50000, 4, 0, "20240305135320_100.kq", true},
                                     {-600, 600, 4, 0, "20240304235000_100.kq", false}};
  // Stops the test here when the counts differ, since the loop below indexes both lists.
  ASSERT_EQ(entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    // Names the row in every failure message of this pass.
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(entries[i].startTime, expected[i].start);
    EXPECT_EQ(entries[i].fileType, expected[i].type);
    EXPECT_EQ(entries[i].recordCategory, expected[i].category);
    EXPECT_EQ(entries[i].fileName, expected[i].name);
    EXPECT_FALSE(entries[i].previewOnly);
    EXPECT_EQ(entries[i].endTime, expected[i].end);
    EXPECT_EQ(entries[i].isDownload, expected[i].cached);
  }
}

TEST_F(CloudTimelineEntries, MessagesGiveVideoAndPictureEntries) {
  // Begins at 86340, so its 120 s would end a minute past midnight.
  auto late = message("2024-03-05 23:59:00", false, true, 120);
  auto picture = message("2024-03-05 23:59:59", true, false);
  auto cachedLong = message("2024-03-05 23:59:30", false, true, 60);
  // No picture, no video and no AOV record: it gives no entry, so five messages make four entries.
  auto nothing = message("2024-03-05 12:00:00", false, false);
  auto aov = message("2024-03-05 08:00:00", false, false);
  // This message has neither picture nor video either; its AOV record alone earns it an entry.
  aov->aovTimeLineModel = std::make_shared<model::AovTimeLineModel>();
  aov->aovTimeLineModel->startTime = QDateTime(day_, QTime(9, 0)).toSecsSinceEpoch();
  aov->aovTimeLineModel->recordDuration = 20;
  aov->aovTimeLineModel->recordAlarm = 13;
  const auto entries = run(messageTimelineEntries({late, picture, nothing, cachedLong, aov}, day_,
                                                  cacheOf({{"20240305235930_100.mp4", "90"}})));
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].endTime, 86400);  // capped at midnight
  // Only the end is capped; the stated length stays 120.
  EXPECT_EQ(entries[0].duration, 120);
  EXPECT_EQ(entries[1].startTime, 86399);
  EXPECT_EQ(entries[1].endTime, 86400);
  EXPECT_EQ(entries[1].fileType, 8);
  EXPECT_EQ(entries[1].recordCategory, 4);
  // A picture has no length of its own and gets one second, which here just reaches midnight.
  EXPECT_EQ(entries[1].duration, 1);
  EXPECT_TRUE(entries[1].isDownload && entries[1].previewOnly);
  EXPECT_TRUE(QString::fromStdString(entries[1].fileName).startsWith("20240305235959_"));
  EXPECT_TRUE(QString::fromStdString(entries[1].fileName).endsWith(".jpg"));
  // 23:59:30 is 86370, so the end is 86460. The midnight cap is applied to a message's own
  // duration but not to the length of a cached copy.
  EXPECT_EQ(entries[2].endTime, 86399 - 29 + 90);  // the cached copy's length, past midnight
  EXPECT_TRUE(entries[2].isDownload);
  EXPECT_EQ(entries[3].startTime, 32400);  // the AOV record's own start
  EXPECT_EQ(entries[3].fileType, 2);
  EXPECT_EQ(entries[3].recordCategory, 1);
  // The name, too, follows the record's 09:00 and not the message's 08:00.
  EXPECT_EQ(entries[3].fileName, "20240305090000_010.mp4");
}

TEST_F(CloudTimelineEntries, MergeReplacesSameNameAndKindInPlace) {
  // Builds entries with just the fields the merge looks at: name, start, kind and type.
  auto entry = [](const char* name, int start, bool preview, int type) {
    widgets::RecordFileTimeline made;
    made.fileName = name;
    made.startTime = start;
    made.previewOnly = preview;
    made.fileType = type;
    return made;
  };
  // A name may occur once as a recording and once as a preview, so the incoming recording of a
  // replaces the old one while its preview is added. The result is ordered by start: c at 5, b at
  // 10, then both entries of a at 50.
  const auto merged = mergeTimelineFiles({entry("a", 50, false, 4), entry("b", 10, false, 4)},
                                         {entry("a", 50, false, 2), entry("a", 50, true, 8), entry("c", 5, false, 4)});
  ASSERT_EQ(merged.size(), 4u);
  EXPECT_EQ(merged[0].fileName, "c");
  EXPECT_EQ(merged[1].fileName, "b");
  EXPECT_EQ(merged[2].fileType, 2);  // replaced, keeps its place before the preview of a
  EXPECT_TRUE(merged[3].previewOnly);
}

TEST_F(CloudTimelineEntries, CachedFilesTheIndexDoesNotList) {
  QTemporaryDir dir;
  // The first file is new and the second is already listed. The .mp4 belongs to the other mode,
  // notes.txt has no time in its name, and the _120 file is not picked up.
  for (const char* name : {"20240305101500_100.kq", "20240305090000_010.kq", "20240305080000_100.mp4", "notes.txt",
                           "20240305070000_120.kq"}) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QDir(dir.path()).mkpath("20240305060000_100.kq"));  // a folder is not a file
  // Its end of 32500 is known only from the index, so it shows below which of the two sources was
  // used.
  widgets::RecordFileTimeline listed;
  listed.fileName = "20240305090000_010.kq";
  listed.startTime = 32400;
  listed.endTime = 32500;
  const auto entries = run(getCloudLocalFiles(dir.path(), {listed}, false, false, cacheOf({{"20240305101500_100.kq", "30"}})));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].endTime, 32500);  // the index entry wins
  EXPECT_EQ(entries[1].startTime, 36900);
  // 36900 plus the 30 s of the cached copy's attribute.
  EXPECT_EQ(entries[1].endTime, 36930);
  EXPECT_EQ(entries[1].fileType, 4);
  EXPECT_EQ(entries[1].recordCategory, 0);
  EXPECT_TRUE(entries[1].isDownload);
  // get_if gives null when the entry holds another type, and the shared_ptr inside may be null as
  // well, so both are checked before use.
  const auto* model = std::get_if<std::shared_ptr<model::CloudVideoGroupModel>>(&entries[1].usrData);
  ASSERT_TRUE(model && *model);
  // This fixed id marks an entry as made from a file on disk and not from a device's index.
  EXPECT_EQ((*model)->deviceId, "CloudLocalFile");

  // With the first flag set only the .mp4 is taken, and it carries a message instead of a group.
  const auto lowPower = run(getCloudLocalFiles(dir.path(), {}, true, false, CachedCopies{}));
  ASSERT_EQ(lowPower.size(), 1u);
  EXPECT_EQ(lowPower[0].startTime, 28800);
  EXPECT_EQ(lowPower[0].endTime, 0);  // no attribute: no length
  EXPECT_EQ(lowPower[0].recordCategory, 1);
  EXPECT_TRUE(std::holds_alternative<std::shared_ptr<model::MessageModel>>(lowPower[0].usrData));

  // A folder that does not exist adds nothing, and the index entries still come back.
  const auto missing = run(getCloudLocalFiles(dir.filePath("gone"), {listed}, false, false, CachedCopies{}));
  EXPECT_EQ(missing.size(), 1u);
}

TEST(CloudTimelineCategories, FilterAndToggles) {
  // Hiding the last visible category would leave an empty timeline, so all come back instead.
  // Category 4 is among them only when the flag, true when there are image messages, is set.
  EXPECT_EQ(toggledCategories({2}, true, 2), (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(toggledCategories({2}, false, 2), (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(toggledCategories({0, 1}, true, 3), (std::set<int>{0, 1, 3}));
  // Without image messages category 4 is removed; since nothing is left then, the others are all
  // shown. With them, 4 is added to the current choice.
  EXPECT_EQ(categoriesWithImageMessages({4}, false), (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(categoriesWithImageMessages({1}, true), (std::set<int>{1, 4}));
  widgets::RecordFileTimeline picture;
  // A preview is filtered as category 4, whatever its own recordCategory says, so the 2 set here
  // must have no effect. That is why {4} finds it and {2} does not, and why it vanishes without
  // image messages even when all five categories are chosen.
  picture.previewOnly = true;
  picture.recordCategory = 2;
  widgets::RecordFileTimeline plain;
  EXPECT_EQ(filterTimeline({picture, plain}, {0, 1, 2, 3, 4}, false).size(), 1u);
  EXPECT_EQ(filterTimeline({picture, plain}, {4}, true).size(), 1u);
  EXPECT_EQ(filterTimeline({picture, plain}, {2}, true).size(), 0u);
}

TEST(CloudTimelineCategories, Colours) {
  EXPECT_EQ(fileTypeColor(2), 0xFF3CA03Cu);
  EXPECT_EQ(fileTypeColor(4), 0xFF3C3CA0u);
  EXPECT_EQ(fileTypeColor(8), 0xFF4AD1A6u);
  EXPECT_EQ(cloudReplayCategoryColor(0), 0xFF3C3CA0u);
  // An unknown category falls back to the colour of category 0.
  EXPECT_EQ(cloudReplayCategoryColor(7), 0xFF3C3CA0u);
  EXPECT_EQ(deviceColorForIndex(1), 0xFF4CAF4Fu);
  // The index wraps around the six device colours: 7 % 6 = 1.
  EXPECT_EQ(deviceColorForIndex(7), 0xFF4CAF4Fu);
}

}  // namespace
}  // namespace pages::cloud_play
