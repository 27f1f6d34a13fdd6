// "play_local_replay" and save_snapshot's local replay through the device-recording
// tab's real controller, the real player under the test display and a camsim camera
// whose card holds a minute from 10:00: a play at 10:00:10 with the sound muted plays
// that second in a cell with a moving picture, a second without a recording lists the day's ranges, the stops
// say whether it was playing, and a snapshot of a second camera at 10:00:20 plays there
// and saves that frame as a JPEG. One case: the player and its textures live as long as the process.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "ai_command/ai_command_logger.h"
#include "ai_command/ai_command_skill_registry.h"
#include "ai_command/skills/built_in_skills.h"
#include "ai_command_log_stages.h"
#include "camsim_shot_support.h"
#include "card_record_timeline.h"
#include "core/coro.h"
#include "desk_player/desk_player_plugin_c_api.h"
#include "device/commands/card_command.h"
#include "device_list_sim_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/record_file_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_video_panel/local_video_panel.h"
#include "pages/services/main_window_services.h"
#include "pages/services/texture_source.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"
#include "recording_home.h"
#include "showing_tray.h"
#include "widget_grab.h"
#include "widgets/device_list/app_device_logic.h"

namespace ai_command {
namespace {

using nlohmann::ordered_json;

// Both ids start with the "AIRP" that SetUp hands to setUpWorld, so a new camera id here should
// keep that prefix.
constexpr const char* kCamera = "AIRPCAM1";
// Played only by the snapshot: a device's first play.
constexpr const char* kSnapshotCamera = "AIRPCAM2";
// An upper bound for the polling waits, not a fixed delay: each ends as soon as its condition
// holds, so a long limit costs time only on failure.
constexpr int kWaitMs = 30000;
constexpr int kFrames = 900;  // a minute at 15 pictures a second
// The same day is spelled out as text in cardCamera, in the record query and in the payloads of
// the test, so changing it here means changing those too.
const QDate kDay(2026, 12, 17);

// One camera for the simulator, with a single file on its card from 10:00:00. At 15 pictures a
// second, a moment's frame number is its offset times 15, which is where the 150 and 300 expected
// in the camera commands come from.
nlohmann::json cardCamera(const char* id, const char* name) {
  return {{"id", id},
          {"password", "pw"},
          {"status", {{"alias", name}, {"support_time_line", 1}}},
          {"card", {{"files", {{{"start", "20261217100000"}, {"type", 0}, {"frames", kFrames}, {"gop", 15}}}}}}};
}

nlohmann::json fixture() {
  return {{"devices", {cardCamera(kCamera, "Front door"), cardCamera(kSnapshotCamera, "Back yard")}}};
}

// SetUp connects both cameras to the simulator, reads each card's file, fills the tab's controller
// with that day and puts controller, home page and tray where the skills look for them. The test
// then sends commands through the registry and checks the reply, the commands the camera received,
// the cell textures and the log.
class PlayLocalReplayPlayerTest : public widgets::testing::DeviceListSimWorld {
 protected:
  static void SetUpTestSuite() { startCamsim(fixture()); }

  // The order matters: the data folder is moved before the world is built, the cameras connect
  // before the final device list exists, and the controller is made over that list. A skip or a
  // failed ASSERT leaves early, yet gtest still calls TearDown, which therefore has to cope with
  // members that were not set.
  void SetUp() override {
    if (!video_grid::camsim_shots::useTestDisplay(configHome_)) GTEST_SKIP() << "CORVANE_TEST_DISPLAY is not set";
    ASSERT_TRUE(data_.isValid() && logFolder_.isValid() && cache_.isValid());
    previousData_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    setUpWorld({"AIRP"});
    // A failed ASSERT inside setUpWorld returns from that function alone, so without this check
    // SetUp would carry on with a half-built world.
    if (HasFatalFailure()) return;
    DeskPlayerPluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("DeskPlayerPluginCApi")->ref());
    platform::setPlatformMessenger(engine_.app_messenger());
    pages::setAppTextureSource(engine_.texture_source());
    auto& player = player_binding::AppPlayerDesktop::instance();
    const std::string appDir = QCoreApplication::applicationDirPath().toStdString();
    ASSERT_TRUE(player_binding::isTrue(QCoro::waitFor(player.initialOBS(appDir, 1.0, "", "", 64, 16, 16))));
    (void)QCoro::waitFor(player.updateUserInfo(
        engine::EncodableMap{{engine::EncodableValue("id"), engine::EncodableValue("u1")}}));

    std::vector<std::shared_ptr<model::DeviceModel>> cameras;
    std::vector<int64_t> sizes;
    for (const auto& [id, name] : {std::pair{kCamera, "Front door"}, std::pair{kSnapshotCamera, "Back yard"}}) {
      // Drops the list logic of the previous pass before listed() runs for the next camera. The
      // logic the test works with is made by putLogic after the loop.
      core::Locator::global().deleteInstance<widgets::AppDeviceLogic>();
      auto info = listed(id, "pw", "IPC");
      ASSERT_TRUE(info && info->device());
      ASSERT_EQ(await(info->device()->connect(true, false)).value_or(device::CameraConnectState::none),
                device::CameraConnectState::connected);
      // The skills see this model rather than the connection itself, so name, online and connect
      // state are set by hand. The name is what "front door" and "back yard" in the payloads are
      // matched against.
      auto camera = std::make_shared<model::DeviceModel>(id, info);
      camera->name.set(name);
      camera->onLineStatus.set(model::DeviceOnLineState::online);
      camera->connectState.set(model::DeviceConnectState::connected);
      cameras.push_back(camera);
      // The card's file, as the day's load gives it.
      device::RecordFileQuery query;
      query.cache = false;
      query.dateName = "20261217";
      auto* card = info->device()->layer<device::CardCommand>();
      ASSERT_TRUE(card);
      const auto files = await(card->getRecordFile(query));
      ASSERT_TRUE(files && files->size() == 1u);
      // Each pass overwrites the name, while the sizes are kept per camera. One name serves both
      // because the fixture gives the two cards the same file; cards with different files would
      // need a name for each camera.
      name_ = files->front().record_name;
      sizes.push_back(files->front().record_size);
    }
    camera_ = cameras.front();
    // Runs the event loop for a moment, so work queued by the connects and card loads can finish
    // before the list logic is replaced.
    QTest::qWait(100);
    core::Locator::global().deleteInstance<widgets::AppDeviceLogic>();
    provider_->models = cameras;
    auto& list = putLogic();
    list.state().devices.assign(cameras);
    list.state().desktopDevices.assign(
        {std::make_shared<model::DeviceDesktop>(cameras[0]), std::make_shared<model::DeviceDesktop>(cameras[1])});
    list.state().currentUserRecordDir = cache_.filePath("RecordPlayVideos").toStdString();
    sync_->playerInit = true;
    // The tab, made over the final device list, shows the day with each card's file.
    controller_ = std::make_unique<pages::AppLocalPlayLogic>(&player);
    auto& state = controller_->state();
    state.selectDateTime.set(QDateTime(kDay, QTime(0, 0)));
    // The three maps are keyed by device id and already hold the day for both cameras. This is why
    // the play under the "auto" policy reports timelineQueried as false.
    for (size_t i = 0; i < cameras.size(); ++i) {
      state.recordings.put(cameras[i]->id, {recordWithTimeLine(name_, sizes[i])});
      state.allTimelineRecordings.put(cameras[i]->id, {entryOf(name_)});
      state.timelineRecordings.put(cameras[i]->id, {entryOf(name_)});
    }
    await(controller_->onReady());
    ASSERT_TRUE(controller_->subscribed());
    // The locator gets a reference, while controller_ keeps ownership. The entry must be removed
    // before the controller is destroyed, as TearDown does.
    core::Locator::global().putRef<pages::AppLocalPlayLogic>(*controller_);
    home_ = &static_cast<testing::RecordingHome&>(
        core::Locator::global().put<pages::AppHomeLogic>(std::make_shared<testing::RecordingHome>()));
    sync_->switchPlayMode(widgets::DesktopPlayMode::recordPlayMode);
    tray_ = std::make_shared<pages::ShowingTray>();
    // The tray service is shared by the whole process, so the one in place is kept and put back in
    // TearDown.
    keptTray_ = pages::MainWindowServices::instance().tray;
    pages::MainWindowServices::instance().tray = tray_;
    window_.resize(1280, 800);
    panel_ = new pages::LocalVideoPanel(&window_);
    panel_->resize(window_.size());
    window_.show();
    for (auto& skill : builtInSkills()) registry_.registerSkill(std::move(skill));
  }
  // Undoes SetUp roughly in reverse. The panel goes first, while the controller it shows still
  // exists; deleting it also takes it out of window_, so the window does not delete it again. The
  // controller then leaves the locator before it is closed and freed.
  void TearDown() override {
    // tray_ is set just before the swap. If SetUp stopped earlier, keptTray_ is still null and
    // restoring it would wipe the real service.
    if (tray_) pages::MainWindowServices::instance().tray = keptTray_;
    delete panel_;
    panel_ = nullptr;
    if (controller_) {
      (void)core::Locator::global().deleteInstance<pages::AppLocalPlayLogic>();
      controller_->onClose();
      controller_.reset();
    }
    if (camera_) DeviceListSimWorld::TearDown();
    qputenv("XDG_DATA_HOME", previousData_);
  }

  // A recording of the day at 10:00 with its time line, a picture a second.
  static std::shared_ptr<model::RecordFileModel> recordWithTimeLine(const std::string& name, int64_t size) {
    return pages::local_play::testing::cardRecordWithTimeLine(name, size, QDateTime(kDay, QTime(10, 0)), kFrames);
  }
  static widgets::RecordFileTimeline entryOf(const std::string& name) {
    return pages::local_play::testing::cardTimelineEntry(name, QDateTime(kDay, QTime(10, 0)), kFrames);
  }
  // Sends the command as JSON text, so parsing the request is covered along with the skill. A wait
  // that ends without a reply gives null JSON.
  ordered_json run(const ordered_json& payload, const char* action = "play_local_replay") {
    ordered_json line = {{"action", action}, {"requestId", "p"}, {"payload", payload}};
    const auto reply = await(registry_.handle(AiCommandContext{&registry_, &logger_}, AiCommandRequest::fromJsonText(line.dump())));
    return reply ? reply->toJson() : ordered_json();
  }
  // A texture id above zero counts as a playing cell. It looks at every cell and does not tell
  // which camera fills it.
  bool cellPlaying() {
    const auto& ids = controller_->state().textureIds.value();
    return std::any_of(ids.begin(), ids.end(), [](int64_t id) { return id > 0; });
  }
  bool cellPictureMoves(const QString& label) { return pages::local_play::testing::panelPictureMoves(*panel_, label); }
  std::vector<std::string> logStages() const { return testing::logStages(logger_); }

  QTemporaryDir configHome_;
  QTemporaryDir data_;
  QTemporaryDir logFolder_;
  QTemporaryDir cache_;
  QByteArray previousData_;
  QWidget window_;
  std::shared_ptr<model::DeviceModel> camera_;
  std::string name_;
  std::unique_ptr<pages::AppLocalPlayLogic> controller_;
  testing::RecordingHome* home_ = nullptr;
  std::shared_ptr<pages::ShowingTray> tray_;
  std::shared_ptr<pages::ITrayWindowService> keptTray_;
  pages::LocalVideoPanel* panel_ = nullptr;
  AiCommandLogger logger_{[this] { return logFolder_.path(); }};
  AiCommandSkillRegistry registry_;
};

// The steps build on each other: the refused time comes while the first recording plays, the first
// stop needs that playback, the second needs it gone, and the snapshot starts from an idle tab.
TEST_F(PlayLocalReplayPlayerTest, PlaysAtASecondSavesThatFrameAndStops) {
  const ordered_json played =
      run({{"deviceName", "front door"}, {"playTime", "2026-12-17 10:00:10"}, {"mute", true}, {"focusWindow", false}});
  ASSERT_EQ(played["code"], "ok") << played.dump();
  EXPECT_EQ(played["message"], "本地回放已开始播放，声音设置已应用。") << played.dump();
  const ordered_json& data = played["data"];
  EXPECT_EQ(data["deviceId"], kCamera);
  EXPECT_EQ(data["operation"], "play");
  EXPECT_EQ(data["timelinePolicy"], "auto");
  EXPECT_EQ(data["timelineQueried"], false) << "the tab already shows the day";
  EXPECT_EQ(data["fileName"], name_);
  // "mute" reached the tab's sound entry after the play.
  EXPECT_EQ(data["audio"].value("audioRequested", true), false) << data.dump();
  // Both value() calls default to the opposite of what is expected, so a missing key fails the
  // check instead of passing it.
  EXPECT_EQ(data["audio"].value("audioSwitchApplied", false), true) << data.dump();
  EXPECT_EQ(home_->tabs, std::vector<int>{3});
  EXPECT_EQ(tray_->shown, 0);
  const auto sent = commandsWith(kCamera, "livestream.cgi?streamid=5&", kWaitMs);
  ASSERT_FALSE(sent.empty());
  // 10 seconds into the file at 15 pictures a second is frame 150. The closing "&" keeps a longer
  // number such as 1500 from matching.
  EXPECT_NE(sent.back().value("command", "").find("&framenum=150&"), std::string::npos) << sent.back().dump();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cellPlaying(); }, kWaitMs)) << "the recording fills a cell";
  EXPECT_TRUE(cellPictureMoves(QStringLiteral("ai_play_local_replay_playing")));

  // Only what the tab shows: no load, the day's one range listed.
  const ordered_json missing =
      run({{"deviceId", kCamera}, {"date", "2026-12-17"}, {"timeOfDay", "10:05"}, {"timelinePolicy", "Cache Only"}});
  // The file covers 10:00 to 10:01, so 10:05 lies outside it.
  EXPECT_EQ(missing["code"], "local_replay_time_not_found") << missing.dump();
  EXPECT_EQ(missing["data"]["availableRanges"].size(), 1u) << missing.dump();
  EXPECT_EQ(logStages().back(), "play_local_replay.failed");

  const ordered_json stopped = run({{"deviceId", kCamera}, {"operation", "stop"}});
  ASSERT_EQ(stopped["code"], "ok") << stopped.dump();
  EXPECT_EQ(stopped["message"], "本地回放已停止。");
  // Also shows that the refused request for 10:05 left the running playback alone.
  EXPECT_EQ(stopped["data"]["wasPlaying"], true);
  EXPECT_EQ(stopped["data"]["isPlaying"], false);
  EXPECT_EQ(stopped["data"]["unselected"], true);
  // The reply to a stop may come before the cell gives up its texture, so this polls rather than
  // checking once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !cellPlaying(); }, kWaitMs));
  const ordered_json again = run({{"deviceId", kCamera}, {"operation", "stop"}});
  EXPECT_EQ(again["message"], "本地回放未在播放。") << again.dump();
  EXPECT_EQ(again["data"]["wasPlaying"], false);
  EXPECT_EQ(tray_->shown, 0) << "a stop focuses only when asked";
  EXPECT_EQ(logStages().back(), "play_local_replay.stopped");

  // The snapshot plays the other camera's recording at its moment first.
  const ordered_json saved =
      run({{"deviceName", "back yard"}, {"source", "local_replay"}, {"playTime", "2026-12-17 10:00:20"}}, "save_snapshot");
  ASSERT_EQ(saved["code"], "ok") << saved.dump();
  EXPECT_EQ(saved["message"], "快照已保存。");
  EXPECT_EQ(saved["data"]["mode"], 1);
  EXPECT_EQ(saved["data"]["playTime"], "2026-12-17T10:00:20.000");
  const QString file = QString::fromStdString(saved["data"]["filePath"].get<std::string>());
  EXPECT_TRUE(QFileInfo(file).fileName().startsWith("snapshot-local_replay-")) << file.toStdString();
  const QImage frame(file);
  // QImage is null when the file is missing or cannot be decoded, so this proves a readable
  // picture and not merely a path in the reply.
  EXPECT_FALSE(frame.isNull()) << "a JPEG of the cell's source picture";
  EXPECT_EQ(saved["data"]["bytes"], QFileInfo(file).size());
  // 20 seconds times 15 pictures is frame 300. This camera was not played earlier in the test, so
  // the command can come only from the snapshot.
  const auto seeks = commandsWith(kSnapshotCamera, "&framenum=300&", kWaitMs);
  EXPECT_FALSE(seeks.empty()) << "the camera was asked for the frame at 10:00:20";
  const auto stages = logStages();
  EXPECT_NE(std::find(stages.begin(), stages.end(), "save_snapshot.local_replay.play_ready"), stages.end());
  EXPECT_NE(std::find(stages.begin(), stages.end(), "save_snapshot.local_replay.saved"), stages.end());

  // Saving the frame does not end the playback that the snapshot started.
  EXPECT_TRUE(cellPlaying());
}

}  // namespace
}  // namespace ai_command
