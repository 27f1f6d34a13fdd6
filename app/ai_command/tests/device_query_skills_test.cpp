// The device matcher and the two device skills over the real device-list controller,
// loaded from a scripted provider: cameras with battery and Wi-Fi state, an unnamed
// camera, and an NVR with a gap among its channels.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTemporaryDir>

#include "ai_command/ai_command_logger.h"
#include "ai_command/ai_command_skill_registry.h"
#include "ai_command/skills/ai_command_device_matcher.h"
#include "ai_command/skills/built_in_skills.h"
#include "device_list_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "stores/device_manager.h"
#include "widgets/services/device_video_sync_service.h"

namespace ai_command {
namespace {

using widgets::testing::DeviceListTest;

// Fixture for the matcher and the skills. SetUp scripts six devices, each covering a different
// case, and the tests then either call the matcher on the list controller or send a JSON line
// through the registry with run(). The expected ids, indices and channel numbers in all the tests
// depend on this set-up.
class DeviceQuerySkillsTest : public DeviceListTest {
 protected:
  void SetUp() override {
    DeviceListTest::SetUp();
    ASSERT_TRUE(folder_.isValid());
    auto frontDoor = camera("CAM1", "Front Door");
    frontDoor->connectState.set(model::DeviceConnectState::connected);
    frontDoor->batteryRate.set(81);
    frontDoor->isCharge.set(true);
    // The padding is deliberate: the reply must show "-48", so the signal text is trimmed on the
    // way out.
    frontDoor->wifiSign.set(" -48 ");
    auto frontYard = camera("CAM2", "Front Yard");
    // The text "null" must count as no signal. The reply then falls back to the current Wi-Fi
    // mode, whose " -61" comes out trimmed as "-61".
    frontYard->wifiSign.set("null");
    model::WifiMode mode;
    mode.dbm0 = " -61";
    frontYard->currentWifiMode.set(mode);
    auto door = camera("CAM3", "Door");
    auto door2 = camera("CAM4", "Door 2");
    // A name made of one space still leaves a listed device: it counts in the total of six and
    // keeps its place between CAM4 and the recorder.
    auto unnamed = camera("CAM5", " ");
    auto recorder = nvr("NVR1", "Recorder");
    recorder->nvrSignal.set(3);
    nvrIds_.push_back("NVR1");
    // Channel names are shown with a two-digit number that is one higher than the channel: channel
    // 0 "Gate" becomes "01-Gate" and channel 2 "Yard" becomes "03-Yard". Channel 1 is left out, so
    // a channel's position in the list differs from its number.
    auto gate = channel("NVR1", 0, "Gate");
    auto yard = channel("NVR1", 2, "Yard");
    // Only the connection state changes here. The expected reply still has this channel online,
    // which shows that isConnected and isOnline are read from separate fields.
    yard->connectState.set(model::DeviceConnectState::offline);
    stores::DeviceManager::getInstance().addDeviceModelMap("NVR1", {gate, yard});
    provider_->models = {frontDoor, frontYard, door, door2, unnamed, recorder};
    logic_ = &putLogic();
    for (auto& skill : builtInSkills()) registry_.registerSkill(std::move(skill));
  }

  // Sends one request line through the registry as a caller would, runs the coroutine to its end
  // and returns the reply as JSON. If no response arrives, the expectation fails and the result is
  // null, on which a key lookup in a const reply throws instead of matching by accident.
  OrderedJson run(const std::string& line) {
    const auto request = AiCommandRequest::fromJsonText(line);
    auto response = std::make_shared<std::optional<AiCommandResponse>>();
    auto task = registry_.handle(AiCommandContext{&registry_, &logger_}, request);
    // The lambda captures nothing and takes the task and the slot as parameters, so both are kept
    // in the coroutine's own frame. The shared slot therefore stays valid for the coroutine even
    // if it should outlive this call.
    EXPECT_TRUE(runOnClock([](auto task, auto slot) -> QCoro::Task<void> { *slot = co_await std::move(task); }(
        std::move(task), response)));
    return response->has_value() ? (*response)->toJson() : OrderedJson();
  }
  // Adds the video sync service to the locator. SetUp does not do this, so whatever a test asks
  // before calling it exercises the replies given without the service.
  widgets::DeviceVideoSyncService& putSync() {
    return locator_->put<widgets::DeviceVideoSyncService>(std::make_shared<widgets::DeviceVideoSyncService>());
  }

  // Declared before the logger because the logger's callback reads this folder's path. Members are
  // destroyed in reverse order, so the folder outlasts the logger.
  QTemporaryDir folder_;
  AiCommandLogger logger_{[this] { return folder_.path(); }};
  AiCommandSkillRegistry registry_;
  // Points at the controller that putLogic() set up. The refusal test resets the locator and does
  // not use this pointer afterwards.
  widgets::AppDeviceLogic* logic_ = nullptr;
};

// Runs the matcher without any skill around it. A result holds either a match, with the entry and
// an optional channel, or a ready-made response that gives the reason for the refusal.
TEST_F(DeviceQuerySkillsTest, TheMatcherFindsOneDeviceOrSaysWhyNot) {
  struct Case {
    const char* payload;
    std::string code;  // "ok": matched
    std::string deviceId;
    // Expected channel in the match, counted from 0. It is empty when neither the payload nor a
    // matched channel name gives one.
    std::optional<int64_t> channel;
  };
  // An id beats a name: " CAM3 " is trimmed and wins over "Front Door". Ids are case-sensitive,
  // and a channel's own id is not a selector. Names ignore case and repeated spaces, including
  // U+3000. An exact name wins outright, so "door" is CAM3 although "Front Door" contains it.
  // Otherwise containment counts in both directions: "front yard camera" contains "Front Yard". A
  // channel name brings its own number, so "01-Gate" gives 0 despite the 5 in the payload.
  const std::vector<Case> cases = {
      {R"({"deviceId":" CAM3 ","deviceName":"Front Door"})", "ok", "CAM3", std::nullopt},
      {R"({"id":"CAM2"})", "ok", "CAM2", std::nullopt},
      {R"({"deviceId":"cam3"})", "device_not_found", "", std::nullopt},
      {R"({"deviceId":"NVR1_0"})", "device_not_found", "", std::nullopt},
      {R"({"deviceId":"NVR1","channel":"2"})", "ok", "NVR1", 2},
      {R"({})", "missing_device_selector", "", std::nullopt},
      {"{\"deviceName\":\"\u3000\\u00a0\"}", "missing_device_selector", "", std::nullopt},
      {R"({"deviceName":"front"})", "ambiguous_device", "", std::nullopt},
      {R"({"name":"  front   DOOR "})", "ok", "CAM1", std::nullopt},
      {"{\"deviceName\":\"Front\u3000Door\"}", "ok", "CAM1", std::nullopt},
      {R"({"deviceName":"door"})", "ok", "CAM3", std::nullopt},
      {R"({"deviceName":"front yard camera"})", "ok", "CAM2", std::nullopt},
      {R"({"deviceName":"front door camera"})", "ambiguous_device", "", std::nullopt},  // "door" too
      {R"({"deviceName":"01-Gate","channel":5})", "ok", "NVR1", 0},
      {R"({"deviceName":"Kitchen"})", "device_not_found", "", std::nullopt},
      {R"({"deviceName":"r"})", "ambiguous_device", "", std::nullopt},
  };
  // findDevice is a plain call that looks at the list as it stands, so the list has to be loaded
  // first.
  ASSERT_TRUE(runOnClock(AiCommandDeviceMatcher::ensureDeviceListReady(*logic_)));
  // The NVR's two channels are not entries of their own; they are reached through the recorder's
  // entry.
  ASSERT_EQ(logic_->state().desktopDevices.size(), 6u);
  for (const auto& c : cases) {
    // The request id is there for the refusals: the response built by the matcher must carry it
    // back.
    const auto request = AiCommandRequest::fromJsonText(std::string(R"({"action":"x","requestId":"m","payload":)") +
                                                        c.payload + "}");
    const auto found = AiCommandDeviceMatcher::findDevice(*logic_, request);
    if (c.code == "ok") {
      // The text after << is evaluated only when the assertion fails. That is why the response may
      // be dereferenced here, although a match comes without one.
      ASSERT_TRUE(found.match) << c.payload << " " << found.response->message;
      EXPECT_EQ(found.match->entry->ownDevice().id, c.deviceId) << c.payload;
      EXPECT_EQ(found.match->channel, c.channel) << c.payload;
    } else {
      ASSERT_TRUE(found.response) << c.payload;
      EXPECT_EQ(found.response->code, c.code) << c.payload;
      EXPECT_EQ(found.response->requestId, "m");
    }
  }
  // Here the selector stands beside "action" instead of inside "payload", and both places must
  // work. "front" is contained in two names, and the candidates come back in list order so that
  // the caller can choose between them by id.
  const auto front = AiCommandDeviceMatcher::findDevice(
      *logic_, AiCommandRequest::fromJsonText(R"({"action":"x","deviceName":"front"})"));
  EXPECT_EQ(front.response->data->dump(),
            R"({"candidates":[{"deviceId":"CAM1","deviceName":"Front Door","isNvr":false},)"
            R"({"deviceId":"CAM2","deviceName":"Front Yard","isNvr":false}]})");
  // "r" is in "Recorder" and in its channel "03-Yard": both are candidates.
  const auto nvrAndChannel = AiCommandDeviceMatcher::findDevice(
      *logic_, AiCommandRequest::fromJsonText(R"({"action":"x","deviceName":"recorder 03-yard"})"));
  // The wanted text contains both "recorder" and "03-yard", so the NVR and its channel count as
  // two candidates although they belong to the same device.
  ASSERT_TRUE(nvrAndChannel.response);
  EXPECT_EQ((*nvrAndChannel.response->data)["candidates"].size(), 2u);
  const auto missing = AiCommandDeviceMatcher::findDevice(
      *logic_, AiCommandRequest::fromJsonText(R"({"action":"x","deviceName":" Kitchen "})"));
  // The message quotes the name after trimming, not as it was sent.
  EXPECT_EQ(missing.response->message, "未找到名称匹配的设备: Kitchen");
}

// Checks the list reply at three levels of detail: everything, neither status nor channels, and
// channels without status.
TEST_F(DeviceQuerySkillsTest, ListDevicesKeepsTheListOrderWithChannelsAndStatus) {
  const OrderedJson reply = run(R"({"action":"list_devices","requestId":"l1"})");
  ASSERT_EQ(reply["code"], "ok") << reply.dump();
  EXPECT_EQ(reply["message"], "设备列表已获取。");
  const OrderedJson& data = reply["data"];
  // The keys are collected in order because OrderedJson keeps insertion order, and the order of
  // the reply's fields is part of what is being checked.
  std::vector<std::string> keys;
  for (const auto& item : data.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"queriedAt", "source", "total", "devices"}));
  EXPECT_EQ(data["source"], "client_cache");
  // The total counts devices only. Counting the recorder's two channels as well would give 8.
  EXPECT_EQ(data["total"], 6);
  std::vector<std::string> ids;
  for (const auto& device : data["devices"]) ids.push_back(device["deviceId"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"CAM1", "CAM2", "CAM3", "CAM4", "CAM5", "NVR1"}));
  // Comparing the whole text pins the field order and also the absent fields: a camera has no
  // nvrSignal, channelCount or channels.
  EXPECT_EQ(data["devices"][0].dump(),
            R"({"index":0,"deviceId":"CAM1","deviceName":"Front Door","isNvr":false,"connectState":"connected",)"
            R"("onlineState":"online","isConnected":true,"isOnline":true,"batteryPercent":81,"isCharging":true,)"
            R"("wifiSignal":"-48","isCacheDownloadTaskRunning":false})");
  EXPECT_EQ(data["devices"][1]["wifiSignal"], "-61");
  const OrderedJson& recorder = data["devices"][5];
  EXPECT_EQ(recorder["nvrSignal"], 3);
  EXPECT_EQ(recorder["channelCount"], 2);
  // The gap stays visible: the second element is channel 2 with the id "NVR1_2", not a renumbered
  // channel 1. It is offline by connection but still online by its online state.
  EXPECT_EQ(recorder["channels"].dump(),
            R"([{"channel":0,"deviceName":"01-Gate","channelDeviceId":"NVR1_0","connectState":"connected",)"
            R"("onlineState":"online","isConnected":true,"isOnline":true},)"
            R"({"channel":2,"deviceName":"03-Yard","channelDeviceId":"NVR1_2","connectState":"offline",)"
            R"("onlineState":"online","isConnected":false,"isOnline":true}])");

  // The text "no" is accepted as false. Leaving out the channels keeps channelCount, so a caller
  // can still see that there are some.
  const OrderedJson bare = run(R"({"action":"list_devices","includeStatus":false,"includeChannels":"no"})");
  EXPECT_EQ(bare["data"]["devices"][0].dump(), R"({"index":0,"deviceId":"CAM1","deviceName":"Front Door","isNvr":false})");
  EXPECT_EQ(bare["data"]["devices"][5].dump(),
            R"({"index":5,"deviceId":"NVR1","deviceName":"Recorder","isNvr":true,"channelCount":2})");
  // Channels are included by default, and includeStatus reaches down into them: only the number,
  // name and id remain.
  const OrderedJson noStatus = run(R"({"action":"list_devices","includeStatus":false})");
  EXPECT_EQ(noStatus["data"]["devices"][5]["channels"][0].dump(),
            R"({"channel":0,"deviceName":"01-Gate","channelDeviceId":"NVR1_0"})");
}

TEST_F(DeviceQuerySkillsTest, StatusOfAnNvrChannelAndOfTheNvrWithAndWithoutSync) {
  // Without the sync service: play state from the live mask alone, fixed sound states.
  ASSERT_TRUE(runOnClock(AiCommandDeviceMatcher::ensureDeviceListReady(*logic_)));
  // The list must be loaded before this line, since the entry is looked up in it. Bit 2 stands for
  // channel 2 and marks it as playing live.
  logic_->getDModelById("NVR1")->livePlayMaskNvr.writeBit(2, true);
  // The name matches the recorder itself, so here the channel comes from the payload, unlike a
  // match on a channel name.
  OrderedJson reply = run(R"({"action":"get_device_status","payload":{"deviceName":"recorder","channel":0}})");
  ASSERT_EQ(reply["code"], "ok") << reply.dump();
  // Refers into reply, which is assigned again further down, so it may be used only until then.
  const OrderedJson& channel = reply["data"];
  EXPECT_EQ(channel["deviceName"], "01-Gate");
  EXPECT_EQ(channel["channel"], 0);
  EXPECT_EQ(channel["statusScope"], "nvr_channel");
  EXPECT_EQ(channel["connectState"], "connected");
  // Channel 2 is the one playing. The answer must test the bit of the requested channel, not
  // whether the mask has any bit set.
  EXPECT_EQ(channel["isPlaying"], false);
  EXPECT_EQ(channel["audioStates"].dump(),
            R"({"live":{"available":false,"isListening":false},"localReplay":{"available":false,"isListening":false},)"
            R"("cloudReplay":{"available":false,"isListening":false}})");
  // This list covers the whole NVR even when the question was about one channel, so it names
  // channel 2 in an answer about channel 0.
  EXPECT_EQ(channel["playingChannels"], std::vector<int64_t>{2});
  EXPECT_FALSE(channel.contains("channels"));

  // With it: channel 0 plays in cell 11 and listens there; cell 12 shows channel 2.
  auto& sync = putSync();
  // Cells 11 and 12 get control states below, and each state says which channel its cell shows.
  // The 0 between them gets none and adds nothing to the replies.
  sync.deviceIdToVideoMapLivePlay.put("NVR1", {11, 0, 12});
  auto listening = std::make_shared<player_binding::VideoControlState>();
  listening->channel.set(0);
  listening->isListening.set(true);
  listening->audioVolume.set(70);
  sync.liveVideoControlStates.put(11, listening);
  auto other = std::make_shared<player_binding::VideoControlState>();
  other->channel.set(2);
  sync.liveVideoControlStates.put(12, other);
  reply = run(R"({"action":"get_device_status","payload":{"deviceId":"NVR1","channel":0}})");
  // The mask still holds only bit 2, so this answer can come only from the sync service's cells.
  EXPECT_EQ(reply["data"]["isPlaying"], true);
  // Cell 12 belongs to the same NVR but shows channel 2, so it must stay out of the sound state of
  // channel 0.
  EXPECT_EQ(reply["data"]["audioStates"]["live"].dump(),
            R"({"available":true,"isListening":true,"audioEnabled":true,"volumePercent":70,"textureIds":[11],)"
            R"("listeningTextureIds":[11]})");
  EXPECT_EQ(reply["data"]["isListening"], true);

  reply = run(R"({"action":"get_device_status","payload":{"deviceId":"NVR1"}})");
  const OrderedJson& nvrData = reply["data"];
  EXPECT_EQ(nvrData["statusScope"], "device");
  // Channel 0 is known from its cell alone, while channel 2 has both a cell and its mask bit and
  // is still listed once.
  EXPECT_EQ(nvrData["playingChannels"], (std::vector<int64_t>{0, 2}));
  ASSERT_EQ(nvrData["channels"].size(), 2u);
  EXPECT_EQ(nvrData["channels"][0]["isListening"], true);
  EXPECT_EQ(nvrData["channels"][1]["isPlaying"], true);
  EXPECT_EQ(nvrData["channels"][1]["isListening"], false);
  EXPECT_FALSE(run(R"({"action":"get_device_status","deviceId":"NVR1","includeChannels":false})")["data"].contains("channels"));
}

TEST_F(DeviceQuerySkillsTest, RefusalsComeInTheirOrder) {
  struct Case {
    const char* line;
    std::string code, message;
  };
  // Channel 1 is the gap in the recorder's list, so a number between two existing channels is
  // refused too. A camera refuses any channel, even 0, with a message of its own.
  const std::vector<Case> cases = {
      {R"({"action":"get_device_status","deviceId":"NVR1","channel":1})", "channel_not_found", "未找到指定的 NVR 通道。"},
      {R"({"action":"get_device_status","deviceId":"NVR1","channel":64})", "channel_not_found", "未找到指定的 NVR 通道。"},
      {R"({"action":"get_device_status","deviceId":"CAM1","channel":0})", "channel_not_found",
       "普通设备不支持 channel，请去掉 channel 后重试。"},
      {R"({"action":"get_device_status","deviceName":"Kitchen"})", "device_not_found", "未找到名称匹配的设备: Kitchen"},
  };
  for (const auto& c : cases) {
    const OrderedJson reply = run(c.line);
    EXPECT_EQ(reply["code"], c.code) << c.line;
    EXPECT_EQ(reply["message"], c.message) << c.line;
  }
  // A refusal made after the device was found still names that device and returns the channel. The
  // index refers to the camera's row above, so a row inserted before it changes what is tested.
  EXPECT_EQ(run(cases[2].line)["data"].dump(), R"({"deviceId":"CAM1","deviceName":"Front Door","isNvr":false,"channel":0})");

  // A camera without the sync service does not play.
  EXPECT_EQ(run(R"({"action":"get_device_status","deviceId":"CAM1"})")["data"]["isPlaying"], false);

  // Takes the controller away while the user is still logged in, which gives app_not_ready.
  locator_->reset();
  EXPECT_EQ(run(R"({"action":"list_devices"})")["code"], "app_not_ready");
  // The locator is still empty here, yet the message is now about the login: the login is checked
  // before the controller. Swapping these steps would hide that order.
  ASSERT_TRUE(platform::UserManager::getInstance().logout());
  EXPECT_EQ(run(R"({"action":"list_devices"})")["message"], "用户未登录，无法读取设备列表。");
  EXPECT_EQ(run(R"({"action":"get_device_status","deviceId":"CAM1"})")["message"], "用户未登录，无法读取设备状态。");
}

TEST_F(DeviceQuerySkillsTest, SkillsDescribeThemselves) {
  const OrderedJson reply = run(R"({"action":"list_skills"})");
  const OrderedJson& skills = reply["data"]["skills"];
  // The skills come sorted by action name, and the rest of the test picks them by index. A new
  // skill moves the indices of those sorted after it as well as this count.
  ASSERT_EQ(skills.size(), 7u);
  EXPECT_EQ(skills[0]["action"], "get_device_status");
  EXPECT_EQ(skills[1]["action"], "list_devices");
  EXPECT_EQ(skills[2]["action"], "list_skills");
  // A skill without parameters leaves the schema out instead of sending an empty one.
  EXPECT_FALSE(skills[2].contains("schema"));
  EXPECT_EQ(skills[1]["schema"].dump(),
            R"({"type":"object","properties":{"includeChannels":{"type":"boolean","description":"NVR 设备是否返回已知通道摘要，默认 true"},)"
            R"("includeStatus":{"type":"boolean","description":"是否返回连接、在线、电量和信号等基础状态，默认 true"}}})");
  std::vector<std::string> properties;
  for (const auto& item : skills[0]["schema"]["properties"].items()) properties.push_back(item.key());
  EXPECT_EQ(properties, (std::vector<std::string>{"deviceId", "deviceName", "channel", "includeChannels"}));
  EXPECT_EQ(skills[0]["schema"]["properties"]["channel"]["description"], "NVR 通道号，从 0 开始；不传时查询主设备状态");
  EXPECT_EQ(skills[3]["action"], "open_live");
  EXPECT_EQ(skills[3]["schema"].dump(),
            R"({"type":"object","properties":{"deviceId":{"type":"string","description":"设备 ID，优先级最高"},)"
            R"("deviceName":{"type":"string","description":"设备名称，支持精确和模糊匹配"},)"
            R"("operation":{"type":"string","description":"控制动作：play 或 stop；默认 play"},)"
            R"("channel":{"type":"integer","description":"NVR 通道号，从 0 开始；stop 且不传时关闭 NVR 全部通道"},)"
            R"("audioEnabled":{"type":"boolean","description":"播放成功后是否打开声音监听"},)"
            R"("mute":{"type":"boolean","description":"播放成功后是否静音；与 audioEnabled 语义相反"},)"
            R"("volumePercent":{"type":"integer","description":"播放声音音量，范围 0-150"},)"
            R"("focusWindow":{"type":"boolean","description":"播放成功后是否聚焦窗口"}}})");
  const OrderedJson& cloud = skills[4];
  EXPECT_EQ(cloud["action"], "play_cloud_replay");
  EXPECT_EQ(cloud["description"], "按设备 ID 或设备名称控制云回放；operation 为 play 时播放指定时间点，为 stop 时停止播放。");
  EXPECT_EQ(cloud["schema"].dump(),
            R"({"type":"object","properties":{"deviceId":{"type":"string","description":"设备 ID，优先级最高"},)"
            R"("deviceName":{"type":"string","description":"设备名称，支持精确和模糊匹配"},)"
            R"("operation":{"type":"string","description":"控制动作：play 或 stop；默认 play"},)"
            R"("unselect":{"type":"boolean","description":"停止时是否同步取消页面勾选，默认 true"},)"
            R"("audioEnabled":{"type":"boolean","description":"播放成功后是否打开声音监听"},)"
            R"("mute":{"type":"boolean","description":"播放成功后是否静音；与 audioEnabled 语义相反"},)"
            R"("volumePercent":{"type":"integer","description":"播放声音音量，范围 0-150"},)"
            R"("playTime":{"type":"string","description":"要播放的本地时间，例如 2026-07-07 14:30:00"},)"
            R"("timestampMs":{"type":"integer","description":"要播放时间点的 Unix 毫秒时间戳"},)"
            R"("timestampSeconds":{"type":"integer","description":"要播放时间点的 Unix 秒时间戳"},)"
            R"("date":{"type":"string","description":"日期，格式 yyyy-MM-dd；需配合 timeOfDay 使用"},)"
            R"("timeOfDay":{"type":"string","description":"当天时间，格式 HH:mm 或 HH:mm:ss"},)"
            R"("timelinePolicy":{"type":"string","description":"播放前时间轴加载策略：auto、query、refresh 或 cacheOnly；默认 auto"},)"
            R"("queryTimeline":{"type":"boolean","description":"兼容布尔参数；true 表示播放前查询时间轴，false 表示只使用当前时间轴"},)"
            R"("refreshTimeline":{"type":"boolean","description":"为 true 时强制重新获取时间轴后再播放"},)"
            R"("focusWindow":{"type":"boolean","description":"执行成功后是否聚焦窗口，默认 true"}}})");
  const OrderedJson& local = skills[5];
  EXPECT_EQ(local["action"], "play_local_replay");
  EXPECT_EQ(local["description"], "按设备 ID 或设备名称控制本地回放；operation 为 play 时播放指定时间点，为 stop 时停止播放。");
  // The same properties with "channel" third.
  OrderedJson withChannel = OrderedJson::object();
  // Builds the expected local schema from the cloud one, copying the properties in order and
  // adding "channel" right after "deviceName". The result runs deviceId, deviceName, channel,
  // operation and so on, and a change to a shared property needs editing in one place only.
  for (const auto& [name, property] : cloud["schema"]["properties"].items()) {
    withChannel[name] = property;
    if (name == "deviceName")
      withChannel["channel"] = OrderedJson::parse(R"({"type":"integer","description":"NVR 通道号，从 0 开始；NVR 设备必填"})");
  }
  EXPECT_EQ(local["schema"]["properties"].dump(), withChannel.dump());
  // The channel's description says that an NVR needs it, but the schema does not enforce that,
  // because the same schema also serves cameras.
  EXPECT_FALSE(local["schema"].contains("required"));
  const OrderedJson& snapshot = skills[6];
  EXPECT_EQ(snapshot["action"], "save_snapshot");
  EXPECT_EQ(snapshot["description"], "按设备 ID 或设备名称保存快照；默认抓设备快照，也可抓取云回放或本地回放当前帧。");
  EXPECT_FALSE(snapshot["schema"].contains("required"));
  properties.clear();
  for (const auto& item : snapshot["schema"]["properties"].items()) properties.push_back(item.key());
  EXPECT_EQ(properties, (std::vector<std::string>{"deviceId", "deviceName", "channel", "source", "playTime", "timestampMs",
                                                  "timestampSeconds", "date", "timeOfDay", "timelinePolicy",
                                                  "queryTimeline", "refreshTimeline", "useCache", "timeoutSeconds"}));
  EXPECT_EQ(snapshot["schema"]["properties"]["timeoutSeconds"]["type"], "integer");
}

}  // namespace
}  // namespace ai_command
