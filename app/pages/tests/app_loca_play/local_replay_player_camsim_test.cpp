// The device-recording replay engine with the real player under the test display and a
// camsim camera: a card file's download command, the player's "RecordPlayOK" filling a
// cell, progress moving the device's place on the day, the next file started at the
// end of one while the device plays, and the device paused with no playing name after
// the last.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

#include "core/coro.h"
#include "device/device_cgi_manager.h"
#include "device/commands/card_command.h"
#include "local_real_player_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/record_file_model.h"
#include "pages/app_loca_play/local_replay_engine.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/video_control_state.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages::local_play {
namespace {

constexpr const char* kCamera = "LPCAM1";
constexpr const char* kNvr = "LPNVR1";
constexpr int kWaitMs = 30000;

nlohmann::json cardFile(const char* start, int frames = 45) {
  return {{"start", start}, {"type", 0}, {"frames", frames}, {"gop", 15}};
}

nlohmann::json fixture() {
  return {{"devices",
           {{{"id", kCamera},
             {"password", "pw"},
             {"card", {{"files", {cardFile("20261217100000"), cardFile("20261217101000")}}}}},
            {{"id", kNvr},
             {"kind", "nvr"},
             {"password", "pw"},
             {"channels",
              {{{"card", {{"files", {cardFile("20261217100000", 600)}}}}},
               {{"card", {{"files", {cardFile("20261217100000", 600)}}}}},
               {{"card", {{"files", {cardFile("20261217100000", 600)}}}}}}}}}}};
}

class LocalReplayPlayerCamsimTest : public testing::LocalRealPlayerWorld {
 protected:
  static void SetUpTestSuite() { startCamsim(fixture()); }

  void SetUp() override {
    if (!startRealPlayer({"LPCA", "LPNV"})) {
      if (!HasFailure()) GTEST_SKIP() << "CORVANE_TEST_DISPLAY is not set";
      return;
    }
    camera_ = connectedCamera(kCamera);
    ASSERT_TRUE(camera_);
    auto& player = player_binding::AppPlayerDesktop::instance();
    ASSERT_TRUE(cache_.isValid());
    logic_->state().currentUserRecordDir = cache_.filePath("RecordPlayVideos").toStdString();

    device::RecordFileQuery query;
    query.cache = false;
    query.dateName = "20261217";
    auto* card = camera_->data->device()->layer<device::CardCommand>();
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

  AppLocalPlayState state_;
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
  const int64_t handle = camera_->data->device()->clientPtr().value_or(0);
  EXPECT_TRUE(pictureMoves(handle, 0, "card_replay")) << "the cell shows the card's moving picture";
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

// Two channels of an NVR replay in two slots with their moving pictures; stopping one
// keeps the other playing and the NVR's shared state; the last stop ends every slot.
TEST_F(LocalReplayPlayerCamsimTest, TwoNvrChannelsReplayInTheirSlots) {
  auto info = listed(kNvr, "pw", "NVR");
  ASSERT_TRUE(info && info->device());
  auto& counts = device::DeviceCgiManager::getInstance();
  ASSERT_TRUE(counts.setNvrChns(kNvr, 3) && counts.setNvrMaxDev(kNvr, 16));
  ASSERT_EQ(await(info->device()->connectNVRDevice()).value_or(device::CameraConnectState::none),
            device::CameraConnectState::connected);
  auto nvr = std::make_shared<model::DeviceModel>(kNvr, info);
  auto entry = std::make_shared<model::DeviceDesktop>(nvr);
  entry->isNvr = true;
  std::vector<std::shared_ptr<model::DeviceModel>> channels;
  const QDateTime begin(QDate(2026, 12, 17), QTime(10, 0, 0));
  for (int i = 0; i < 3; ++i) {
    auto channel = std::make_shared<model::DeviceModel>(std::string(kNvr) + "_" + std::to_string(i), nullptr);
    channel->nvrId = channel->id;
    entry->nvrList[static_cast<size_t>(i)] = channel;
    channels.push_back(channel);
    auto line = std::make_shared<model::RecordTimeLineModel>("20261217100000.mp4", begin.toSecsSinceEpoch(), 0, begin,
                                                             begin.addSecs(40), 40, 600, 1);
    state_.recordings.put(channel->id, {std::make_shared<model::RecordFileModel>("20261217100000.mp4", 0, begin, 4096,
                                                                                 nlohmann::json(), -1, line)});
  }
  logic_->state().devices.assign({camera_, nvr});
  logic_->state().desktopDevices.assign({logic_->state().desktopDevices.value().front(), entry});
  const int64_t handle = info->device()->clientPtr().value_or(0);
  ASSERT_GT(handle, 0);

  ASSERT_TRUE(await(engine_under_test_->startRecordPlay(channels[0], "20261217100000.mp4", 0)).value_or(false));
  ASSERT_TRUE(await(engine_under_test_->startRecordPlay(channels[2], "20261217100000.mp4", 0)).value_or(false));
  EXPECT_EQ(entry->pindexs.getInt8(0), 0);
  EXPECT_EQ(entry->pindexs.getInt8(1), 2);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return sync_->deviceIdToVideoMapRplay.find(channels[0]->id) && sync_->deviceIdToVideoMapRplay.find(channels[2]->id);
      },
      kWaitMs))
      << "RecordPlayOK of both channels";
  EXPECT_TRUE(pictureMoves(handle, 0, "nvr_channel0"));
  EXPECT_TRUE(pictureMoves(handle, 2, "nvr_channel2"));

  ASSERT_TRUE(await(engine_under_test_->_stopNvrLocalReplay(channels[0])));
  EXPECT_FALSE(commandsWith(kNvr, R"({"pb_stop":{"pindex":0}})", kWaitMs).empty());
  EXPECT_EQ(entry->pindexs.getInt8(1), 2);
  ASSERT_TRUE(state_.deviceControlStates.find(kNvr));
  EXPECT_TRUE((*state_.deviceControlStates.find(kNvr))->isPlaying.value());
  EXPECT_TRUE(pictureMoves(handle, 2, "nvr_channel2_after"));
  ASSERT_TRUE(await(engine_under_test_->_stopNvrLocalReplay(channels[2])));
  EXPECT_FALSE(commandsWith(kNvr, R"({"pb_stop":{"pindex":-1}})", kWaitMs).empty());
  EXPECT_EQ(entry->pindexs.data(), -1);
  EXPECT_TRUE(state_.currentPlayingFileName.empty());
}

// A card timeline from 1 s: the camera is asked for the frame at 1 s on stream channel 3,
// and the player shows its moving picture.
TEST_F(LocalReplayPlayerCamsimTest, CardTimelineStartsAtItsFrame) {
  const auto* listedFiles = state_.recordings.find(kCamera);
  ASSERT_TRUE(listedFiles && !listedFiles->empty());
  const auto file = listedFiles->front();
  const QDateTime start = file->recordTime;
  auto line = std::make_shared<model::RecordTimeLineModel>(file->recordName, start.toSecsSinceEpoch(), 0, start,
                                                           start.addSecs(3), 3, 45, 1);
  for (int i = 0; i < 3; ++i) line->frames.emplace_back(start.addSecs(i), 15 * i, 15);
  file->timeLine = line;
  ASSERT_TRUE(await(engine_under_test_->startRecordPlay(camera_, file->recordName, 1)).value_or(false));
  const auto sent = commandsWith(kCamera, "livestream.cgi?streamid=5&", kWaitMs);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].value("command", "").find("&framenum=15&recch=3&"), std::string::npos) << sent[0].dump();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& ids = state_.textureIds.value();
        return std::any_of(ids.begin(), ids.end(), [](int64_t id) { return id > 0; });
      },
      kWaitMs))
      << "RecordPlayOK fills a cell";
  const int64_t handle = camera_->data->device()->clientPtr().value_or(0);
  EXPECT_TRUE(pictureMoves(handle, 0, "card_timeline"));
}

// A card file the player cached while it played plays again from its cached copy: kind
// 2 from the offset, the camera asked nothing more, the picture moving.
TEST_F(LocalReplayPlayerCamsimTest, CachedCopyPlaysAgainWithoutTheCamera) {
  ASSERT_TRUE(await(engine_under_test_->startRecordPlay(camera_, names_[1], 0)).value_or(false));
  // The player's copy of the file, once its download is whole (the player names its
  // user folder; the device list looks cached copies up under the same folder).
  QString copy;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QDirIterator found(configHome_.path(), {QString::fromStdString(names_[1]) + ".kq"}, QDir::Files,
                           QDirIterator::Subdirectories);
        copy = found.hasNext() ? found.next() : QString();
        return !copy.isEmpty() && !state_.currentPlayingFileName.count(kCamera);
      },
      kWaitMs));
  QDir folder = QFileInfo(copy).dir();  // …/RecordPlayVideos/<device>/<day>
  folder.cdUp();
  folder.cdUp();
  logic_->state().currentUserRecordDir = folder.path().toStdString();
  const size_t commandsBefore = commandsWith(kCamera, "livestream.cgi").size();
  // As a click on the timeline does: the device paused at its day's end is resumed first.
  ASSERT_TRUE(await(engine_under_test_->switchPauseSingleDevice(kCamera, true)));
  ASSERT_TRUE(await(engine_under_test_->startRecordPlay(camera_, names_[1], 1)).value_or(false));
  EXPECT_EQ(state_.recordType[kCamera], LocalRecordSource::cachedCopy);
  const int64_t handle = camera_->data->device()->clientPtr().value_or(0);
  EXPECT_TRUE(pictureMoves(handle, 0, "cached_copy"));
  EXPECT_EQ(commandsWith(kCamera, "livestream.cgi").size(), commandsBefore);
}

}  // namespace
}  // namespace pages::local_play
