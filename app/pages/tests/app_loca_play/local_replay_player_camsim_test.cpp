// The device-recording replay engine with the real player under the test display and a
// camsim camera: a card file's download command, the player's "RecordPlayOK" filling a
// cell, progress moving the device's place on the day, the next file started at the
// end of one while the device plays, and the device paused with no playing name after
// the last; a card timeline taking turns on stream channels 3 and 2; an NVR slot's
// pause and speed, a breakdown of the NVR's link, and a channel another client session
// replays; a camera that stops sending in the middle of a card file; a card file
// started while another still downloads.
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
// A camera whose card sends slowly, so that a replay still loads when the camera stalls.
constexpr const char* kSlow = "LPCAM2";
// A camera whose card sends slowly and still sends what it had queued after a stop.
constexpr const char* kQueued = "LPCAM3";
constexpr int kWaitMs = 30000;

nlohmann::json cardFile(const char* start, int frames = 45) {
  return {{"start", start}, {"type", 0}, {"frames", frames}, {"gop", 15}};
}

nlohmann::json fixture() {
  return {{"devices",
           {{{"id", kCamera},
             {"password", "pw"},
             {"card",
              {{"files",
                {cardFile("20261217100000"), cardFile("20261217101000"),
                 // 200 pictures, 13 s: a day of its own, so the 17th's list keeps two files.
                 cardFile("20261218100000", 200)}}}}},
            {{"id", kSlow},
             {"password", "pw"},
             {"card", {{"files", {cardFile("20261219100000", 600)}}, {"download_kib_per_s", 24}}}},
            {{"id", kQueued},
             {"password", "pw"},
             {"card",
              {{"files", {cardFile("20261220100000", 300), cardFile("20261220101000", 150)}},
               {"download_kib_per_s", 64},
               {"download_queue_kib", 48}}}},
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
      FAIL() << "the real player did not start";
    }
    camera_ = connectedCamera(kCamera);
    ASSERT_TRUE(camera_);
    auto& player = player_binding::AppPlayerDesktop::instance();
    ASSERT_TRUE(cache_.isValid());
    logic_->state().currentUserRecordDir = cache_.filePath("RecordPlayVideos").toStdString();

    const auto files = cardFilesOf("20261217");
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
    LocalReplayPorts ports;
    ports.notify = [this](const QString& title, const QString& message, std::chrono::milliseconds) {
      notices_.push_back(title + "/" + message);
    };
    ports.snack = [this](const QString& message) { notices_.push_back(message); };
    ports.onFileLoadEvent = [this](const std::string&, const std::string& event, const std::string& fileName,
                                   const engine::EncodableList&) { fileEvents_.push_back(event + "_" + fileName); };
    engine_under_test_ = std::make_unique<LocalReplayEngine>(state_, *logic_, player, std::move(ports));
    ASSERT_TRUE(await(engine_under_test_->initePlayer()));
    ASSERT_TRUE(engine_under_test_->subscribed());
  }
  void TearDown() override {
    engine_under_test_.reset();
    tearDownWorld();
  }

  // The camera's card files of the day (the card lists every day's).
  std::optional<std::vector<device::RecordFile>> cardFilesOf(const std::string& day) {
    device::RecordFileQuery query;
    query.cache = false;
    query.dateName = day;
    auto* card = camera_->data->device()->layer<device::CardCommand>();
    if (!card) return std::nullopt;
    auto files = await(card->getRecordFile(query));
    if (!files) return std::nullopt;
    std::erase_if(*files, [&](const device::RecordFile& file) { return !file.record_name.starts_with(day); });
    return files;
  }

  // The NVR listed, connected and in the device list with `count` channels, each with
  // one 40 s recording at 10:00 on the 17th.
  struct ListedNvr {
    std::shared_ptr<model::DeviceInfo> info;
    std::shared_ptr<model::DeviceDesktop> entry;
    std::vector<std::shared_ptr<model::DeviceModel>> channels;
    int64_t handle = 0;
  };
  std::optional<ListedNvr> listNvr(int count) {
    ListedNvr nvr;
    nvr.info = listed(kNvr, "pw", "NVR");
    if (!nvr.info || !nvr.info->device()) return std::nullopt;
    auto& counts = device::DeviceCgiManager::getInstance();
    if (!counts.setNvrChns(kNvr, 3) || !counts.setNvrMaxDev(kNvr, 16)) return std::nullopt;
    if (await(nvr.info->device()->connectNVRDevice()).value_or(device::CameraConnectState::none) !=
        device::CameraConnectState::connected)
      return std::nullopt;
    auto model = std::make_shared<model::DeviceModel>(kNvr, nvr.info);
    nvr.entry = std::make_shared<model::DeviceDesktop>(model);
    nvr.entry->isNvr = true;
    const QDateTime begin(QDate(2026, 12, 17), QTime(10, 0, 0));
    for (int i = 0; i < count; ++i) {
      auto channel = std::make_shared<model::DeviceModel>(std::string(kNvr) + "_" + std::to_string(i), nullptr);
      channel->nvrId = channel->id;
      nvr.entry->nvrList[static_cast<size_t>(i)] = channel;
      nvr.channels.push_back(channel);
      auto line = std::make_shared<model::RecordTimeLineModel>("20261217100000.mp4", begin.toSecsSinceEpoch(), 0,
                                                               begin, begin.addSecs(40), 40, 600, 1);
      state_.recordings.put(channel->id, {std::make_shared<model::RecordFileModel>(
                                             "20261217100000.mp4", 0, begin, 4096, nlohmann::json(), -1, line)});
    }
    logic_->state().devices.assign({camera_, model});
    logic_->state().desktopDevices.assign({logic_->state().desktopDevices.value().front(), nvr.entry});
    nvr.handle = nvr.info->device()->clientPtr().value_or(0);
    return nvr;
  }
  // A second camera listed and connected beside the first, with its day's files on the
  // timeline.
  std::shared_ptr<model::DeviceModel> addCamera(const char* id, const std::string& day) {
    auto info = listed(id, "pw", "IPC");
    if (!info || !info->device()) return nullptr;
    if (await(info->device()->connect(true, false)).value_or(device::CameraConnectState::none) !=
        device::CameraConnectState::connected)
      return nullptr;
    auto camera = std::make_shared<model::DeviceModel>(id, info);
    camera->onLineStatus.set(model::DeviceOnLineState::online);
    camera->connectState.set(model::DeviceConnectState::connected);
    logic_->state().devices.assign({camera_, camera});
    logic_->state().desktopDevices.assign(
        {logic_->state().desktopDevices.value().front(), std::make_shared<model::DeviceDesktop>(camera)});
    device::RecordFileQuery query;
    query.cache = false;
    query.dateName = day;
    auto files = await(info->device()->layer<device::CardCommand>()->getRecordFile(query));
    if (!files) return nullptr;
    AppLocalPlayState::Timeline timeline;
    std::vector<std::shared_ptr<model::RecordFileModel>> recordings;
    for (const auto& file : *files) {
      if (!file.record_name.starts_with(day)) continue;
      recordings.push_back(std::make_shared<model::RecordFileModel>(
          file.record_name, 0, QDateTime(QDate(2026, 12, 19), QTime(10, 0)), file.record_size, nlohmann::json()));
      widgets::RecordFileTimeline entry;
      entry.fileName = file.record_name;
      entry.startTime = 36000;
      entry.endTime = 36040;
      entry.duration = 40;
      timeline.push_back(entry);
    }
    if (timeline.empty()) return nullptr;
    state_.recordings.put(id, recordings);
    state_.timelineRecordings.put(id, timeline);
    return camera;
  }
  bool cellShown(const std::string& deviceId) {
    return QTest::qWaitFor([&] { return sync_->deviceIdToVideoMapRplay.find(deviceId) != nullptr; }, kWaitMs);
  }

  bool fileEvent(const std::string& event) {
    return QTest::qWaitFor([&] { return std::count(fileEvents_.begin(), fileEvents_.end(), event) > 0; }, kWaitMs);
  }
  // The player's cached copy of a card file under its user folder, empty when none.
  QString cachedCopy(const std::string& name) {
    QDirIterator found(configHome_.path(), {QString::fromStdString(name) + ".kq"}, QDir::Files,
                       QDirIterator::Subdirectories);
    return found.hasNext() ? found.next() : QString();
  }
  static QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  AppLocalPlayState state_;
  std::vector<QString> notices_;
  std::vector<std::string> fileEvents_;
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
  const auto nvr = listNvr(3);
  ASSERT_TRUE(nvr);
  const auto& entry = nvr->entry;
  const auto& channels = nvr->channels;
  const int64_t handle = nvr->handle;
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

// A card timeline from 10 s asks for the frame at 10 s on stream channel 3, the next
// timeline start for its frame on channel 2; the player shows each (it reads the stream
// channel its flags name). A second start of a file that downloads sends nothing.
TEST_F(LocalReplayPlayerCamsimTest, CardTimelineStartsTakeTurnsOnTheirStreamChannels) {
  const auto files = cardFilesOf("20261218");
  ASSERT_TRUE(files && files->size() == 1u);
  const std::string name = files->front().record_name;
  const QDateTime start(QDate(2026, 12, 18), QTime(10, 0, 0));
  auto record = std::make_shared<model::RecordFileModel>(name, 0, start, files->front().record_size, nlohmann::json());
  auto listedFiles = *state_.recordings.find(kCamera);
  listedFiles.push_back(record);
  state_.recordings.put(kCamera, listedFiles);
  const int64_t handle = camera_->data->device()->clientPtr().value_or(0);

  const std::string download = "livestream.cgi?streamid=4&filename=" + name + "&offset=0&download=1&";
  ASSERT_TRUE(await(engine_under_test_->startRecordPlay(camera_, name, 0)).value_or(false));
  ASSERT_EQ(commandsWith(kCamera, download, kWaitMs).size(), 1u);
  ASSERT_TRUE(await(engine_under_test_->startRecordPlay(camera_, name, 0)).value_or(false));
  QTest::qWait(300);
  EXPECT_EQ(commandsWith(kCamera, download).size(), 1u) << "the download already runs";

  auto line = std::make_shared<model::RecordTimeLineModel>(name, start.toSecsSinceEpoch(), 0, start, start.addSecs(13),
                                                           13, 200, 1);
  for (int i = 0; i < 14; ++i) line->frames.emplace_back(start.addSecs(i), 15 * i, 15);
  record->timeLine = line;
  struct Row {
    int offset;
    const char* sent;
  };
  for (const Row& row : {Row{10, "&framenum=150&recch=3&"}, Row{2, "&framenum=30&recch=2&"}}) {
    SCOPED_TRACE(row.sent);
    const size_t before = commandsWith(kCamera, "livestream.cgi?streamid=5&").size();
    ASSERT_TRUE(await(engine_under_test_->startRecordPlay(camera_, name, row.offset)).value_or(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return commandsWith(kCamera, "livestream.cgi?streamid=5&").size() > before; },
                                kWaitMs));
    const auto sent = commandsWith(kCamera, "livestream.cgi?streamid=5&");
    EXPECT_NE(sent.back().value("command", "").find(row.sent), std::string::npos) << sent.back().dump();
    EXPECT_EQ(state_.recordType[kCamera], LocalRecordSource::cardTimeline);
    EXPECT_TRUE(pictureMoves(handle, 0, QString("card_timeline_%1s").arg(row.offset)));
  }
}

// An NVR slot paused and sped up with the player: pb_ctrl with the slot and the speed
// code, the picture moving again once resumed; then the NVR's link breaks and the player's
// breakdown stops the whole NVR once.
TEST_F(LocalReplayPlayerCamsimTest, NvrSlotPauseSpeedAndBreakdownWithThePlayer) {
  const auto nvr = listNvr(2);
  ASSERT_TRUE(nvr);
  const auto& channel = nvr->channels[1];
  ASSERT_TRUE(await(engine_under_test_->startRecordPlay(nvr->channels[0], "20261217100000.mp4", 0)).value_or(false));
  ASSERT_TRUE(await(engine_under_test_->startRecordPlay(channel, "20261217100000.mp4", 0)).value_or(false));
  ASSERT_TRUE(cellShown(channel->id) && cellShown(nvr->channels[0]->id)) << "RecordPlayOK of both channels";
  // The slot's picture once its stream runs.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pictureMoves(nvr->handle, 1, "nvr_slot_playing"); }, kWaitMs));

  ASSERT_TRUE(await(engine_under_test_->switchPause(channel->id, true, -1)).value_or(false));
  EXPECT_FALSE(commandsWith(kNvr, R"({"pb_ctrl":{"pause":1,"speed":1,"ptime":[],"pindex":1}})", kWaitMs).empty());
  const auto* cells = sync_->deviceIdToVideoMapRplay.find(channel->id);
  ASSERT_TRUE(cells && cells->size() > 1u);
  ASSERT_TRUE(await(engine_under_test_->setReplaySpeed(cells->at(1), 2.0)));
  EXPECT_FALSE(commandsWith(kNvr, R"({"pb_ctrl":{"pause":1,"speed":2,"ptime":[],"pindex":1}})", kWaitMs).empty());
  ASSERT_TRUE(await(engine_under_test_->switchPause(channel->id, false, -1)).value_or(false));
  EXPECT_FALSE(commandsWith(kNvr, R"({"pb_ctrl":{"pause":0,"speed":2,"ptime":[],"pindex":1}})", kWaitMs).empty());
  EXPECT_TRUE(pictureMoves(nvr->handle, 1, "nvr_slot_resumed"));

  ASSERT_TRUE(camsim_->control({{"cmd", "close_sessions"}, {"device", kNvr}}));
  const QString breakdown = QStringLiteral("NVR回放异常，已停止全部通道播放");
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::count(notices_.begin(), notices_.end(), breakdown) > 0; }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine_under_test_->_handlingNvrReplayBreakdownMainIds.empty(); }, kWaitMs));
  QTest::qWait(500);
  EXPECT_EQ(std::count(notices_.begin(), notices_.end(), breakdown), 1) << "stopped once";
  EXPECT_FALSE(state_.recordType.count(channel->id) || state_.recordType.count(nvr->channels[0]->id));
  EXPECT_EQ(nvr->entry->pindexs.data(), -1);
}

// A channel another client session replays: the NVR answers -10002, the start fails
// with its message and no slot is taken.
TEST_F(LocalReplayPlayerCamsimTest, AChannelAnotherSessionReplaysIsRefused) {
  const auto nvr = listNvr(3);
  ASSERT_TRUE(nvr);
  auto other = session(kNvr, "pw", "NVR");
  ASSERT_EQ(await(other->connectNVRDevice()).value_or(device::CameraConnectState::none),
            device::CameraConnectState::connected);
  ASSERT_TRUE(await(engine_under_test_->startRecordFileNVR(other, 4, -1, "2026,12,17,10,0,0", "2026,12,17,10,0,40",
                                                           "2026,12,17,10,0,0", 7, 0, 0))
                  .value_or(false));
  EXPECT_FALSE(await(engine_under_test_->startRecordPlay(nvr->channels[2], "20261217100000.mp4", 0)).value_or(true));
  EXPECT_EQ(notices_, (std::vector<QString>{QStringLiteral("当前播放通道已被其他用户占用,请稍候再试")}));
  EXPECT_EQ(nvr->entry->pindexs.data(), -1);
  EXPECT_EQ(nvr->entry->replayPlayMaskNvr.value(), 0);
}

// A camera that stops sending while its card file still loads: the player breaks the
// replay off, the cell keeps its place showing the broken state, the device no longer
// plays and the user is told; once the camera sends again, a new start of the same file
// asks the camera for it again and plays.
TEST_F(LocalReplayPlayerCamsimTest, ACameraThatStopsSendingBreaksItsReplayAndANewStartReallyStarts) {
  auto slow = addCamera(kSlow, "20261219");
  ASSERT_TRUE(slow);
  const std::string file = state_.timelineRecordings.find(kSlow)->front().fileName;
  const std::string command = "livestream.cgi?streamid=4&filename=" + file + "&offset=0&download=1&";
  ASSERT_TRUE(await(engine_under_test_->startRecordPlay(slow, file, 0)).value_or(false));
  ASSERT_TRUE(cellShown(kSlow));
  const int64_t texture = sync_->deviceIdToVideoMapRplay.find(kSlow)->front();
  ASSERT_GT(texture, 0);

  ASSERT_TRUE(camsim_->control({{"cmd", "stall_media"}, {"device", kSlow}, {"state", "stall"}}));
  const QString told = QStringLiteral("设备停止发送，回放已中断，请重新播放");
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::count(notices_.begin(), notices_.end(), told) == 1; }, kWaitMs));
  EXPECT_FALSE(state_.currentPlayingFileName.count(kSlow)) << "nothing plays";
  EXPECT_TRUE(state_.currentDownloadFileName[kSlow].empty()) << "nothing downloads";
  const auto control = state_.deviceControlStates.find(kSlow);
  ASSERT_TRUE(control && *control);
  EXPECT_FALSE((*control)->isPlaying.value());
  const auto& ids = state_.textureIds.value();
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::count(ids.begin(), ids.end(), -texture) == 1; }, kWaitMs))
      << "the cell keeps its place, broken";

  ASSERT_TRUE(camsim_->control({{"cmd", "stall_media"}, {"device", kSlow}, {"state", "resume"}}));
  ASSERT_TRUE(await(engine_under_test_->startRecordPlay(slow, file, 0)).value_or(false));
  EXPECT_TRUE(QTest::qWaitFor([&] { return commandsWith(kSlow, command).size() == 2; }, kWaitMs))
      << "the new start asks the camera for the file again";
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& now = state_.textureIds.value();
        return std::any_of(now.begin(), now.end(), [&](int64_t id) { return id > 0 && id != texture; });
      },
      kWaitMs))
      << "it plays again";
}

// Another card file started while one still downloads, with no stop between (a second
// file clicked): the camera still sends what it had queued of the first, yet the second
// is cached with its own bytes only, as a download with nothing before it caches them,
// and it is the file that plays and downloads.
TEST_F(LocalReplayPlayerCamsimTest, ACardFileStartedOverOneThatStillDownloadsCachesOnlyItsOwnBytes) {
  auto queued = addCamera(kQueued, "20261220");
  ASSERT_TRUE(queued);
  const auto& day = *state_.timelineRecordings.find(kQueued);
  ASSERT_EQ(day.size(), 2u);
  const std::string first = day[0].fileName;
  const std::string second = day[1].fileName;
  auto startWhole = [&](const std::string& name) -> QByteArray {
    fileEvents_.clear();
    if (!await(engine_under_test_->startRecordPlay(queued, name, 0)).value_or(false)) return {};
    if (!fileEvent("RecordFileLoadDone_" + name)) return {};
    return bytesOf(cachedCopy(name));
  };
  const QByteArray alone = startWhole(second);
  ASSERT_FALSE(alone.isEmpty());
  await(engine_under_test_->stopRecordPlay(queued, -1));
  ASSERT_TRUE(QFile::remove(cachedCopy(second)));

  fileEvents_.clear();
  ASSERT_TRUE(await(engine_under_test_->startRecordPlay(queued, first, 0)).value_or(false));
  ASSERT_TRUE(fileEvent("RecordFileLoadProgress_" + first)) << "the first file loads";
  ASSERT_EQ(state_.currentDownloadFileName[kQueued], first) << "and still downloads";
  const QByteArray over = startWhole(second);
  EXPECT_EQ(over.size(), alone.size());
  EXPECT_TRUE(over == alone) << "the second file's cached bytes are its own";
  EXPECT_EQ(std::count(fileEvents_.begin(), fileEvents_.end(), "RecordFileLoadDone_" + first), 0);
  EXPECT_EQ(state_.currentPlayingFileName[kQueued], second);
  const auto control = state_.deviceControlStates.find(kQueued);
  ASSERT_TRUE(control && *control);
  EXPECT_TRUE((*control)->isPlaying.value());
  const int64_t handle = queued->data->device()->clientPtr().value_or(0);
  EXPECT_TRUE(pictureMoves(handle, 0, "card_file_over_download"));
}

}  // namespace
}  // namespace pages::local_play
