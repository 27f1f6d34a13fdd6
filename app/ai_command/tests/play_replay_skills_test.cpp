// The two replay skills up to the playback page, over the real device-list controller
// and a home page whose tab switch only records the tab: what each refuses before it
// looks for the page, and the page that never comes, on the fake clock.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include "ai_command/ai_command_logger.h"
#include "ai_command/ai_command_skill_registry.h"
#include "ai_command/skills/built_in_skills.h"
#include "core/json_util.h"
#include "device_list_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/home/app_home_logic.h"
#include "recording_home.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"
#include "widgets/device_list/app_device_logic.h"

namespace ai_command {
namespace {

using namespace std::chrono_literals;
using testing::RecordingHome;
using widgets::testing::DeviceListTest;

// The fixture holds one plain camera and one recorder in the device list and registers the
// built-in skills. Commands run as coroutines on a fake clock: start() leaves one pending so a
// test can step the time itself, while run() steps it until the reply arrives. No playback
// controller is registered here, so a command that passes its checks ends up waiting for the page.
class PlayReplaySkillsTest : public DeviceListTest {
 protected:
  void SetUp() override {
    DeviceListTest::SetUp();
    ASSERT_TRUE(folder_.isValid());
    auto recorder = nvr("NVR1", "Recorder");
    nvrIds_.push_back("NVR1");
    // The recorder has channels 0 and 2 with a gap at 1, which lets a case ask for a channel that
    // looks plausible but does not exist. The skills show channel 2 as "03-Yard", its number
    // counted from one.
    stores::DeviceManager::getInstance().addDeviceModelMap("NVR1", {channel("NVR1", 0, "Gate"), channel("NVR1", 2, "Yard")});
    provider_->models = {camera("CAM1", "Front Door"), recorder};
    putLogic();
    for (auto& skill : builtInSkills()) registry_.registerSkill(std::move(skill));
  }

  // The comma operator registers the page first and then returns it through home(). Tests call
  // this themselves, so the page can also be absent.
  RecordingHome& putHome() { return locator_->put<pages::AppHomeLogic>(std::make_shared<RecordingHome>()), home(); }
  // The cast holds only while the registered home page is the RecordingHome from putHome().
  RecordingHome& home() { return static_cast<RecordingHome&>(core::Locator::global().find<pages::AppHomeLogic>()); }

  // The command started; its reply once it came.
  std::shared_ptr<std::optional<OrderedJson>> start(const std::string& line) {
    // The slot is shared between the caller and the continuation, so a reply can still be stored
    // after start() has returned. It stays empty until then, which is how tests see that a command
    // is pending.
    auto reply = std::make_shared<std::optional<OrderedJson>>();
    auto task = registry_.handle(AiCommandContext{&registry_, &logger_}, AiCommandRequest::fromJsonText(line));
    std::move(task).then([reply](AiCommandResponse response) { *reply = response.toJson(); });
    return reply;
  }
  OrderedJson run(const std::string& line) {
    auto reply = start(line);
    // Up to 600 steps of 100 ms give a command one minute of fake time, well beyond the 3 s wait
    // for the page. A refusal that comes at once takes no steps.
    for (int step = 0; step < 600 && !reply->has_value(); ++step) advance(100ms);
    EXPECT_TRUE(reply->has_value()) << line;
    return reply->value_or(OrderedJson());
  }
  // Reads the log back from disk, one JSON object a line. A missing path or file gives an empty
  // list, which the first test takes as nothing logged. Pieces that do not parse are skipped, such
  // as the empty one that split leaves after a final newline.
  std::vector<OrderedJson> logLines() {
    std::vector<OrderedJson> lines;
    const auto path = logger_.currentLogPath();
    QFile file(QString::fromStdString(path.value_or("")));
    if (!path || !file.open(QIODevice::ReadOnly)) return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (auto parsed = core::json::parseOrdered(line.toStdString())) lines.push_back(*parsed);
    }
    return lines;
  }

  QTemporaryDir folder_;
  AiCommandLogger logger_{[this] { return folder_.path(); }};
  AiCommandSkillRegistry registry_;
};

TEST_F(PlayReplaySkillsTest, EachSkillRefusesWhatItCannotPlayBeforeLookingForThePage) {
  putHome();
  struct Case {
    const char* action;
    const char* payload;
    const char* code;
    const char* message;
    const char* data;  // the reply's data, "null" for none
  };
  // The cases also pin the order of the checks. "pause" without a time is an invalid operation,
  // not a missing time, and a bad policy is refused even beside queryTimeline. A payload without
  // "operation" is treated as a play, since it is asked for a time. Channel 0 counts as given, and
  // channels 1, 64 and -1 on the recorder get the same answer.
  const Case cases[] = {
      {"play_cloud_replay", R"({"deviceId":"CAM1","operation":"pause"})", "invalid_operation",
       "云回放 operation 只支持 play 或 stop。", "null"},
      {"play_local_replay", R"({"deviceId":"CAM1","operation":"Pause"})", "invalid_operation",
       "本地回放 operation 只支持 play 或 stop。", "null"},
      {"play_cloud_replay", R"({"deviceId":"CAM1","timelinePolicy":"sometimes","queryTimeline":true,"playTime":"2026-07-07 14:30:00"})",
       "invalid_timeline_policy", "云回放 timelinePolicy 只支持 auto、query、refresh 或 cacheOnly。", "null"},
      {"play_local_replay", R"({"deviceId":"CAM1","timelinePolicy":"sometimes","playTime":"2026-07-07 14:30:00"})",
       "invalid_timeline_policy", "本地回放 timelinePolicy 只支持 auto、query、refresh 或 cacheOnly。", "null"},
      {"play_cloud_replay", R"({"deviceId":"CAM1"})", "missing_play_time",
       "播放云回放缺少时间，请提供 playTime、timestampMs，或 date + timeOfDay。", "null"},
      // Once "date" is there the clock must come with it.
      {"play_local_replay", R"({"deviceId":"CAM1","date":"2026-07-07","playTime":"2026-07-07 14:30:00"})",
       "missing_play_time", "播放本地回放缺少时间，请提供 playTime、timestampMs，或 date + timeOfDay。", "null"},
      {"play_local_replay", R"({"deviceId":"CAM1","playTime":"2026/07/07"})", "missing_play_time",
       "播放本地回放缺少时间，请提供 playTime、timestampMs，或 date + timeOfDay。", "null"},
      {"play_cloud_replay", R"({"deviceId":"NVR1","playTime":"2026-07-07 14:30:00"})", "cloud_replay_unsupported_device",
       "NVR 类型设备暂不支持云回放播放器。", R"({"deviceId":"NVR1","deviceName":"Recorder","isNvr":true})"},
      {"play_cloud_replay", R"({"deviceId":"CAM1","channel":0,"operation":"stop"})", "cloud_replay_channel_unsupported",
       "云回放不支持 channel 参数，请直接指定普通设备。",
       R"({"deviceId":"CAM1","deviceName":"Front Door","isNvr":false,"channel":0})"},
      {"play_local_replay", R"({"deviceId":"NVR1","playTime":"2026-07-07 14:30:00"})", "missing_channel",
       "NVR 设备本地回放必须指定 channel。", R"({"deviceId":"NVR1","deviceName":"Recorder","isNvr":true})"},
      {"play_local_replay", R"({"deviceId":"NVR1","channel":1,"operation":"stop"})", "channel_not_found",
       "未找到指定的 NVR 通道。", R"({"deviceId":"NVR1","deviceName":"Recorder","isNvr":true,"channel":1})"},
      {"play_local_replay", R"({"deviceId":"NVR1","channel":64,"playTime":"2026-07-07 14:30:00"})", "channel_not_found",
       "未找到指定的 NVR 通道。", R"({"deviceId":"NVR1","deviceName":"Recorder","isNvr":true,"channel":64})"},
      {"play_local_replay", R"({"deviceId":"NVR1","channel":-1,"operation":"stop"})", "channel_not_found",
       "未找到指定的 NVR 通道。", R"({"deviceId":"NVR1","deviceName":"Recorder","isNvr":true,"channel":-1})"},
      {"play_local_replay", R"({"deviceName":"Kitchen","operation":"stop"})", "device_not_found",
       "未找到名称匹配的设备: Kitchen", "null"},
  };
  for (const auto& c : cases) {
    const OrderedJson reply = run(std::string(R"({"action":")") + c.action + R"(","requestId":"r","payload":)" + c.payload + "}");
    EXPECT_EQ(reply["ok"], false) << c.payload;
    EXPECT_EQ(reply["code"], c.code) << c.action << " " << c.payload;
    EXPECT_EQ(reply["message"], c.message) << c.action << " " << c.payload;
    // A reply without "data" and one whose data is null both end up as "null" here, so the table
    // does not tell them apart.
    const OrderedJson data = reply.contains("data") ? reply["data"] : OrderedJson();
    // For the unmatched name only the code and the message are pinned; its data is not compared.
    if (std::string(c.code) != "device_not_found") {
      EXPECT_EQ(data.dump(), c.data) << c.action << " " << c.payload;
    }
  }
  // With no tab switch and no log line, every case above was refused before the skill turned to
  // the page.
  EXPECT_TRUE(home().tabs.empty());
  EXPECT_TRUE(logLines().empty());

  // Without the home page, a stop is refused only at the controllers: its bad policy and
  // missing time are never read.
  ASSERT_TRUE(locator_->deleteInstance<pages::AppHomeLogic>());
  const OrderedJson stop = run(R"({"action":"play_cloud_replay","payload":{"deviceId":"CAM1","operation":"stop","timelinePolicy":"x"}})");
  EXPECT_EQ(stop["code"], "app_not_ready");
  EXPECT_EQ(stop["message"], "客户端主界面尚未初始化，请先进入主界面。");
  EXPECT_TRUE(!stop.contains("data") || stop["data"].is_null()) << stop.dump();

  // Logging out comes last because the earlier checks need a user. The "pause" that follows is
  // answered with the login message, so the login is checked before the operation.
  ASSERT_TRUE(platform::UserManager::getInstance().logout());
  EXPECT_EQ(run(R"({"action":"play_cloud_replay","payload":{"operation":"pause"}})")["message"], "用户未登录，无法播放云回放。");
  EXPECT_EQ(run(R"({"action":"play_local_replay","payload":{}})")["message"], "用户未登录，无法播放本地回放。");
}

// The tab switches; no controller registers within 3 s: "app_not_ready" with the
// device data at the deadline, not before, and the tab stays switched.
TEST_F(PlayReplaySkillsTest, APageThatNeverComesIsNotReadyAfterThreeSeconds) {
  putHome();
  struct Case {
    const char* action;
    const char* payload;
    int tab;
    const char* message;
    const char* logged;  // the match line's details
  };
  // The logged details show how loose input is normalised: "9:5" becomes 09:05:00.000,
  // refreshTimeline becomes the policy "refresh", a mute of "no" becomes audioEnabled true, the
  // text "80" becomes the number 80, and keepSelected true becomes unselect false. A null entry
  // skips that comparison.
  const Case cases[] = {
      {"play_cloud_replay", R"({"deviceName":"front door","date":"2026-07-07","timeOfDay":"9:5","refreshTimeline":true,"mute":"no","volume":"80"})",
       2, "云回放模块尚未初始化，请先进入主界面后重试。",
       R"({"deviceId":"CAM1","deviceName":"Front Door","isNvr":false,"operation":"play","timelinePolicy":"refresh",)"
       R"("playTime":"2026-07-07T09:05:00.000","audioEnabled":true,"volumePercent":80})"},
      {"play_local_replay", R"({"deviceId":"NVR1","channel":2,"operation":"stop","keepSelected":true})", 3,
       "本地回放模块尚未初始化，请先进入主界面后重试。",
       R"({"deviceId":"NVR1","deviceName":"03-Yard","isNvr":true,"channel":2,"operation":"stop","unselect":false})"},
      // A camera's channel is kept in the device data and otherwise ignored.
      {"play_local_replay", R"({"deviceId":"CAM1","channel":3,"timestampMs":1783405800000,"cacheOnly":true})", 3,
       "本地回放模块尚未初始化，请先进入主界面后重试。", nullptr},
  };
  for (const auto& c : cases) {
    // The page collects its tab switches, so they are cleared to let each case expect exactly one.
    home().tabs.clear();
    auto reply = start(std::string(R"({"action":")") + c.action + R"(","requestId":"w","payload":)" + c.payload + "}");
    // The two steps stand on either side of the 3 s deadline: no reply at 2.9 s, a reply by 3.2 s.
    // The tab must already have switched while the skill is still waiting.
    advance(2900ms);
    EXPECT_FALSE(reply->has_value()) << c.payload;
    EXPECT_EQ(home().tabs, std::vector<int>{c.tab}) << c.payload;
    advance(300ms);
    ASSERT_TRUE(reply->has_value()) << c.payload;
    const OrderedJson& answer = **reply;
    EXPECT_EQ(answer["code"], "app_not_ready") << c.payload;
    EXPECT_EQ(answer["message"], c.message) << c.payload;
    EXPECT_EQ(answer["data"]["deviceId"], logLines().back()["details"]["deviceId"]) << c.payload;
    EXPECT_EQ(home().state().barCurrentIndex.value(), c.tab);
    // The match line is still the last one after the reply, so running out of time adds no log
    // line of its own.
    const OrderedJson match = logLines().back();
    EXPECT_EQ(match["stage"], std::string(c.action) + ".match");
    EXPECT_EQ(match["requestId"], "w");
    if (c.logged) {
      EXPECT_EQ(match["details"].dump(), c.logged) << c.payload;
    }
  }
  // run() steps through the whole wait here. The reply keeps channel 3 although the device is a
  // plain camera.
  EXPECT_EQ(run(R"({"action":"play_local_replay","payload":{"deviceId":"CAM1","channel":3,"operation":"stop"}})")["data"].dump(),
            R"({"deviceId":"CAM1","deviceName":"Front Door","isNvr":false,"channel":3})");
}

// The list is rebuilt while the skill waits for the page: the entry it matched is gone
// when the page comes, so the page is never asked and the answer is "device_not_found"
// with the device data.
TEST_F(PlayReplaySkillsTest, AnEntryDroppedWhileThePageComesIsNotFound) {
  putHome();
  auto reply = start(R"({"action":"play_local_replay","requestId":"g","payload":{"deviceId":"CAM1","operation":"stop"}})");
  // One second into the 3 s wait, the entry has been matched and the page is still missing, which
  // is the moment the list has to change.
  advance(1000ms);
  ASSERT_FALSE(reply->has_value());
  auto& list = core::Locator::global().find<widgets::AppDeviceLogic>();
  auto rebuilt = list.state().desktopDevices.value();
  // The new entries wrap the same device models, so the ids are unchanged and only the entry
  // objects differ. A lookup by id would still succeed; the expected refusal shows that the skill
  // holds on to the entry it matched.
  for (auto& entry : rebuilt) entry = std::make_shared<model::DeviceDesktop>(entry->ownDeviceModel());
  list.state().desktopDevices.assign(rebuilt);
  // The locator gets only a reference to the page, so this pointer has to keep it alive until the
  // entry is deleted at the end of the test.
  auto page = std::make_shared<pages::AppLocalPlayLogic>();
  core::Locator::global().putRef<pages::AppLocalPlayLogic>(*page);
  // The reply arrives about 1.2 s after the start, so the skill notices the page while waiting and
  // does not sit out the full 3 s.
  advance(200ms);
  ASSERT_TRUE(reply->has_value());
  EXPECT_EQ((**reply)["code"], "device_not_found") << (**reply).dump();
  EXPECT_EQ((**reply)["message"], "未找到设备 ID: CAM1");
  EXPECT_EQ((**reply)["data"].dump(), R"({"deviceId":"CAM1","deviceName":"Front Door","isNvr":false,"operation":"stop"})");
  (void)core::Locator::global().deleteInstance<pages::AppLocalPlayLogic>();
}

}  // namespace
}  // namespace ai_command
