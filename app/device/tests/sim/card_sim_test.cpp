// The memory-card layer and the recording settings against camsim's card store:
// listings, timelines, playback texts, settings round trips and an NVR's recordings.
#include <QCoroTask>
#include <QTest>

#include <set>

#include "connect_fixture.h"
#include "core/clock.h"
#include "core/fake_clock.h"
#include "device/commands/camera_command.h"
#include "device/commands/card_command.h"
#include "device/commands/record_command.h"
#include "device/commands/reply_series.h"
#include "device/commands/status_command.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "loop_stall.h"
#include "probe_figures.h"

namespace device::connect_test {
namespace card_sim {

using S = CameraConnectState;
using namespace std::chrono_literals;

// Each device stands for one way a card can answer. CARDA lists the same start twice with sizes
// 100 and 200, and adds a name of 13 characters. CARDC sets the size of a day's index around a
// full chunk. CARDE and the recorder's channel 7 repeat a reply 700 times. CARDHUGE and CARDDIR
// generate tens of thousands of files. Names, sizes and counts expected in the tests follow from
// these entries, so a change here has to be carried over there.
nlohmann::json cardFixture() {
  return nlohmann::json::parse(R"({"devices": [
    {"id": "CARDA", "password": "pw", "status": {"support_time_line": 1},
     "card": {"files": [{"start": "20261215100000", "type": 1, "size": 100},
                        {"start": "20261215100500", "type": 2},
                        {"start": "20261215100000", "type": 1, "size": 200},
                        {"start": "20261215101000", "type": 0},
                        {"name": "2026121510150"}]}},
    {"id": "CARDB", "password": "pw", "status": {"support_time_line": 1},
     "card": {"generate": {"first_day": "20261210", "days": 2, "files_per_day": 10, "types": [0, 1]},
              "dir_page_size": 3}},
    {"id": "CARDC", "password": "pw", "status": {"support_time_line": 1},
     "card": {"files": [{"start": "20261216080000", "type": 1}, {"start": "20261216090000", "type": 2},
                        {"start": "20261217080000", "type": 1}, {"start": "20261218080000", "type": 1}],
              "index_bytes": {"20261216": 60000, "20261217": 59999, "20261218": 4000000}}},
    {"id": "CARDE", "password": "pw", "status": {"support_time_line": 0},
     "card": {"files": [{"start": "20261214100000", "type": 1}], "series_repeat": 700}},
    {"id": "CARDHUGE", "password": "pw", "status": {"support_time_line": 1},
     "card": {"generate": {"first_day": "20261201", "days": 12, "files_per_day": 5000, "spacing_s": 10,
                           "types": [1]},
              "page_files": 60000}},
    {"id": "CARDDIR", "password": "pw", "status": {"support_time_line": 0},
     "card": {"generate": {"first_day": "20261205", "days": 1, "files_per_day": 80000, "spacing_s": 1,
                           "types": [1]},
              "page_files": 20000}},
    {"id": "CARDD", "password": "pw", "status": {"support_time_line": 0},
     "card": {"files": [{"start": "20261215100000", "type": 1}]}},
    {"id": "RECA", "password": "pw", "status": {"support_record_resolution_switch": 1},
     "card": {"files": [{"start": "20261215100000", "type": 1}], "record": {"record_timer": 7}}},
    {"id": "RESQ1", "password": "pw", "status": {"support_record_resolution_switch": 1},
     "families": {"trans_cmd_string.cgi": {"silent": true}}},
    {"id": "NVRR1", "kind": "nvr", "password": "pw", "channels": [
      {"card": {"files": [{"start": "20261203080000", "type": 1}, {"start": "20261203090000", "type": 2},
                          {"start": "20261203100000", "type": 0}, {"start": "20261204080000", "type": 1}]}},
      {"chn": 5, "card": {"files": [{"start": "20261205080000", "type": 1}], "pb_day_silent_end": 1}},
      {"chn": 63, "card": {"files": [{"start": "20261231080000", "type": 1}]}},
      {"chn": 7, "card": {"files": [{"start": "20261207080000", "type": 1}], "series_repeat": 700}}]}
  ]})");
}

// The simulator is started once for the suite, so its card contents and log are shared by the
// tests. CARDA and CARDDIR are each used by two of them, which therefore look for different
// command texts or for listings that leave the card as it was.
class CardSimTest : public ConnectFixture {
 protected:
  static void SetUpTestSuite() { startCamsim(cardFixture()); }
  static void TearDownTestSuite() { stopCamsim(); }
  // Init strings are looked up by the letters an id starts with. The groups used by this fixture
  // get the simulator's string before a test opens its first session.
  void SetUp() override {
    ConnectFixture::SetUp();
    for (const char* group : {"CARD", "RECA", "RESQ", "NVRR"})
      ClientIdentitySettings::current().initStrings[group] = camsim_->initString();
  }

  std::shared_ptr<CameraDevice> connected(const std::string& id) {
    auto device = session(id, "pw");
    EXPECT_EQ(connect(*device), S::connected) << id;
    return device;
  }
  // This reads the log without a waiting time. It suits commands whose answer has already come
  // back; for those the camera does not answer, the tests call commandsWith with a time limit.
  size_t count(const std::string& device, const std::string& part) { return commandsWith(device, part).size(); }
  // An await without a result becomes an empty list, the same as an empty card, so a test that
  // expects files has to check the size first.
  std::vector<RecordFile> files(CardCommand& card, RecordFileQuery query) {
    return await(card.getRecordFile(std::move(query))).value_or(std::vector<RecordFile>{});
  }
};

TEST_F(CardSimTest, PagesMergeByNameJoinTheirTimelinesAndReuseWhatIsHeld) {
  auto device = connected("CARDA");
  auto& card = *device->layer<CardCommand>();
  files(card, {.pageIndex = 0, .pageSize = 2});
  const auto list = files(card, {.pageIndex = 1, .pageSize = 2});
  // With two files a page, the five entries fall into three pages. Page 0 holds 10:00 with size
  // 100 and 10:05, page 1 holds 10:00 with size 200 and 10:10. Merged by name, that leaves three
  // files, and the repeated one keeps its place while taking the later size.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].record_name, "20261215100000_010.mp4");
  EXPECT_EQ(list[0].record_size, 200);  // the later page's size
  EXPECT_EQ(list[1].record_alarm, 2);
  EXPECT_EQ(card.pageCount, 3);
  for (const auto& file : list) {
    ASSERT_TRUE(file.lineFile) << file.record_name;
    EXPECT_EQ(file.lineFile->record_name, file.record_name);
    EXPECT_EQ(file.lineFile->frame_len, 30);
  }
  // The day's index was asked once for the three files.
  EXPECT_EQ(count("CARDA", "get_record_idx.cgi?dirname=20261215&offset=0&"), 1u);

  // Page 2 of 100 is held once 300 files are; with 299 it is asked.
  card.recordFileList.assign(300, list[1]);
  // Pages count from 0, so page 2 of 100 ends at file 300. The list is filled with copies of one
  // file because its length is what decides: 300 entries cover the page and nothing is asked,
  // while 299 leave it one short.
  files(card, {.pageIndex = 2, .pageSize = 100});
  EXPECT_EQ(count("CARDA", "PageIndex=2&"), 0u);
  card.recordFileList.resize(299);
  files(card, {.pageIndex = 2, .pageSize = 100});
  EXPECT_EQ(count("CARDA", "get_record_file.cgi?PageSize=100&PageIndex=2&"), 1u);

  // Every page again: the 13-character name is skipped, the rest kept.
  const auto all = files(card, {.cache = false, .pageSize = 2});
  // Five entries, less the repeated name and the short one, make three. The 299 copies put in the
  // list above do not show up in the answer.
  EXPECT_EQ(all.size(), 3u);
}

TEST_F(CardSimTest, DateListingsCollectEveryUnaskedReplyAndReuseASearchFor300Seconds) {
  auto device = connected("CARDB");
  auto& card = *device->layer<CardCommand>();
  EXPECT_EQ(await(card.getRecordTypeSearchDate()).value_or(std::vector<std::string>{}),
            (std::vector<std::string>{"20261210", "20261211"}));
  const auto day = files(card, {.dateName = "20261210", .supportRecordTypeSeach = true});
  // Ten files in replies of three arrive as 3, 3, 3 and 1. They lie a minute apart and alternate
  // between types 0 and 1, so the last one starts at 00:09 and is of type 1.
  ASSERT_EQ(day.size(), 10u);  // four replies of at most three
  EXPECT_EQ(day[9].record_name, "20261210000900_010.mp4");
  EXPECT_TRUE(day[9].lineFile);

  // From here on time stands still unless the test moves it, which makes the limit exact: 299 s
  // after the search its result is reused, and one second later the day is asked again.
  core::FakeClock clock(QDateTime::currentDateTimeUtc());
  core::ScopedClock scoped(clock);
  const std::string asked = "get_record_file.cgi?GetType=file&dirname=20261211&";
  // The answer holds the ten files of the day searched before as well as the ten of this one,
  // because both are merged into the same list.
  EXPECT_EQ(files(card, {.dateName = "20261211", .supportRecordTypeSeach = true}).size(), 20u);
  clock.advance(299s);
  EXPECT_EQ(files(card, {.dateName = "20261211", .supportRecordTypeSeach = true}).size(), 20u);
  EXPECT_EQ(count("CARDB", asked), 1u);
  clock.advance(1s);
  files(card, {.dateName = "20261211", .supportRecordTypeSeach = true});
  EXPECT_EQ(count("CARDB", asked), 2u);

  // The whole card: every day of the card, in order.
  card.recordFileList.clear();
  // The list was emptied first, so the 20 files have to be collected again from both days.
  EXPECT_EQ(files(card, {.cache = false, .supportRecordTypeSeach = true}).size(), 20u);
  EXPECT_EQ(count("CARDB", "GetType=date&"), 1u);  // the days were kept
}

// A device that keeps sending pages that are never the last: the listing ends after a
// bounded number of replies, without waiting for a silence (the clock stands still).
TEST_F(CardSimTest, ADayListingThatNeverEndsIsCutAfterABoundedNumberOfReplies) {
  // The clock is not advanced in this test, so no time limit can end the listing. What ends it is
  // the number of replies, and since the merge goes by name, the repeated page adds its file once.
  auto device = connected("CARDE");
  auto& card = *device->layer<CardCommand>();
  core::FakeClock clock(QDateTime::currentDateTimeUtc());
  core::ScopedClock scoped(clock);
  const auto day = files(card, {.dateName = "20261214", .supportRecordTypeSeach = true});
  ASSERT_EQ(day.size(), 1u);  // the same page over and over
  EXPECT_EQ(day[0].record_name, "20261214100000_010.mp4");
}

// Devices that fill each listing reply with tens of thousands of files (megabytes a
// reply, sent in fragments): a page of 60,000 files joined to twelve days' timelines,
// and a day searched by type in four replies of 20,000. Every file is listed once, in
// the device's order; the replies are read on the thread pool and merged by name in
// time linear in the files, so the event loop keeps turning.
TEST_F(CardSimTest, ListingRepliesOfTensOfThousandsOfFilesAreTakenWhole) {
  struct Case {
    const char* probe;
    const char* device;
    RecordFileQuery query;
    size_t files;
    const char* first;
    const char* last;
  };
  // The last names follow from the fixture. CARDHUGE has 5000 files a day, 10 s apart, so the last
  // starts 4999 * 10 = 49990 s into the twelfth day, at 13:53:10. CARDDIR has 80000 files a second
  // apart, so its last starts at 79999 s, which is 22:13:19.
  const Case cases[] = {
      {"card_page_60000_files", "CARDHUGE", {.pageIndex = 0, .pageSize = 200}, 60000, "20261201000000_010.mp4",
       "20261212135310_010.mp4"},
      {"type_search_pages_20000_files", "CARDDIR", {.dateName = "20261205", .supportRecordTypeSeach = true}, 80000,
       "20261205000000_010.mp4", "20261205221319_010.mp4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    auto device = connected(c.device);
    auto& card = *device->layer<CardCommand>();
    // The watch and the probe start after the connect, so that they cover the listing alone.
    testsupport::LoopStallWatch stalls;
    const testsupport::ProbeFigures probe(c.probe);
    // The callback shares ownership of the slot. If the wait below runs out and the test returns,
    // a late answer still has a valid place to go.
    auto answer = std::make_shared<std::optional<std::vector<RecordFile>>>();
    card.getRecordFile(c.query).then([answer](std::vector<RecordFile> files) { *answer = std::move(files); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 30000));
    (void)stalls.record(c.probe);  // before the test's own work on the answer
    (void)probe.answered();
    // The first star goes through the shared pointer and the second through the optional. The list
    // is moved out, which spares a copy of up to 80000 records.
    const std::vector<RecordFile> list = std::move(**answer);
    ASSERT_EQ(list.size(), c.files);
    EXPECT_EQ(list.front().record_name, c.first);
    EXPECT_EQ(list.back().record_name, c.last);
    // The set drops repeated names, so an equal count proves that no file is listed twice.
    std::set<std::string> names;
    for (const RecordFile& file : list) names.insert(file.record_name);
    EXPECT_EQ(names.size(), c.files);
    if (c.query.pageIndex) {
      // The page query runs on CARDHUGE, which supports time lines, so both ends of its list must
      // have been joined to an index. CARDDIR reports no such support.
      EXPECT_TRUE(list.front().lineFile);
      EXPECT_TRUE(list.back().lineFile);
    }
  }
}

// The series' time bound holds within a reply: the clock passes the bound while the
// first 20,000-file reply of a day is read, and the listing ends with what was merged
// of it by then instead of the whole reply and the ones behind it.
TEST_F(CardSimTest, TheSeriesBoundEndsADayListingWithinAReply) {
  auto device = connected("CARDDIR");
  auto& card = *device->layer<CardCommand>();
  // The fake clock is installed after the connect, so the login runs on real time and the listing
  // on time that the predicate below controls.
  core::FakeClock clock(QDateTime::currentDateTimeUtc());
  core::ScopedClock scoped(clock);
  auto answer = std::make_shared<std::optional<std::vector<RecordFile>>>();
  card.getRecordFile({.dateName = "20261205", .supportRecordTypeSeach = true})
      .then([answer](std::vector<RecordFile> files) { *answer = std::move(files); });
  // Once the first reply was taken (no wait is pending while it is read), the series'
  // time runs out at every turn.
  bool asked = false;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // No wait is pending before the command is asked either, so the flag is needed to tell
        // that moment from the one after the reply was taken. From then on each turn moves the
        // clock past the series' limit until the answer is there.
        const size_t waits = device->p2pCommand().pendingWaits();
        if (waits > 0) asked = true;
        if (asked && waits == 0 && !answer->has_value()) clock.advance(kMaxSeriesTime + 1s);
        return answer->has_value();
      },
      30000));
  EXPECT_FALSE((*answer)->empty());
  // One whole reply of this device holds 20000 files. Fewer than that, but more than none, shows
  // that the listing stopped inside the first reply and kept what it had merged.
  EXPECT_LT((*answer)->size(), 20000u);
}

// The offset counts chunks and not bytes, and a chunk of 60000 bytes is a full one. The day with
// exactly 60000 is therefore asked again with offset 1, whose short answer ends it. The day with
// 59999 is one byte below and ends with offset 0.
TEST_F(CardSimTest, AFullIndexChunkAsksForTheNextAndAShortOneEndsTheDay) {
  auto device = connected("CARDC");
  auto& card = *device->layer<CardCommand>();
  const auto full = await(card.getRecordLineFile("20261216")).value_or(std::vector<RecordTimeLineFile>{});
  EXPECT_EQ(full.size(), 2u);  // the padding hides in the last file's entries
  EXPECT_EQ(count("CARDC", "get_record_idx.cgi?dirname=20261216&offset=1&"), 1u);
  EXPECT_EQ(count("CARDC", "dirname=20261216&offset=2&"), 0u);
  const auto shorter = await(card.getRecordLineFile("20261217")).value_or(std::vector<RecordTimeLineFile>{});
  EXPECT_EQ(shorter.size(), 1u);
  EXPECT_EQ(count("CARDC", "dirname=20261217&offset=1&"), 0u);
  // The joined entries are kept under the day's name, so the cache holds the same list that the
  // call returned.
  EXPECT_EQ(card._lineFileCache.at("20261216"), full);

  // A device whose chunks stay full is asked for 64 chunks at most.
  (void)await(card.getRecordLineFile("20261218"));
  // 4000000 bytes would take 67 chunks of 60000, more than the limit lets through. Offsets start
  // at 0, so 64 chunks end with offset 63.
  EXPECT_EQ(count("CARDC", "dirname=20261218&offset=63&"), 1u);
  EXPECT_EQ(count("CARDC", "dirname=20261218&offset=64&"), 0u);
}

TEST_F(CardSimTest, WithoutTimeLineSupportNoIndexIsAsked) {
  auto device = connected("CARDD");
  auto& card = *device->layer<CardCommand>();
  const auto list = files(card, {.pageIndex = 0});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].lineFile);
  EXPECT_EQ(count("CARDD", "get_record_idx.cgi"), 0u);
  // The day gets an entry in the cache even though nothing was asked. It is empty, which is
  // different from a day that has no entry.
  ASSERT_TRUE(card._lineFileCache.contains("20261215"));
  EXPECT_TRUE(card._lineFileCache.at("20261215").empty());
}

TEST_F(CardSimTest, PlaybackTextsAndThePlaylist) {
  auto device = connected("CARDA");
  auto& card = *device->layer<CardCommand>();
  // The call answers true once the text is written, as the camera sends no reply to it. The log is
  // therefore given time to receive the line.
  EXPECT_TRUE(*await(card.startRecordFile("20261215100000_010.mp4")));
  // Not answered by the camera: wait for camsim's log line.
  EXPECT_EQ(commandsWith("CARDA", "livestream.cgi?streamid=4&filename=20261215100000_010.mp4&offset=0&download=1&", 5000)
                .size(),
            1u);
  EXPECT_FALSE(*await(card.startRecordFile("../20261215100000_010.mp4")));
  EXPECT_FALSE(*await(card.startRecordFile("a&b=1")));
  // The first start was already waited for, so a count of one shows that neither of the two
  // refused names added a command.
  EXPECT_EQ(count("CARDA", "livestream.cgi?streamid=4"), 1u);

  // 1797328800 is 2026-12-15 10:00:00 read as UTC, the start of the first file. The arguments are
  // not in the order of the text: the third, 3, is written as recch and the fourth, 15, as
  // framenum. The value after key= is left unchecked.
  EXPECT_TRUE(*await(card.startRecordLineFile(1797328800, 1, 3, 15, 77)));
  EXPECT_FALSE(commandsWith("CARDA", "livestream.cgi?streamid=5&ntsamp=1797328800&event=1&framenum=15&recch=3&key=", 5000)
                   .empty());
  EXPECT_TRUE(*await(card.stopRecordFile()));
  EXPECT_FALSE(commandsWith("CARDA", "livestream.cgi?streamid=17&", 5000).empty());

  // Each entry becomes an object with the name as f and the two numbers as s and e, in the order
  // given. The camera answers this command, so the log can be read without waiting.
  EXPECT_TRUE(*await(card.startRecordLineFileDown({{"20261215100000_010.mp4", 0, 30}, {"20261215100500_011.mp4", 15, 30}})));
  EXPECT_EQ(count("CARDA", R"(record_fastplay.cgi?ctrl=1&playlist={"download":[{"f":"20261215100000_010.mp4","s":0,"e":30},)"
                           R"({"f":"20261215100500_011.mp4","s":15,"e":30}]}&)"),
            1u);
  EXPECT_FALSE(*await(card.startRecordLineFileDown({{"20261299000000_010.mp4", 0, 30}})));  // not on the card
  // A quote in the name would end the JSON string early and change the playlist, so the name is
  // refused.
  EXPECT_FALSE(*await(card.startRecordLineFileDown({{"x\"y", 0, 30}})));                    // never written
}

// Builds the full text of a schedule write, which is compared as text, so the order of the fields
// matters. Seven days with three slots each give 21 schedule fields, from schedule_sun_0 to
// schedule_sat_2, all with the same value. With allDay 1 and value -1 the list starts
// "&schedule_sun_0=-1".
std::string scheduleText(int allDay, int value) {
  std::string text = "set_recordsch.cgi?record_cover=1&record_timer=7&time_schedule_enable=" + std::to_string(allDay);
  for (const char* day : {"sun", "mon", "tue", "wed", "thu", "fri", "sat"})
    for (int slot = 0; slot < 3; ++slot)
      text += std::string("&schedule_") + day + "_" + std::to_string(slot) + "=" + std::to_string(value);
  return text + "&record_audio=1&";
}

TEST_F(CardSimTest, RecordingSettingsRoundTripThroughTheCamera) {
  auto device = connected("RECA");
  auto& record = *device->layer<RecordCommand>();
  // The settings are read before anything is written, because the schedule texts expected below
  // carry the record_timer of 7 that the camera reports here.
  ASSERT_TRUE(*await(record.getRecordParam()));
  EXPECT_EQ(record.recordResult.record_timer, "7");
  EXPECT_EQ(record.recordResult.record_sd_status, "1");
  EXPECT_TRUE(record.recordResult.sourceData->contains("enc_size"));

  // The pairs show how the mode maps to the slots: 1 fills them with -1, while 0 and 2 both fill
  // them with 0 and differ in time_schedule_enable alone.
  for (const auto& [allDay, value] : std::vector<std::pair<int, int>>{{1, -1}, {0, 0}, {2, 0}}) {
    EXPECT_TRUE(*await(record.setRecordParams(allDay)));
    EXPECT_EQ(count("RECA", scheduleText(allDay, value)), 1u) << allDay;
  }

  EXPECT_TRUE(*await(record.changedRecordSmartMode(true)));
  EXPECT_TRUE(*await(record.changedRecordVoice(false)));
  EXPECT_EQ(record.recordResult.record_audio, "0");
  // Switching the voice writes this one field and leaves the schedule out of the command.
  EXPECT_EQ(count("RECA", "set_recordsch.cgi?record_audio=0&"), 1u);
  // The record is emptied so that the values checked after the next read must have come from the
  // camera.
  record.recordResult = {};
  ASSERT_TRUE(*await(record.getRecordParam()));
  EXPECT_EQ(record.recordResult.record_smart_mode, "1");
  EXPECT_EQ(record.recordResult.record_audio, "0");

  auto& admin = *device->layer<CameraCommand>();
  ASSERT_TRUE(await(admin.getStatus(false, std::nullopt, 0s)).value_or(nullptr));
  // The slot hands out a general command pointer. The cast gives null when the slot is empty or
  // holds another kind of command, and the ASSERT stops the test before it is used.
  auto* resolution = dynamic_cast<RecordResolutionCommand*>(admin.slot(FeatureSlot::recordResolutionCommand));
  ASSERT_TRUE(resolution);
  EXPECT_TRUE(dynamic_cast<RecordModeCommand*>(admin.slot(FeatureSlot::recordModeCommand)));
  EXPECT_TRUE(*await(resolution->controlRecordResolution(2)));
  EXPECT_FALSE(resolution->recordResolut);  // a write does not read
  EXPECT_TRUE(*await(resolution->getRecordResolutionState()));
  EXPECT_EQ(resolution->recordResolut, 2);

  // A format: the state "4" and an empty card.
  auto& card = *device->layer<CardCommand>();
  // The card is seen to hold its one file first, so the empty listing at the end can be put down
  // to the format. Both listings bypass the cache.
  EXPECT_EQ(files(card, {.cache = false}).size(), 1u);
  EXPECT_TRUE(*await(record.formatSD()));
  EXPECT_EQ(record.recordResult.record_sd_status, "4");
  EXPECT_TRUE(files(card, {.cache = false}).empty());
}

// The device leaves trans_cmd_string.cgi unanswered, so the read stays open until the test pushes
// a reply of its own. That reply has the same reply id and even a resolution, but it names command
// 2017 where the read asked with 2204.
TEST_F(CardSimTest, AnotherTransCmdReplyNeverCompletesAResolutionRead) {
  auto device = connected("RESQ1");
  auto& admin = *device->layer<CameraCommand>();
  ASSERT_TRUE(await(admin.getStatus(false, std::nullopt, 0s)).value_or(nullptr));
  auto* resolution = dynamic_cast<RecordResolutionCommand*>(admin.slot(FeatureSlot::recordResolutionCommand));
  ASSERT_TRUE(resolution);

  // The clock is replaced after the status query, so that the read's time limit passes when the
  // test says so and not while it waits for the log.
  core::FakeClock clock(QDateTime::currentDateTimeUtc());
  core::ScopedClock scoped(clock);
  auto done = std::make_shared<std::optional<bool>>();
  resolution->getRecordResolutionState().then([done](bool ok) { *done = ok; });
  // The push may go out only once the read is written, otherwise it could arrive before anything
  // is waiting for it.
  ASSERT_FALSE(commandsWith("RESQ1", "cmd=2204&command=1&", 20000).empty());
  ASSERT_TRUE(camsim_->control({{"cmd", "push"},
                                {"device", "RESQ1"},
                                {"reply_id", 0x60D1},
                                {"text", "cmd=2017;command=1;result=0;record_resolution=2;"}}));
  // A reply written after the push arrives after it.
  ASSERT_TRUE(*await(device->layer<RecordCommand>()->getRecordParam()));
  // The reply awaited just before was sent after the push, so the push has been received by now
  // and has left the read open.
  EXPECT_FALSE(done->has_value());
  clock.advance(5s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return done->has_value(); }, 20000));
  EXPECT_FALSE(**done);
  // The pushed text carried record_resolution=2. The field is still empty, so that value was not
  // taken over on the way either.
  EXPECT_FALSE(resolution->recordResolut);
}

// The suite hooks are inherited, so these tests form a suite of their own with a simulator started
// for it.
class CardNvrSimTest : public CardSimTest {
 protected:
  // The recorder is logged in step by step, as its connect does not do it, and the state is set by
  // hand at the end. The checks are EXPECTs because the function returns the device.
  std::shared_ptr<CameraDevice> nvr() {
    auto device = session("NVRR1", "pw", "NVR");
    EXPECT_EQ(await(device->p2pConnect().p2pConnect(126, 0)), ClientConnectState::CONNECT_STATUS_ONLINE);
    EXPECT_TRUE(await(device->p2pCommand().setCommandListener()));
    const auto login = await(device->layer<StatusCommand>()->loginByNvr("admin&userId=7", "pw")).value_or(nullptr);
    EXPECT_TRUE(login && login->result == "0");
    device->setConnectState(S::connected);
    return device;
  }
};

TEST_F(CardNvrSimTest, MonthsAddressTheChannelByItsMask) {
  auto device = nvr();
  auto& card = *device->layer<CardCommand>();
  // The answer has one bit per day, with the 1st at bit 0. Channel 0 has files on the 3rd and 4th,
  // which gives bits 2 and 3, or 0b1100. The 31st lands on bit 30.
  EXPECT_EQ(await(card.getRecordMonthDate(0, 0, "2026,12")), 0b1100);
  EXPECT_EQ(await(card.getRecordMonthDate(5, 0, "2026,12")), 0b10000);
  EXPECT_EQ(await(card.getRecordMonthDate(63, 0, "2026,12")), int64_t{1} << 30);
  EXPECT_EQ(await(card.getRecordMonthDate(0, 4, "2026,12")), 0b100);  // type 2 only: the 3rd
  // The channel is written as 1 shifted by its number: channel 0 gives 1, channel 5 gives 32 and
  // channel 63 gives 9223372036854775808. The last is 2 to the 63rd and does not fit a signed
  // 64-bit number, so it has to be written as an unsigned one.
  for (const char* mask : {R"({"pb_month":{"chns":1,"emask":0,"qtime":[2026,12]}})",
                           R"({"pb_month":{"chns":32,)", R"({"pb_month":{"chns":9223372036854775808,)"})
    EXPECT_EQ(count("NVRR1", mask), 1u) << mask;
  // The month text goes into the JSON as it is, so one that closes the brackets itself is refused
  // with -1. Channel 64 is refused likewise, since its bit lies outside the 64-bit mask.
  EXPECT_EQ(await(card.getRecordMonthDate(0, 0, "2026,12]}}")), -1);
  EXPECT_EQ(await(card.getRecordMonthDate(64, 0, "2026,12")), -1);
  EXPECT_EQ(count("NVRR1", "pb_month"), 4u);  // the refused ones were not written
}

TEST_F(CardNvrSimTest, AChannelCamerasCardIsListedThroughTheNvr) {
  auto device = nvr();
  // The channel is chosen through this shared table and not through the query. The listing then
  // goes to channel 5's camera and is logged under "NVRR1_5", with the page size of 200 that
  // applies when the query names none.
  GlobalData::instance().nvrCurrentData["NVRR1"] = 5;
  auto& card = *device->layer<CardCommand>();
  const auto list = files(card, {.pageIndex = 0});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].record_name, "20261205080000_010.mp4");
  EXPECT_EQ(count("NVRR1_5", "get_record_file.cgi?PageSize=200&PageIndex=0&"), 1u);
}

TEST_F(CardNvrSimTest, ADayEndsWithTheReplyWithoutSegmentsOrAfterFiveSecondsOfSilence) {
  auto device = nvr();
  auto& card = *device->layer<CardCommand>();
  const auto day = await(card.getRecordFileDayDate(0, 0, "2026,12,3")).value_or(std::vector<NvrRecordSegment>{});
  ASSERT_EQ(day.size(), 3u);  // two replies of segments, then the end
  // The second segment is the type 2 file of channel 0, whose type appears as the mask 4. It runs
  // from 09:00:00 to 09:00:02 on the 3rd.
  EXPECT_EQ(day[1], (NvrRecordSegment{0, 4, 2026, 12, 3, 9, 0, 0, 2026, 12, 3, 9, 0, 2}));

  core::FakeClock clock(QDateTime::currentDateTimeUtc());
  core::ScopedClock scoped(clock);
  auto silent = std::make_shared<std::optional<std::vector<NvrRecordSegment>>>();
  card.getRecordFileDayDate(5, 0, "2026,12,5").then([silent](std::vector<NvrRecordSegment> v) { *silent = v; });
  // A playback control answered after the day's replies: they have all arrived.
  EXPECT_TRUE(*await(card.nvrPlayCtrl(1, 0, 2)));
  // Channel 5 sends its segment but not the closing reply. The listing is still open here although
  // everything has arrived, so it takes the 5 s on the fake clock to end it.
  EXPECT_FALSE(silent->has_value());
  clock.advance(5s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return silent->has_value(); }, 20000));
  // Ending through silence keeps the segment received until then.
  EXPECT_EQ((*silent)->size(), 1u);

  // A channel whose day never ends: cut after a bounded number of replies, with the
  // clock standing still.
  const auto endless = await(card.getRecordFileDayDate(7, 0, "2026,12,7")).value_or(std::vector<NvrRecordSegment>{});
  // Each repeated reply adds one segment, and segments are not merged the way files are by name.
  // The size therefore equals the number of replies that were taken.
  EXPECT_EQ(endless.size(), static_cast<size_t>(kMaxSeriesReplies));

  EXPECT_TRUE(*await(card.stopDownNVR(2)));
  EXPECT_FALSE(commandsWith("NVRR1", R"({"pb_stop":{"pindex":2}})", 5000).empty());
  // This is the text of the playback control sent earlier in the test: the arguments 1, 0 and 2
  // are written as pause, speed and pindex, and ptime stays empty.
  EXPECT_EQ(count("NVRR1", R"({"pb_ctrl":{"pause":1,"speed":0,"ptime":[],"pindex":2}})"), 1u);
}

}  // namespace card_sim
}  // namespace device::connect_test
