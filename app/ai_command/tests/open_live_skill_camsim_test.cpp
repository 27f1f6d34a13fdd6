// "open_live" over the live page on camsim, the real session layer and the real player
// under the test display: a camera opens and closes, an NVR without a usable channel and
// 4G devices (as their own replies and the stored channel list describe them) are
// refused before anything is sent, the sound options reach the page, a close that
// throws is answered, and the window is focused only when asked.
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

#include "ai_command/ai_command_logger.h"
#include "ai_command/skills/open_live_ai_command_skill.h"
#include "ai_command_log_stages.h"
#include "device/commands/camera_command.h"
#include "model/providers/device/device_provider.h"
#include "stores/preferences.h"
#include "drop_selection_world.h"
#include "live_camsim_suite.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/services/main_window_services.h"
#include "showing_tray.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages::live_logic_test {
namespace {

using ai_command::AiCommandContext;
using ai_command::AiCommandRequest;
using ai_command::OrderedJson;

// Fixture that calls the open_live skill directly, without a registry. The skill finds the device
// through the list controller and works on the live page, and both are put into the global locator
// here. A test lists its devices, starts the page and then sends payloads through run().
class OpenLiveSkillCamsimTest : public LiveCamsimSuite {
 protected:
  static void SetUpTestSuite() {
    // CAM4G has a 4G module: its mobile report carries camsim's SIM card (IMEI
    // 860000000000001).
    nlohmann::json sim = camera("CAM4G");
    // Only the support flag is set here. The SIM card number reaches the client's model later,
    // through the mobile report that the 4G test asks for.
    sim["status"] = {{"support_4G_module", "1"}};
    // Started once for the whole suite, so the tests share these simulated devices. NVR9 and NVR4
    // in the tests below are deliberately not among them.
    startWorld({"CAM1", sim, {{"id", "NVR1"}, {"kind", "nvr"}, {"password", "pw"}, {"channel_count", 4}}});
  }

  void SetUp() override {
    LiveCamsimSuite::SetUp();
    // A skip in the base SetUp only returns from that function, so without this check the rest
    // would run without its world.
    if (IsSkipped()) return;
    ASSERT_TRUE(logFolder_.isValid());
    tray_ = std::make_shared<ShowingTray>();
    // The tray service is global to the process. The old one is kept so that TearDown can put it
    // back, and the replacement counts how often the window was shown.
    keptTray_ = MainWindowServices::instance().tray;
    MainWindowServices::instance().tray = tray_;
    list_ = &core::Locator::global().put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
  }
  void TearDown() override {
    // tray_ is empty when SetUp stopped early. Restoring then would overwrite the real service
    // with the empty keptTray_.
    if (tray_) MainWindowServices::instance().tray = keptTray_;
  }

  // The device list's entry of a listed device.
  std::shared_ptr<model::DeviceDesktop> listEntry(const std::string& id, bool nvr = false) {
    // Wraps the device manager's record in a new list entry and adds it to both lists of the
    // controller, the plain models and the desktop entries. It only lists the device: connecting
    // it, or marking it as connected, is up to the test.
    auto info = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(id);
    auto entry = std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>(id, info));
    entry->isNvr = nvr;
    list_->state().devices.add(entry->ownDeviceModel());
    list_->state().desktopDevices.add(entry);
    return entry;
  }
  // The skill looks for the page controller in the locator, and without this registration it
  // answers app_not_ready. putRef is given the controller that the test world owns. Callers wrap
  // this helper in ASSERT_NO_FATAL_FAILURE because a failed assertion in here returns only from
  // the helper.
  void startPageForSkill() {
    ASSERT_NO_FATAL_FAILURE(startLivePage());
    core::Locator::global().putRef<AppVideoPreviewLogic>(*world.controller);
  }
  OrderedJson run(const OrderedJson& payload) {
    OrderedJson line = payload;
    // Set last, so a test payload needs to hold only the options and cannot send another action by
    // mistake.
    line["action"] = "open_live";
    const auto request = AiCommandRequest::fromJsonText(line.dump());
    // Waits at most 30 seconds. A task that gives no reply ends as null JSON, so the checks on
    // "code" fail instead of the test hanging.
    auto reply = testsupport::awaitTask(skill_.handle(AiCommandContext{nullptr, &logger_}, request), 30s);
    return reply ? reply->toJson() : OrderedJson();
  }

  // Must stay above the logger, whose callback asks for this path; the reverse order of
  // destruction then keeps the folder until the logger is gone.
  QTemporaryDir logFolder_;
  ai_command::AiCommandLogger logger_{[this] { return logFolder_.path(); }};
  ai_command::OpenLiveAiCommandSkill skill_;
  std::shared_ptr<ShowingTray> tray_;
  std::shared_ptr<ITrayWindowService> keptTray_;
  widgets::AppDeviceLogic* list_ = nullptr;
};

// True if at least one of the texts begins with the prefix; an empty list gives false. Calling
// rfind with position 0 compares only at the start and does not search the whole text.
bool startsWith(const std::vector<std::string>& texts, const std::string& prefix) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) { return text.rfind(prefix, 0) == 0; });
}

// Plays and stops one camera, then stops it again. The second stop must succeed as well, with a
// different message and wasPlaying false.
TEST_F(OpenLiveSkillCamsimTest, ACameraOpensUnfocusedAndItsStopSaysItWasPlaying) {
  ASSERT_TRUE(listAndConnect("CAM1"));
  auto entry = listEntry("CAM1");
  entry->ownDevice().connectState.set(model::DeviceConnectState::connected);  // the session above
  // SIM facts that are blank or spaces are no 4G capability.
  entry->ownDevice().isSupportSIMCard.set(false);
  entry->ownDevice().simCardImei.set("   ");
  entry->ownDevice().simCardCcid.set("");
  ASSERT_NO_FATAL_FAILURE(startPageForSkill());

  const OrderedJson opened = run({{"deviceId", "CAM1"}, {"focusWindow", false}});
  ASSERT_EQ(opened["code"], "ok") << opened.dump();
  EXPECT_EQ(opened["message"], "直播已打开。");
  EXPECT_EQ(opened["data"]["operation"], "play");
  EXPECT_EQ(opened["data"]["deviceId"], "CAM1");
  EXPECT_TRUE(QTest::qWaitFor([] { return startsWith(cgiOf("CAM1"), "livestream.cgi?streamid=10&"); }, 5000));
  EXPECT_EQ(tray_->shown, 0) << "focusWindow false leaves the window as it is";
  // The stop below has to meet a stream that is really running, so the test first waits up to 10
  // seconds for the first cell.
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) > 1; }, 10000));

  // focusWindow is left out on purpose: its default focuses after a play, and the count at the end
  // shows that this does not hold for a stop.
  const OrderedJson closed = run({{"deviceId", "CAM1"}, {"operation", "stop"}});
  ASSERT_EQ(closed["code"], "ok") << closed.dump();
  EXPECT_EQ(closed["message"], "直播已关闭。");
  EXPECT_EQ(closed["data"]["wasPlaying"], true);
  EXPECT_EQ(closed["data"]["isPlaying"], false) << "the state is read after the close";
  EXPECT_TRUE(logged("CAM1", "livestream.cgi?streamid=16&substream=0&"));

  // "close" is accepted as another word for "stop".
  const OrderedJson again = run({{"deviceId", "CAM1"}, {"operation", "close"}});
  EXPECT_EQ(again["code"], "ok");
  EXPECT_EQ(again["message"], "直播未在播放。");
  EXPECT_EQ(again["data"]["wasPlaying"], false);
  EXPECT_EQ(tray_->shown, 0) << "a stop never focuses";
}

TEST_F(OpenLiveSkillCamsimTest, SoundOptionsReachThePageAndAPlayFocusesByDefault) {
  ASSERT_TRUE(listAndConnect("CAM1"));
  auto entry = listEntry("CAM1");
  entry->ownDevice().connectState.set(model::DeviceConnectState::connected);
  entry->ownDevice().name.set("Front Door");
  ASSERT_NO_FATAL_FAILURE(startPageForSkill());
  // The name differs from "Front Door" in case only. mute true is the opposite of asking for
  // sound, so audioRequested must be false, and the volume of 200 is over the limit of 150.
  const OrderedJson opened = run({{"deviceName", "front door"}, {"mute", true}, {"volumePercent", 200}});
  ASSERT_TRUE(opened["data"].contains("audio")) << opened.dump();
  const OrderedJson& audio = opened["data"]["audio"];
  EXPECT_EQ(audio["audioRequested"], false) << audio.dump();
  EXPECT_EQ(audio["audioVolume"], 150) << "the page clamps the volume";
  EXPECT_EQ(audio["audioVolumeApplied"], true);
  EXPECT_EQ(opened["code"], "ok");
  EXPECT_EQ(opened["message"], "直播已打开，声音设置已应用。");
  EXPECT_EQ(tray_->shown, 1) << "a play focuses the window unless told not to";
  // Stops through the page itself, so that no stream is left running in the shared world.
  ASSERT_TRUE(testsupport::awaitTaskVoid(world.controller->stopLivePlay("CAM1")));
}

TEST_F(OpenLiveSkillCamsimTest, RecordersWithoutAUsableChannelAndFourGChannelsAreRefused) {
  // An NVR that camsim does not know: whatever reached it would show in the log as a
  // failed connection; nothing may be tried.
  auto recorder = listEntry("NVR9", true);
  auto channelModel = std::make_shared<model::DeviceModel>("NVR9_1", nullptr);
  // The spaces around the number must not hide it: trimmed, it still marks the channel as 4G,
  // whereas the camera test shows that spaces alone do not.
  channelModel->simCardImei.set(" 860000000000001 ");
  recorder->nvrList[1] = channelModel;
  recorder->nvrList[2] = std::make_shared<model::DeviceModel>("NVR9_2", nullptr);
  // Taken before the first request, so that the comparison after the loop shows whether any of
  // them changed the connection state.
  const auto stateBefore = recorder->ownDevice().connectState.value();
  ASSERT_NO_FATAL_FAILURE(startPageForSkill());

  struct Case {
    OrderedJson payload;
    const char* code;
  };
  // Channels 1 and 2 exist, and channel 1 has a SIM card. A play without a channel, or with the
  // unlisted 5, gives stream_start_failed, while a stop for 5 gives channel_not_found. 64 and -1
  // lie outside the listed channels and must be refused like 5.
  const std::vector<Case> cases = {
      {{{"deviceId", "NVR9"}}, "stream_start_failed"},
      {{{"deviceId", "NVR9"}, {"channel", 5}}, "stream_start_failed"},
      {{{"deviceId", "NVR9"}, {"channel", 1}}, "live_4g_not_supported"},
      {{{"deviceId", "NVR9"}, {"channel", 5}, {"operation", "stop"}}, "channel_not_found"},
      {{{"deviceId", "NVR9"}, {"channel", 64}, {"operation", "stop"}}, "channel_not_found"},
      {{{"deviceId", "NVR9"}, {"channel", -1}, {"operation", "stop"}}, "channel_not_found"},
      {{{"deviceId", "NVR9"}, {"operation", "dance"}}, "invalid_operation"},
  };
  for (const Case& c : cases) {
    const OrderedJson reply = run(c.payload);
    EXPECT_EQ(reply["code"], c.code) << c.payload.dump() << " -> " << reply.dump();
    EXPECT_EQ(reply["ok"], false) << c.payload.dump();
    // An unknown operation is the one refusal here whose data is not expected to name the device.
    if (std::string(c.code) != "invalid_operation") {
      EXPECT_EQ(reply["data"]["deviceId"], "NVR9") << c.payload.dump();
    }
    if (std::string(c.code) == "live_4g_not_supported") {
      EXPECT_EQ(reply["data"]["unsupportedReason"], "4g_live_preview");
      EXPECT_EQ(reply["data"]["channel"], 1);
    }
  }
  EXPECT_TRUE(cgiOf("NVR9").empty());
  EXPECT_EQ(recorder->ownDevice().connectState.value(), stateBefore)
      << "no connection was tried";
  // A whole recorder with nothing playing: closing answers that nothing played.
  const OrderedJson idle = run({{"deviceId", "NVR9"}, {"operation", "stop"}});
  // A stop without a channel is valid and means the whole recorder, whereas a play without one was
  // refused above.
  EXPECT_EQ(idle["message"], "直播未在播放。") << idle.dump();
  // The list is present and empty, so a caller can tell "nothing plays" from a field that is not
  // given.
  EXPECT_EQ(idle["data"]["playingChannels"], OrderedJson::array());
  EXPECT_EQ(tray_->shown, 0);
}

// 4G devices as the product learns of them: a camera whose mobile report (read by the
// device provider's refresh round) carries its SIM card, and an NVR channel whose
// stored channel record carries an IMEI while the recorder itself has none. Both are
// refused before any stream is asked for.
TEST_F(OpenLiveSkillCamsimTest, FourGDevicesAsTheListKnowsThemAreRefused) {
  auto session = listAndConnect("CAM4G");
  ASSERT_TRUE(session);
  auto camera = listEntry("CAM4G");
  camera->ownDevice().connectState.set(model::DeviceConnectState::connected);
  auto* commands = session->layer<device::CameraCommand>();
  ASSERT_TRUE(commands);
  // The awaited task may run out of time or return null. value_or turns the first case into the
  // second, so one assertion covers both.
  ASSERT_TRUE(testsupport::awaitTask(commands->getStatus(false)).value_or(nullptr));  // builds the 4G part
  model::DeviceProvider provider;
  // This is the step that copies the SIM card number from the camera's report into the model that
  // the skill reads.
  ASSERT_TRUE(testsupport::awaitTaskVoid(provider.requestDeviceCommand(camera->ownDeviceModel(), session)));
  ASSERT_EQ(camera->ownDevice().simCardImei.value(), std::optional<std::string>("860000000000001"));
  // Rules out the support flag as the reason for the refusal, so the number alone must be enough.
  ASSERT_NE(camera->ownDevice().isSupportSIMCard.value(), std::optional<bool>(true)) << "the report alone decides";

  stores::Preferences::instance().attach(world.preferences.get());  // where channel records are kept
  // Used as a scope guard. A shared_ptr runs its deleter even when it holds a null pointer, so the
  // preferences are detached on each way out, including a failed assertion.
  const std::shared_ptr<void> detach(nullptr, [](void*) { stores::Preferences::instance().attach(nullptr); });
  std::vector<nlohmann::ordered_json> records;
  // Writes records for channels 0 and 1 in the stored form, and only channel 1 gets a SIM card
  // number. The models are temporary: what the test goes on with is their JSON.
  for (int number = 0; number < 2; ++number) {
    model::DeviceModel channel("NVR4_" + std::to_string(number), nullptr);
    channel.nvrId = channel.id;
    channel.currentChn = number;
    channel.connectState.set(model::DeviceConnectState::connected);
    if (number == 1) channel.simCardImei.set("860000000000002");
    records.push_back(channel.nvrChnListToJson());
  }
  // Needs the preferences attached above, since that is where the records are kept.
  ASSERT_NO_FATAL_FAILURE(listNvrWithStoredChannels("NVR4", 0, records));
  ASSERT_NO_FATAL_FAILURE(startPageForSkill());
  auto recorder = world.controller->services().devices->getDModelById("NVR4");
  ASSERT_TRUE(recorder && recorder->isNvr);
  (void)world.controller->nvrPlay()._hydrateNvrChannels(*recorder);  // the list's channel slots
  ASSERT_TRUE(recorder->nvrList[1]);
  ASSERT_FALSE(recorder->ownDevice().simCardImei.value()) << "the recorder itself has no SIM card";
  list_->state().devices.add(recorder->ownDeviceModel());
  // The skill's list gets the very entry that the page uses, not a copy, so the play mask checked
  // at the end is the one the page would write to.
  list_->state().desktopDevices.add(recorder);

  struct Case {
    OrderedJson payload;
    const char* device;
  };
  const std::vector<Case> cases = {
      {{{"deviceId", "CAM4G"}, {"focusWindow", false}}, "CAM4G"},
      {{{"deviceId", "NVR4"}, {"channel", 1}, {"focusWindow", false}}, "NVR4"},
  };
  for (const Case& c : cases) {
    const OrderedJson reply = run(c.payload);
    EXPECT_EQ(reply["code"], "live_4g_not_supported") << reply.dump();
    EXPECT_EQ(reply["message"], "暂不支持通过外部 AI 指令打开 4G 设备直播预览，请在客户端内手动操作。");
    EXPECT_EQ(reply["data"]["deviceId"], c.device);
    EXPECT_EQ(reply["data"]["unsupportedReason"], "4g_live_preview");
    if (c.payload.contains("channel")) {
      EXPECT_EQ(reply["data"]["channel"], 1);
    }
  }
  // A missing request proves something only after some time has passed, so a late one gets 300 ms
  // to show up in the log.
  QTest::qWait(300);
  EXPECT_FALSE(startsWith(cgiOf("CAM4G"), "livestream.cgi")) << "no stream was asked for";
  EXPECT_EQ(recorder->livePlayMaskNvr.value(), 0);
  // The refusal must also be the last stage logged, so nothing was logged after it.
  EXPECT_EQ(ai_command::testing::logStages(logger_).back(), "open_live.unsupported");
}

// A device-recording refresh that fails once, as the live stop hands it the finished
// recording: the close throws inside the page.
class FailingRecordingsRefresh final : public LocalPlaybackRefresh {
 public:
  int asked = 0;
  QCoro::Task<void> refreshDeviceRecordings(std::shared_ptr<model::DeviceModel>) override {
    // Only the first call throws, so the stop that cleans up at the end of the test can succeed.
    // As this is a coroutine, the exception is kept in its task and comes out where the task is
    // awaited.
    if (++asked == 1) throw std::runtime_error("the recording index is not writable");
    co_return;
  }
};

TEST_F(OpenLiveSkillCamsimTest, AStopWhoseCloseThrowsAnswersTheError) {
  ASSERT_TRUE(listAndConnect("CAM1"));
  auto entry = listEntry("CAM1");
  entry->ownDevice().connectState.set(model::DeviceConnectState::connected);
  auto refresh = std::make_shared<FailingRecordingsRefresh>();
  // Put in place before the page is started below.
  world.localPlayback = refresh;
  ASSERT_NO_FATAL_FAILURE(startPageForSkill());
  ASSERT_EQ(run({{"deviceId", "CAM1"}, {"focusWindow", false}})["code"], "ok");
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) > 1; }, 10000));

  const OrderedJson reply = run({{"deviceId", "CAM1"}, {"operation", "stop"}});
  // Makes sure that the error comes from the refresh and not from some earlier failure of the
  // stop.
  ASSERT_EQ(refresh->asked, 1) << "the close reached the refresh";
  EXPECT_EQ(reply["ok"], false);
  EXPECT_EQ(reply["code"], "live_close_failed") << reply.dump();
  EXPECT_EQ(reply["message"], "关闭直播异常: the recording index is not writable");
  EXPECT_EQ(reply["data"]["operation"], "stop");
  EXPECT_EQ(reply["data"]["isPlaying"], true) << "the state read before the close";
  EXPECT_FALSE(reply["data"].contains("wasPlaying"));
  // The caller gets the message only; the stack trace goes to the log, which is read next.
  EXPECT_FALSE(reply["data"].contains("stackTrace"));

  QFile log(QString::fromStdString(logger_.currentLogPath().value_or("")));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // The log holds one JSON object per line. The loop overwrites the value each time, so the last
  // entry remains.
  OrderedJson last;
  while (!log.atEnd()) last = OrderedJson::parse(log.readLine().toStdString());
  EXPECT_EQ(last["stage"], "open_live.stop.error");
  EXPECT_EQ(last["message"], "关闭直播异常: the recording index is not writable");
  EXPECT_EQ(last["details"]["stackTrace"], "the recording index is not writable");
  EXPECT_EQ(last["details"]["deviceId"], "CAM1");
  ASSERT_TRUE(testsupport::awaitTaskVoid(world.controller->stopLivePlay("CAM1")));
}

// The list rebuilt, or its controller gone, while the live page starts the camera (when
// the page picks the stream's resolution): the answer names the device and says why, and
// nothing of the gone objects is touched.
class OpenLiveGoneDuringStartTest : public OpenLiveSkillCamsimTest {
 protected:
  // Runs a play and calls drop once in the middle of it, then checks the code. The drop hangs on
  // the resolution map because the page changes it while the play is under way, after the skill
  // has already found the device.
  void expectGoneDuringStart(std::function<void()> drop, const char* code) {
    ASSERT_TRUE(listAndConnect("CAM1"));
    auto entry = listEntry("CAM1");
    entry->ownDevice().connectState.set(model::DeviceConnectState::connected);
    ASSERT_NO_FATAL_FAILURE(startPageForSkill());
    bool dropped = false;
    auto watch = world.controller->state().deviceIdToResolution.listen([&](const auto&) {
      // The map may change more than once during a start. The flag is set before drop() runs, so a
      // change caused by the drop itself does not call it again.
      if (dropped) return;
      dropped = true;
      drop();
    });
    const OrderedJson reply = run({{"deviceId", "CAM1"}, {"focusWindow", false}});
    // Without this check, a reply with the expected code could pass although nothing was removed
    // during the start.
    ASSERT_TRUE(dropped);
    EXPECT_EQ(reply["code"], code) << reply.dump();
    EXPECT_EQ(reply["data"]["deviceId"], "CAM1");
    EXPECT_EQ(tray_->shown, 0);
    // The page may have started the stream although the skill reported a failure. It is stopped
    // through the page, because the list can no longer be relied on to find the device.
    ASSERT_TRUE(testsupport::awaitTaskVoid(world.controller->stopLivePlay("CAM1")));
  }
};

TEST_F(OpenLiveGoneDuringStartTest, AnEntryDroppedFromTheListIsNotFound) {
  // Only the list lets go of the entry; the helper's own pointer still keeps it alive, so this
  // tests a lookup that fails rather than a destroyed object.
  expectGoneDuringStart([this] { list_->state().desktopDevices.clear(); }, "device_not_found");
}

TEST_F(OpenLiveGoneDuringStartTest, AListControllerGoneIsNotReady) {
  // Afterwards list_ no longer points at a registered controller, so nothing may use it in the
  // rest of the test.
  expectGoneDuringStart([] { core::Locator::global().deleteInstance<widgets::AppDeviceLogic>(); }, "app_not_ready");
}

TEST_F(OpenLiveSkillCamsimTest, NvrChannelsOpenAndCloseOneByOneOrAllAtOnce) {
  listNvrWithChannels("NVR1", 0, 4);
  ASSERT_TRUE(connectListed("NVR1"));
  ASSERT_NO_FATAL_FAILURE(startPageForSkill());
  auto entry = world.controller->services().devices->getDModelById("NVR1");
  ASSERT_TRUE(entry);
  entry->ownDevice().onLineStatus.set(model::DeviceOnLineState::online);
  entry->ownDevice().connectState.set(model::DeviceConnectState::connected);
  (void)world.controller->nvrPlay()._hydrateNvrChannels(*entry);  // the list's channel slots
  // The skill finds a channel through these slots, so they must be filled before the first
  // request.
  ASSERT_TRUE(entry->nvrList[2]);
  list_->state().devices.add(entry->ownDeviceModel());
  list_->state().desktopDevices.add(entry);

  const OrderedJson opened = run({{"deviceId", "NVR1"}, {"channel", 2}, {"focusWindow", false}});
  ASSERT_EQ(opened["code"], "ok") << opened.dump();
  EXPECT_EQ(opened["data"]["channel"], 2);
  EXPECT_TRUE(entry->livePlayMaskNvr.getBit(2));
  // Reads the simulator's log afresh on each call and keeps only the commands sent to this
  // recorder, which lets it be used both for polling and for counting.
  const auto nvrCommands = [] {
    std::vector<std::string> texts;
    for (const auto& line : camsim_->readLog()) {
      if (line.value("device", "") == "NVR1" && line.value("kind", "") == "nvr") texts.push_back(line.value("command", ""));
    }
    return texts;
  };
  // The channels travel as a bit mask: channel 2 is 1 << 2, which is the 4 expected here.
  EXPECT_TRUE(QTest::qWaitFor([&] { return startsWith(nvrCommands(), R"({"live_start":{"chns":4,)"); }, 5000));
  // A second channel is opened so that stopping it can be seen to leave the first one playing.
  ASSERT_EQ(run({{"deviceId", "NVR1"}, {"channel", 1}, {"focusWindow", false}})["code"], "ok");
  const OrderedJson one = run({{"deviceId", "NVR1"}, {"channel", 1}, {"operation", "stop"}});
  ASSERT_EQ(one["code"], "ok") << one.dump();
  EXPECT_EQ(one["data"]["wasPlaying"], true);
  EXPECT_EQ(one["data"]["isPlaying"], false);
  EXPECT_EQ(one["data"]["playingChannels"], OrderedJson::array({2})) << "channel 2 plays on";
  // The count before the whole stop. Any later command makes the log longer, so the check at the
  // end needs no knowledge of the command's text.
  const size_t started = nvrCommands().size();

  const OrderedJson closed = run({{"deviceId", "NVR1"}, {"operation", "stop"}});
  ASSERT_EQ(closed["code"], "ok") << closed.dump();
  EXPECT_EQ(closed["data"]["wasPlaying"], true);
  EXPECT_EQ(closed["data"]["playingChannels"], OrderedJson::array()) << "read after the close";
  EXPECT_FALSE(entry->livePlayMaskNvr.getBit(2));
  EXPECT_TRUE(QTest::qWaitFor([&] { return nvrCommands().size() > started; }, 5000)) << "the whole stop reaches the NVR";
}

// The device is listed but the page is not started, so the page controller is the part that is not
// there.
TEST_F(OpenLiveSkillCamsimTest, WithoutTheLivePageItIsNotReady) {
  listEntry("CAM1");
  const OrderedJson reply = run({{"deviceId", "CAM1"}});
  EXPECT_EQ(reply["code"], "app_not_ready");
  // Accepts a reply with no data field as well as one where it is null.
  EXPECT_FALSE(reply.contains("data") && !reply["data"].is_null());
}

}  // namespace
}  // namespace pages::live_logic_test
