// The agent's play at a moment and stop on the cloud tab with the product's player under
// the test display, against cloudsim: a camera's recording of yesterday (two files
// cloudsim makes, yellow then magenta, each picture with a corner of noise) played at a
// second inside it with each load policy, the picture moving in its cell; a moment in
// the second file plays that file; a day the tab does not show refused from the cache
// alone; the stops.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "camsim_shot_support.h"
#include "cloud_api/http/tls_config.h"
#include "core/service_locator.h"
#include "engine/engine.h"
#include "model/providers/video/cloud_video_providers.h"
#include "model/providers/video/message_video_provider.h"
#include "model/providers/video/video_index_common.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "platform/scoped_app_data.h"
#include "player_binding/app_player_desktop.h"
#include "provider_cloud_test.h"
#include "real_player_support.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace model::testing {
namespace {

using Json = nlohmann::ordered_json;
using pages::cloud_play::CloudReplayCommandResult;
using Policy = widgets::ReplayTimelineLoadPolicy;

constexpr int64_t kOwner = 100001;
constexpr const char* kOwnerKey = "ak-owner-7f3c9e21b4";
constexpr const char* kCamera = "CLP-PLAY-01";
constexpr int64_t kHandle = 4747;
// Yesterday 10:00:00 to 10:04:00, two recordings of two minutes.
constexpr int kRecordingStart = 36000;
constexpr int kSecondRecording = 36120;

QDate recordingDay() { return QDate::currentDate().addDays(-1); }

Json cameraWithRecordings() {
  const std::string day = recordingDay().toString("yyyy-MM-dd").toStdString();
  const Json group{{"start", kRecordingStart},
                   {"end", kRecordingStart + 240},
                   {"duration", 240},
                   {"original", Json::array({{{"key", "play-1.kq"}, {"start_index", kRecordingStart},
                                              {"end_index", kSecondRecording}},
                                             {{"key", "play-2.kq"}, {"start_index", kSecondRecording},
                                              {"end_index", kRecordingStart + 240}}})}};
  return {{"did", kCamera},
          {"owner", kOwner},
          {"record", {{"name", kCamera}, {"type", "IPC"}}},
          {"cloud", {{"licenseKey", "lk-clp-play-01"}, {"summary", {{day, "1"}}}, {"days", {{day, Json::array({group})}}}}}};
}

class CloudReplayCommandPlayerTest : public ProviderCloudTest {
 protected:
  static void SetUpTestSuite() {
    files_ = new QTemporaryDir();
    testsupport::CloudsimFixture::Options options;
    options.fixture = testsupport::CloudsimFixture::defaultFixture();
    options.fixture["devices"].push_back(cameraWithRecordings());
    // Yellow and magenta recordings as a camera uploads them; each picture's noisy corner
    // differs from the last.
    options.fixture["recordings"]["play-1.kq"] = {{"make", {{"kind", "kq"}, {"tracks", {3}}, {"seconds", 120}, {"fps", 15}}}};
    options.fixture["recordings"]["play-2.kq"] = {{"make", {{"kind", "kq"}, {"tracks", {4}}, {"seconds", 120}, {"fps", 15}}}};
    startSim(options);
    // One engine for the process, as the player and the P2P API keep its messenger; never
    // torn down (the process ends with _Exit).
    if (engine_ == nullptr) engine_ = new engine::Engine();
  }
  static void TearDownTestSuite() { stopSim(); }

  void SetUp() override {
    if (!video_grid::camsim_shots::useTestDisplay(configHome_)) GTEST_SKIP() << "CORVANE_TEST_DISPLAY is not set";
    StoreTest::SetUp();
    setUpWorld(kOwner, kOwnerKey, QDateTime::currentDateTime());
    worldUp_ = true;
    if (HasFatalFailure()) return;
    ASSERT_TRUE(cloud_api::http::setExtraCaFile(sim().caPath()));
    static const bool started = pages::real_player::start(*engine_);
    ASSERT_TRUE(started) << "the player starts";
    auto& locator = core::Locator::global();
    locator.put<ICloudVideoProvider>(std::make_shared<CloudVideoProvider>());
    locator.put<IAovVideoProvider>(std::make_shared<AovVideoProvider>());
    locator.put<IMessageVideoProvider>(std::make_shared<MessageVideoProvider>());
    auto sync = std::make_shared<widgets::DeviceVideoSyncService>();
    sync->playerInit = true;
    locator.put<widgets::DeviceVideoSyncService>(sync);
    locator.put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
    controller_ = std::make_unique<pages::AppCloudPlayLogic>(&player_binding::AppPlayerDesktop::instance());
    auto entry = addEntry(kCamera, kCamera, "IPC", QDateTime(recordingDay().addDays(-10), QTime(9, 0)), kOwner);
    ASSERT_TRUE(entry && entry->device());
    entry->device()->setClientPtr(kHandle);
    device_ = std::make_shared<DeviceModel>(kCamera, entry);
    device_->name.set("Porch");
    devices().devices.assign({device_});
    devices().existDateSourceCloud.put(kCamera, {QDateTime(recordingDay(), QTime(0, 0))});
    devices().supportTimeLine.put(kCamera, true);
    controller_->state().recordDir = cache_.path().toStdString();
    ASSERT_TRUE(runVoid(controller_->onReady()));
    sync->switchPlayMode(widgets::DesktopPlayMode::cloudPlayMode);
  }
  void TearDown() override {
    if (controller_) {
      if (controller_->isDeviceSelected(kCamera)) (void)run(controller_->stopDeviceCloudReplay(device_, true));
      controller_.reset();
    }
    if (worldUp_) tearDownWorld();
  }

  widgets::AppDeviceState& devices() { return core::Locator::global().find<widgets::AppDeviceLogic>().state(); }
  // The camera ticked and yesterday shown with its recordings, as after the user's clicks.
  void showDay() {
    controller_->state().selectedDevices.add(device_);
    controller_->state().selectDate.set(QDateTime(recordingDay(), QTime(0, 0)));
    ASSERT_TRUE(runVoid(controller_->updateSingleDeviceCloudRecordings(device_, recordingDay())));
    ASSERT_NE(controller_->state().timelineRecordings.find(kCamera), nullptr);
  }
  size_t indexAsks() const { return requestsSinceStart("/cloudarea/D004/group/show").size(); }
  size_t fileAddressAsks() const { return requestsSinceStart("/cloudarea/D004/file/url").size(); }
  CloudReplayCommandResult play(const QDateTime& at, Policy policy) {
    auto answer = run(controller_->playDeviceCloudReplayAt(device_, at, policy));
    EXPECT_TRUE(answer) << "the command answers";
    return answer.value_or(CloudReplayCommandResult{});
  }
  // The picture's mean colour is the magenta pattern's: red and blue well above green.
  static bool magenta(const QString& path) {
    const QImage shot = QImage(path).scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (shot.isNull()) return false;
    const QColor mean = shot.pixelColor(0, 0);
    return mean.red() > 150 && mean.blue() > 150 && mean.green() < 100;
  }
  bool pictureMoves(const QString& label) { return pages::real_player::pictureMoves(shots_, kHandle, 2, 0, label); }

  QTemporaryDir configHome_;
  QTemporaryDir shots_;
  bool worldUp_ = false;
  testsupport::ScopedAppData appData_;
  static inline engine::Engine* engine_ = nullptr;
  std::shared_ptr<DeviceModel> device_;
  std::unique_ptr<pages::AppCloudPlayLogic> controller_;
};

// On the shown day: `auto` plays from what the tab shows, `query` loads it again from
// what the tab keeps, `refresh` forces cloudsim's index; each play asks for the file's
// address and the picture moves in the cell. Then the stop, and a stop with nothing
// playing.
TEST_F(CloudReplayCommandPlayerTest, APlayAtAMomentMovesInItsCellWithEachPolicy) {
  showDay();
  const QDateTime at(recordingDay(), QTime(10, 1, 0));  // 60 s into the first recording
  struct Row {
    Policy policy;
    bool queried;
    bool refreshed;
    size_t indexAsks;
  };
  for (const Row& row : {Row{Policy::automatic, false, false, 0}, Row{Policy::query, true, false, 0},
                         Row{Policy::refresh, true, true, 1}}) {
    const std::string name(widgets::replayTimelineLoadPolicyName(row.policy));
    clearVideoIndexCaches();
    const size_t asked = indexAsks();
    const size_t addresses = fileAddressAsks();
    const CloudReplayCommandResult result = play(at, row.policy);
    ASSERT_EQ(result.code, "ok") << name << " " << result.message;
    EXPECT_EQ(result.message, "云回放已开始播放。");
    EXPECT_EQ(result.data["timelineQueried"], row.queried) << name;
    EXPECT_EQ(result.data["timelineRefreshed"], row.refreshed) << name;
    EXPECT_EQ(indexAsks() - asked, row.indexAsks) << name << ": the forced fetch reaches cloudsim";
    EXPECT_EQ(result.data["fileStartSecond"], kRecordingStart) << name;
    EXPECT_EQ(result.data["requestedOffsetSeconds"], 60) << name;
    if (row.policy == Policy::automatic) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return fileAddressAsks() > addresses; }, 10000)) << "the recording's address";
    }
    EXPECT_TRUE(pictureMoves(QString("cloud_play_at_%1").arg(QString::fromStdString(name)))) << name;
  }

  const auto stopped = run(controller_->stopDeviceCloudReplay(device_, false));
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->message, "云回放已停止。");
  EXPECT_EQ(stopped->data["wasPlaying"], true);
  EXPECT_EQ(stopped->data["isPlaying"], false);
  const auto idle = run(controller_->stopDeviceCloudReplay(device_, true));
  ASSERT_TRUE(idle);
  EXPECT_TRUE(idle->ok);
  EXPECT_EQ(idle->message, "云回放未在播放。");
  EXPECT_EQ(idle->data["wasPlaying"], false);
  EXPECT_FALSE(controller_->isDeviceSelected(kCamera));
}

// A moment in the group's second file plays that file from the second asked for: 180 s
// into the recording is 60 s into the magenta file (the first is yellow). Each test has
// its own data folder, so nothing is cached under the recording's name yet.
TEST_F(CloudReplayCommandPlayerTest, AMomentInTheSecondFilePlaysThatFile) {
  showDay();
  const size_t fetched = requestsSinceStart("/recordings/play-2.kq").size();
  const CloudReplayCommandResult later = play(QDateTime(recordingDay(), QTime(10, 3, 0)), Policy::automatic);
  ASSERT_EQ(later.code, "ok") << later.message;
  EXPECT_EQ(later.data["actualOffsetSeconds"], 180);
  EXPECT_TRUE(QTest::qWaitFor([&] { return requestsSinceStart("/recordings/play-2.kq").size() > fetched; }, 10000))
      << "the second file is fetched";
  EXPECT_TRUE(requestsSinceStart("/recordings/play-1.kq").empty()) << "not the first";
  ASSERT_TRUE(pictureMoves("cloud_play_at_second_file"));
  EXPECT_TRUE(magenta(shots_.filePath("cloud_play_at_second_file_0.jpg"))) << "the second file shows";
}

// `cacheOnly` on a day the tab does not show fails before any request: cloudsim hears
// nothing and the player is asked for nothing; the shown day stays.
TEST_F(CloudReplayCommandPlayerTest, CacheOnlyOnAnotherDaySendsNothing) {
  showDay();
  const size_t before = sim().requests().size();
  const CloudReplayCommandResult refused =
      play(QDateTime(recordingDay().addDays(-1), QTime(10, 1, 0)), Policy::cacheOnly);
  EXPECT_EQ(refused.code, "cloud_replay_timeline_not_loaded") << refused.message;
  EXPECT_EQ(refused.data["timelinePolicy"], "cacheOnly");
  EXPECT_EQ(sim().requests().size(), before);
  EXPECT_EQ(controller_->state().selectDate.value().date(), recordingDay());
  EXPECT_EQ(controller_->currentCloudReplayPlayingFileName(*device_), "");
}

}  // namespace
}  // namespace model::testing
