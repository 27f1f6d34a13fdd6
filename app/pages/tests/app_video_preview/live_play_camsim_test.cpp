// Live start and stop of a camsim camera through the real session layer and the real
// player library (its compositor under the test display): the stream command by
// layout, the cell filled by "LivePlayOK", the stop, a broken session, and a start the
// native player refuses.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <set>

#include "device/commands/status_command.h"
#include "lan_namespaces.h"
#include "lan_peer_process.h"
#include "live_camsim_suite.h"
#include "live_share_fixture.h"
#include "pages/app_video_preview/views/right/the_right.h"
#include "translations/tr.h"
#include <QLabel>
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "page_share/page_share_lan_host_environment.h"
#include "page_share/page_share_lan_host_service.h"
#include "platform/scoped_app_data.h"
#include "platform/user_manager.h"
#include "stores/preferences.h"
#include "services/storage/app_storage_directory_mapper.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages::live_logic_test {
namespace {

TEST_F(LivePlayCamsimTest, StartsByLayoutFillsTheFirstFreeCellStopsAndKeepsABrokenCell) {
  ASSERT_TRUE(listAndConnect("CAM1"));
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  auto& controller = *world.controller;
  auto sync = livePageSync;
  // Live starts need the page's scene, so the test waits for its texture id; the message tells a
  // missing scene from a player that was not ready.
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().currentSynthesizedTextureId.value() > 0; }, 5000))
      << "scene texture " << controller.state().currentSynthesizedTextureId.value() << " player ready "
      << sync->playerInit;

  // The device's resolution is the layout's automatic one (the command set's values:
  // high 1, general 2, low 4).
  struct Row {
    LayoutMode layout;
    const char* start;
    std::optional<LiveResolutionChoice> choice;  // none: automatic
  };
  // The stop is the same text for every layout and resolution, so the log has to be counted to
  // tell one round's stop from the next.
  const std::string stop = "livestream.cgi?streamid=16&substream=0&";
  size_t stops = 0;
  // The first three rows leave the resolution to the layout: substream 2 for grid3x3, 1 for single
  // and 4 for grid5x5. The last keeps grid5x5 but stores a choice, which turns 4 into 100. It has
  // to come last, since a stored choice stays in the map and would also rule the rows after it.
  for (const Row& row : {Row{LayoutMode::grid3x3, "livestream.cgi?streamid=10&substream=2&"},
                         Row{LayoutMode::single, "livestream.cgi?streamid=10&substream=1&"},
                         Row{LayoutMode::grid5x5, "livestream.cgi?streamid=10&substream=4&"},
                         Row{LayoutMode::grid5x5, "livestream.cgi?streamid=10&substream=100&",
                             LiveResolutionChoice::superHD}}) {
    SCOPED_TRACE(layoutModeText(row.layout));
    controller.state().currentLayoutMode.set(row.layout);
    if (row.choice) controller.state().deviceIdToVideoResolution.update([&](auto& map) { map["CAM1"] = *row.choice; });
    ASSERT_TRUE(startLive("CAM1"));
    EXPECT_TRUE(logged("CAM1", row.start));
    EXPECT_EQ(controller.state().deviceIdToVideoResolution.value().at("CAM1"),
              row.choice.value_or(LiveResolutionChoice::automatic))
        << "a device without a choice gets the automatic one stored";
    // A free cell holds -1 and a broken one a negated texture id, so waiting for a value above 1
    // passes over both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) > 1; }, 10000)) << "LivePlayOK fills position 0";
    // Kept before the stop, which sets the cell back to -1; the check that the control state is
    // gone needs the old id.
    const int texture = cell(0);
    EXPECT_EQ(*sync->deviceIdToVideoMapLivePlay.find("CAM1"), (std::vector<int64_t>{texture}));
    ASSERT_TRUE(sync->getVideoControlState(0, texture));
    EXPECT_EQ(sync->getVideoControlState(0, texture)->did.value(), "CAM1");

    ASSERT_TRUE(testsupport::awaitTaskVoid(controller.stopLivePlay("CAM1")));
    EXPECT_TRUE(logged("CAM1", stop, ++stops));
    EXPECT_EQ(cell(0), -1);
    EXPECT_FALSE(sync->getVideoControlState(0, texture));
    QTest::qWait(300);  // the native quit's events pass
    const auto texts = cgiOf("CAM1");
    // Counted anew after the wait, in case the quit made the page send a further stop. The next
    // round then asks for one more than what is really in the log, and not for a stop that is
    // already there.
    stops = static_cast<size_t>(std::count(texts.begin(), texts.end(), stop));
  }

  // The page's scene shows the camera's moving picture in the cell.
  controller.state().deviceIdToVideoResolution.update([&](auto& map) { map.erase("CAM1"); });
  controller.state().currentLayoutMode.set(LayoutMode::grid3x3);
  ASSERT_TRUE(startLive("CAM1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) > 1; }, 10000));
  const int texture = cell(0);
  {
    video_grid::VideoGridDemo demo({player_binding::DesktopPlayMode::livePlayMode, engine_->texture_source()});
    demo.titles[texture] = QStringLiteral("CAM1");
    showFirstPage(demo);
    QTest::qWait(2500);  // pictures reach the page texture
    // Only the area of the first cell is compared, so a change elsewhere in the grid does not
    // count as a moving picture.
    const QRect region = demo.grid()->cellAtPosition(0)->geometry();
    const QImage first = demo.grab().toImage().copy(region);
    testsupport::grabWidgetPng(&demo, "live_page_cam1_grid3x3");
    QTest::qWait(1000);
    const QImage second = demo.grab().toImage().copy(region);
    testsupport::grabWidgetPng(&demo, "live_page_cam1_grid3x3_later");
    EXPECT_NE(first, second) << "the camera's picture moves";
    int bright = 0;
    // Samples every eighth pixel on a line at three quarters of the height. For a cell 320 wide
    // that is x = 4, 12 and so on up to 308, 39 samples, and more than 320 / 32 = 10 of them have
    // to be bright, about a quarter.
    for (int x = 4; x < first.width() - 4; x += 8) {
      const QColor c = first.pixelColor(x, first.height() * 3 / 4);
      if (c.red() + c.green() + c.blue() > 150) ++bright;
    }
    EXPECT_GT(bright, first.width() / 32) << "the cell shows the camera's bars, not an empty placeholder";
  }

  // A session that breaks keeps its cell, negated, and the cell is not free.
  ASSERT_TRUE(camsim_->control({{"cmd", "close_sessions"}, {"device", "CAM1"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) == -texture; }, 10000)) << "livePlayBreakDown";
  EXPECT_FALSE(controller.state().cells.isLivePreviewSlotAvailable(0));
  EXPECT_TRUE(controller.state().cells.isRetainedMainPreviewPosition("CAM1", 0, 0));
}

TEST_F(LivePlayCamsimTest, ARefusedNativeStartWithdrawsTheStream) {
  ASSERT_TRUE(listAndConnect("CAM2"));
  // A facade whose native player never started refuses every live start.
  player_binding::AppPlayerDesktop unstarted("libnone.so");
  auto& controller = world.makeController(&unstarted);
  // The stream command goes out before the native player is asked, so a refusal comes when the
  // camera is already told to send. That is why both commands are expected in the log of a start
  // that failed.
  EXPECT_FALSE(startLive("CAM2"));
  ASSERT_TRUE(logged("CAM2", "livestream.cgi?streamid=10&substream=2&"));
  ASSERT_TRUE(logged("CAM2", "livestream.cgi?streamid=16&substream=0&"));
  const auto texts = cgiOf("CAM2");
  const auto start = std::find(texts.begin(), texts.end(), "livestream.cgi?streamid=10&substream=2&");
  // The search begins at the start command and not at the head of the log, so a stop logged before
  // it does not count.
  EXPECT_NE(std::find(start, texts.end(), "livestream.cgi?streamid=16&substream=0&"), texts.end())
      << "the stop follows the start";
  // All 64 positions are free again. Together with the empty pendingOwners below, this shows that
  // the refused start holds neither a cell nor a reservation that would keep the next camera out.
  EXPECT_EQ(controller.state().textureIds.value(), std::vector<int>(64, -1));
  EXPECT_TRUE(controller.allocator().pendingOwners.empty()) << "no position stays held";
}

}  // namespace
}  // namespace pages::live_logic_test

namespace pages::live_logic_test {
namespace {

TEST_F(LivePlayCamsimTest, APlayingCameraGetsACoverFromItsStream) {
  ASSERT_TRUE(listAndConnect("CAM2"));
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  auto& controller = *world.controller;
  auto entry = controller.services().devices->getDModelById("CAM2");
  ASSERT_TRUE(entry);
  // Set before the start because the cover is taken from the running stream without a further
  // call; the file is then expected in this test's own folder as live_CAM2.jpg.
  entry->coverDirLive = (world.dir.path() + "/covers").toStdString();
  ASSERT_TRUE(startLive("CAM2"));
  const QString cover = world.dir.path() + "/covers/live_CAM2.jpg";
  // The tick is the sign that a cover was taken, so the file is looked at only after it has moved
  // from 0.
  ASSERT_TRUE(QTest::qWaitFor([&] { return entry->liveCoverRefreshTick.value() > 0; }, 10000))
      << "the cover is taken a second after the first picture";
  EXPECT_GT(QFileInfo(cover).size(), 512);
  const QImage picture(cover);
  ASSERT_FALSE(picture.isNull()) << "a JPEG that decodes";
  // The file has to pass the page's own check as well as decode, since a picture that decodes
  // could still be turned down there.
  EXPECT_TRUE(LiveCoverCapture::isUsableExtensionLiveCover(cover.toStdString()));
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.stopLivePlay("CAM2")));
}


TEST_F(LivePlayCamsimTest, SnapshotsOfACellAtMostOnceASecond) {
  // A snapshot folder of this run's own: files are named by the second, so runs side by
  // side would write into, and count, each other's.
  testsupport::ScopedAppData appData;
  ASSERT_TRUE(listAndConnect("CAM2"));
  // The device list the snapshot reads, holding the page's entry of the camera.
  auto& list = core::Locator::global().put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
  auto info = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>("CAM2");
  auto entry = std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>("CAM2", info));
  entry->coverDirLive = (world.dir.path() + "/covers").toStdString();
  // The same device goes into both lists, once as the plain model and once as the desktop entry
  // that owns it.
  list.state().devices.add(entry->ownDeviceModel());
  list.state().desktopDevices.add(entry);
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  auto& controller = *world.controller;
  ASSERT_TRUE(startLive("CAM2"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) > 1; }, 10000));
  QTest::qWait(500);
  const auto folder = widgets::AppDeviceLogic::snapshotFolder();
  ASSERT_TRUE(folder);
  QDir shots(QString::fromStdString(*folder));
  const QStringList before = shots.entryList({"snapshot-*.jpg"}, QDir::Files);
  // Counts only what came on top of the files found before the first click, so shots already in
  // the folder do not matter.
  auto taken = [&] { return shots.entryList({"snapshot-*.jpg"}, QDir::Files).size() - before.size(); };
  controller.recording().snapshoot(cell(0));
  controller.recording().snapshoot(cell(0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return taken() >= 1; }, 5000));
  // The wait does two things: a wrongly taken second shot gets time to show up, and the next click
  // falls outside the one-second limit.
  QTest::qWait(1100);
  EXPECT_EQ(taken(), 1) << "the second click within a second is ignored";
  controller.recording().snapshoot(cell(0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return taken() >= 2; }, 5000));
  for (const QString& name : shots.entryList({"snapshot-*.jpg"}, QDir::Files)) {
    if (before.contains(name)) continue;
    EXPECT_TRUE(QRegularExpression("^snapshot-\\d{14}\\.jpg$").match(name).hasMatch()) << name.toStdString();
    // The file has to decode too, so a name reserved for a shot whose picture was not written
    // would not pass.
    EXPECT_FALSE(QImage(shots.filePath(name)).isNull()) << name.toStdString();
  }

  // The folder moved to one the user chose, its shots along: the next shot lands there,
  // through the fixed path.
  const auto user = platform::UserManager::getInstance().currentUser();
  ASSERT_TRUE(user);
  stores::Preferences::instance().attach(world.preferences.get());  // where the mapping is kept
  // A shared_ptr runs its deleter even when it holds a null pointer, so this detaches the
  // preferences at the end of the test, also when an ASSERT leaves it early. A unique_ptr would
  // skip the call for null.
  const std::shared_ptr<void> detach(nullptr, [](void*) { stores::Preferences::instance().attach(nullptr); });
  // The name has spaces and an ampersand on purpose, so that the move and the later shot are tried
  // with a path that needs careful handling.
  const QString chosen = world.dir.path() + "/chosen shots & more";
  ASSERT_TRUE(QDir().mkpath(chosen));
  // Answers with a merge should the mapper ask what to do about the two folders, so that the task
  // does not wait for a user.
  services::AppStorageMergeHandler keepBoth = [](services::AppStorageDirectoryMergeRequest)
      -> QCoro::Task<services::AppStorageDirectoryMergeDecision> { co_return services::AppStorageDirectoryMergeDecision::merge; };
  const auto moved = testsupport::awaitTask(
      services::AppStorageDirectoryMapper::setCustomDirectory(services::AppStorageDirectoryType::snapshot,
                                                              std::to_string(user->id), chosen.toStdString(), true,
                                                              keepBoth, {}),
      std::chrono::seconds(20));
  // First that the task answered within its 20 seconds, then that the move itself went well; the
  // error text is read only when ok() is false, as there is no error to read otherwise.
  ASSERT_TRUE(moved);
  ASSERT_TRUE(moved->ok()) << services::textOf(*moved->error);
  QDir target(chosen);
  const auto inTarget = [&] { return target.entryList({"snapshot-*.jpg"}, QDir::Files).size(); };
  const qsizetype carried = inTarget();
  // The two shots taken above plus whatever lay in the folder before. With an empty folder at the
  // beginning this is 0 + 2 = 2, and the next shot makes it 3.
  EXPECT_EQ(carried, before.size() + 2) << "the earlier shots moved along";
  // Lets the second since the last shot run out, or the next click would be ignored like the
  // double click above.
  QTest::qWait(1100);
  controller.recording().snapshoot(cell(0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return inTarget() == carried + 1; }, 5000)) << "the shot after the move";
  // The folder may be reported under a path other than the chosen one, so both are resolved to
  // their canonical form before they are compared.
  EXPECT_EQ(QFileInfo(QString::fromStdString(*widgets::AppDeviceLogic::snapshotFolder())).canonicalFilePath(),
            QFileInfo(chosen).canonicalFilePath());
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.stopLivePlay("CAM2")));
  core::Locator::global().deleteInstance<widgets::AppDeviceLogic>();
}


TEST_F(LivePlayCamsimTest, ListeningAsksAG711CameraForItsSound) {
  auto session = listAndConnect("CAM3");
  ASSERT_TRUE(session);
  // The camera's status tells which sound it sends.
  auto* status = session->layer<device::StatusCommand>();
  ASSERT_NE(status, nullptr);
  // The fallback to null makes one check cover both a missing answer and an answer without a
  // status.
  ASSERT_TRUE(testsupport::awaitTask(status->getStatus(false)).value_or(nullptr));
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  auto& controller = *world.controller;
  auto entry = controller.services().devices->getDModelById("CAM3");
  ASSERT_TRUE(entry);
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.sound().switchLivePlayAudio(entry, true)));
  // The lambda behind the check lists every command the camera got, and is run only when the check
  // fails.
  EXPECT_TRUE(logged("CAM3", "audiostream.cgi?streamid=7&")) << [] {
    std::string all;
    for (const auto& text : cgiOf("CAM3")) all += text + "\n";
    return all;
  }();
  // Not playing, the native player refuses the sound: the camera is told to stop again.
  EXPECT_TRUE(logged("CAM3", "audiostream.cgi?streamid=16&"));
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.sound().switchLivePlayAudio(entry, false)));
  // The second stop in the log: one followed the refusal, one comes from switching off. Whole
  // counts work here because no earlier test in this file uses CAM3.
  EXPECT_TRUE(logged("CAM3", "audiostream.cgi?streamid=16&", 2));

  // Playing: the player takes the sound and the cell shows it.
  ASSERT_TRUE(startLive("CAM3"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) > 1; }, 10000));
  // The playing cell is named by its texture id, so the sound is tied to a cell that the native
  // player really shows; the same switch without a cell was refused above.
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.sound().switchLivePlayAudio(entry, true, std::nullopt,
                                                                        std::vector<int64_t>{cell(0)})));
  EXPECT_TRUE(logged("CAM3", "audiostream.cgi?streamid=7&", 2));
  // Listening is kept twice, per device for the user and per cell for the picture, and both have
  // to agree after the switch.
  EXPECT_TRUE(controller.state().userVideoControlStates.value().at("CAM3")->isListening.value());
  EXPECT_TRUE(AppVideoPreviewLogic::sync().getVideoControlState(0, cell(0))->isListening.value());
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.stopLivePlay("CAM3")));
}


// Page share as far as sound goes: which sessions may listen and talk.
class SoundSharingSessions final : public NoPageShareSessions {
 public:
  // Keeps the functions the page hands over, so the test can call them the way a share service
  // would for its receivers.
  void registerDeviceAudioBridge(PageShareAudioBridge given) override { bridge = std::move(given); }
  // The right is read from the set at each call: s1 and s2 may listen, and an id outside the set
  // is refused. Talking is refused for every session.
  bool sessionMayListen(const std::string& id) const override { return listeners.count(id) != 0; }
  bool sessionMayTalk(const std::string&) const override { return false; }
  PageShareAudioBridge bridge;
  std::set<std::string> listeners{"s1", "s2"};
};

TEST_F(LivePlayCamsimTest, ShareReceiversStartTheSoundOnceAndOnlyWithTheirRight) {
  auto session = listAndConnect("CAM3");
  ASSERT_TRUE(session);
  ASSERT_TRUE(testsupport::awaitTask(session->layer<device::StatusCommand>()->getStatus(false)).value_or(nullptr));
  auto sessions = std::make_shared<SoundSharingSessions>();
  // Set before the page starts, because the page registers its bridge with the service it finds
  // then; the check below fails if it did not.
  world.pageShare = sessions;
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  ASSERT_TRUE(sessions->bridge.listening);
  PageShareDeviceTarget target;
  target.deviceId = "CAM3";
  auto listen = [&](const std::string& session, bool on) {
    return testsupport::awaitTask(sessions->bridge.listening(session, target, on)).value_or(false);
  };
  const std::string start = "audiostream.cgi?streamid=7&";
  const std::string stop = "audiostream.cgi?streamid=16&";
  auto count = [&](const std::string& text) {
    const auto texts = cgiOf("CAM3");
    return std::count(texts.begin(), texts.end(), text);
  };
  // The suite's camsim logs the earlier tests' commands too.
  const auto stopsBefore = count(stop);
  EXPECT_FALSE(listen("intruder", true)) << "a session without the right to listen";
  // The fallback is true here and false in listen(): each takes the value that fails the check in
  // which a refusal or a success is expected, so a missing answer does not pass for a refusal to
  // talk.
  EXPECT_FALSE(testsupport::awaitTask(sessions->bridge.talk("s1", target, true)).value_or(true));
  EXPECT_TRUE(listen("s1", true));
  EXPECT_TRUE(listen("s2", true));
  EXPECT_TRUE(logged("CAM3", start));
  // The first receiver leaves while the second still listens, so the camera has to go on sending.
  // The wait gives a wrong stop time to reach the log before it is counted.
  EXPECT_TRUE(listen("s1", false));
  QTest::qWait(300);
  EXPECT_EQ(count(stop), stopsBefore) << "the second receiver still listens: " << [&] {
    std::string all;
    for (const auto& text : cgiOf("CAM3")) all += text + "\n";
    return all;
  }();
  EXPECT_TRUE(listen("s2", false));
  // Exactly the last receiver's leaving ends the sound: one stop more than the baseline.
  EXPECT_TRUE(logged("CAM3", stop, static_cast<size_t>(stopsBefore) + 1));
}


// The share service itself: the page's cell comes through its resolver, an approved
// listening starts the camera's sound once and its stop stops it once; a share that may
// not listen (not yet approved, or without the right) sends nothing; while the page
// listens itself, the share's stop leaves the sound on.
TEST_F(LivePlayCamsimTest, AnApprovedShareListeningSwitchesTheCamerasSoundOnceEachWay) {
  auto session = listAndConnect("CAM3");
  ASSERT_TRUE(session);
  ASSERT_TRUE(testsupport::awaitTask(session->layer<device::StatusCommand>()->getStatus(false)).value_or(nullptr));
  LiveShareWorld share;
  world.pageShare = share.forThePage();
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  auto& controller = *world.controller;
  controller.state().currentLayoutMode.set(LayoutMode::grid3x3);
  ASSERT_TRUE(startLive("CAM3"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) > 1; }, 10000));
  // A filled cell is not enough, since the share's resolver counts only cells whose control state
  // plays; sharing earlier could give an empty target list.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    auto control = livePageSync->getVideoControlState(0, cell(0));
    return control && control->isPlaying.value();
  }, 5000));

  using Kind = LiveShareWorld::Kind;
  const std::string shared = share.shareAndJoin(layoutCode(LayoutMode::grid3x3), 0);
  ASSERT_FALSE(shared.empty());
  ASSERT_EQ(share.lastTargets.size(), 1u) << "the playing cell of the shared page";
  // Copied before the next shareAndJoin(), which joins another share and may replace lastTargets.
  const PageShareDeviceTarget target = share.lastTargets[0];
  EXPECT_EQ(target.targetId(), "0:CAM3:0");
  // This second share takes page 1, because page 0 is already shared and one page cannot be shared
  // twice at a time.
  const std::string silent = share.shareAndJoin(layoutCode(LayoutMode::grid3x3), 1, false, false);
  ASSERT_FALSE(silent.empty());

  const std::string start = "audiostream.cgi?streamid=7&";
  const std::string stop = "audiostream.cgi?streamid=16&";
  auto count = [&](const std::string& text) {
    const auto texts = cgiOf("CAM3");
    return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
  };
  const size_t starts = count(start);
  const size_t stops = count(stop);
  // Calls the sound switch directly, past the service's request and approval, to show that the
  // switch checks the right itself. The fallback true makes a missing answer fail the refusals
  // below.
  auto switchFor = [&](const std::string& id, bool on) {
    return testsupport::awaitTask(controller.sound()._switchPageShareListeningProtocol(id, target, on)).value_or(true);
  };
  EXPECT_FALSE(switchFor(shared, true)) << "listening not approved yet";
  EXPECT_FALSE(switchFor(silent, true)) << "a share without the right to listen";
  // The task gives an optional inside the awaited optional; value_or(std::nullopt) folds the two,
  // so both no answer and no request read as false.
  EXPECT_FALSE(testsupport::awaitTask(share.service->requestAudioControl(Kind::listening, share.receiver.receiverId,
                                                                         "asked", silent, target.targetId()))
                   .value_or(std::nullopt));
  QTest::qWait(300);
  EXPECT_EQ(count(start), starts) << "nothing reached the camera";

  // The same share and target that were refused before now get through, so the approval alone
  // makes the difference: starts + 1 in the log.
  ASSERT_TRUE(share.approve(Kind::listening, shared, target));
  EXPECT_TRUE(logged("CAM3", start, starts + 1));
  ASSERT_TRUE(share.stop(Kind::listening, shared));
  EXPECT_TRUE(logged("CAM3", stop, stops + 1));
  QTest::qWait(300);
  EXPECT_EQ(count(start), starts + 1);
  EXPECT_EQ(count(stop), stops + 1);

  // The page listens to the camera: the share's stop sends no stop, the page's own does.
  auto entry = controller.services().devices->getDModelById("CAM3");
  ASSERT_TRUE(entry);
  // From here on the sound has two users, the page and the share, and only the last one to leave
  // may stop the camera.
  ASSERT_TRUE(testsupport::awaitTaskVoid(
      controller.sound().switchLivePlayAudio(entry, true, std::nullopt, std::vector<int64_t>{cell(0)})));
  ASSERT_TRUE(share.approve(Kind::listening, shared, target));
  QTest::qWait(300);
  // Taken after the second approval has settled, so that the comparison covers the share's stop
  // and nothing before it.
  const size_t stopsWhileListening = count(stop);
  ASSERT_TRUE(share.stop(Kind::listening, shared));
  QTest::qWait(300);
  EXPECT_EQ(count(stop), stopsWhileListening) << "the page still listens";
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.sound().switchLivePlayAudio(entry, false)));
  EXPECT_TRUE(logged("CAM3", stop, stopsWhileListening + 1));
  // Two approvals and two stops give four entries. The refused switches and the page's own
  // listening leave none, as they do not go through the share's publisher.
  EXPECT_EQ(share.publisher.calls, (std::vector<std::string>{"listen:0:CAM3:0", "listen:none", "listen:0:CAM3:0",
                                                             "listen:none"}));
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.stopLivePlay("CAM3")));
}


// Page scene leases on the real compositor: a share and an extension window of one page
// hold one scene (the plugin accepts the frame switch both ways), the last release
// unregisters it (the next acquisition gets a new scene), a sub render window's new key
// registers at once, a second release changes nothing, and keys the compositor cannot
// draw are refused.
TEST_F(LivePlayCamsimTest, PageSceneLeasesCountOneRealScenePerPage) {
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  using page_share::PageSceneConsumerType;
  using page_share::PageSceneKey;
  auto leases = page_share::PageSceneLeaseService::create(player_binding::AppPlayerDesktop::instance());
  auto acquire = [&](PageSceneConsumerType consumer, const PageSceneKey& key) {
    auto result = testsupport::awaitTask(leases->acquire(consumer, key));
    EXPECT_TRUE(result && result->ok()) << (result ? result->errorMessage : "no answer");
    // A failed acquisition is reported above and gives an empty lease, so the test goes on and the
    // texture checks after it fail as well.
    return result && result->ok() ? *result->value : page_share::PageSceneLease{};
  };
  const PageSceneKey key{0, 4, 0, 64, 2};
  const auto share = acquire(PageSceneConsumerType::pageShare, key);
  // The same key with another type of consumer: the scene is looked up by key, so both leases name
  // one texture and the scene count stays at 1.
  const auto window = acquire(PageSceneConsumerType::extensionWindowView, key);
  ASSERT_GT(share.textureId(), 0);
  EXPECT_EQ(window.textureId(), share.textureId());
  EXPECT_EQ(leases->sceneCount(), 1u);
  EXPECT_TRUE(testsupport::awaitTaskVoid(window.release()));
  // Released a second time on purpose. If this took another consumer off the count, the share's
  // scene would go while the share still uses it.
  EXPECT_TRUE(testsupport::awaitTaskVoid(window.release()));
  EXPECT_EQ(leases->consumerCount(key, PageSceneConsumerType::pageShare), 1);
  EXPECT_EQ(leases->sceneCount(), 1u) << "the share keeps the scene";
  EXPECT_TRUE(testsupport::awaitTaskVoid(share.release()));
  EXPECT_EQ(leases->sceneCount(), 0u);
  const auto again = acquire(PageSceneConsumerType::pageShare, key);
  EXPECT_GT(again.textureId(), 0);
  // The old lease still knows its texture id after its release, which lets the test see that the
  // scene was really made anew and not found again.
  EXPECT_NE(again.textureId(), share.textureId()) << "a new scene after the last release";

  const auto sub = acquire(PageSceneConsumerType::subRenderWindow, PageSceneKey{0, 0, 0, 64, 5});
  EXPECT_GT(sub.textureId(), 0);
  EXPECT_EQ(leases->sceneCount(), 2u);
  // Each key has one value the compositor cannot draw: 12 in the second field, where 4 and 0 were
  // accepted, and 8 in the last, where 2 and 5 were. The count checked afterwards shows that a
  // refusal leaves no scene behind.
  for (const PageSceneKey& bad : {PageSceneKey{0, 12, 0, 64, 0}, PageSceneKey{0, 4, 0, 64, 8}}) {
    const auto refused = testsupport::awaitTask(leases->acquire(PageSceneConsumerType::pageShare, bad));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok()) << bad.stableKey();
  }
  EXPECT_EQ(leases->sceneCount(), 2u);
  EXPECT_TRUE(testsupport::awaitTaskVoid(again.release()));
  EXPECT_TRUE(testsupport::awaitTaskVoid(sub.release()));
  EXPECT_EQ(leases->sceneCount(), 0u);
}

// An extension window's "createPageShare" on the real service: the window page's scene
// is leased on the real compositor and the reply names its texture and the share's
// invite; the same page again is refused as already shared, a window the service does not
// know as unavailable (neither leases anything); the window's closing stops the share
// for good and releases its scene.
TEST_F(LivePlayCamsimTest, AnExtensionWindowsShareLeasesItsPageOnceAndEndsWithTheWindow) {
  using Json = nlohmann::json;
  LiveShareWorld share;
  const page_share::PageShareWindowSceneSource window{3, 128, 64, layoutCode(LayoutMode::grid2x2), 1};
  // The service asks this function for a window's scene by id. It knows window 3 only, which is
  // what makes the request for window 4 below fail as unavailable.
  share.service->setWindowSceneSources([&](int64_t id) -> std::optional<page_share::PageShareWindowSceneSource> {
    if (id == window.windowId) return window;
    return std::nullopt;
  });
  world.pageShare = share.forThePage();
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  // The window's opening grows the live pool over its positions (as the window service does).
  const auto grown = testsupport::awaitTask(player_binding::AppPlayerDesktop::instance().expandLiveSources(192));
  ASSERT_TRUE(grown && grown->ok() && *grown->value);
  PageShareCreateOptions options;
  options.title = "Window share";
  const Json data = options.toJson();
  auto create = [&](LiveExtensionWindowContext& context) {
    return testsupport::awaitTask(world.controller->pageShare()._createLiveExtensionPageShare(context, data))
        .value_or(Json());
  };
  LiveExtensionWindowContext context(3, 128);
  const Json first = create(context);
  ASSERT_TRUE(first.value("success", false)) << first.dump();
  const std::string id = first.value("sessionId", "");
  // The default is given as int64_t because value() returns the type of its default; a plain 0
  // would read the texture id as an int.
  EXPECT_GT(first.value("sceneTextureId", int64_t{0}), 0);
  // The two fallbacks differ, "" and "none", so a code missing on both sides does not count as a
  // match.
  EXPECT_EQ(first.value("inviteCode", ""), share.service->getInviteCode(id).value_or("none"));
  EXPECT_EQ(share.leases->sceneCount(), 1u);
  const page_share::PageShareSession* session = share.service->findSession(id);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->source.type, page_share::PageShareSourceType::extensionWindow);
  EXPECT_EQ(session->source.sourceWindowId, 3);
  EXPECT_EQ(session->source.basePosition, 128);
  // Page 1 is set neither in the options nor in the context; it comes from the window source that
  // the service was given above.
  EXPECT_EQ(session->source.page, 1);
  EXPECT_EQ(session->sceneTextureId, first.value("sceneTextureId", int64_t{0}));

  EXPECT_EQ(create(context), (Json{{"success", false},
                                   {"errorCode", "pageAlreadyShared"},
                                   {"error", "page share source page is already active"}}));
  // The page is a different one, so this is not turned down as already shared; it fails because
  // the service gets no source for id 4.
  LiveExtensionWindowContext unknown(4, 192);
  EXPECT_EQ(create(unknown), (Json{{"success", false}, {"error", "extension window is unavailable"}}));
  EXPECT_EQ(share.service->sessions().size(), 1u);
  EXPECT_EQ(share.leases->sceneCount(), 1u);

  ASSERT_TRUE(testsupport::awaitTaskVoid(share.service->handleExtensionWindowClosing(window)));
  // Looked up again after the closing, as the pointer from before may no longer hold. The session
  // is still listed, marked as stopped with its reason, while its scene is already released.
  session = share.service->findSession(id);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->status, page_share::PageShareSessionStatus::stopped);
  EXPECT_EQ(session->stopReason, page_share::PageShareStopReason::sourceWindowClosed);
  EXPECT_FALSE(share.service->canRestoreSession(*session)) << "its window is gone";
  EXPECT_EQ(share.leases->sceneCount(), 0u);
}

// A camera started in a cell of a shared page reaches a viewer on the LAN: the Python
// peer, joined with the invite through the LAN host (its sockets in the test LAN; the
// camera's session stays with camsim), hears the page's cells once at its join (none
// playing), then one "deviceTargetsUpdated" naming the camera within about a second of
// its start, and none after it while nothing changes.
TEST_F(LivePlayCamsimTest, ACameraStartedInASharedCellReachesTheLanViewerOnce) {
  using page_share_test::LanPeerProcess;
  using test_support::LanNamespaces;
  CORVANE_LAN_NAMESPACES(spaces);
  ASSERT_TRUE(listAndConnect("CAM1"));
  LiveShareWorld share;
  world.pageShare = share.forThePage();
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  // The page shows the same grid2x2 layout that is shared below, so the camera's first free cell
  // is also cell 0 of the shared page.
  world.controller->state().currentLayoutMode.set(LayoutMode::grid2x2);
  PageShareCreateOptions options;
  options.title = "Hall";
  const auto created = testsupport::awaitTask(
      share.service->createMainWindowShare(options, layoutCode(LayoutMode::grid2x2), 0), std::chrono::seconds(30));
  ASSERT_TRUE(created && created->ok()) << (created ? created->errorMessage : "no answer");
  const std::string id = created->value->sessionId;

  page_share::PageShareLanHostEnvironment environment =
      page_share::pageShareLanHostEnvironment(*share.service, page_share::PageShareMediaHostService::instance());
  // No native publisher: the media start answers at once.
  environment.startPublisher = [](std::string, std::string, page_share::PageShareSignalSender,
                                  page_share::PageShareSession) -> QCoro::Task<page_share::PageShareCheck> {
    co_return page_share::PageShareCheck::success();
  };
  // A socket belongs to the network namespace it is opened in, so the host is built and started
  // between entering and leaving; the camera's session is made outside it.
  ASSERT_TRUE(spaces->enterHost());
  page_share::PageShareLanHostService host(std::move(environment));
  host.initialize();
  ASSERT_TRUE(QTest::qWaitFor([&] { return host.isRunning(); }, 15000));
  spaces->leaveHost();  // the listening socket stays in the test LAN

  const auto identity = page_share::PageShareLanCryptoIdentity::instance();
  ASSERT_TRUE(identity.ok());
  const QJsonObject join{{"v", 1},
                         {"type", "join"},
                         {"id", "join-1"},
                         {"inviteCode", QString::fromStdString(share.service->getInviteCode(id).value_or(""))},
                         {"receiver", QJsonObject{{"receiverId", "receiver-000000000000-9"},
                                                  {"clientInstanceId", "client-00000000000000-9"},
                                                  {"displayName", "Viewer"}}}};
  // The peer runs its steps in this order and answers with one line at the end, in which each step
  // has its own entry: index 2 is the reply to the join, index 3 what was heard during the quiet
  // step.
  LanPeerProcess peer(*spaces, LanNamespaces::Side::peer, "session",
                      {{"url", QString("ws://%1:%2/page-share/v1").arg(LanNamespaces::kHostAddress).arg(*host.port())},
                       {"senderKey", QString::fromStdString((*identity.value)->publicKeyEncoded())},
                       {"steps", QJsonArray{QJsonObject{{"hello", QJsonObject{}}}, QJsonObject{{"sealed", join}},
                                            QJsonObject{{"receive", 10}}, QJsonObject{{"quiet", 16}}}}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return share.service->connectedReceiverFor(id).has_value(); }, 15000));
  // Gives a repeated, unchanged update time to be sent before the camera starts, so that the
  // checks at the end can catch it.
  QTest::qWait(2500);  // nothing changes
  // This time and playingAt below bracket the moment in which the update is expected; the peer
  // reports its own times in the same epoch milliseconds.
  const qint64 startedAt = QDateTime::currentMSecsSinceEpoch();
  ASSERT_TRUE(startLive("CAM1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) > 1; }, 10000));
  const qint64 playingAt = QDateTime::currentMSecsSinceEpoch();

  const QJsonObject result = peer.nextLine(40000);
  const QJsonArray steps = result["steps"].toArray();
  ASSERT_EQ(steps.size(), 4) << QJsonDocument(result).toJson().toStdString();
  EXPECT_EQ(steps[2].toObject()["sealed"].toObject()["status"].toString(), "accepted");
  std::vector<QJsonObject> updates;
  for (const QJsonValue& heard : steps[3].toObject()["heard"].toArray()) {
    QJsonObject message = heard.toObject()["sealed"].toObject();
    // The time of hearing lies beside the sealed message and not in it, so it is copied in before
    // the outer object is left behind.
    message["at"] = heard.toObject()["at"];
    if (message["type"].toString() == "deviceTargetsUpdated") updates.push_back(message);
  }
  ASSERT_FALSE(updates.empty());
  const QJsonObject last = updates.back();
  ASSERT_EQ(last["deviceTargets"].toArray().size(), 1) << QJsonDocument(result).toJson().toStdString();
  const QJsonObject target = last["deviceTargets"].toArray()[0].toObject();
  EXPECT_EQ(target["deviceId"].toString(), "CAM1");
  EXPECT_EQ(target["cellIndex"].toInt(), 0);
  EXPECT_EQ(last["sessionId"].toString().toStdString(), id);
  // JSON numbers are read as doubles, which hold epoch milliseconds exactly, so the cast back to
  // an integer loses nothing.
  const qint64 heardAt = static_cast<qint64>(last["at"].toDouble());
  EXPECT_GE(heardAt, startedAt);
  EXPECT_LE(heardAt, playingAt + 1500) << "about a second after the camera plays";
  // The quiet step lasted well past it: nothing more while nothing changed, and before
  // the start only the empty page of the join.
  EXPECT_LT(heardAt, QDateTime::currentMSecsSinceEpoch() - 4000);
  // Runs over all updates but the last. Each of them has to be empty and older than the start, so
  // an update naming the camera twice fails here.
  for (size_t i = 0; i + 1 < updates.size(); ++i) {
    EXPECT_TRUE(updates[i]["deviceTargets"].toArray().isEmpty()) << i;
    EXPECT_LT(static_cast<qint64>(updates[i]["at"].toDouble()), startedAt) << i;
  }
  // At most the empty list from the join and the one naming the camera.
  EXPECT_LE(updates.size(), 2u);
}

TEST_F(LivePlayCamsimTest, ClickingARowsPictureStartsTheCameraAndTheRowSaysWatching) {
  ASSERT_TRUE(listAndConnect("CAM1"));
  auto& list = core::Locator::global().put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
  auto info = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>("CAM1");
  auto entry = std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>("CAM1", info));
  // Sets the state by hand on this entry, which is made here and is not the one that
  // listAndConnect() connected.
  entry->ownDevice().connectState.set(model::DeviceConnectState::connected);
  list.state().devices.add(entry->ownDeviceModel());
  list.state().desktopDevices.add(entry);
  list.state().filteredDevices.add(entry);
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  std::unique_ptr<TheRight> panel(TheRight::create());
  ASSERT_TRUE(panel);
  panel->resize(420, 700);
  panel->show();
  QWidget* avatar = nullptr;
  // The rows may appear some time after show(), so the search is repeated, and the predicate keeps
  // the widget it finds for the click below.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (avatar = panel->findChild<QWidget*>("deviceAvatar")) != nullptr; }, 3000));
  QTest::mouseClick(avatar, Qt::LeftButton, {}, avatar->rect().center());
  EXPECT_TRUE(logged("CAM1", "livestream.cgi?streamid=10&substream=2&"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) > 1; }, 10000)) << "the camera plays in the first cell";
  auto watching = [&] {
    for (auto* label : panel->findChildren<QLabel*>()) {
      // The label has to be visible too, since a badge that is present but hidden would otherwise
      // count as watching.
      if (label->text() == shell::trKey("观看中") && label->isVisible()) return true;
    }
    return false;
  };
  EXPECT_TRUE(QTest::qWaitFor(watching, 3000)) << "the row's badge";
  testsupport::grabWidgetPng(panel.get(), QStringLiteral("live_right_row_watching"));
  ASSERT_TRUE(testsupport::awaitTaskVoid(world.controller->stopLivePlay("CAM1")));
  // The panel is destroyed before the device logic leaves the locator, so its rows do not outlive
  // the list they show.
  panel.reset();
  core::Locator::global().deleteInstance<widgets::AppDeviceLogic>();
}

}  // namespace
}  // namespace pages::live_logic_test
