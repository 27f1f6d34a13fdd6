// The device-recording replay engine against camsim (a camera and an NVR with five
// channels) and a player stand-in on the method channel: what each source sends the
// device and the player, the stream kept when the player refuses, the NVR's slots
// across starts, stops and rollbacks, its refusals, pause and speed, and the player's
// record events.
#include <QDir>
#include <concepts>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/coro.h"
#include "device/device_cgi_manager.h"
#include "device_list_sim_world.h"
#include "engine/event_channel.h"
#include "fake_player_channel.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/record_file_model.h"
#include "pages/app_loca_play/local_replay_engine.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/video_control_state.h"
#include "shell/utils/app_local_utils.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages::local_play {
namespace {

using engine::EncodableList;
using engine::EncodableValue;
using ModelPtr = std::shared_ptr<model::DeviceModel>;
constexpr const char* kCamera = "LRCAM1";
constexpr const char* kNvr = "LRNVR1";
constexpr int kWaitMs = 10000;

nlohmann::json cardFile(const char* start) { return {{"start", start}, {"type", 0}, {"frames", 45}, {"gop", 15}}; }

nlohmann::json fixture() {
  nlohmann::json channels = nlohmann::json::array();
  for (int i = 0; i < 5; ++i) channels.push_back({{"card", {{"files", {cardFile("20240503070809")}}}}});
  return {{"devices",
           {{{"id", kCamera}, {"password", "pw"}, {"card", {{"files", {cardFile("20261217100000")}}}}},
            {{"id", kNvr}, {"kind", "nvr"}, {"password", "pw"}, {"channels", channels}}}}};
}

// A recording of the list: a card file, or with `frames` a timeline recording whose
// key frames lie every 5 s (frame numbers 0, 75, 150, …).
std::shared_ptr<model::RecordFileModel> recording(const std::string& name, QDateTime start, int64_t size,
                                                  bool timeline) {
  std::shared_ptr<model::RecordTimeLineModel> line;
  if (timeline) {
    line = std::make_shared<model::RecordTimeLineModel>(name, start.toSecsSinceEpoch(), 0, start, start.addSecs(60), 60,
                                                        900, 5);
    for (int i = 0; i < 12; ++i) line->frames.emplace_back(start.addSecs(5 * i), 75 * i, 75);
  }
  return std::make_shared<model::RecordFileModel>(name, 0, start, size, nlohmann::json(), -1, line);
}

widgets::RecordFileTimeline entryOf(const std::string& name, int start, int end) {
  widgets::RecordFileTimeline entry;
  entry.fileName = name;
  entry.startTime = start;
  entry.endTime = end;
  entry.duration = end - start;
  return entry;
}

class LocalReplayEngineCamsimTest : public widgets::testing::DeviceListSimWorld {
 protected:
  static void SetUpTestSuite() { startCamsim(fixture()); }

  void SetUp() override {
    setUpWorld({"LRCA", "LRNV"});
    if (HasFatalFailure()) return;
    for (const char* method : {"initialOBS", "updateDeviceInfo", "recordPlay", "quitRecordPlay", "setPause",
                               "setLayoutType", "setReplaySpeed"})
      player_.answer(method, EncodableValue(true));
    ASSERT_TRUE(await(facade_.initialOBS("/tmp", 1.0, "c", "p", 1, 1, 1)).has_value());
    engine::EventChannel(engine_.native_messenger(), "app_record_player_eChannel")
        .SetStreamHandler(std::make_unique<engine::StreamHandlerFunctions>(
            [this](const EncodableValue*, std::unique_ptr<engine::EventSink> sink) {
              sink_ = std::move(sink);
              return nullptr;
            },
            [this](const EncodableValue*) {
              sink_.reset();
              return nullptr;
            }));
    world();
    if (HasFatalFailure()) return;
    state_.syncService = sync_;
    LocalReplayPorts ports;
    ports.notify = [this](const QString& title, const QString& message, std::chrono::milliseconds) {
      notices_.push_back(title + "/" + message);
    };
    ports.snack = [this](const QString& message) { notices_.push_back(message); };
    engine_under_test_ = std::make_unique<LocalReplayEngine>(state_, *logic_, facade_, ports);
    sync_->playerInit = true;
    ASSERT_TRUE(await(engine_under_test_->initePlayer()));
    ASSERT_TRUE(sink_);
  }
  void TearDown() override {
    engine_under_test_.reset();
    engine::EventChannel(engine_.native_messenger(), "app_record_player_eChannel").SetStreamHandler(nullptr);
    DeviceListSimWorld::TearDown();
  }

  ModelPtr connected(const std::string& id, const std::string& type) {
    auto info = listed(id, "pw", type);
    if (!info || !info->device()) return nullptr;
    const auto state = type == "NVR" ? await(info->device()->connectNVRDevice()) : await(info->device()->connect(true, false));
    if (state.value_or(device::CameraConnectState::none) != device::CameraConnectState::connected) return nullptr;
    auto model = std::make_shared<model::DeviceModel>(id, info);
    model->onLineStatus.set(model::DeviceOnLineState::online);
    model->connectState.set(model::DeviceConnectState::connected);
    return model;
  }

  // The camera and the NVR with its five channels in the device-list controller.
  void world() {
    core::Locator::global().deleteInstance<widgets::AppDeviceLogic>();
    auto& counts = device::DeviceCgiManager::getInstance();
    ASSERT_TRUE(counts.setNvrChns(kNvr, 5) && counts.setNvrMaxDev(kNvr, 16));
    camera_ = connected(kCamera, "IPC");
    nvr_ = connected(kNvr, "NVR");
    ASSERT_TRUE(camera_ && nvr_);
    QTest::qWait(100);
    core::Locator::global().deleteInstance<widgets::AppDeviceLogic>();
    stores::DeviceList::ChannelModels held;
    for (int i = 0; i < 5; ++i) {
      auto channel = std::make_shared<model::DeviceModel>(std::string(kNvr) + "_" + std::to_string(i), nullptr);
      channel->nvrId = channel->id;
      channels_.push_back(channel);
      held.push_back(channel);
    }
    stores::DeviceManager::getInstance().addDeviceModelMap(kNvr, held);
    provider_->models = {camera_, nvr_};
    logic_ = &putLogic();
    auto cameraEntry = std::make_shared<model::DeviceDesktop>(camera_);
    nvrEntry_ = std::make_shared<model::DeviceDesktop>(nvr_);
    nvrEntry_->isNvr = true;
    for (size_t i = 0; i < channels_.size(); ++i) nvrEntry_->nvrList[i] = channels_[i];
    logic_->state().devices.assign({camera_, nvr_});
    logic_->state().desktopDevices.assign({cameraEntry, nvrEntry_});
    logic_->state().refreshNvrDevices.set(false);
    ASSERT_TRUE(cache_.isValid());
    logic_->state().currentUserRecordDir = cache_.filePath("RecordPlayVideos").toStdString();
  }

  int64_t cameraHandle() const { return camera_->data->device()->clientPtr().value_or(0); }
  int64_t nvrHandle() const { return nvr_->data->device()->clientPtr().value_or(0); }
  bool start(const ModelPtr& device, const std::string& name, int offset) {
    return await(engine_under_test_->startRecordPlay(device, name, offset)).value_or(false);
  }
  // The record arguments of the player's n-th recordPlay.
  std::vector<int64_t> recordPlayNumbers(size_t n) {
    const auto calls = player_.callsOf("recordPlay");
    std::vector<int64_t> numbers;
    if (n >= calls.size()) return numbers;
    const auto& items = std::get<EncodableList>(calls[n].arguments);
    for (size_t i = 0; i + 1 < items.size(); ++i) numbers.push_back(items[i].LongValue());
    return numbers;
  }
  // camsim's NVR JSON commands holding `key`, as sent.
  std::vector<std::string> nvrCommands(const std::string& key) {
    std::vector<std::string> found;
    for (const auto& entry : camsim_->commands(kNvr)) {
      const std::string text = entry.value("command", "");
      if (text.starts_with("{\"" + key + "\"")) found.push_back(text);
    }
    return found;
  }
  // The player's event, handled before this returns.
  void send(EncodableList items) {
    ASSERT_TRUE(sink_);
    sink_->Success(EncodableValue(std::move(items)));
    QTest::qWait(20);
  }
  template <std::integral T>
  static EncodableValue v(T n) {
    return EncodableValue(static_cast<int64_t>(n));
  }
  static EncodableValue v(const char* s) { return EncodableValue(std::string(s)); }
  void listFor(const std::string& deviceId, std::vector<std::shared_ptr<model::RecordFileModel>> files) {
    state_.recordings.put(deviceId, std::move(files));
  }

  testsupport::FakePlayerChannel player_{engine_.native_messenger()};
  player_binding::AppPlayerDesktop facade_{"libnone.so"};
  std::unique_ptr<engine::EventSink> sink_;
  QTemporaryDir cache_;
  AppLocalPlayState state_;
  widgets::AppDeviceLogic* logic_ = nullptr;
  ModelPtr camera_;
  ModelPtr nvr_;
  std::vector<ModelPtr> channels_;
  std::shared_ptr<model::DeviceDesktop> nvrEntry_;
  std::vector<QString> notices_;
  std::unique_ptr<LocalReplayEngine> engine_under_test_;
};

const QDateTime kMorning(QDate(2026, 12, 17), QTime(10, 0, 0));

// A card file is fetched once: the download command, the player's kind 0 with key 0
// whatever the offset, and no second command while its download runs. A file of size 0
// is played without any command.
TEST_F(LocalReplayEngineCamsimTest, CardFileIsFetchedOnceAndPlayedAsKindZero) {
  const std::string name = "20261217100000_010.h264";
  listFor(kCamera, {recording(name, kMorning, 4096, false), recording("20261217101000_010.h264", kMorning, 0, false)});
  ASSERT_TRUE(start(camera_, name, 25));
  EXPECT_EQ(commandsWith(kCamera, "livestream.cgi?streamid=4&filename=" + name + "&offset=0&download=1&", kWaitMs).size(),
            1u);
  EXPECT_EQ(recordPlayNumbers(0), (std::vector<int64_t>{cameraHandle(), 4096, 0, 0, 0}));
  EXPECT_EQ(state_.currentPlayingFileName[kCamera], name);
  EXPECT_EQ(state_.currentDownloadFileName[kCamera], name);
  EXPECT_EQ(state_.clickPosSecTime[kCamera], 0);
  EXPECT_EQ(engine_under_test_->_playbackCacheFileByDevice[kCamera], name);
  ASSERT_TRUE(state_.deviceControlStates.find(kCamera));
  EXPECT_TRUE((*state_.deviceControlStates.find(kCamera))->isPlaying.value());

  ASSERT_TRUE(start(camera_, name, 0));
  QTest::qWait(200);
  EXPECT_EQ(commandsWith(kCamera, "streamid=4&").size(), 1u) << "a second start of a downloading file sends nothing";

  ASSERT_TRUE(start(camera_, "20261217101000_010.h264", 0));
  EXPECT_EQ(recordPlayNumbers(2), (std::vector<int64_t>{cameraHandle(), 0, 0, 0, 0}));
  QTest::qWait(200);
  EXPECT_EQ(commandsWith(kCamera, "streamid=4&").size(), 1u);
  EXPECT_FALSE(engine_under_test_->_playbackCacheFileByDevice.count(kCamera));
}

// The player refuses a card file after the camera was told to send it: the camera is
// told to stop and the download name is gone, so the next start asks again.
TEST_F(LocalReplayEngineCamsimTest, RefusedCardStartStopsTheCameraAndForgetsTheName) {
  const std::string name = "20261217100000_010.h264";
  listFor(kCamera, {recording(name, kMorning, 4096, false)});
  player_.answer("recordPlay", EncodableValue(false));
  EXPECT_FALSE(start(camera_, name, 0));
  EXPECT_EQ(commandsWith(kCamera, "streamid=17&", kWaitMs).size(), 1u);
  EXPECT_EQ(state_.currentDownloadFileName[kCamera], "");
  EXPECT_FALSE(state_.currentPlayingFileName.count(kCamera));

  player_.answer("recordPlay", EncodableValue(true));
  ASSERT_TRUE(start(camera_, name, 0));
  EXPECT_TRUE(QTest::qWaitFor([&] { return commandsWith(kCamera, "streamid=4&").size() == 2; }, kWaitMs));
}

// Timeline starts alternate the stream channel 3, 2, 3 …; the frame of the offset is
// asked for, and the flags carry 256 from an offset above 0. Only a start at 0 follows
// the transfer as the file's download.
TEST_F(LocalReplayEngineCamsimTest, TimelineStartsAlternateChannelsAndFlags) {
  const std::string name = "20261217100000_010.h264";
  listFor(kCamera, {recording(name, kMorning, 4096, true)});
  ASSERT_TRUE(start(camera_, name, 10));
  const auto first = commandsWith(kCamera, "streamid=5&", kWaitMs);
  ASSERT_EQ(first.size(), 1u);
  const std::string text = first[0].value("command", "");
  EXPECT_NE(text.find("&framenum=150&recch=3&"), std::string::npos) << text;
  auto numbers = recordPlayNumbers(0);
  ASSERT_EQ(numbers.size(), 5u);
  EXPECT_EQ(numbers[2], 259);
  EXPECT_EQ(numbers[3], 1);
  EXPECT_EQ(state_.recordType[kCamera], LocalRecordSource::cardTimeline);
  EXPECT_NE(state_.currentDownloadFileName[kCamera], name);

  ASSERT_TRUE(start(camera_, name, 0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return commandsWith(kCamera, "streamid=5&").size() == 2; }, kWaitMs));
  EXPECT_NE(commandsWith(kCamera, "streamid=5&")[1].value("command", "").find("&framenum=0&recch=2&"), std::string::npos);
  EXPECT_EQ(recordPlayNumbers(1)[2], 2);
  EXPECT_EQ(state_.currentDownloadFileName[kCamera], name);
  EXPECT_EQ(engine_under_test_->timelineChannel, 2);
}

// A cached copy plays as kind 2 keyed by the offset; the camera is asked nothing.
TEST_F(LocalReplayEngineCamsimTest, CachedCopyPlaysWithoutACommand) {
  const std::string name = "20261217100000_010.h264";
  listFor(kCamera, {recording(name, kMorning, 4096, true)});
  const QString folder = cache_.filePath(QString("RecordPlayVideos/%1/20261217").arg(kCamera));
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile copy(folder + "/" + QString::fromStdString(name) + ".kq");
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write("kq") == 2);
  copy.close();
  ASSERT_TRUE(start(camera_, name, 42));
  EXPECT_EQ(recordPlayNumbers(0), (std::vector<int64_t>{cameraHandle(), 4096, 0, 2, 42}));
  EXPECT_EQ(state_.recordType[kCamera], LocalRecordSource::cachedCopy);
  QTest::qWait(200);
  EXPECT_TRUE(commandsWith(kCamera, "livestream.cgi").empty());
}

// A device whose session has no client handle plays under a temporary one, taken once
// from the shared counter and kept under the main id.
TEST_F(LocalReplayEngineCamsimTest, DeviceWithoutHandleGetsOneTemporaryHandle) {
  const std::string name = "20261217100000_010.h264";
  listFor(kCamera, {recording(name, kMorning, 0, false)});
  const auto session = camera_->data->device();
  const auto own = session->clientPtr();
  session->setClientPtr(std::nullopt);
  const int64_t before = shell::AppLocalUtils::_tempClientPtr;
  ASSERT_TRUE(start(camera_, name, 0));
  ASSERT_TRUE(start(camera_, name, 0));
  EXPECT_EQ(shell::AppLocalUtils::_tempClientPtr, before + 1);
  ASSERT_TRUE(state_.deviceTempClientPtr.find(kCamera));
  EXPECT_EQ(*state_.deviceTempClientPtr.find(kCamera), before + 1);
  EXPECT_EQ(recordPlayNumbers(1)[0], before + 1);
  session->setClientPtr(own);  // the session's tear-down destroys its handle
}

// The player's events: a cell gets its texture and the device; the end of a file starts
// the next one while the device plays; after the last the device is paused and plays
// no name. A texture released clears the maps; events of unknown channels do nothing.
TEST_F(LocalReplayEngineCamsimTest, PlayerEventsFillCellsAndFollowTheDay) {
  const std::string first = "20261217100000_010.h264";
  const std::string second = "20261217101000_010.h264";
  listFor(kCamera, {recording(first, kMorning, 0, false), recording(second, kMorning.addSecs(600), 0, false)});
  state_.timelineRecordings.put(kCamera, {entryOf(first, 36000, 36060), entryOf(second, 36600, 36660)});
  ASSERT_TRUE(start(camera_, first, 0));
  const int64_t h = cameraHandle();
  const int64_t t = (int64_t{1} << 32) + 501;  // the player's texture ids pass 2^31
  send({v(h), v("RecordPlayOK"), v(t), v(2), v(0)});
  EXPECT_EQ(state_.textureIds.value()[2], t);
  ASSERT_TRUE(sync_->videoToDeviceMap.find(t));
  EXPECT_EQ(*sync_->videoToDeviceMap.find(t), kCamera);
  ASSERT_TRUE(sync_->deviceIdToVideoMapRplay.find(kCamera));
  EXPECT_EQ(*sync_->deviceIdToVideoMapRplay.find(kCamera), (std::vector<int64_t>{t}));

  send({v(h), v("RecordFilePlayProgress_20261217100000_010.h264"), v(int64_t{30}), v(0), v(0)});
  ASSERT_TRUE(state_.devicePlayProgress.find(kCamera));
  EXPECT_GE(*state_.devicePlayProgress.find(kCamera), 36000);

  send({v(h), v(("RecordFilePlayEnd_" + first).c_str()), v(0), v(0), v(0)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.callsOf("recordPlay").size() == 2; }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return state_.currentPlayingFileName[kCamera] == second; }, kWaitMs));

  const size_t pausesBefore = player_.callsOf("setPause").size();
  send({v(h), v(("RecordFilePlayEnd_" + second).c_str()), v(0), v(0), v(0)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.callsOf("setPause").size() == pausesBefore + 1; }, kWaitMs));
  EXPECT_FALSE(state_.currentPlayingFileName.count(kCamera));
  EXPECT_EQ(player_.callsOf("recordPlay").size(), 2u);

  send({v(h), v("RecordPlayOK"), v(777), v(3), v(99)});  // a channel outside 0..63
  EXPECT_EQ(state_.textureIds.value()[3], 777);
  EXPECT_FALSE(sync_->videoToDeviceMap.find(777));
  send({v(h), v("RecordModeTextureSizeChanged"), v(0), v(12)});
  EXPECT_EQ(state_.textureIds.value()[2], t) << "an old id of 0 changes nothing";
  send({v(h), v("RecordModeTextureSizeChanged"), v(t), v(-1)});
  EXPECT_EQ(state_.textureIds.value()[2], -1);
  EXPECT_FALSE(sync_->videoToDeviceMap.find(t));
  EXPECT_FALSE(sync_->deviceIdToVideoMapRplay.find(kCamera));
}

// The NVR's start command for channel 2 in slot 0, as sent: members in order and no
// blanks; the player gets the packed slots, the channel and kind 3.
TEST_F(LocalReplayEngineCamsimTest, NvrStartSendsThePbStartText) {
  const QDateTime begin(QDate(2024, 5, 3), QTime(7, 8, 9));
  const auto& channel = channels_[2];
  listFor(channel->id, {recording("20240503070809.mp4", begin, 4096, true)});
  ASSERT_TRUE(start(channel, "20240503070809.mp4", 60));
  const auto sent = nvrCommands("pb_start");
  ASSERT_EQ(sent.size(), 1u);
  const std::string& text = sent[0];
  const std::string head =
      R"({"pb_start":{"chns":4,"emask":-1,"stime":[2024,5,3,7,8,9],"etime":[2024,5,4,7,8,9],"ptime":[2024,5,3,7,9,9],"pbkey":)";
  EXPECT_TRUE(text.starts_with(head)) << text;
  EXPECT_TRUE(text.ends_with(R"(,"pdown":0,"pindex":0,"ver":2}})")) << text;
  EXPECT_EQ(nvrEntry_->pindexs.getInt8(0), 2);
  EXPECT_TRUE(nvrEntry_->replayPlayMaskNvr.getBit(2));
  const auto numbers = recordPlayNumbers(0);
  ASSERT_EQ(numbers.size(), 5u);
  EXPECT_EQ(numbers[1], nvrEntry_->pindexs.data());
  EXPECT_EQ(numbers[2], 2);
  EXPECT_EQ(numbers[3], 3);
  EXPECT_EQ(state_.recordType[channel->id], LocalRecordSource::nvrSlot);
}

// Four channels replay: a fifth is refused with the limit and nothing is sent; a
// playing channel restarts in its own slot. Stopping one of two keeps the NVR's
// shared state; the last stop ends every slot.
TEST_F(LocalReplayEngineCamsimTest, NvrSlotsLimitRestartAndStops) {
  const QDateTime begin(QDate(2024, 5, 3), QTime(7, 8, 9));
  for (const auto& channel : channels_) listFor(channel->id, {recording("20240503070809.mp4", begin, 4096, true)});
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(start(channels_[i], "20240503070809.mp4", 0)) << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(nvrEntry_->pindexs.getInt8(i), i);
  EXPECT_FALSE(start(channels_[4], "20240503070809.mp4", 0));
  EXPECT_EQ(notices_.back(), QStringLiteral("选择限制/最多只能选择 4 台设备"));
  EXPECT_EQ(nvrCommands("pb_start").size(), 4u);

  ASSERT_TRUE(start(channels_[2], "20240503070809.mp4", 30));
  const auto sent = nvrCommands("pb_start");
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_NE(sent[4].find(R"("pindex":2,)"), std::string::npos) << sent[4];
  EXPECT_EQ(nvrEntry_->pindexs.getInt8(2), 2);

  for (int i = 2; i < 4; ++i) ASSERT_TRUE(await(engine_under_test_->_stopNvrLocalReplay(channels_[i])));
  ASSERT_TRUE(await(engine_under_test_->_stopNvrLocalReplay(channels_[1])));
  const auto shared = state_.deviceControlStates.find(kNvr);
  ASSERT_TRUE(shared && *shared);
  EXPECT_TRUE((*shared)->isPlaying.value()) << "channel 0 still replays";
  EXPECT_EQ(nvrEntry_->pindexs.getInt8(1), -1);
  EXPECT_FALSE(nvrEntry_->replayPlayMaskNvr.getBit(1));
  ASSERT_TRUE(await(engine_under_test_->_stopNvrLocalReplay(channels_[0])));
  EXPECT_FALSE(commandsWith(kNvr, R"({"pb_stop":{"pindex":-1}})", kWaitMs).empty());
  EXPECT_FALSE((*state_.deviceControlStates.find(kNvr))->isPlaying.value());
  EXPECT_EQ(nvrEntry_->replayPlayMaskNvr.value(), 0);
  EXPECT_EQ(nvrEntry_->pindexs.data(), -1);
  EXPECT_TRUE(state_.currentPlayingFileName.empty());
}

// The player refuses an NVR start: the slot is stopped on the NVR and freed again.
TEST_F(LocalReplayEngineCamsimTest, RefusedNvrStartRollsTheSlotBack) {
  const QDateTime begin(QDate(2024, 5, 3), QTime(7, 8, 9));
  listFor(channels_[1]->id, {recording("20240503070809.mp4", begin, 4096, true)});
  player_.answer("recordPlay", EncodableValue(false));
  EXPECT_FALSE(start(channels_[1], "20240503070809.mp4", 0));
  EXPECT_FALSE(commandsWith(kNvr, R"({"pb_stop":{"pindex":0}})", kWaitMs).empty());
  EXPECT_EQ(nvrEntry_->pindexs.data(), -1);
  EXPECT_EQ(nvrEntry_->replayPlayMaskNvr.value(), 0);
  EXPECT_FALSE(state_.recordType.count(channels_[1]->id));
}

// Pause and speed of an NVR channel go to its slot as pb_ctrl with the speed code; a
// breakdown stops the whole NVR once.
TEST_F(LocalReplayEngineCamsimTest, NvrPauseSpeedAndBreakdown) {
  const QDateTime begin(QDate(2024, 5, 3), QTime(7, 8, 9));
  const auto& channel = channels_[1];
  const int64_t cell = (int64_t{1} << 32) + 601;  // the player's texture ids pass 2^31
  sync_->activePlayMode.set(widgets::DesktopPlayMode::recordPlayMode);  // the tab is in front
  listFor(channel->id, {recording("20240503070809.mp4", begin, 4096, true)});
  ASSERT_TRUE(start(channel, "20240503070809.mp4", 0));
  send({v(nvrHandle()), v("RecordPlayOK"), v(cell), v(0), v(1)});
  ASSERT_TRUE(sync_->deviceIdToVideoMapRplay.find(channel->id));
  EXPECT_EQ(*sync_->deviceIdToVideoMapRplay.find(channel->id), (std::vector<int64_t>{-1, cell}));

  ASSERT_TRUE(await(engine_under_test_->switchPause(channel->id, true, -1)).value_or(false));
  EXPECT_FALSE(commandsWith(kNvr, R"({"pb_ctrl":{"pause":1,"speed":1,"ptime":[],"pindex":0}})", kWaitMs).empty());
  ASSERT_TRUE(await(engine_under_test_->setReplaySpeed(cell, 2.0)));
  EXPECT_FALSE(commandsWith(kNvr, R"({"pb_ctrl":{"pause":1,"speed":2,"ptime":[],"pindex":0}})", kWaitMs).empty());
  EXPECT_EQ(state_.currentPlaySpeed.value(), 2.0);
  const auto control = sync_->getVideoControlState(1, cell);
  ASSERT_TRUE(control);
  EXPECT_FALSE(control->isPlaying.value());
  EXPECT_EQ(control->playSpeed.value(), std::optional<double>(2.0));

  send({v(nvrHandle()), v("nvrRecordPlayBreakDown"), v(0), v(0), v(1)});
  send({v(nvrHandle()), v("nvrRecordPlayBreakDown"), v(0), v(0), v(1)});
  ASSERT_FALSE(commandsWith(kNvr, R"({"pb_stop":{"pindex":-1}})", kWaitMs).empty());
  QTest::qWait(300);
  EXPECT_EQ(commandsWith(kNvr, R"({"pb_stop":{"pindex":-1}})").size(), 1u);
  EXPECT_EQ(std::count(notices_.begin(), notices_.end(), QStringLiteral("NVR回放异常，已停止全部通道播放")), 1);
  EXPECT_TRUE(engine_under_test_->_handlingNvrReplayBreakdownMainIds.empty());
}

// An NVR channel's cached copy: pb_start without a slot of its own (pindex -1), no
// slot taken, kind 4.
TEST_F(LocalReplayEngineCamsimTest, NvrCachedCopyTakesNoSlot) {
  const QDateTime begin(QDate(2024, 5, 3), QTime(7, 8, 9));
  const auto& channel = channels_[3];
  listFor(channel->id, {recording("20240503070809.mp4", begin, 4096, true)});
  const QString folder = cache_.filePath(QString("RecordPlayVideos/%1/20240503").arg(QString::fromStdString(channel->id)));
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile copy(folder + "/20240503070809.mp4.kq");
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write("kq") == 2);
  copy.close();
  ASSERT_TRUE(start(channel, "20240503070809.mp4", 5));
  const auto sent = nvrCommands("pb_start");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find(R"("pindex":-1,"ver":2)"), std::string::npos) << sent[0];
  EXPECT_EQ(nvrEntry_->pindexs.data(), -1);
  EXPECT_TRUE(nvrEntry_->replayPlayMaskNvr.getBit(3));
  EXPECT_EQ(recordPlayNumbers(0).at(3), 4);
  EXPECT_EQ(state_.recordType[channel->id], LocalRecordSource::nvrCachedCopy);
}

// Selecting a device for a replay command: a fifth device, a second channel of an NVR
// without multi-channel replay, and a fifth active channel are refused with their codes;
// an accepted channel is selected.
TEST_F(LocalReplayEngineCamsimTest, SelectionForACommandRefusesWhatCannotReplay) {
  auto& engine = *engine_under_test_;
  const auto codeOf = [&](const ModelPtr& device) {
    const auto result = await(engine._ensureLocalReplayDeviceSelected(device));
    return result && *result ? (*result)->code : std::string("selected");
  };
  EXPECT_EQ(codeOf(channels_[0]), "selected");
  EXPECT_EQ(codeOf(channels_[0]), "selected") << "already selected";
  EXPECT_EQ(codeOf(channels_[1]), "local_replay_nvr_multi_channel_unsupported");
  nvr_->isNvrSupportNewPb.set(true);
  for (int i = 0; i < 4; ++i) nvrEntry_->pindexs.setInt8(i, i);  // four channels replay
  EXPECT_EQ(codeOf(channels_[4]), "local_replay_nvr_channel_limit");
  EXPECT_TRUE(notices_.empty()) << "the command's refusal shows nothing";
  EXPECT_EQ(codeOf(channels_[1]), "selected");
  EXPECT_EQ(codeOf(camera_), "selected");
  EXPECT_EQ(codeOf(channels_[2]), "selected");
  const auto refused = await(engine._ensureLocalReplayDeviceSelected(channels_[3]));
  ASSERT_TRUE(refused && *refused);
  EXPECT_EQ((*refused)->code, "local_replay_selection_limit");
  EXPECT_NE((*refused)->message.find("4"), std::string::npos) << (*refused)->message;
  EXPECT_EQ(state_.selectedDevices.size(), 4u);
}

// A tab made ready while the main player still starts waits for that start and then
// gets its events.
TEST_F(LocalReplayEngineCamsimTest, ReadyBeforeThePlayerStartedStillSubscribes) {
  engine_under_test_.reset();
  sink_.reset();
  sync_->playerInit = false;
  LocalReplayEngine late(state_, *logic_, facade_, LocalReplayPorts{});
  ASSERT_TRUE(await(late.initePlayer()));
  EXPECT_TRUE(sync_->playerInit);
  EXPECT_TRUE(late.subscribed());
  EXPECT_TRUE(sink_);
}

// A channel another client session replays is refused by the NVR (-10002): the message
// shows, the start fails and no slot is taken.
TEST_F(LocalReplayEngineCamsimTest, ChannelTakenByAnotherSessionIsRefused) {
  auto other = session(kNvr, "pw", "NVR");
  ASSERT_EQ(await(other->connectNVRDevice()).value_or(device::CameraConnectState::none),
            device::CameraConnectState::connected);
  ASSERT_TRUE(await(engine_under_test_->startRecordFileNVR(other, 4, -1, "2024,5,3,7,8,9", "2024,5,4,7,8,9",
                                                           "2024,5,3,7,8,9", 7, 0, 0))
                  .value_or(false));
  const QDateTime begin(QDate(2024, 5, 3), QTime(7, 8, 9));
  listFor(channels_[2]->id, {recording("20240503070809.mp4", begin, 4096, true)});
  EXPECT_FALSE(start(channels_[2], "20240503070809.mp4", 0));
  EXPECT_EQ(notices_, (std::vector<QString>{QStringLiteral("当前播放通道已被其他用户占用,请稍候再试")}));
  EXPECT_EQ(nvrEntry_->pindexs.data(), -1);
  EXPECT_EQ(nvrEntry_->replayPlayMaskNvr.value(), 0);
  EXPECT_TRUE(player_.callsOf("recordPlay").empty());
}

// The engine goes (its tab closed) while a start waits for the player: the start ends
// without touching the state, and events sent afterwards reach nothing.
TEST_F(LocalReplayEngineCamsimTest, AStartOutlivingItsEngineTouchesNothing) {
  const std::string name = "20261217100000_010.h264";
  listFor(kCamera, {recording(name, kMorning, 0, false)});
  player_.hold("recordPlay");
  std::optional<bool> started;
  core::launch(
      [](LocalReplayEngine* engine, ModelPtr device, std::string file, std::optional<bool>* out) -> QCoro::Task<void> {
        *out = co_await engine->startRecordPlay(device, file, 0);
      }(engine_under_test_.get(), camera_, name, &started),
      "test start");
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.heldCount("recordPlay") == 1; }, kWaitMs));
  engine_under_test_.reset();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !sink_; }, kWaitMs)) << "the event stream went with the engine";
  player_.release("recordPlay");
  ASSERT_TRUE(QTest::qWaitFor([&] { return started.has_value(); }, kWaitMs));
  EXPECT_FALSE(*started);
  EXPECT_FALSE(state_.currentPlayingFileName.count(kCamera));
}

}  // namespace
}  // namespace pages::local_play
