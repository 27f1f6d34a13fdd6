// The camera administration layer, lights, siren, LED, snapshots, account
// verification, the app lifecycle and tear-down against camsim.
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <filesystem>

#include "connect_fixture.h"
#include "core/coro.h"
#include "device/commands/camera_command.h"
#include "device/commands/light_commands.h"
#include "device/nvr/wakeup_command_nvr.h"
#include "device/commands/snapshot_command.h"
#include "device/commands/wakeup_command.h"
#include "device/camera_device/lifecycle_observer.h"
#include "device/commands/status_command.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"

namespace device::connect_test {
namespace {

using S = CameraConnectState;

// The ids tie a device to the tests that use it, and its values are what those tests start from.
// SIREN1 begins with its siren mode at 1, so a later 0 must come from a command. DUAL1 holds the
// account id 7 and the token "tok-7" that a login is checked against. NVRA1's second channel
// leaves snapshot.cgi unanswered, which the picture test needs for its silent channel.
nlohmann::json adminFixture() {
  return nlohmann::json::parse(R"({"devices": [
    {"id": "SIREN1", "password": "pw", "status": {"sys_ver": "63.2.1", "hardwareTestFunc": "8"},
     "params": {"sirenMode": 1}},
    {"id": "LITE1", "password": "pw", "status": {"hardwareTestFunc": "524", "support_led_hidden_mode": "1"}},
    {"id": "CLOK1", "password": "pw", "status": {"alias": "clock"}},
    {"id": "CLOK2", "password": "pw"},
    {"id": "DUAL1", "password": "pw", "status": {"DualAuthentication": "1"},
     "account": {"id": 7, "token": "tok-7"}},
    {"id": "NVRA1", "kind": "nvr", "password": "pw", "channels": [{"status": {"alias": "gate"}},
                                                         {"families": {"snapshot.cgi": {"silent": true}}}]}
  ]})");
}

// One camsim serves the whole suite, so a device's state and its command log carry over from test
// to test. A test that shares a device with another, or connects to it first, compares counts
// taken before and after a step instead of expecting an empty log.
class AdminSimTest : public ConnectFixture {
 protected:
  static void SetUpTestSuite() { startCamsim(adminFixture()); }
  static void TearDownTestSuite() { stopCamsim(); }

  // A function that returns a value cannot use ASSERT, so a failed connect is reported here and
  // the test still goes on with the device it gets back.
  std::shared_ptr<CameraDevice> connected(const std::string& id) {
    auto device = session(id, "pw");
    EXPECT_EQ(connect(*device), S::connected) << id;
    return device;
  }
  // The reference points into the device, so the caller keeps its shared pointer for as long as it
  // uses the layer.
  CameraCommand& admin(CameraDevice& device) { return *device.layer<CameraCommand>(); }
};

TEST_F(AdminSimTest, A63FirmwaresSirenIsSwitchedOffAfterAStatusQuery) {
  auto device = connected("SIREN1");
  // value_or(nullptr) turns an await without a result into a null status, which the ASSERT below
  // reports before anything reads through it.
  const auto status = await(admin(*device).getStatus(false, std::nullopt, std::chrono::seconds(0))).value_or(nullptr);
  ASSERT_TRUE(status && status->isSuccess);
  SirenCommand* siren = admin(*device).sirenCommand();
  ASSERT_TRUE(siren);
  EXPECT_FALSE(siren->sirenMode);
  // The fixture has sirenMode at 1 and the test calls no siren control, so this write can only
  // follow from the connect or the status query.
  EXPECT_FALSE(commandsWith("SIREN1", "cmd=2108&command=1&sirenMode=0&").empty());
  // The device keeps it off.
  EXPECT_TRUE(*await(siren->getLightSirenMode()));
  EXPECT_FALSE(siren->sirenMode);
}

TEST_F(AdminSimTest, LightSirenAndLedValuesRoundTripThroughTheDevice) {
  auto device = connected("LITE1");
  ASSERT_TRUE(await(admin(*device).getStatus(false, std::nullopt, std::chrono::seconds(0))).value_or(nullptr));
  LightCommand* light = admin(*device).lightCommand();
  RedBlueLightCommand* redBlue = admin(*device).redBlueLightCommand();
  SirenCommand* siren = admin(*device).sirenCommand();
  LedCommand* led = admin(*device).ledCommand();
  // The four pointers are taken after the status query and checked together, before the first of
  // them is used.
  ASSERT_TRUE(light && redBlue && siren && led);

  EXPECT_TRUE(*await(light->controlLightMode(2)));
  EXPECT_EQ(light->lightMode, 2);
  // The field is spoiled locally, so the 2 expected after the read has to come back from the
  // device and not from the earlier write.
  light->lightMode = 0;
  EXPECT_TRUE(*await(light->getLightSirenMode()));
  EXPECT_EQ(light->lightMode, 2);

  EXPECT_TRUE(*await(redBlue->controlRedBlueLightMode(1)));
  EXPECT_TRUE(redBlue->redBlueMode);
  EXPECT_TRUE(*await(siren->controlSirenMode(true)));
  EXPECT_TRUE(siren->sirenMode);
  EXPECT_TRUE(*await(siren->controlSiren()));
  // controlSiren takes no argument here and is logged as command 2109 with siren=0, apart from the
  // siren mode set just before.
  EXPECT_FALSE(commandsWith("LITE1", "cmd=2109&command=0&siren=0&").empty());

  EXPECT_TRUE(*await(led->controlLed(false)));
  // The argument and the written value run the same way: controlLed(false) writes
  // hide_led_disable=0. The next call writes true, and hideLed is then set to false by hand so
  // that the read has to restore it.
  EXPECT_FALSE(commandsWith("LITE1", "cmd=2125&command=0&hide_led_disable=0&").empty());
  EXPECT_TRUE(*await(led->controlLed(true)));
  led->hideLed = false;
  EXPECT_TRUE(*await(led->getLedState()));
  EXPECT_TRUE(led->hideLed);

  // A value the device refuses keeps the field.
  EXPECT_FALSE(*await(light->controlLightMode(-1)));
  EXPECT_EQ(light->lightMode, 2);
}

// The whole test runs on one session, so the order of its steps matters: whatever needs the login
// comes before the reboot, which ends the session.
TEST_F(AdminSimTest, AdministrationCommandsAndTheirRefusals) {
  auto device = connected("CLOK1");
  CameraCommand& cmd = admin(*device);
  // Names holding "&" or "#" are never written.
  EXPECT_FALSE(*await(cmd.setDeviceName("gate&reboot")));
  EXPECT_FALSE(*await(cmd.setDeviceName("gate#2")));
  // This is checked before the valid name is sent, because that write puts a set_alias line in the
  // same log.
  EXPECT_TRUE(commandsWith("CLOK1", "set_alias.cgi").empty());
  EXPECT_TRUE(*await(cmd.setDeviceName("gate")));
  // A written "gate&reboot" would hold this text as well, so a count of exactly one also shows
  // that the refused name did not slip through.
  EXPECT_EQ(commandsWith("CLOK1", "set_alias.cgi?alias=gate&").size(), 1u);
  const auto status = await(cmd.getStatus(false, std::nullopt, std::chrono::seconds(0))).value_or(nullptr);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->alias, "gate");

  // The clock: within 7 s in the same zone nothing is written.
  const std::string zone = std::to_string(-QDateTime::currentDateTime().offsetFromUtc());
  // The zone above is the negated offset: one hour east of UTC gives "-3600". The time here is the
  // real one, so the test keeps a distance from the 7 s limit. A time 5 s old stays under it even
  // if the call takes a second, and one 9 s old is past it from the start.
  const int64_t now = QDateTime::currentSecsSinceEpoch();
  // The log may already hold clock writes from before this step, so the checks below count from
  // this number.
  const size_t sets = commandsWith("CLOK1", "set_datetime.cgi").size();
  EXPECT_TRUE(*await(cmd.updateDateTime(zone, std::to_string(now - 5))));
  EXPECT_EQ(commandsWith("CLOK1", "set_datetime.cgi").size(), sets);
  ASSERT_TRUE(stores::Preferences::instance().set(stores::keys::userIdRegion, std::string("eu")));
  EXPECT_TRUE(*await(cmd.updateDateTime(zone, std::to_string(now - 9))));
  const auto written = commandsWith("CLOK1", "set_datetime.cgi");
  // The ASSERT also guards back() below, which must not be called on an empty list.
  ASSERT_EQ(written.size(), sets + 1);
  // The region stored in the preferences just before is the last field of the command, which is
  // why the store comes ahead of the call.
  EXPECT_TRUE(written.back()["command"].get<std::string>().ends_with("&dev_area=eu&"));
  // "west" is not a number of seconds, so the call answers false and the count stays at sets + 1.
  EXPECT_FALSE(*await(cmd.updateDateTime("west", std::to_string(now))));
  EXPECT_EQ(commandsWith("CLOK1", "set_datetime.cgi").size(), sets + 1);

  EXPECT_TRUE(*await(cmd.set12HourMode(1)));
  EXPECT_EQ(cmd.osd12HourMode, 1);
  cmd.osd12HourMode = 0;
  EXPECT_TRUE(*await(cmd.get12HourMode()));
  EXPECT_EQ(cmd.osd12HourMode, 1);
  EXPECT_TRUE(*await(cmd.changeDateTimeType(1)));
  EXPECT_TRUE(*await(cmd.changeCameraLensManualZoom("2")));
  EXPECT_FALSE(*await(cmd.changeCameraLensManualZoom("2&x=1")));
  EXPECT_TRUE(*await(cmd.updatePushUser()));
  // Two optionals are nested here: the outer one belongs to await and is removed by the star, the
  // inner one is the operation's own answer. The refusal below is therefore a definite false and
  // not an empty value.
  EXPECT_EQ(*await(cmd.updateFirmware("fw.example.invalid", "cam.bin")), std::optional<bool>(true));
  EXPECT_EQ(*await(cmd.updateFirmware("fw.example.invalid", "")), std::optional<bool>(false)) << "refused: no file";
  // The spelling "resevered" is part of the command as it is written, so the text has to match it
  // letter for letter, with its four fields left empty.
  EXPECT_FALSE(commandsWith("CLOK1", "&type=0&resevered1=&resevered2=&resevered3=&resevered4=&").empty());
  EXPECT_TRUE(*await(cmd.setAppVersionOemId("OEM1", "2.1.0")));
  EXPECT_TRUE(*await(cmd.set_ipc_bindSuc("eu", "7")));
  EXPECT_FALSE(*await(cmd.set_ipc_bindSuc("eu", "7#1")));

  // A new admin password through the user slot is what the next login needs.
  EXPECT_TRUE(*await(cmd.updateAdminPassword("n3wpass", 7)));
  EXPECT_FALSE(*await(cmd.updateAdminPassword("bad&pass", 7)));
  // The reset has to come before the reboot, since it needs the session that the reboot closes.
  EXPECT_TRUE(*await(cmd.restoreFactory()));
  EXPECT_TRUE(*await(cmd.reboot()));
  // The restart closed the session.
  EXPECT_TRUE(QTest::qWaitFor([&] { return device->connectState() != S::connected; }, 5000));
  EXPECT_FALSE(events("CLOK1", "session_close", 3000).empty());
}

// The two rounds differ only in the token. Each opens its own session and tears it down at the
// end, so the second login does not build on the first.
TEST_F(AdminSimTest, AnAccountVerificationDecidesTheLogin) {
  const std::pair<std::string, S> cases[] = {{"tok-7", S::connected}, {"wrong", S::disconnect}};
  for (const auto& [token, expected] : cases) {
    auto device = session("DUAL1", "pw");
    // The listener is called later, from within connect, so it holds its own copy of the token.
    // Its answer decides whether the login stands.
    device->verifyListener = [token](CameraDevice& camera) -> QCoro::Task<bool> {
      auto asking = camera.layer<CameraCommand>()->authentication(7, token);
      const bool verified = co_await std::move(asking);
      co_return verified;
    };
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(connect(*device), expected) << token;
    // The refused session disconnects as soon as the link is reported gone.
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_TRUE(await(device->deviceDestroy()));
  }
  const auto asked = commandsWith("DUAL1", "tam9_authentication.cgi?loginAccount=7&loginToken=");
  ASSERT_EQ(asked.size(), 2u);
  // The first entry belongs to the round with "tok-7". Its text must not show that token as it is,
  // so the command has to carry it in another form.
  EXPECT_EQ(asked[0]["command"].get<std::string>().find("tok-7"), std::string::npos);
}

TEST_F(AdminSimTest, SnapshotIsAJpegAndDestroyRemovesTheFolder) {
  auto device = connected("LITE1");
  std::vector<SnapshotFile> heard;
  // The listener is added before the picture is asked for, so that the announcement cannot be
  // missed.
  device->addListener(SnapshotListener::function(device.get(), [&](P2PBasisDevice&, SnapshotFile file) {
    heard.push_back(file);
  }));
  // The await result wraps a value that may itself be empty. value_or(std::nullopt) folds both
  // into one, so an await without a result and a request without a picture look the same below.
  const SnapshotFile file = await(device->layer<SnapshotCommand>()->getSnapshot(false)).value_or(std::nullopt);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->filename(), "LITE1_snapshot");
  // The file name has no extension, so the type is judged from the content by the system's "file"
  // tool, which has to be installed where the test runs.
  QProcess probe;
  probe.start("file", {"-b", QString::fromStdString(file->string())});
  ASSERT_TRUE(probe.waitForFinished(5000));
  EXPECT_TRUE(probe.readAllStandardOutput().startsWith("JPEG image data"));
  (void)QTest::qWaitFor([&] { return !heard.empty(); }, 2000);
  // The result of the wait above is dropped because this check covers it: nothing heard fails
  // here, and so does a picture announced twice.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], file);
  // A refused channel id writes nothing.
  EXPECT_FALSE(await(device->layer<SnapshotCommand>()->getNVRSnapshot("../x", 1, false)).value_or(std::nullopt));

  // The picture lies two levels below the session's folder, hence two steps up. That the folder
  // exists is checked first, so that its absence after the tear-down means it was removed.
  const auto folder = file->parent_path().parent_path();
  ASSERT_TRUE(std::filesystem::exists(folder));
  EXPECT_TRUE(await(device->deviceDestroy()));
  EXPECT_FALSE(std::filesystem::exists(*file));
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_FALSE(events("LITE1", "session_close", 3000).empty());
  // A second tear-down does nothing.
  const size_t closes = events("LITE1", "session_close").size();
  EXPECT_TRUE(await(device->deviceDestroy()));
  // The pause gives a second session_close time to reach the log before the count is compared.
  QTest::qWait(100);
  EXPECT_EQ(events("LITE1", "session_close").size(), closes);
}

TEST_F(AdminSimTest, AnNvrChannelsPictureComesUnwrappedAndIsKeptByItsChannelId) {
  auto nvr = session("NVRA1", "pw", "NVR");
  // An NVR session's connect only answers its state, so the link, the command listener and the
  // login are done by hand. The listener is in place before the login, whose reply is awaited.
  ASSERT_EQ(await(nvr->p2pConnect().p2pConnect(126, 0)), ClientConnectState::CONNECT_STATUS_ONLINE);
  ASSERT_TRUE(await(nvr->p2pCommand().setCommandListener()));
  const auto login = await(nvr->layer<StatusCommand>()->loginByNvr("admin&userId=7", "pw")).value_or(nullptr);
  ASSERT_TRUE(login && login->result == "0");
  nvr->setConnectState(S::connected);
  auto* snapshots = nvr->layer<SnapshotCommand>();
  // A channel is addressed by the recorder's id, an underscore and its number, so channel 0 is
  // "NVRA1_0". camsim logs the channel's commands under that id too.
  const SnapshotFile picture = await(snapshots->getNVRSnapshot("NVRA1_0", 0, false)).value_or(std::nullopt);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->filename(), "NVRA1_0_snapshot");
  EXPECT_FALSE(snapshots->snapshotCacheFile());  // the camera's own cache is not touched
  EXPECT_FALSE(commandsWith("NVRA1_0", "snapshot.cgi?res=1&").empty());
  // From the cache nothing is asked.
  const size_t asked = commandsWith("NVRA1_0", "snapshot.cgi").size();
  EXPECT_EQ(await(snapshots->getNVRSnapshot("NVRA1_0", 0, true)).value_or(std::nullopt), picture);
  EXPECT_EQ(commandsWith("NVRA1_0", "snapshot.cgi").size(), asked);
  // A channel that never answers holds the turn: a picture asked for another channel
  // meanwhile is asked after it and kept by its own channel, not by the silent one.
  std::optional<SnapshotFile> silent;
  // The outer optional tells that a request has ended, the inner one whether it brought a picture.
  // The silent channel must therefore end up set but empty.
  std::optional<SnapshotFile> gate;
  // The lambda captures nothing and takes its pointers as parameters. Parameters are kept in the
  // coroutine's frame, while the closure is a temporary that is gone once this statement ends.
  core::launch([](SnapshotCommand* layer, std::optional<SnapshotFile>* into) -> QCoro::Task<void> {
    *into = co_await layer->getNVRSnapshot("NVRA1_1", 1, false, std::chrono::seconds(2));
  }(snapshots, &silent), "silent channel");
  core::launch([](SnapshotCommand* layer, std::optional<SnapshotFile>* into) -> QCoro::Task<void> {
    *into = co_await layer->getNVRSnapshot("NVRA1_0", 0, false);
  }(snapshots, &gate), "answering channel");
  ASSERT_TRUE(QTest::qWaitFor([&] { return silent && gate; }, 10000));
  EXPECT_FALSE(*silent);
  EXPECT_EQ(*gate, picture);
  const auto silentAsks = commandsWith("NVRA1_1", "snapshot.cgi");
  const auto gateAsks = commandsWith("NVRA1_0", "snapshot.cgi");
  ASSERT_EQ(silentAsks.size(), 1u);
  // This list also holds the request from the start of the test, so the latest entry is the one to
  // compare. If the second picture had not been asked for, the difference below would be negative.
  ASSERT_FALSE(gateAsks.empty());
  const auto msOf = [](const nlohmann::json& entry) {
    return QDateTime::fromString(QString::fromStdString(entry.value("time", "")), Qt::ISODateWithMs).toMSecsSinceEpoch();
  };
  // The silent channel waits 2 s. The bound of 1900 ms leaves 100 ms for the timing of the log.
  EXPECT_GE(msOf(gateAsks.back()) - msOf(silentAsks.back()), 1900) << "asked once the silent channel's wait ended";
  // Channel pictures outlive the session's own tear-down step.
  EXPECT_TRUE(await(snapshots->tearDown()));
  EXPECT_TRUE(std::filesystem::exists(*picture));
}

// CLOK2: a camera no other test changes (CLOK1's password is changed and reset).
TEST_F(AdminSimTest, PauseAndResume) {
  auto nvr = session("NVRA1", "pw", "NVR");
  // The state is set by hand, without a link, since this part tests only how the pause changes it.
  nvr->setConnectState(S::connected);
  EXPECT_EQ(connect(*nvr), S::connected);  // an NVR session's connect answers its state
  nvr->layer<AppLifecycleObserver>()->report(AppLifecycleState::paused);
  EXPECT_EQ(nvr->connectState(), S::disconnect);  // at once

  auto camera = connected("CLOK2");
  ASSERT_TRUE(camera->wakeup().keepAliveRunning());
  camera->layer<AppLifecycleObserver>()->report(AppLifecycleState::paused);
  EXPECT_FALSE(camera->wakeup().keepAliveRunning());
  EXPECT_EQ(camera->connectState(), S::connected);  // not before the disconnect succeeded
  EXPECT_TRUE(QTest::qWaitFor([&] { return camera->connectState() == S::disconnect; }, 10000));
  EXPECT_TRUE(camera->isBack);
  EXPECT_EQ(connect(*camera), S::disconnect);  // nothing while in the background

  camera->layer<AppLifecycleObserver>()->report(AppLifecycleState::resumed);
  EXPECT_FALSE(camera->isBack);
  // The resume has to come first: while isBack was set, the same call answered disconnect.
  EXPECT_EQ(connect(*camera), S::connected);
  ASSERT_TRUE(camera->wakeup().keepAliveRunning());
  // Here the resume follows the pause directly, without the wait for the disconnect that the first
  // round had. The keep-alive must run again even so.
  camera->layer<AppLifecycleObserver>()->report(AppLifecycleState::paused);
  camera->layer<AppLifecycleObserver>()->report(AppLifecycleState::resumed);
  EXPECT_TRUE(camera->wakeup().keepAliveRunning());
}

}  // namespace
}  // namespace device::connect_test
