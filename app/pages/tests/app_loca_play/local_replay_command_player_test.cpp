// The agent's play at a moment and stop on the device-recording tab with its
// controller, the real record provider, the real player under the test display and
// camsim's camera with card time lines and NVR: the load policies (no date shown yet,
// the shown day, a reload), cacheOnly on a day not shown, a second past a file, the
// stop, an NVR channel's data and the selection limit.
#include <QTest>
#include <algorithm>

#include "core/coro.h"
#include "local_play_camsim_fixture.h"
#include "local_real_player_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/video/record_file_provider.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "player_binding/app_player_desktop.h"
#include "widgets/device_list/app_device_logic.h"
#include "device/device_cgi_manager.h"

namespace pages::local_play_test {
namespace {

using local_play::LocalReplayCommandResult;
using Policy = widgets::ReplayTimelineLoadPolicy;
constexpr int kWaitMs = 30000;

std::vector<std::string> keysOf(const nlohmann::ordered_json& data) {
  std::vector<std::string> keys;
  for (auto it = data.begin(); it != data.end(); ++it) keys.push_back(it.key());
  return keys;
}

class LocalReplayCommandPlayerTest : public local_play::testing::LocalRealPlayerWorld {
 protected:
  static void SetUpTestSuite() {
    day_ = QDate::currentDate();
    startCamsim(localPlayFixture(day_));
  }

  void SetUp() override {
    if (!startRealPlayer({"LOCP"})) {
      if (!HasFailure()) GTEST_SKIP() << "CORVANE_TEST_DISPLAY is not set";
      FAIL() << "the real player did not start";
    }
    camera_ = connectedCamera(kTimelineCamera);
    ASSERT_TRUE(camera_);
    camera_->name.set("timeline cam");
    core::Locator::global().put<model::IRecordFileProvider>(std::make_shared<model::RecordFileProvider>());
    logic_->state().currentUserRecordDir = cache_.filePath("RecordPlayVideos").toStdString();
    sync_->playerInit = true;
    controller_ = std::make_unique<AppLocalPlayLogic>(&player_binding::AppPlayerDesktop::instance());
    await(controller_->onReady());
    ASSERT_TRUE(controller_->subscribed());
    sync_->switchPlayMode(widgets::DesktopPlayMode::recordPlayMode);
  }
  void TearDown() override {
    if (controller_) {
      controller_->onClose();
      controller_.reset();
    }
    tearDownWorld();
  }

  LocalReplayCommandResult play(std::shared_ptr<model::DeviceModel> device, const QTime& at, Policy policy,
                                int dayOffset = 0) {
    auto answer = await(controller_->playDeviceLocalReplayAt(device, QDateTime(day_.addDays(dayOffset), at), policy));
    EXPECT_TRUE(answer) << "the command answers";
    return answer.value_or(LocalReplayCommandResult{});
  }
  LocalReplayCommandResult stop(std::shared_ptr<model::DeviceModel> device, bool unselect = false) {
    auto answer = await(controller_->stopDeviceLocalReplay(device, unselect));
    EXPECT_TRUE(answer);
    return answer.value_or(LocalReplayCommandResult{});
  }
  // The camera's queries of a day's record list. The device list's periodic refresh
  // asks for the card's recording days ("GetType=date") whenever its timer fires, which
  // is no load of the day: it is left out.
  size_t recordQueries(const std::string& id) {
    size_t found = 0;
    for (const auto& entry : camsim_->commands(id)) {
      const std::string command = entry.value("command", "");
      if (command.starts_with("get_record_file.cgi") && command.find("GetType=date") == std::string::npos) ++found;
    }
    return found;
  }
  // The camera's replay of the 10:00 file plays on past `second` of the day: it names
  // that file, its position moves there and no cell of it is paused.
  bool playsOn(int second) {
    return QTest::qWaitFor(
        [&] {
          const int* at = controller_->state().devicePlayProgress.find(kTimelineCamera);
          const auto name = controller_->state().currentPlayingFileName.find(kTimelineCamera);
          const auto* cells = sync_->deviceIdToVideoMapRplay.find(kTimelineCamera);
          if (!at || *at <= second || !cells || name == controller_->state().currentPlayingFileName.end() ||
              name->second != timelineFile_)
            return false;
          return std::all_of(cells->begin(), cells->end(), [&](int64_t id) {
            const auto control = id > 0 ? sync_->getVideoControlState(1, id) : nullptr;
            return id <= 0 || !control || control->isPlaying.value();
          });
        },
        kWaitMs);
  }
  bool cellPlays(const std::string& deviceId) {
    return QTest::qWaitFor(
        [&] {
          const auto* cells = sync_->deviceIdToVideoMapRplay.find(deviceId);
          return cells && std::any_of(cells->begin(), cells->end(), [](int64_t id) { return id > 0; });
        },
        kWaitMs);
  }

  static inline QDate day_;
  std::string timelineFile_;
  std::shared_ptr<model::DeviceModel> camera_;
  std::unique_ptr<AppLocalPlayLogic> controller_;
};

// No day shown yet: cacheOnly has nothing and asks nothing, `auto` loads and plays 5 s
// into the 10:00 recording. On the shown day `auto` plays without a load, `query` and
// `refresh` load the list again, `refresh` says so. The stops tell playing from not.
TEST_F(LocalReplayCommandPlayerTest, ThePolicyDecidesTheLoadAndTheStopTellsWhetherItPlayed) {
  const size_t asked = recordQueries(kTimelineCamera);
  const LocalReplayCommandResult none = play(camera_, QTime(10, 0, 5), Policy::cacheOnly);
  EXPECT_EQ(none.code, "local_replay_timeline_not_loaded");
  EXPECT_EQ(keysOf(none.data),
            (std::vector<std::string>{"deviceId", "deviceName", "isNvr", "playTime", "timelinePolicy"}));
  EXPECT_EQ(recordQueries(kTimelineCamera), asked);

  struct Row {
    Policy policy;
    bool queried;
    bool refreshed;
  };
  for (const Row& row : {Row{Policy::automatic, true, false}, Row{Policy::automatic, false, false},
                         Row{Policy::query, true, false}, Row{Policy::refresh, true, true}}) {
    const std::string name(widgets::replayTimelineLoadPolicyName(row.policy));
    const size_t before = recordQueries(kTimelineCamera);
    const LocalReplayCommandResult result = play(camera_, QTime(10, 0, 5), row.policy);
    ASSERT_EQ(result.code, "ok") << name << " " << result.message;
    EXPECT_EQ(result.message, "本地回放已开始播放。");
    EXPECT_EQ(result.data["timelineQueried"], row.queried) << name;
    EXPECT_EQ(result.data["timelineRefreshed"], row.refreshed) << name;
    EXPECT_EQ(recordQueries(kTimelineCamera) > before, row.queried) << name;
    EXPECT_EQ(result.data["requestedOffsetSeconds"], 5);
    EXPECT_EQ(result.data["actualOffsetSeconds"], 5) << "the card's time line reaches any second";
    EXPECT_EQ(result.data["fileStartSecond"], 36000);
    EXPECT_EQ(result.data["isNvr"], false);
    EXPECT_FALSE(result.data.contains("channel"));
    EXPECT_EQ(keysOf(result.data),
              (std::vector<std::string>{"deviceId", "deviceName", "isNvr", "fileName", "fileStartSecond",
                                        "fileEndSecond", "durationSeconds", "fileType", "isDownload", "playTime",
                                        "timelinePolicy", "timelineQueried", "timelineRefreshed",
                                        "requestedOffsetSeconds", "actualOffsetSeconds"}))
        << name;
  }
  EXPECT_FALSE(commandsWith(kTimelineCamera, "livestream.cgi?streamid=5&", kWaitMs).empty());
  ASSERT_TRUE(cellPlays(kTimelineCamera)) << "the player's RecordPlayOK fills a cell";
  EXPECT_EQ(controller_->state().selectDateTime.value()->date(), day_);

  // The time line ends at 10:00:10: that second holds no file.
  const LocalReplayCommandResult past = play(camera_, QTime(10, 0, 10), Policy::cacheOnly);
  EXPECT_EQ(past.code, "local_replay_time_not_found");
  EXPECT_EQ(past.data["availableRanges"].size(), 4u);
  EXPECT_EQ(past.data["availableRanges"][0]["endTimeText"], "10:00:10");
  // cacheOnly on the day before asks nothing and keeps the shown day.
  const size_t before = recordQueries(kTimelineCamera);
  EXPECT_EQ(play(camera_, QTime(10, 0, 5), Policy::cacheOnly, -1).code, "local_replay_timeline_not_loaded");
  EXPECT_EQ(recordQueries(kTimelineCamera), before);
  EXPECT_EQ(controller_->state().selectDateTime.value()->date(), day_);

  // The last start plays on (its position moves past the asked second) before the stop.
  const auto info = logic_->getNvrCompatibleInfo(*camera_);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const int* at = controller_->state().devicePlayProgress.find(kTimelineCamera);
        return at && *at > 36006 && controller_->_isDeviceLocalReplayPlaying(info);
      },
      kWaitMs));
  const LocalReplayCommandResult stopped = stop(camera_);
  EXPECT_EQ(stopped.message, "本地回放已停止。");
  EXPECT_EQ(stopped.data, (nlohmann::ordered_json{{"deviceId", kTimelineCamera}, {"deviceName", "timeline cam"},
                                                  {"isNvr", false}, {"wasPlaying", true}, {"isPlaying", false},
                                                  {"unselected", false}}));
  const LocalReplayCommandResult again = stop(camera_, true);
  EXPECT_TRUE(again.ok);
  EXPECT_EQ(again.message, "本地回放未在播放。");
  EXPECT_EQ(again.data["wasPlaying"], false);
  EXPECT_EQ(again.data["unselected"], true);
  EXPECT_TRUE(controller_->state().selectedDevices.empty());
}

// An NVR channel is selected (woken), its day comes from the recorder and it plays in
// its slot; its data name the channel.
TEST_F(LocalReplayCommandPlayerTest, AnNvrChannelPlaysAndItsDataNameTheChannel) {
  auto info = listed(kRecorder, "npw", "NVR");
  ASSERT_TRUE(info && info->device());
  auto& counts = device::DeviceCgiManager::getInstance();
  ASSERT_TRUE(counts.setNvrChns(kRecorder, kRecorderChannels) && counts.setNvrMaxDev(kRecorder, 16));
  ASSERT_EQ(await(info->device()->connectNVRDevice()).value_or(device::CameraConnectState::none),
            device::CameraConnectState::connected);
  auto nvr = std::make_shared<model::DeviceModel>(kRecorder, info);
  auto entry = std::make_shared<model::DeviceDesktop>(nvr);
  entry->isNvr = true;
  auto channel = std::make_shared<model::DeviceModel>(std::string(kRecorder) + "_2", info);
  channel->nvrId = channel->id;
  channel->name.set("Gate");
  entry->nvrList[2] = channel;
  provider_->models = {camera_, nvr};
  logic_->state().devices.assign({camera_, nvr});
  logic_->state().desktopDevices.assign({logic_->state().desktopDevices.value().front(), entry});
  logic_->state().listDates[channel->id] = {day_.toString("yyyyMMdd").toStdString()};

  const LocalReplayCommandResult result = play(channel, QTime(11, 10, 3), Policy::query);
  ASSERT_EQ(result.code, "ok") << result.message;
  EXPECT_EQ(result.data["deviceId"], channel->id);
  EXPECT_EQ(result.data["deviceName"], "03-Gate") << "the channel counted from 1";
  EXPECT_EQ(result.data["isNvr"], true);
  EXPECT_EQ(result.data["channel"], 2);
  EXPECT_EQ(keysOf(result.data)[3], "channel");
  EXPECT_EQ(result.data["fileStartSecond"], 11 * 3600 + 10 * 60);
  EXPECT_FALSE(commandsWith(kRecorder, "pb_start", kWaitMs).empty());
  EXPECT_TRUE(cellPlays(channel->id));
  const LocalReplayCommandResult stopped = stop(channel);
  EXPECT_TRUE(stopped.ok);
  EXPECT_EQ(stopped.data["channel"], 2);
  EXPECT_EQ(stopped.data["wasPlaying"], true);
}

// A replay stopped, with or without unselecting the camera, plays again with a moving
// picture; a play over a playing replay of the same file keeps playing it (neither
// paused nor moved on to the next file by the replaced stream's end).
TEST_F(LocalReplayCommandPlayerTest, AStoppedReplayPlaysAgainAndAPlayOverAPlayingOneKeepsPlaying) {
  const int64_t handle = camera_->data->device()->clientPtr().value_or(0);
  for (const char* before : {"first", "stopped", "unselected"}) {
    const LocalReplayCommandResult result = play(camera_, QTime(10, 0, 1), Policy::automatic);
    ASSERT_EQ(result.code, "ok") << before << " " << result.message;
    timelineFile_ = result.data["fileName"].get<std::string>();
    ASSERT_TRUE(cellPlays(kTimelineCamera)) << before;
    EXPECT_TRUE(pictureMoves(handle, 0, QString("replay_after_%1").arg(before))) << before;
    ASSERT_TRUE(playsOn(36002)) << before;
    if (std::string(before) == "unselected") break;
    const LocalReplayCommandResult stopped = stop(camera_, std::string(before) == "stopped");
    ASSERT_EQ(stopped.data["wasPlaying"], true) << before;
  }

  const LocalReplayCommandResult over = play(camera_, QTime(10, 0, 3), Policy::automatic);
  ASSERT_EQ(over.code, "ok") << over.message;
  EXPECT_EQ(over.data["fileName"], timelineFile_);
  EXPECT_TRUE(playsOn(36006)) << "the new stream plays on";
  EXPECT_TRUE(pictureMoves(handle, 0, "replay_over_playing"));
}

// With four devices selected a fifth is refused and the answer names the limit.
TEST_F(LocalReplayCommandPlayerTest, AFifthDeviceIsRefused) {
  for (int i = 0; i < 4; ++i)
    controller_->state().selectedDevices.add(std::make_shared<model::DeviceModel>("LOCPX" + std::to_string(i), nullptr));
  const LocalReplayCommandResult full = play(camera_, QTime(10, 0, 5), Policy::query);
  EXPECT_EQ(full.code, "local_replay_selection_limit");
  EXPECT_NE(full.message.find("4"), std::string::npos) << full.message;
  EXPECT_EQ(controller_->state().selectedDevices.size(), 4u);
}

// The list rebuilt without the camera while its day loads: "device_not_found"; the tab's
// controller gone meanwhile: "app_not_ready"; both with the device's data.
TEST_F(LocalReplayCommandPlayerTest, ADeviceOrTabGoneDuringTheLoadIsAnswered) {
  const auto devices = logic_->state().devices.value();
  const auto entries = logic_->state().desktopDevices.value();
  for (const bool tabGone : {false, true}) {
    logic_->state().devices.assign(devices);
    logic_->state().desktopDevices.assign(entries);
    std::optional<LocalReplayCommandResult> answer;
    controller_->playDeviceLocalReplayAt(camera_, QDateTime(day_, QTime(10, 0, 5)), Policy::query)
        .then([&](LocalReplayCommandResult result) { answer = std::move(result); });
    ASSERT_FALSE(answer) << "the load waits for the camera";
    if (tabGone) {
      controller_->onClose();
      controller_.reset();
    } else {
      logic_->state().devices.assign({});
      logic_->state().desktopDevices.assign({});
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kWaitMs));
    EXPECT_EQ(answer->code, tabGone ? "app_not_ready" : "device_not_found");
    EXPECT_EQ(answer->data, (nlohmann::ordered_json{{"deviceId", kTimelineCamera}, {"deviceName", "timeline cam"},
                                                    {"isNvr", false}}));
  }
}

}  // namespace
}  // namespace pages::local_play_test
