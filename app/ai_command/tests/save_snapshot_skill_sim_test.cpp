// "save_snapshot" over real sessions to camsim: the device's picture copied into the
// user's snapshot folder, the cache-only request that sends nothing, the channel
// checks of an NVR per source, and a replay source with nothing playing.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "ai_command/ai_command_logger.h"
#include "ai_command/ai_command_skill_registry.h"
#include "ai_command/skills/built_in_skills.h"
#include "ai_command_log_stages.h"
#include "ai_command/skills/save_snapshot_ai_command_skill.h"
#include "core/clock.h"
#include "core/fake_clock.h"
#include "device_list_sim_world.h"
#include "recording_home.h"
#include "stores/device_manager.h"

namespace ai_command {
namespace {



nlohmann::json snapshotFixture() {
  return nlohmann::json::parse(R"({"devices": [
    {"id": "AISNC1", "password": "pw"},
    {"id": "AISNC2", "password": "pw"},
    {"id": "AISNE1", "password": "pw", "families": {"snapshot.cgi": {"empty": true}}},
    {"id": "AISNN1", "kind": "nvr", "password": "npw", "channels": [{"chn": 0}]}
  ]})");
}

class SaveSnapshotSkillSimTest : public widgets::testing::DeviceListSimWorld {
 protected:
  static void SetUpTestSuite() { startCamsim(snapshotFixture()); }
  void SetUp() override {
    ASSERT_TRUE(data_.isValid());
    previousData_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    setUpWorld({"AISN"});
    for (auto& skill : builtInSkills()) registry_.registerSkill(std::move(skill));
  }
  void TearDown() override {
    DeviceListSimWorld::TearDown();
    qputenv("XDG_DATA_HOME", previousData_);
  }

  widgets::AppDeviceLogic& loadList(std::vector<ModelPtr> models) {
    provider_->models = std::move(models);
    auto& logic = putLogic();
    EXPECT_TRUE(await(logic.loadDevices(true)));
    return logic;
  }
  QCoro::Task<AiCommandResponse> start(const std::string& line) {
    return registry_.handle(AiCommandContext{&registry_, &logger_}, AiCommandRequest::fromJsonText(line));
  }
  nlohmann::ordered_json run(const std::string& line) {
    const auto response = await(start(line));
    return response ? response->toJson() : nlohmann::ordered_json();
  }
  std::vector<std::string> logStages() const { return testing::logStages(logger_); }
  size_t snapshotRequests(const std::string& id) {
    size_t count = 0;
    for (const auto& entry : camsim_->readLog())
      if (entry.value("device", "") == id && entry.value("command", "").starts_with("snapshot.cgi")) ++count;
    return count;
  }

  QTemporaryDir data_;
  QByteArray previousData_;
  QTemporaryDir folder_;
  AiCommandLogger logger_{[this] { return folder_.path(); }};
  AiCommandSkillRegistry registry_;
};

TEST_F(SaveSnapshotSkillSimTest, TheDevicePictureIsCopiedIntoTheSnapshotFolder) {
  auto camera = connected("AISNC1", "pw", "IPC");
  ASSERT_TRUE(camera);
  camera->name.set("Front door");
  loadList({camera});

  const auto reply = run(R"({"action":"save_snapshot","requestId":"s1","deviceName":"front door"})");
  ASSERT_EQ(reply["code"], "ok") << reply.dump();
  EXPECT_EQ(reply["message"], "快照已保存。");
  const auto& data = reply["data"];
  const std::string path = data["filePath"];
  const std::string folder = (data_.path() + "/").toStdString();
  EXPECT_TRUE(path.starts_with(folder)) << path;
  EXPECT_NE(path.find("/4242/Snapshots/snapshot-"), std::string::npos) << path;
  EXPECT_TRUE(std::string(data["fileName"]).ends_with("-AISNC1.jpg")) << data.dump();
  EXPECT_EQ(data["source"], "device");
  EXPECT_EQ(data["useCache"], false);
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_EQ(int64_t(bytes.size()), data["bytes"].get<int64_t>());
  EXPECT_TRUE(bytes.startsWith("\xFF\xD8") && bytes.endsWith("\xFF\xD9"));
  // The session's own file stays where the session keeps it.
  const auto cached = camera->data->device()->layer<device::SnapshotCommand>()->snapshotCacheFile();
  ASSERT_TRUE(cached);
  EXPECT_TRUE(std::filesystem::exists(*cached));
  EXPECT_EQ(snapshotRequests("AISNC1"), 1u);
}

TEST_F(SaveSnapshotSkillSimTest, AnEmptyAnswerWithoutTheLivePageIsNoPicture) {
  auto camera = connected("AISNE1", "pw", "IPC");
  ASSERT_TRUE(camera);
  loadList({camera});
  const auto reply = run(R"({"action":"save_snapshot","deviceId":"AISNE1","timeoutSeconds":3})");
  EXPECT_EQ(reply["code"], "snapshot_capture_failed") << reply.dump();
  EXPECT_EQ(reply["message"], "设备未返回可用快照。");
  EXPECT_EQ(reply["data"]["cameraConnectState"], "CameraConnectState.connected");
  EXPECT_EQ(snapshotRequests("AISNE1"), 1u);
  EXPECT_EQ(logStages(), (std::vector<std::string>{"save_snapshot.match", "save_snapshot.connect",
                                                   "save_snapshot.fallback.unavailable"}));
  // Nothing reached the snapshot folder.
  EXPECT_FALSE(QDir(data_.path() + "/4242/Snapshots").exists() &&
               !QDir(data_.path() + "/4242/Snapshots").isEmpty(QDir::Files));
}

TEST_F(SaveSnapshotSkillSimTest, CacheOnlyWithoutACachedPictureSendsNothing) {
  auto camera = connected("AISNC2", "pw", "IPC");
  ASSERT_TRUE(camera);
  loadList({camera});
  const size_t connects = provider_->connectLog.size();
  const auto reply = run(R"({"action":"save_snapshot","deviceId":"AISNC2","useCache":true})");
  EXPECT_EQ(reply["code"], "snapshot_capture_failed") << reply.dump();
  EXPECT_EQ(reply["message"], "未找到可用缓存快照。");
  EXPECT_EQ(reply["data"]["cameraConnectState"], "CameraConnectState.connected") << reply.dump();
  EXPECT_FALSE(reply["data"].contains("connectResult"));
  EXPECT_EQ(provider_->connectLog.size(), connects);
  EXPECT_EQ(snapshotRequests("AISNC2"), 0u);
}

TEST_F(SaveSnapshotSkillSimTest, AnNvrNeedsAUsableChannelForEachSource) {
  auto recorder = connected("AISNN1", "npw", "NVR");
  ASSERT_TRUE(recorder);
  recorder->name.set("Shop NVR");
  auto gate = std::make_shared<model::DeviceModel>("AISNN1_0", nullptr);
  gate->nvrId = gate->id;
  gate->name.set("Gate");
  gate->connectState.set(model::DeviceConnectState::disconnect);
  auto broken = std::make_shared<model::DeviceModel>("AISNN1_1", nullptr);
  broken->nvrId = "null";
  broken->name.set("Broken");
  broken->connectState.set(model::DeviceConnectState::disconnect);
  stores::DeviceList::ChannelModels channels{gate, broken};
  stores::DeviceManager::getInstance().addDeviceModelMap("AISNN1", channels);
  provider_->onLoad = [channels] { stores::DeviceManager::getInstance().addDeviceModelMap("AISNN1", channels); };
  loadList({recorder});
  const size_t connects = provider_->connectLog.size();

  struct Case {
    const char* payload;
    const char* code;
    const char* message;
  };
  const std::vector<Case> cases = {
      {R"({"deviceId":"AISNN1"})", "missing_channel", "NVR 设备抓取快照必须指定 channel。"},
      {R"({"deviceId":"AISNN1","source":"local_replay"})", "missing_channel", "NVR 设备本地回放快照必须指定 channel。"},
      {R"({"deviceId":"AISNN1","source":"cloud"})", "cloud_replay_unsupported_device", "NVR 类型设备暂不支持云回放快照。"},
      {R"({"deviceId":"AISNN1","source":"cloud","channel":0})", "cloud_replay_unsupported_device",
       "NVR 类型设备暂不支持云回放快照。"},
      {R"({"deviceId":"AISNN1","channel":1})", "channel_not_found", "未找到指定的 NVR 通道。"},
      {R"({"deviceId":"AISNN1","channel":5})", "channel_not_found", "未找到指定的 NVR 通道。"},
      {R"({"deviceId":"AISNN1","source":"video"})", "invalid_snapshot_source",
       "快照 source 只支持 device、cloud_replay 或 local_replay。"},
      {R"({"deviceId":"AISNN1","source":"tf","channel":0,"timelinePolicy":"sometimes"})", "invalid_timeline_policy",
       "回放快照 timelinePolicy 只支持 auto、query、refresh 或 cacheOnly。"},
  };
  for (const auto& row : cases) {
    const auto reply = run(std::string(R"({"action":"save_snapshot","payload":)") + row.payload + "}");
    EXPECT_EQ(reply["code"], row.code) << row.payload << " " << reply.dump();
    EXPECT_EQ(reply["message"], row.message) << row.payload << " " << reply.dump();
    EXPECT_EQ(reply["data"]["deviceId"], "AISNN1") << row.payload;
  }
  EXPECT_EQ(provider_->connectLog.size(), connects);
  EXPECT_EQ(snapshotRequests("AISNN1"), 0u);
}

TEST_F(SaveSnapshotSkillSimTest, AReplayWithNothingPlayingHasNoFrameAtTheLimit) {
  auto camera = connected("AISNC2", "pw", "IPC");
  ASSERT_TRUE(camera);
  loadList({camera});
  const size_t connects = provider_->connectLog.size();
  core::FakeClock clock;
  core::ScopedClock installed(clock);
  auto reply = std::make_shared<std::optional<AiCommandResponse>>();
  auto task = [](QCoro::Task<AiCommandResponse> running, auto slot) -> QCoro::Task<void> {
    *slot = co_await std::move(running);
  }(start(R"({"action":"save_snapshot","deviceId":"AISNC2","source":"cloud_replay","timeoutSeconds":5})"), reply);
  const auto step = std::chrono::milliseconds(250);
  for (int waited = 0; waited < 4750; waited += 250) {
    clock.advance(step);
    QCoreApplication::processEvents();
    ASSERT_FALSE(reply->has_value()) << "answered after " << waited + 250 << " ms";
  }
  for (int i = 0; i < 8 && !reply->has_value(); ++i) {
    clock.advance(step);
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(reply->has_value());
  const auto answer = (*reply)->toJson();
  EXPECT_EQ(answer["code"], "cloud_replay_snapshot_frame_unavailable") << answer.dump();
  EXPECT_EQ(answer["message"], "云回放当前没有可抓取的视频帧。");
  EXPECT_EQ(answer["data"]["source"], "cloud_replay");
  EXPECT_EQ(answer["data"]["cameraConnectState"], "CameraConnectState.connected");
  EXPECT_EQ(provider_->connectLog.size(), connects);
  EXPECT_EQ(snapshotRequests("AISNC2"), 0u);
}

TEST_F(SaveSnapshotSkillSimTest, AReplayFrameIsAskedOfTheCellThatShowsTheDevice) {
  auto camera = connected("AISNC2", "pw", "IPC");
  ASSERT_TRUE(camera);
  loadList({camera});
  const auto handle = camera->data->device()->clientPtr();
  ASSERT_TRUE(handle && int64_t(*handle) > 0);
  sync_->deviceIdToVideoMapRplay.put("AISNC2", {-1, 77});
  // No player binding in this test: the player refuses at once, so the answer names the
  // target it asked for.
  const auto reply = run(R"({"action":"save_snapshot","deviceId":"AISNC2","source":"local_replay"})");
  EXPECT_EQ(reply["code"], "local_replay_snapshot_capture_failed") << reply.dump();
  EXPECT_EQ(reply["message"], "本地回放抓帧失败。");
  EXPECT_EQ(reply["data"]["clientPtr"], int64_t(*handle));
  EXPECT_EQ(reply["data"]["mode"], 1);
  EXPECT_EQ(reply["data"]["channel"], 1);
  EXPECT_EQ(reply["data"]["textureId"], 77);
  // The cloud map does not show it.
  const auto cloud = run(R"({"action":"save_snapshot","deviceId":"AISNC2","source":"cloud","timeoutSeconds":3})");
  EXPECT_EQ(cloud["code"], "cloud_replay_snapshot_frame_unavailable") << cloud.dump();
}

// A moment to play first needs the home page, then the playback page's controller
// within 3 s (on FakeClock); without them nothing is captured and the tab is the only
// change.
TEST_F(SaveSnapshotSkillSimTest, AReplayAtAMomentNeedsTheHomeAndThePlaybackPage) {
  auto camera = connected("AISNC2", "pw", "IPC");
  ASSERT_TRUE(camera);
  loadList({camera});
  const auto noHome = run(R"({"action":"save_snapshot","deviceId":"AISNC2","source":"cloud_replay","playTime":"2026-07-07 14:30:00"})");
  EXPECT_EQ(noHome["code"], "app_not_ready") << noHome.dump();
  EXPECT_EQ(noHome["message"], "客户端主界面尚未初始化，请先进入主界面。");
  EXPECT_EQ(noHome["data"].dump(), R"({"deviceId":"AISNC2","deviceName":"IP Camera","isNvr":false})");

  auto& home = core::Locator::global().put<pages::AppHomeLogic>(std::make_shared<testing::RecordingHome>());
  core::FakeClock clock;
  core::ScopedClock installed(clock);
  struct Case {
    const char* source;
    int tab;
    const char* message;
  };
  for (const Case& c : {Case{"cloud_replay", 2, "云回放模块尚未初始化，请先进入主界面后重试。"},
                        Case{"tf", 3, "本地回放模块尚未初始化，请先进入主界面后重试。"}}) {
    static_cast<testing::RecordingHome&>(home).tabs.clear();
    auto reply = std::make_shared<std::optional<AiCommandResponse>>();
    auto task = [](QCoro::Task<AiCommandResponse> running, auto slot) -> QCoro::Task<void> {
      *slot = co_await std::move(running);
    }(start(std::string(R"({"action":"save_snapshot","deviceId":"AISNC2","timestampSeconds":"1783405800","source":")") +
            c.source + R"("})"),
      reply);
    for (int waited = 0; waited < 2900; waited += 100) {
      clock.advance(std::chrono::milliseconds(100));
      QCoreApplication::processEvents();
    }
    EXPECT_FALSE(reply->has_value()) << c.source;
    for (int i = 0; i < 4 && !reply->has_value(); ++i) {
      clock.advance(std::chrono::milliseconds(100));
      QCoreApplication::processEvents();
    }
    ASSERT_TRUE(reply->has_value()) << c.source;
    const auto answer = (*reply)->toJson();
    EXPECT_EQ(answer["code"], "app_not_ready") << answer.dump();
    EXPECT_EQ(answer["message"], c.message);
    EXPECT_EQ(answer["data"]["deviceId"], "AISNC2");
    EXPECT_EQ(static_cast<testing::RecordingHome&>(home).tabs, std::vector<int>{c.tab});
  }
  EXPECT_EQ(snapshotRequests("AISNC2"), 0u);
  EXPECT_EQ(logStages().back(), "save_snapshot.match");
}

// The live fallback's cover wait on FakeClock: a cover from an earlier live view is never
// taken, even at the deadline; one written while waiting is.
TEST(SaveSnapshotCoverWaitTest, OnlyACoverWrittenSinceTheStartCounts) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString cover = dir.filePath("live_CAM1.jpg");
  const QDateTime start = QDateTime::currentDateTime();
  const auto writeCover = [&](const QDateTime& modified) {
    QFile file(cover);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xD8picture\xFF\xD9");
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
  };
  core::FakeClock clock;
  core::ScopedClock installed(clock);
  const auto waitOn = [&](auto&& whileWaiting) {
    auto result = std::make_shared<std::optional<std::optional<std::filesystem::path>>>();
    auto task = [](QCoro::Task<std::optional<std::filesystem::path>> wait, auto slot) -> QCoro::Task<void> {
      *slot = co_await std::move(wait);
    }(SaveSnapshotAiCommandSkill::_waitForLiveCoverFrame(cover, start, 3), result);
    for (int ms = 0; ms < 4000 && !result->has_value(); ms += 250) {
      whileWaiting(ms);
      clock.advance(std::chrono::milliseconds(250));
      QCoreApplication::processEvents();
    }
    EXPECT_TRUE(result->has_value());
    return result->value_or(std::nullopt);
  };

  // Stale: written a minute before the start, never rewritten.
  writeCover(start.addSecs(-60));
  EXPECT_FALSE(waitOn([](int) {}));
  // Within the second before the start: fresh enough, taken at once.
  writeCover(start.addMSecs(-500));
  EXPECT_EQ(waitOn([](int) {}), std::filesystem::path(cover.toStdString()));
  // Stale at first, rewritten at 1 s: taken then.
  writeCover(start.addSecs(-60));
  bool rewritten = false;
  const auto taken = waitOn([&](int ms) {
    if (ms == 1000) {
      writeCover(start.addSecs(1));
      rewritten = true;
    }
  });
  EXPECT_TRUE(rewritten);
  EXPECT_EQ(taken, std::filesystem::path(cover.toStdString()));
  // No file at all.
  QFile::remove(cover);
  EXPECT_FALSE(waitOn([](int) {}));
}

}  // namespace
}  // namespace ai_command
