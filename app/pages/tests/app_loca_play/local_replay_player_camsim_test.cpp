// The device-recording replay engine with the real player under the test display and a
// camsim camera: a card file's download command, the player's "RecordPlayOK" filling a
// cell, progress moving the device's place on the day, the next file started at the
// end of one while the device plays, and the device paused with no playing name after
// the last.
#include <QDir>
#include <QImage>
#include <cstdlib>
#include <QTemporaryDir>
#include <QTest>

#include "camsim_shot_support.h"
#include "core/coro.h"
#include "desk_player/desk_player_plugin_c_api.h"
#include "device/commands/card_command.h"
#include "device_list_sim_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/record_file_model.h"
#include "pages/app_loca_play/local_replay_engine.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/video_control_state.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages::local_play {
namespace {

constexpr const char* kCamera = "LPCAM1";
constexpr int kWaitMs = 30000;

nlohmann::json cardFile(const char* start) { return {{"start", start}, {"type", 0}, {"frames", 45}, {"gop", 15}}; }

nlohmann::json fixture() {
  return {{"devices",
           {{{"id", kCamera},
             {"password", "pw"},
             {"card", {{"files", {cardFile("20261217100000"), cardFile("20261217101000")}}}}}}}};
}

class LocalReplayPlayerCamsimTest : public widgets::testing::DeviceListSimWorld {
 protected:
  static void SetUpTestSuite() { startCamsim(fixture()); }

  void SetUp() override {
    if (!video_grid::camsim_shots::useTestDisplay(configHome_)) GTEST_SKIP() << "CORVANE_TEST_DISPLAY is not set";
    setUpWorld({"LPCA"});
    if (HasFatalFailure()) return;
    DeskPlayerPluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("DeskPlayerPluginCApi")->ref());
    platform::setPlatformMessenger(engine_.app_messenger());
    auto& player = player_binding::AppPlayerDesktop::instance();
    const std::string appDir = QCoreApplication::applicationDirPath().toStdString();
    ASSERT_TRUE(player_binding::isTrue(QCoro::waitFor(player.initialOBS(appDir, 1.0, "", "", 64, 16, 16))));
    (void)QCoro::waitFor(player.updateUserInfo(
        engine::EncodableMap{{engine::EncodableValue("id"), engine::EncodableValue("u1")}}));

    core::Locator::global().deleteInstance<widgets::AppDeviceLogic>();
    auto info = listed(kCamera, "pw", "IPC");
    ASSERT_TRUE(info && info->device());
    ASSERT_EQ(await(info->device()->connect(true, false)).value_or(device::CameraConnectState::none),
              device::CameraConnectState::connected);
    camera_ = std::make_shared<model::DeviceModel>(kCamera, info);
    camera_->onLineStatus.set(model::DeviceOnLineState::online);
    camera_->connectState.set(model::DeviceConnectState::connected);
    QTest::qWait(100);
    core::Locator::global().deleteInstance<widgets::AppDeviceLogic>();
    provider_->models = {camera_};
    logic_ = &putLogic();
    logic_->state().devices.assign({camera_});
    logic_->state().desktopDevices.assign({std::make_shared<model::DeviceDesktop>(camera_)});
    ASSERT_TRUE(cache_.isValid());
    logic_->state().currentUserRecordDir = cache_.filePath("RecordPlayVideos").toStdString();

    device::RecordFileQuery query;
    query.cache = false;
    query.dateName = "20261217";
    auto* card = info->device()->layer<device::CardCommand>();
    ASSERT_TRUE(card);
    const auto files = await(card->getRecordFile(query));
    ASSERT_TRUE(files && files->size() == 2u);
    std::vector<std::shared_ptr<model::RecordFileModel>> recordings;
    AppLocalPlayState::Timeline day;
    int second = 36000;
    for (const auto& file : *files) {
      recordings.push_back(std::make_shared<model::RecordFileModel>(
          file.record_name, 0, QDateTime(QDate(2026, 12, 17), QTime(0, 0)).addSecs(second), file.record_size,
          nlohmann::json()));
      widgets::RecordFileTimeline entry;
      entry.fileName = file.record_name;
      entry.startTime = second;
      entry.endTime = second + 3;
      entry.duration = 3;
      day.push_back(entry);
      second += 600;
    }
    names_ = {day[0].fileName, day[1].fileName};
    state_.recordings.put(kCamera, recordings);
    state_.timelineRecordings.put(kCamera, day);
    state_.syncService = sync_;
    sync_->activePlayMode.set(widgets::DesktopPlayMode::recordPlayMode);
    sync_->playerInit = true;
    engine_under_test_ = std::make_unique<LocalReplayEngine>(state_, *logic_, player, LocalReplayPorts{});
    ASSERT_TRUE(await(engine_under_test_->initePlayer()));
    ASSERT_TRUE(engine_under_test_->subscribed());
  }
  void TearDown() override {
    engine_under_test_.reset();
    if (camera_) DeviceListSimWorld::TearDown();
  }

  QTemporaryDir configHome_;
  QTemporaryDir cache_;
  AppLocalPlayState state_;
  widgets::AppDeviceLogic* logic_ = nullptr;
  std::shared_ptr<model::DeviceModel> camera_;
  std::vector<std::string> names_;
  std::unique_ptr<LocalReplayEngine> engine_under_test_;
};

TEST_F(LocalReplayPlayerCamsimTest, CardFilesPlayOneAfterTheOtherAndPauseAtTheDaysEnd) {
  ASSERT_TRUE(await(engine_under_test_->startRecordPlay(camera_, names_[0], 0)).value_or(false));
  EXPECT_FALSE(
      commandsWith(kCamera, "livestream.cgi?streamid=4&filename=" + names_[0] + "&offset=0&download=1&", kWaitMs)
          .empty());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& ids = state_.textureIds.value();
        return std::any_of(ids.begin(), ids.end(), [](int64_t id) { return id > 0; });
      },
      kWaitMs))
      << "RecordPlayOK fills a cell";
  const auto* cells = sync_->deviceIdToVideoMapRplay.find(kCamera);
  ASSERT_TRUE(cells && !cells->empty() && cells->front() > 0);
  // The cell shows the card's moving picture: two snapshots half a second apart differ.
  auto& player = player_binding::AppPlayerDesktop::instance();
  const int64_t handle = camera_->data->device()->clientPtr().value_or(0);
  std::vector<QImage> shots;
  for (int i = 0; i < 2; ++i) {
    const std::string path = cache_.filePath(QString("shot%1.jpg").arg(i)).toStdString();
    ASSERT_TRUE(player_binding::isTrue(QCoro::waitFor(player.snapshot(handle, 1, 0, path, 1.0)))) << i;
    QImage shot;
    (void)QTest::qWaitFor([&] { return shot.load(QString::fromStdString(path)); }, 5000);
    shots.push_back(shot);
    if (const char* out = std::getenv("CORVANE_TEST_OUTPUT"); out && *out) {
      QDir().mkpath(out);
      (void)shots.back().save(QString("%1/card_replay_%2.png").arg(out).arg(i));
    }
    QTest::qWait(500);
  }
  ASSERT_FALSE(shots[0].isNull() || shots[1].isNull());
  EXPECT_NE(shots[0], shots[1]) << "the picture moves";
  ASSERT_TRUE(QTest::qWaitFor([&] { return state_.devicePlayProgress.find(kCamera) != nullptr; }, kWaitMs));
  const int firstPlace = *state_.devicePlayProgress.find(kCamera);
  EXPECT_GE(firstPlace, 36000);
  EXPECT_TRUE(QTest::qWaitFor([&] { return state_.currentPlayingFileName[kCamera] == names_[1]; }, kWaitMs))
      << "the next file starts at the end of the first";
  EXPECT_FALSE(
      commandsWith(kCamera, "livestream.cgi?streamid=4&filename=" + names_[1] + "&offset=0&download=1&", kWaitMs)
          .empty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !state_.currentPlayingFileName.count(kCamera); }, kWaitMs))
      << "after the last file no name plays";
  const auto texture = sync_->deviceIdToVideoMapRplay.find(kCamera);
  ASSERT_TRUE(texture && !texture->empty());
  const auto cell = sync_->getVideoControlState(1, texture->front());
  ASSERT_TRUE(cell);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !cell->isPlaying.value(); }, kWaitMs)) << "paused at the day's end";
}

}  // namespace
}  // namespace pages::local_play
