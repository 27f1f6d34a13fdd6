// The controller's record-day summaries on the fake clock with a scripted record
// provider: the NVR month kept 300 s, the NVR day kept 180 s with its retries, the
// presence codes, the day reader, the local cache scan over a folder tree and the
// look-up of one cached file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <map>

#include "device_list_world.h"
#include "model/interface/i_small_providers.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/record_file_model.h"
#include "platform/scoped_app_data.h"
#include "stores/device_manager.h"
#include "widgets/device_list/record_cache_scan.h"
#include "widgets/services/device_video_sync_service.h"

namespace widgets::testing {
namespace record_days {

using namespace std::chrono_literals;

// Answers the month and day queries from tables, and records each query.
class ScriptedRecordFiles final : public model::IRecordFileProvider {
 public:
  std::map<std::string, model::DateList> months;  // "<id>|<channel>|<year,month>"
  std::map<std::string, Records> days;     // "<id>|<channel>|<year,month,day>"
  std::vector<std::string> calls;          // "month <key>" / "day <key>", in order
  std::vector<std::chrono::milliseconds> dayCallTimes;

  QCoro::Task<model::DateList> getRecordMonthDate(std::string id, int channel, int, std::string qtime) override {
    const std::string key = id + "|" + std::to_string(channel) + "|" + qtime;
    calls.push_back("month " + key);
    co_return months.contains(key) ? months[key] : model::DateList{};
  }
  QCoro::Task<Records> getRecordFileDayDate(std::string id, int channel, int, std::string qtime) override {
    const std::string key = id + "|" + std::to_string(channel) + "|" + qtime;
    calls.push_back("day " + key);
    dayCallTimes.push_back(core::Clock::instance().monotonic());
    co_return days.contains(key) ? days[key] : Records{};
  }
  QCoro::Task<std::optional<Records>> getRecordFile(std::string, bool, std::string, bool) override {
    co_return std::nullopt;
  }
  QCoro::Task<bool> clearCache(std::string) override { co_return false; }

  size_t count(const std::string& call) const { return static_cast<size_t>(std::count(calls.begin(), calls.end(), call)); }
};

QDateTime midnight(int year, int month, int day) { return QDateTime(QDate(year, month, day), QTime(0, 0)); }

void touch(const QString& path) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("kq");
}

class RecordDaysTest : public DeviceListTest {
 protected:
  void SetUp() override {
    DeviceListTest::SetUp();
    ASSERT_TRUE(cache_.isValid());
    locator_->put<model::IRecordFileProvider>(records_);
    sync_ = &locator_->put<DeviceVideoSyncService>(std::make_shared<DeviceVideoSyncService>());
    logic_ = &putLogic();
    logic_->state().selectDateLocalPlay.set(QDateTime(QDate(2024, 3, 20), QTime(9, 30)));
    logic_->state().currentUserRecordDir = cache_.filePath("RecordPlayVideos").toStdString();
    logic_->state().currentUserCloudRecordDir = cache_.filePath("RecordCloudPlayVideos").toStdString();
  }

  template <typename T>
  std::optional<T> run(QCoro::Task<T> task) {
    auto slot = std::make_shared<std::optional<T>>();
    auto wrapper = [](QCoro::Task<T> inner, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<void> {
      *out = co_await std::move(inner);
    };
    if (!runOnClock(wrapper(std::move(task), slot))) return std::nullopt;
    return *slot;
  }
  bool runVoid(QCoro::Task<void> task) { return runOnClock(std::move(task)); }
  std::optional<int> code(const std::string& id) const {
    const int* found = sync_->deviceHasRecordFile.find(id);
    return found ? std::optional<int>(*found) : std::nullopt;
  }
  QString devicePath(const QString& relative) const { return cache_.filePath("RecordPlayVideos/" + relative); }

  QTemporaryDir cache_;
  std::shared_ptr<ScriptedRecordFiles> records_ = std::make_shared<ScriptedRecordFiles>();
  DeviceVideoSyncService* sync_ = nullptr;
  AppDeviceLogic* logic_ = nullptr;
};

// A month read 300 s ago is served from the cache; 300 s and 1 µs later it is read
// again; without the cache it is always read. The days go to listDates under the
// channel id, code 2 to the NVR and the channel.
TEST_F(RecordDaysTest, AnNvrMonthIsKeptFor300SecondsAndRefusingTheCacheAlwaysAsks) {
  records_->months["NVR1|1|2024,3"] = {midnight(2024, 3, 4), midnight(2024, 3, 18)};
  auto ch = channel("NVR1", 1);
  const std::string month = "month NVR1|1|2024,3";
  EXPECT_EQ(run(logic_->updateRecordTypeSearchDateChildNvrSummary(ch)), std::optional<bool>(true));
  EXPECT_EQ(records_->count(month), 1u);
  EXPECT_EQ(logic_->state().listDates["NVR1_1"], (std::vector<std::string>{"20240304", "20240318"}));
  EXPECT_EQ(logic_->state().nvrChannelSummary["NVR1_1_20240320"], logic_->state().listDates["NVR1_1"]);
  EXPECT_EQ(code("NVR1"), 2);
  EXPECT_EQ(code("NVR1_1"), 2);

  clock_.advance(300s);
  (void)run(logic_->updateRecordTypeSearchDateChildNvrSummary(ch));
  EXPECT_EQ(records_->count(month), 1u) << "300 s old: still fresh";
  clock_.advanceMicros(1us);
  (void)run(logic_->updateRecordTypeSearchDateChildNvrSummary(ch));
  EXPECT_EQ(records_->count(month), 2u) << "300 s and 1 µs old: read again";
  (void)run(logic_->updateRecordTypeSearchDateChildNvrSummary(ch, false));
  EXPECT_EQ(records_->count(month), 3u) << "useCache false reads at once";

  // Another month of the page reads its own month.
  logic_->state().selectDateLocalPlay.set(QDateTime(QDate(2024, 2, 10), QTime(8, 0)));
  (void)run(logic_->updateRecordTypeSearchDateChildNvrSummary(ch));
  EXPECT_EQ(records_->count("month NVR1|1|2024,2"), 1u);
  EXPECT_EQ(logic_->state().listDates["NVR1_1"], (std::vector<std::string>{"20240304", "20240318"}))
      << "an empty month leaves the days as they were";
}

// The NVR's own model, an id without a channel and a channel that is no number are
// no channels: nothing is asked or written. A channel with cached files only gets 3,
// one with neither no code.
TEST_F(RecordDaysTest, PresenceCodesOfChannelsAndModelsThatAreNoChannels) {
  auto own = nvr("NVR2");
  own->nvrId = "NVR2_0";
  auto plain = camera("CAM9");
  auto notNumber = std::make_shared<model::DeviceModel>("NVR2_x", nullptr);
  notNumber->nvrId = "NVR2_x";
  for (const auto& model : {own, plain, notNumber})
    EXPECT_EQ(run(logic_->updateRecordTypeSearchDateChildNvrSummary(model)), std::optional<bool>(false)) << model->id;
  EXPECT_TRUE(records_->calls.empty());

  touch(devicePath("NVR2_0/20240302/20240302101500_0.mp4.kq"));
  ASSERT_TRUE(runVoid(logic_->updateLocalRecordTypeSearchDate("NVR2_0", false)));
  EXPECT_EQ(run(logic_->updateRecordTypeSearchDateChildNvrSummary(channel("NVR2", 0))), std::optional<bool>(true));
  EXPECT_EQ(code("NVR2_0"), 3);
  EXPECT_FALSE(code("NVR2")) << "no NVR days: the NVR gets no code";
  EXPECT_EQ(run(logic_->updateRecordTypeSearchDateChildNvrSummary(channel("NVR2", 3))), std::optional<bool>(false));
  EXPECT_FALSE(code("NVR2_3"));
}

// The NVR summary goes channel by channel through the NVR's entry, each without the
// cache; a channel the NVR listed after the entry was built takes its slot first.
TEST_F(RecordDaysTest, AnNvrSummaryReadsEveryChannelOfItsEntryInTurn) {
  auto recorder = nvr("NVR3");
  auto entry = std::make_shared<model::DeviceDesktop>(recorder);
  entry->nvrList[0] = channel("NVR3", 0);
  entry->nvrList[2] = channel("NVR3", 2);
  auto unlisted = channel("NVR3", 5);
  auto unknown = channel("NVR3", 6);
  unknown->connectState.set(model::DeviceConnectState::none);
  stores::DeviceManager::getInstance().addDeviceModelMap("NVR3", {entry->nvrList[0], unlisted, unknown});
  nvrIds_.push_back("NVR3");
  logic_->state().devices.assign({recorder});
  logic_->state().desktopDevices.assign({entry});
  ASSERT_TRUE(runVoid(logic_->updateRecordTypeSearchDateNvrSummary("NVR3")));
  ASSERT_TRUE(runVoid(logic_->updateRecordTypeSearchDateNvrSummary("NVR3")));
  const std::vector<std::string> once{"month NVR3|0|2024,3", "month NVR3|2|2024,3", "month NVR3|5|2024,3"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(records_->calls, twice);
  EXPECT_EQ(entry->nvrList[5], unlisted);
  EXPECT_FALSE(entry->nvrList[6]) << "a channel without a connection state stays out";
  ASSERT_TRUE(runVoid(logic_->updateRecordTypeSearchDateNvrSummary("NOSUCH")));
  EXPECT_EQ(records_->calls.size(), 6u);
}

// A day list is asked only for days the summary lists, kept 180 s; a day the NVR
// answers with nothing costs one query and ten more 300 ms apart, every time.
TEST_F(RecordDaysTest, NvrDayFilesAreKeptFor180SecondsAndAnEmptyDayIsRetriedTenTimes) {
  auto& s = logic_->state();
  s.listDates["NVR4_2"] = {"20240305", "20240306"};
  auto file = std::make_shared<model::RecordFileModel>("20240305101500.mp4", 1, QDateTime(), 0,
                                                       nlohmann::json(false), -1, nullptr);
  records_->days["NVR4|2|2024,3,5"] = {file};
  const QDateTime fifth(QDate(2024, 3, 5), QTime(15, 0));
  const auto first = run(logic_->getNvrRecordFile("NVR4", 2, -1, fifth));
  ASSERT_TRUE(first);
  ASSERT_EQ(first->size(), 1u);
  EXPECT_EQ(first->at(0), file);
  clock_.advance(180s);
  for (int serve = 0; serve < 2; ++serve) {
    const auto kept = run(logic_->getNvrRecordFile("NVR4", 2, -1, fifth));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), 1u) << "serving it keeps it";
  }
  EXPECT_EQ(records_->count("day NVR4|2|2024,3,5"), 1u) << "180 s old: served";
  clock_.advanceMicros(1us);
  (void)run(logic_->getNvrRecordFile("NVR4", 2, -1, fifth));
  EXPECT_EQ(records_->count("day NVR4|2|2024,3,5"), 2u);

  EXPECT_EQ(run(logic_->getNvrRecordFile("NVR4", 2, -1, midnight(2024, 3, 7)))->size(), 0u);
  EXPECT_EQ(records_->count("day NVR4|2|2024,3,7"), 0u) << "not in the summary: not asked";

  records_->dayCallTimes.clear();
  EXPECT_EQ(run(logic_->getNvrRecordFile("NVR4", 2, -1, midnight(2024, 3, 6)))->size(), 0u);
  EXPECT_EQ(records_->count("day NVR4|2|2024,3,6"), 11u);
  ASSERT_EQ(records_->dayCallTimes.size(), 11u);
  for (size_t i = 1; i < records_->dayCallTimes.size(); ++i)
    EXPECT_EQ(records_->dayCallTimes[i] - records_->dayCallTimes[i - 1], 300ms) << i;
  (void)run(logic_->getNvrRecordFile("NVR4", 2, -1, midnight(2024, 3, 6)));
  EXPECT_EQ(records_->count("day NVR4|2|2024,3,6"), 22u) << "an empty kept list is asked again";
}

// The days as dates: eight-digit numbers only, ascending; none for no days; the cloud
// days as they are kept.
TEST_F(RecordDaysTest, TheDayReaderKeepsEightDigitDaysAscending) {
  auto& s = logic_->state();
  s.listDates["CAM1"] = {"20240310", "2024031", "2024-3-1", "2024o301", "20240301", "20241340"};
  s.listDatesLocal["CAM1"] = {};
  s.listCloudDatesLocal["CAM1"] = {"20240102"};
  s.existDateSourceCloud.put("CAM1", {midnight(2024, 5, 2), midnight(2024, 5, 1)});
  EXPECT_EQ(logic_->getRecordTypeSearchDate("CAM1", false, false),
            (std::optional<AppDeviceLogic::DateList>({midnight(2024, 3, 1), midnight(2024, 3, 10)})));
  EXPECT_FALSE(logic_->getRecordTypeSearchDate("CAM1", true, false)) << "an empty list gives none";
  EXPECT_EQ(logic_->getRecordTypeSearchDate("CAM1", true, true),
            (std::optional<AppDeviceLogic::DateList>({midnight(2024, 1, 2)})));
  EXPECT_EQ(logic_->getRecordTypeSearchDate("CAM1", false, true),
            (std::optional<AppDeviceLogic::DateList>({midnight(2024, 5, 2), midnight(2024, 5, 1)})))
      << "the cloud days unconverted";
  EXPECT_FALSE(logic_->getRecordTypeSearchDate("CAM2", false, false));
  EXPECT_FALSE(logic_->getRecordTypeSearchDate("CAM2", false, true));
}

// Only day folders of eight digits holding a cached recording of the kind count; a
// missing device folder keeps what the map had; ids that are no plain names touch
// nothing.
TEST_F(RecordDaysTest, TheLocalScanCountsDayFoldersWithCachedRecordingsOfTheirKind) {
  touch(devicePath("CAM1/20240305/20240305101500_010.mp4.kq"));
  touch(devicePath("CAM1/2024-03-06/20240306101500_010.mp4.kq"));
  touch(devicePath("CAM1/20240307/20240307101500_010.mp4"));
  touch(devicePath("CAM1/20240308/20240308101500_0.kq"));
  touch(devicePath("CAM1/20240309/notes.txt"));
  ASSERT_TRUE(QDir().mkpath(devicePath("CAM1/20240310")));
  touch(devicePath("CAM1/20240311101500_010.mp4.kq"));
  touch(cache_.filePath("RecordCloudPlayVideos/CAM1/20240308/20240308101500_0.kq"));
  touch(cache_.filePath("RecordCloudPlayVideos/CAM1/20240312/20240312101500_0.mp4.kq"));
  // A linked day folder is not followed.
  ASSERT_EQ(::symlink(devicePath("CAM1/20240305").toLocal8Bit().constData(),
                      devicePath("CAM1/20240320").toLocal8Bit().constData()),
            0);

  auto& s = logic_->state();
  ASSERT_TRUE(runVoid(logic_->updateLocalRecordTypeSearchDate("CAM1", false)));
  EXPECT_EQ(s.listDatesLocal["CAM1"], (std::vector<std::string>{"20240305"}));
  ASSERT_TRUE(runVoid(logic_->updateLocalRecordTypeSearchDate("CAM1", true)));
  EXPECT_EQ(s.listCloudDatesLocal["CAM1"], (std::vector<std::string>{"20240308"}))
      << "a cloud day counts .kq files of the cloud pattern only";

  s.listDatesLocal["CAM2"] = {"20240101"};
  ASSERT_TRUE(runVoid(logic_->updateLocalRecordTypeSearchDate("CAM2", false)));
  EXPECT_EQ(s.listDatesLocal["CAM2"], (std::vector<std::string>{"20240101"})) << "no folder: entries kept";

  touch(cache_.filePath("20240305/20240305101500_010.mp4.kq"));
  for (const std::string& bad :
       std::vector<std::string>{"..", ".", "a/b", "", std::string("A\0B", 3), "../RecordPlayVideos/CAM1"}) {
    ASSERT_TRUE(runVoid(logic_->updateLocalRecordTypeSearchDate(bad, false)));
    EXPECT_FALSE(s.listDatesLocal.contains(bad)) << bad;
  }
}

// A cached file is found by its name or a path ending in it, with or without ".kq";
// names that could leave the cache find nothing.
TEST_F(RecordDaysTest, ACachedFileIsFoundWithAndWithoutKq) {
  const QString cached = devicePath("CAM1/20240305/20240305101500_010.mp4.kq");
  touch(cached);
  touch(devicePath("CAM1/20240305/20240305111500_010.mp4"));
  const auto find = [this](const std::string& name, const std::string& id, bool cloud = false) {
    return run(logic_->checkRecordFileLocalExists(name, id, cloud)).value_or(std::optional<std::string>("timeout"));
  };
  const std::optional<std::string> kq = cached.toStdString();
  EXPECT_EQ(find("20240305101500_010.mp4.kq", "CAM1"), kq);
  EXPECT_EQ(find("20240305101500_010.mp4", "CAM1"), kq);
  EXPECT_EQ(find("C:\\cards\\CAM1//20240305101500_010.mp4.KQ", "CAM1"), kq);
  EXPECT_EQ(find("20240305111500_010.mp4.kq", "CAM1"), devicePath("CAM1/20240305/20240305111500_010.mp4").toStdString());
  EXPECT_EQ(find("20240305121500_010.mp4.kq", "CAM1"), std::nullopt);
  EXPECT_EQ(find("20240306101500_010.mp4.kq", "CAM1"), std::nullopt) << "no day folder";
  EXPECT_EQ(find("2024030", "CAM1"), std::nullopt);
  EXPECT_EQ(find("20240305101500_010.mp4.kq", "CAM1", true), std::nullopt) << "the cloud cache is another";
  for (const std::string id : {"..", "CAM1/../CAM1", ""})
    EXPECT_EQ(find("20240305101500_010.mp4.kq", id), std::nullopt) << id;
  EXPECT_EQ(AppDeviceLogic::_recordCacheFileName("a\\b//c.kq"), "c.kq");
  EXPECT_EQ(AppDeviceLogic::_recordCacheMatchName("x.mp4.Kq"), "x.mp4");
  EXPECT_EQ(AppDeviceLogic::_recordCacheMatchName("x.mp4"), "x.mp4");
}

// Without a kept folder the user's default one under the app data is made and kept
// until invalidated; without a signed-in user there is none.
TEST_F(RecordDaysTest, TheCacheFoldersAreTheUsersDefaultOnesUntilInvalidated) {
  testsupport::ScopedAppData appData;
  logic_->invalidateRecordLocalDir(true, true);
  const auto local = run(logic_->getRecordLocalDir());
  const auto cloud = run(logic_->getRecordLocalDir(true));
  ASSERT_TRUE(local && local->ok() && cloud && cloud->ok());
  EXPECT_TRUE(QString::fromStdString(*local->value).endsWith("/4242/RecordPlayVideos")) << *local->value;
  EXPECT_TRUE(QString::fromStdString(*cloud->value).endsWith("/4242/RecordCloudPlayVideos")) << *cloud->value;
  EXPECT_TRUE(QDir(QString::fromStdString(*local->value)).exists());
  EXPECT_TRUE(QString::fromStdString(*AppDeviceLogic::snapshotFolder()).endsWith("/4242/Snapshots"));

  logic_->state().currentUserRecordDir = "/kept";
  EXPECT_EQ(*run(logic_->getRecordLocalDir())->value, "/kept");
  logic_->invalidateRecordLocalDir(false, true);
  EXPECT_EQ(*run(logic_->getRecordLocalDir())->value, *local->value);
  signOut();
  logic_->invalidateRecordLocalDir(true, true);
  EXPECT_FALSE(run(logic_->getRecordLocalDir())->ok());
}

}  // namespace record_days
}  // namespace widgets::testing
