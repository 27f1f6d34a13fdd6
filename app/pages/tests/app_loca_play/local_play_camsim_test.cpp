// The device-recording tab's record lists against camsim through real sessions and the
// real record provider: the live page's refresh after a saved recording before the tab
// ever opened, cameras with and without card time lines, and an NVR channel's day.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

#include "await_task.h"
#include "device_list_sim_world.h"
#include "local_play_camsim_fixture.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/video/record_file_provider.h"
#include "model/records/record_file_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_video_preview/live_page_services.h"

namespace pages::local_play_test {
namespace {

constexpr int kWaitMs = 20000;
using widgets::testing::ModelList;
using widgets::testing::ModelPtr;

class LocalPlayCamsimTest : public widgets::testing::DeviceListSimWorld {
 protected:
  static void SetUpTestSuite() {
    day_ = QDate::currentDate();
    startCamsim(localPlayFixture(day_));
  }

  void SetUp() override {
    setUpWorld({"LOCP"});
    if (HasFatalFailure()) return;
    core::Locator::global().put<model::IRecordFileProvider>(std::make_shared<model::RecordFileProvider>());
    ASSERT_TRUE(cache_.isValid());
  }
  void TearDown() override {
    core::Locator::global().reset();  // the kept controller goes before the sessions
    DeviceListSimWorld::TearDown();
  }

  // The device list over the connected devices (the sync service made one of its own
  // meanwhile: it goes first).
  widgets::AppDeviceLogic& listOf(const ModelList& devices) {
    core::Locator::global().deleteInstance<widgets::AppDeviceLogic>();
    provider_->models = devices;
    auto& logic = putLogic();
    std::vector<std::shared_ptr<model::DeviceDesktop>> entries;
    for (const auto& device : devices) {
      auto entry = std::make_shared<model::DeviceDesktop>(device);
      entry->isNvr = device->data && device->data->type() == "NVR";
      entries.push_back(entry);
    }
    logic.state().devices.assign(devices);
    logic.state().desktopDevices.assign(entries);
    logic.state().currentUserRecordDir = cache_.filePath("RecordPlayVideos").toStdString();
    return logic;
  }
  std::vector<std::string> recordQueries(const std::string& id) {
    std::vector<std::string> found;
    for (const auto& entry : camsim_->commands(id))
      if (entry.value("command", "").starts_with("get_record_file.cgi")) found.push_back(entry.value("command", ""));
    return found;
  }
  static std::vector<int> typesOf(const AppLocalPlayLogic& logic, const std::string& id) {
    std::vector<int> types;
    if (const auto* entries = logic.state().timelineRecordings.find(id))
      for (const auto& entry : *entries) types.push_back(entry.fileType);
    return types;
  }
  bool load(AppLocalPlayLogic& logic, ModelPtr device) {
    return await(logic.loadDeviceRecordings(std::move(device))).value_or(false);
  }

  static inline QDate day_;
  QTemporaryDir cache_;
};

// The live page saved a recording while the tab had never been opened: its refresh
// makes the tab's controller, which asks the camera for the day's list.
TEST_F(LocalPlayCamsimTest, ALiveRecordingStoppedBeforeTheTabOpenedAsksTheDaysRecords) {
  auto camera = connected(kTimelineCamera, "pw", "IPC");
  ASSERT_TRUE(camera);
  listOf({camera});
  ASSERT_EQ(core::Locator::global().tryFind<AppLocalPlayLogic>(), nullptr);
  camera->supportRecordTypeSeach.set(2);  // the card lists a day by itself
  auto services = LivePageServices::resolve({});
  ASSERT_TRUE(await(services.localPlayback->refreshDeviceRecordings(camera)));
  auto* logic = core::Locator::global().tryFind<AppLocalPlayLogic>();
  ASSERT_NE(logic, nullptr);
  const std::string dayName = day_.toString("yyyyMMdd").toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const auto& query : recordQueries(kTimelineCamera))
          if (query.find("dirname=" + dayName) != std::string::npos) return true;
        return false;
      },
      kWaitMs))
      << "camsim logged no query of " << dayName;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const bool* loading = logic->state().deviceLoadingStates.find(kTimelineCamera);
        return loading && !*loading;
      },
      kWaitMs));
  EXPECT_EQ(typesOf(*logic, kTimelineCamera), (std::vector<int>{1, 13, 14, 21})) << "AOV, 24H and the live recording";
}

// A camera with card time lines takes each file's span from them; one without gives
// each file the next start, at most 300 s on.
TEST_F(LocalPlayCamsimTest, CamerasWithAndWithoutCardTimeLines) {
  auto timeline = connected(kTimelineCamera, "pw", "IPC");
  auto plain = connected(kPlainCamera, "pw", "IPC");
  ASSERT_TRUE(timeline && plain);
  listOf({timeline, plain});
  // A copy of the card's 10:00 file, and one of a file the card no longer lists.
  const std::string dayName = day_.toString("yyyyMMdd").toStdString();
  const QString folder =
      cache_.filePath(QString::fromStdString("RecordPlayVideos/" + std::string(kPlainCamera) + "/" + dayName));
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const std::string& name : {dayName + "100000_100.mp4.kq", dayName + "150000_011.mp4.kq"}) {
    QFile copy(folder + "/" + QString::fromStdString(name));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write("x");
  }
  AppLocalPlayLogic logic;
  logic.state().selectDateTime.set(QDateTime(day_, QTime(12, 0)));
  ASSERT_TRUE(load(logic, plain));
  const auto& plainEntries = *logic.state().timelineRecordings.find(kPlainCamera);
  ASSERT_EQ(plainEntries.size(), 3u);
  EXPECT_EQ(plainEntries[0].startTime, 36000);
  EXPECT_EQ(plainEntries[0].endTime, 36300);
  EXPECT_TRUE(plainEntries[0].isDownload) << "the card's file, marked as cached";
  EXPECT_EQ(plainEntries[1].fileType, 2);
  EXPECT_FALSE(plainEntries[1].isDownload);
  EXPECT_EQ(plainEntries[2].fileName, dayName + "150000_011.mp4") << "listed from the cache";
  EXPECT_EQ(plainEntries[2].fileType, 2) << "code 011";
  EXPECT_EQ(
      logic.state().replayFileListLoadedAt.count(std::string(kPlainCamera) + "-" + std::to_string(day_.year()) + "-" +
                                                 std::to_string(day_.month()) + "-" + std::to_string(day_.day())),
      1u);
  ASSERT_TRUE(load(logic, timeline));
  const auto& entries = *logic.state().timelineRecordings.find(kTimelineCamera);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].endTime, 36010) << "the time line's end";
  EXPECT_EQ(entries[1].startTime, 36600);
  EXPECT_EQ(typesOf(logic, kTimelineCamera), (std::vector<int>{1, 13, 14, 21}));
  EXPECT_EQ(logic.localReplayAvailableRecordTypes(), (std::vector<int>{0, 1, 2, 13, 14, 21}));
  logic.onClose();
}

// An NVR channel is woken, then its day comes from the recorder's day query.
TEST_F(LocalPlayCamsimTest, AnNvrChannelsDayComesFromTheRecorder) {
  auto nvr = connected(kRecorder, "npw", "NVR");
  ASSERT_TRUE(nvr);
  auto& list = listOf({nvr});
  const std::string dayName = day_.toString("yyyyMMdd").toStdString();
  list.state().listDates[std::string(kRecorder) + "_2"] = {dayName};
  auto channel = std::make_shared<model::DeviceModel>(std::string(kRecorder) + "_2", nvr->data);
  channel->nvrId = channel->id;
  AppLocalPlayLogic logic;
  logic.state().selectDateTime.set(QDateTime(day_, QTime(12, 0)));
  ASSERT_TRUE(load(logic, channel));
  EXPECT_EQ(provider_->wakeLog, (std::vector<std::string>{std::string(kRecorder) + " 2"}));
  bool asked = false;
  for (const auto& entry : camsim_->commands(kRecorder)) {
    const auto body = nlohmann::json::parse(entry.value("command", ""), nullptr, false);
    if (body.is_object() && body.contains("pb_day")) asked = asked || body["pb_day"].value("chns", 0) == 4;
  }
  EXPECT_TRUE(asked) << "the day of channel 2";
  const auto& entries = *logic.state().timelineRecordings.find(channel->id);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].startTime, 9 * 3600 + 10 * 60);
  EXPECT_EQ(entries[0].endTime, 9 * 3600 + 10 * 60 + 10) << "the segment's end";
  EXPECT_EQ(entries[1].startTime, 11 * 3600 + 10 * 60);
  logic.onClose();
}

}  // namespace
}  // namespace pages::local_play_test
