/*
 * Checks how recordings listed by a device and their cached copies become the entries of a day's
 * replay timeline. Card records go in together with copies, which are either faked by two lookups
 * or real files in a temporary folder, and the tests read back start and end as seconds since
 * midnight. Further tests search such entries by second and compute NVR time texts across month
 * ends and clock changes. The copy lookups are coroutines, so a timeline is built under
 * QCoro::waitFor.
 */
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "core/scoped_time_zone.h"
#include "model/records/record_file_model.h"
#include "pages/app_loca_play/local_record_entries.h"

namespace pages::local_play {
namespace {

using model::RecordFileModel;

// The text carries no zone, so the result is local time. Text that does not fit the pattern gives
// an invalid QDateTime.
QDateTime at(const char* text) { return QDateTime::fromString(text, "yyyy-MM-dd HH:mm:ss"); }

// The record has no time line: its start is known, but its end has to be worked out from a copy,
// the next start or a default.
std::shared_ptr<RecordFileModel> cardFile(const std::string& name, const char* time, int alarm = 1) {
  return std::make_shared<RecordFileModel>(name, alarm, at(time), 1000, nullptr);
}

// The return type has to stay void, because ASSERT_TRUE leaves with a plain return. A failed open
// ends only this helper; the calling test runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Cached copies by record name with their "duration" attributes.
LocalCopies copiesOf(std::map<std::string, std::optional<std::string>> durations) {
  // Both lookups hold this one map. It lives on the heap because the parameter is gone once the
  // function returns, while the coroutines read it later.
  auto shared = std::make_shared<std::map<std::string, std::optional<std::string>>>(std::move(durations));
  return {[shared](std::string name) -> QCoro::Task<std::optional<std::string>> {
            if (!shared->contains(name)) co_return std::nullopt;
            co_return "/cache/" + name + ".kq";
          },
          [shared](std::string path) -> QCoro::Task<std::optional<std::string>> {
            // Undoes the path built above: "/cache/" is 7 characters and ".kq" is 3, so a path of
            // 32 characters gives back the 22 of "20240501100000_010.mp4".
            const std::string name = path.substr(7, path.size() - 10);
            co_return shared->contains(name) ? shared->at(name) : std::nullopt;
          }};
}

TEST(LocalRecordEntriesTest, FilesWithoutTimeLineEndAtTheirCopyLengthTheNextStartOr300Seconds) {
  RecordFiles files = {cardFile("20240501100000_010.mp4", "2024-05-01 10:00:00"),
                       cardFile("20240501101000_010.mp4", "2024-05-01 10:10:00"),
                       cardFile("20240501101200_000.mp4", "2024-05-01 10:12:00", 3),
                       cardFile("20240501235800_010.mp4", "2024-05-01 23:58:00")};
  const Timeline entries = QCoro::waitFor(localTimelineEntries(files, copiesOf({})));
  ASSERT_EQ(entries.size(), 4u);
  // Start plus 300 is the first guess, cut at the next start or at midnight: 36600 + 300 = 36900
  // passes 36720, and 86280 + 300 = 86580 passes 86400.
  const std::vector<std::pair<int, int>> spans = {
      {36000, 36300}, {36600, 36720}, {36720, 37020}, {86280, 86400}};  // 10:05, the next start, +300, the day's end
  for (size_t i = 0; i < spans.size(); ++i) {
    EXPECT_EQ(entries[i].startTime, spans[i].first) << i;
    EXPECT_EQ(entries[i].endTime, spans[i].second) << i;
    // The duration stays at 300 even where the end was cut, so it can be longer than end minus
    // start.
    EXPECT_EQ(entries[i].duration, 300) << i;
    EXPECT_FALSE(entries[i].isDownload) << i;
  }
  EXPECT_EQ(entries[0].fileType, 1);
  // The record was made with alarm 3, so the name's ending outranks the alarm that the device
  // gave.
  EXPECT_EQ(entries[2].fileType, kLiveRecordingType) << "a name ending in _000.mp4 is a live recording";

  // A cached copy's length wins; an attribute that is 0 or not a number does not.
  const Timeline cached = QCoro::waitFor(localTimelineEntries(
      files, copiesOf({{"20240501100000_010.mp4", "42"}, {"20240501101000_010.mp4", "abc"},
                       {"20240501235800_010.mp4", std::nullopt}})));
  // 36000 + 42 from the copy's attribute, in place of the default 300.
  EXPECT_EQ(cached[0].endTime, 36042);
  EXPECT_TRUE(cached[0].isDownload);
  EXPECT_EQ(cached[1].endTime, 36720);
  // A copy that exists marks the entry as downloaded even when its length cannot be read; only the
  // end falls back to the next start.
  EXPECT_TRUE(cached[1].isDownload);
  EXPECT_EQ(cached[3].endTime, 86400);
}

TEST(LocalRecordEntriesTest, AFileWithATimeLineTakesItsTimesDurationAndAlarm) {
  // The record itself says 07:59:59 and alarm 1, so 28800 (8 * 3600) and type 5 can only come from
  // the time line.
  const QDateTime start = at("2024-05-01 08:00:00");
  auto line = std::make_shared<model::RecordTimeLineModel>("20240501080000_010.mp4", 0, 5, start, start.addSecs(90),
                                                           90, 0, 2);
  auto file = std::make_shared<RecordFileModel>("20240501080000_010.mp4", 1, at("2024-05-01 07:59:59"), 10, nullptr, -1,
                                                line);
  const Timeline entries = QCoro::waitFor(localTimelineEntries({file}, copiesOf({})));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].startTime, 28800);
  EXPECT_EQ(entries[0].endTime, 28890);
  EXPECT_EQ(entries[0].duration, 90);
  EXPECT_EQ(entries[0].fileType, 5);
}

TEST(LocalRecordEntriesTest, TheDayFolderAddsCopiesTheDeviceNoLongerListsAndRemovesEmptyOnes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path();
  writeFile(folder + "/20240501100000_010.mp4.kq", "listed");      // the device's entry wins
  writeFile(folder + "/20240501090000_013.mp4.kq", "only cached");  // listed with its code's type
  writeFile(folder + "/20240501110000_100.mp4.kq", "");             // empty: removed
  writeFile(folder + "/20240501120000_010.mp4.kq", "");             // empty but being written: kept, not listed
  writeFile(folder + "/20240501130000_010.mp4", "not a copy");
  writeFile(folder + "/notes.kq", "not a copy");
  const QString busy = folder + "/20240501120000_010.mp4.kq";
  // The predicate marks a path as still being written. Both empty copies look alike on disk, so it
  // alone decides which of them is deleted.
  const RecordFiles merged = getRecordFilesFromDirectory(
      folder, {cardFile("20240501100000_010.mp4", "2024-05-01 10:00:00", 2)},
      [&](const QString& path) { return path == busy; });
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0]->recordName, "20240501090000_013.mp4");
  EXPECT_EQ(merged[0]->recordAlarm, 4);
  // The size is the byte count of the text written above, and the time agrees with the digits in
  // the name, not with the moment the test wrote the file.
  EXPECT_EQ(merged[0]->recordSize, 11);
  EXPECT_EQ(merged[0]->recordTime, at("2024-05-01 09:00:00"));
  EXPECT_EQ(merged[1]->recordName, "20240501100000_010.mp4");
  // Alarm 2 shows that the device's record was kept: the code 010 in the copy's name would give
  // type 1.
  EXPECT_EQ(merged[1]->recordAlarm, 2);
  EXPECT_FALSE(QFile::exists(folder + "/20240501110000_100.mp4.kq"));
  EXPECT_TRUE(QFile::exists(busy));

  // The names are passed with the later time first, so a sort by time or by name would show up as
  // a changed order.
  const RecordFiles unchanged = getRecordFilesFromDirectory(folder + "/missing", {cardFile("b", "2024-05-01 10:00:00"),
                                                                                  cardFile("a", "2024-05-01 09:00:00")},
                                                            nullptr);
  ASSERT_EQ(unchanged.size(), 2u);
  EXPECT_EQ(unchanged[0]->recordName, "b") << "a missing folder leaves the list as it is";
  EXPECT_EQ(dayFilesOf(merged, QDate(2024, 5, 1)).size(), 2u);
  EXPECT_TRUE(dayFilesOf(merged, QDate(2024, 5, 2)).empty());
}

TEST(LocalRecordEntriesTest, TheFileAtASecond) {
  auto entry = [](int start, int end, int duration, const char* name, bool preview = false) {
    widgets::RecordFileTimeline e;
    e.startTime = start;
    e.endTime = end;
    e.duration = duration;
    e.fileName = name;
    e.previewOnly = preview;
    return e;
  };
  // The list is out of time order on purpose. Seconds 200 to 299 lie in both "late" and "early",
  // and the earlier start has to win although it stands second.
  const Timeline entries = {entry(200, 400, 300, "late"), entry(100, 300, 300, "early"),
                            entry(500, 500, 0, "empty"), entry(600, 600, 60, "by duration"),
                            entry(700, 800, 300, "picture", true)};
  // The start belongs to an entry and the end does not, so 300 is already "late" and 400 is
  // nothing. Where end equals start, the duration gives the end: 600 + 60 covers 630 but not 660.
  // A duration of 0 covers nothing, and picture-only entries are skipped.
  const std::vector<std::pair<int, const char*>> cases = {
      {99, nullptr}, {100, "early"}, {250, "early"}, {300, "late"}, {399, "late"}, {400, nullptr},
      {500, nullptr}, {630, "by duration"}, {660, nullptr}, {750, nullptr}};
  for (const auto& [second, name] : cases) {
    const auto found = findLocalReplayTimelineFileAt(entries, second);
    if (name == nullptr) {
      EXPECT_FALSE(found) << second;
    } else {
      ASSERT_TRUE(found) << second;
      EXPECT_EQ(found->fileName, name) << second;
    }
  }
}

TEST(LocalRecordEntriesTest, NvrTimeListsAddDaysAndSecondsInLocalTime) {
  // The arguments after the text are days and seconds. Ten seconds reach midnight and ten more
  // remain, so day, month and clock all roll over; the result has commas and no leading zeros.
  EXPECT_EQ(calculateDateTime("2024-1-31 23:59:50", 0, 20), "2024,2,1,0,0,10");
  EXPECT_EQ(calculateDateTime("2024-05-03 07:08:09", 1, 0), "2024,5,4,7,8,9");
  EXPECT_EQ(calculateDateTime("2024-5-3 7:8:9", 0, 60), "2024,5,3,7,9,9");
  EXPECT_FALSE(calculateDateTime("3 May 2024", 0, 0));
}

// A day on is the same clock time the next day, across a day of 23 or 25 hours too.
class NvrTimeListsInZones : public testsupport::ZoneTest {};

TEST_P(NvrTimeListsInZones, ADayOnIsTheSameClockTime) {
  for (const QDate change : {zone().springForward, zone().fallBack}) {
    // Starting one day before the change puts the change between the two 10:00 marks. With a
    // one-hour change, adding 86400 seconds would land on 11:00 in spring and 9:00 in autumn.
    for (const int shift : {-1, 0}) {
      const QDate day = change.addDays(shift);
      const std::string begin = QDateTime(day, QTime(10, 0)).toString("yyyy-M-d H:m:s").toStdString();
      const QDate next = day.addDays(1);
      EXPECT_EQ(calculateDateTime(begin, 1, 0),
                QStringLiteral("%1,%2,%3,10,0,0").arg(next.year()).arg(next.month()).arg(next.day()).toStdString())
          << begin;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Zones, NvrTimeListsInZones, ::testing::ValuesIn(testsupport::daylightSavingZones()),
                         testsupport::zoneTestName);

}  // namespace
}  // namespace pages::local_play
