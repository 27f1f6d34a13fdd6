// The device-recording tab's video panel with its controller, the real player under the
// test display, a camsim camera whose card keeps a time line and a camsim NVR: clicks on
// recordings in the timeline play them in cells; after more than 10 s on another tab
// they are paused (no progress comes), and back on the tab the banner's "播放" resumes
// them; a camera stopped plays again on the next click. One case: the player and its textures live as long as the process.
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>

#include "camsim_shot_support.h"
#include "card_record_timeline.h"
#include "core/coro.h"
#include "desk_player/desk_player_plugin_c_api.h"
#include "device/commands/card_command.h"
#include "device/device_cgi_manager.h"
#include "device_list_sim_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/record_file_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_video_panel/local_video_panel.h"
#include "pages/common/replay_panel_overlays.h"
#include "pages/services/texture_source.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/video_control_state.h"
#include "translations/tr.h"
#include "widget_grab.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages {
namespace {

constexpr const char* kCamera = "LVPCAM1";
constexpr const char* kNvr = "LVPNVR1";
constexpr int kWaitMs = 30000;
constexpr int kFrames = 900;  // a minute at 15 pictures a second
const QDate kDay(2026, 12, 17);
const std::string kNvrFile = "20261217100000.mp4";

nlohmann::json fixture() {
  return {{"devices",
           {{{"id", kCamera},
             {"password", "pw"},
             {"status", {{"alias", "panel cam"}, {"support_time_line", 1}}},
             {"card", {{"files", {{{"start", "20261217100000"}, {"type", 0}, {"frames", kFrames}, {"gop", 15}}}}}}},
            {{"id", kNvr},
             {"kind", "nvr"},
             {"password", "pw"},
             {"channels",
              {{{"card", {{"files", {{{"start", "20261217100000"}, {"type", 0}, {"frames", kFrames}, {"gop", 15}}}}}}},
               {{"card", {{"files", {{{"start", "20261217100000"}, {"type", 0}, {"frames", kFrames}, {"gop", 15}}}}}}}}}}}}};
}

class LocalVideoPanelPlayerTest : public widgets::testing::DeviceListSimWorld {
 protected:
  static void SetUpTestSuite() { startCamsim(fixture()); }

  void SetUp() override {
    if (!video_grid::camsim_shots::useTestDisplay(configHome_)) GTEST_SKIP() << "CORVANE_TEST_DISPLAY is not set";
    setUpWorld({"LVPC", "LVPN"});
    if (HasFatalFailure()) return;
    DeskPlayerPluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("DeskPlayerPluginCApi")->ref());
    platform::setPlatformMessenger(engine_.app_messenger());
    setAppTextureSource(engine_.texture_source());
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
    camera_->name.set("panel cam");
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
    sync_->playerInit = true;

    // The card's file with its time line, as the day's load gives it.
    device::RecordFileQuery query;
    query.cache = false;
    query.dateName = "20261217";
    auto* card = info->device()->layer<device::CardCommand>();
    ASSERT_TRUE(card);
    const auto files = await(card->getRecordFile(query));
    ASSERT_TRUE(files && files->size() == 1u);
    name_ = files->front().record_name;
    auto record = recordWithTimeLine(name_, files->front().record_size);
    entry_ = entryOf(name_);

    controller_ = std::make_unique<AppLocalPlayLogic>(&player);
    auto& state = controller_->state();
    state.selectDateTime.set(QDateTime(kDay, QTime(0, 0)));
    state.recordings.put(kCamera, {record});
    state.allTimelineRecordings.put(kCamera, {entry_});
    state.timelineRecordings.put(kCamera, {entry_});
    state.selectedDevices.add(camera_);
    state.deviceColorIndices.put(kCamera, 0);
    await(controller_->onReady());
    ASSERT_TRUE(controller_->subscribed());
    sync_->switchPlayMode(widgets::DesktopPlayMode::recordPlayMode);
    window_.resize(1280, 800);
    panel_ = new LocalVideoPanel(&window_);
    panel_->resize(window_.size());
    window_.show();
  }
  void TearDown() override {
    delete panel_;
    panel_ = nullptr;
    if (controller_) {
      controller_->onClose();
      controller_.reset();
    }
    if (camera_) DeviceListSimWorld::TearDown();
  }

  // A recording of the day at 10:00 with its time line, a picture a second.
  static std::shared_ptr<model::RecordFileModel> recordWithTimeLine(const std::string& name, int64_t size) {
    return local_play::testing::cardRecordWithTimeLine(name, size, QDateTime(kDay, QTime(10, 0)), kFrames);
  }
  static widgets::RecordFileTimeline entryOf(const std::string& name) {
    return local_play::testing::cardTimelineEntry(name, QDateTime(kDay, QTime(10, 0)), kFrames);
  }
  bool anyCellPlaying(size_t cells) {
    const auto& ids = controller_->state().textureIds.value();
    return static_cast<size_t>(std::count_if(ids.begin(), ids.end(), [](int64_t id) { return id > 0; })) >= cells;
  }
  // The NVR with its channel 0 listed and connected, the channel selected with its day;
  // null on failure.
  std::shared_ptr<model::DeviceModel> selectNvrChannel() {
    auto info = listed(kNvr, "pw", "NVR");
    if (!info || !info->device()) return nullptr;
    auto& counts = device::DeviceCgiManager::getInstance();
    if (!counts.setNvrChns(kNvr, 2) || !counts.setNvrMaxDev(kNvr, 16)) return nullptr;
    if (await(info->device()->connectNVRDevice()).value_or(device::CameraConnectState::none) !=
        device::CameraConnectState::connected)
      return nullptr;
    auto nvr = std::make_shared<model::DeviceModel>(kNvr, info);
    auto desktop = std::make_shared<model::DeviceDesktop>(nvr);
    desktop->isNvr = true;
    auto channel = std::make_shared<model::DeviceModel>(std::string(kNvr) + "_0", nullptr);
    channel->nvrId = channel->id;
    channel->name.set("Gate");
    desktop->nvrList[0] = channel;
    logic_->state().devices.assign({camera_, nvr});
    logic_->state().desktopDevices.assign({logic_->state().desktopDevices.value().front(), desktop});
    auto& state = controller_->state();
    state.recordings.put(channel->id, {recordWithTimeLine(kNvrFile, 4096)});
    state.allTimelineRecordings.put(channel->id, {entryOf(kNvrFile)});
    state.timelineRecordings.put(channel->id, {entryOf(kNvrFile)});
    state.selectedDevices.add(channel);
    state.deviceColorIndices.put(channel->id, 1);
    return channel;
  }
  // The progress reports that reach the tab within `span`.
  int progressReportsWithin(int span) {
    int reports = 0;
    QObject counter;
    controller_->state().devicePlayProgress.listen(&counter, [&](const auto&) { ++reports; });
    QTest::qWait(span);
    return reports;
  }
  bool cellPictureMoves(const QString& label) { return local_play::testing::panelPictureMoves(*panel_, label); }

  QTemporaryDir configHome_;
  QTemporaryDir cache_;
  QWidget window_;
  widgets::AppDeviceLogic* logic_ = nullptr;
  std::shared_ptr<model::DeviceModel> camera_;
  std::string name_;
  widgets::RecordFileTimeline entry_;
  std::unique_ptr<AppLocalPlayLogic> controller_;
  LocalVideoPanel* panel_ = nullptr;
};

// A click 10 s into the camera's recording and one into the NVR channel's: the camera is
// asked for the frame of that second, the NVR for its channel alone, and both play in
// two cells; the tab left for more than 10 s pauses both until the banner's "播放".
TEST_F(LocalVideoPanelPlayerTest, ClicksPlayACameraAndAnNvrChannelAndTheTabLeftPausesThemUntilPlay) {
  auto& state = controller_->state();
  await(panel_->onFileClick(camera_, std::make_shared<widgets::RecordFileTimeline>(entry_), 36010));
  const auto sent = commandsWith(kCamera, "livestream.cgi?streamid=5&", kWaitMs);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].value("command", "").find("&framenum=150&"), std::string::npos) << sent[0].dump();
  ASSERT_TRUE(QTest::qWaitFor([&] { return anyCellPlaying(1); }, kWaitMs)) << "RecordPlayOK fills a cell";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const int* at = state.devicePlayProgress.find(kCamera);
        return at && *at > 36010;
      },
      kWaitMs))
      << "the position starts at the clicked second and moves";
  EXPECT_TRUE(cellPictureMoves(QStringLiteral("local_video_panel_playing")));

  const auto channel = selectNvrChannel();
  ASSERT_TRUE(channel);
  await(panel_->onFileClick(channel, std::make_shared<widgets::RecordFileTimeline>(entryOf(kNvrFile)), 36005));
  const auto starts = commandsWith(kNvr, "pb_start", kWaitMs);
  ASSERT_FALSE(starts.empty());
  EXPECT_NE(starts.back().dump().find(R"(\"chns\":1)"), std::string::npos) << starts.back().dump();
  ASSERT_TRUE(QTest::qWaitFor([&] { return anyCellPlaying(2); }, kWaitMs)) << "a second cell shows the channel";
  EXPECT_TRUE(cellPictureMoves(QStringLiteral("local_video_panel_camera_and_nvr_channel")));
  EXPECT_GT(progressReportsWithin(1500), 0);

  // Another tab for more than 10 s.
  sync_->switchPlayMode(widgets::DesktopPlayMode::livePlayMode);
  QTest::qWait(11000);
  EXPECT_EQ(progressReportsWithin(2000), 0) << "no progress while the tab is behind";
  sync_->switchPlayMode(widgets::DesktopPlayMode::recordPlayMode);
  QTest::qWait(100);
  ASSERT_TRUE(panel_->banner()->isVisible());
  EXPECT_EQ(panel_->banner()->textLabel()->text(),
            shell::trParams("检测到@count个设备因离开页面超时已自动暂停，是否恢复播放？", {{"count", "2"}}));
  testsupport::grabWidgetPng(panel_, QStringLiteral("local_video_panel_banner_after_leaving"));
  QTest::mouseClick(panel_->banner()->findChild<QToolButton*>(QStringLiteral("localAutoResumePlay")), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !panel_->banner()->isVisible(); }, kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return progressReportsWithin(500) > 0; }, kWaitMs)) << "playing again";

  // The camera stopped, then a click on its time line again: it plays anew.
  await(controller_->stopRecordPlay(camera_));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sync_->deviceIdToVideoMapRplay.find(kCamera); }, kWaitMs))
      << "the stop empties the camera's cell";
  await(panel_->onFileClick(camera_, std::make_shared<widgets::RecordFileTimeline>(entry_), 36020));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const int* at = state.devicePlayProgress.find(kCamera);
        return sync_->deviceIdToVideoMapRplay.find(kCamera) && at && *at > 36021;
      },
      kWaitMs))
      << "a cell shows the camera again and its position moves";
  EXPECT_TRUE(cellPictureMoves(QStringLiteral("local_video_panel_after_stop")));
}

}  // namespace
}  // namespace pages
