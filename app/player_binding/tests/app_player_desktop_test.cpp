#include "player_binding/app_player_desktop.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "fake_player_channel.h"
#include "platform/platform_messenger.h"

namespace player_binding {
namespace binding_test {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

EncodableValue I32(int32_t v) { return EncodableValue(v); }
EncodableValue I64(int64_t v) { return EncodableValue(v); }
EncodableValue Str(const char* v) { return EncodableValue(std::string(v)); }
EncodableValue List(std::initializer_list<EncodableValue> items) { return EncodableValue(EncodableList(items)); }

constexpr int64_t kBigHandle = 0x7f12345678LL;  // a client handle that needs 64 bits

class AppPlayerDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::setPlatformMessenger(engine_.app_messenger()); }
  void TearDown() override { platform::setPlatformMessenger(nullptr); }

  template <typename T>
  T await(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
  }
  void open(AppPlayerDesktop& player) {
    channel_.answer("initialOBS", EncodableValue(true));
    ASSERT_TRUE(isTrue(await(player.initialOBS("/app", 1.5, "Co", "Product", 64, 16, 16))));
    channel_.clear();
  }

  engine::Engine engine_;
  testsupport::FakePlayerChannel channel_{engine_.native_messenger()};
};

struct Row {
  const char* method;
  std::function<void(AppPlayerDesktop&)> call;
  EncodableValue sent;
};

std::vector<Row> rows() {
  auto wait = [](auto&& task) { (void)QCoro::waitFor(std::move(task)); };
  EncodableMap info{{Str("id"), Str("CAM1")}};
  EncodableMap infoSent{{Str("id"), Str("CAM1")}, {Str("clientPtr"), I64(kBigHandle)}};
  return {
      {"updateDeviceInfo", [=](auto& p) { wait(p.updateDeviceInfo(kBigHandle, info)); }, EncodableValue(infoSent)},
      {"updateUserInfo", [=](auto& p) { wait(p.updateUserInfo(info)); }, EncodableValue(info)},
      {"updateCurrMode", [=](auto& p) { wait(p.updateCurrMode(3)); }, List({I32(3)})},
      {"setLayoutType", [=](auto& p) { wait(p.setLayoutType(0, 11)); }, List({I32(0), I32(11)})},
      {"setPageId", [=](auto& p) { wait(p.setPageId(-1, 4, 2)); }, List({I32(-1), I32(4), I32(2)})},
      {"switchPosition", [=](auto& p) { wait(p.switchPosition(1, 0, 3)); }, List({I32(1), I32(0), I32(3)})},
      {"expandLiveSources", [=](auto& p) { wait(p.expandLiveSources(128)); }, List({I32(128)})},
      {"renderScene", [=](auto& p) { wait(p.renderScene(0, 1)); }, List({I32(0), I32(1)})},
      {"renderScene", [=](auto& p) { wait(p.renderScene(2, 1, 5)); }, List({I32(2), I32(1), I32(5)})},
      {"renderRegisterScene2", [=](auto& p) { wait(p.renderRegisterScene2(4, 1)); },
       List({I32(0), I32(4), I32(1), I32(0)})},
      {"renderRegisterRangeScene", [=](auto& p) { wait(p.renderRegisterRangeScene(1, 8, 4, 2, 2)); },
       List({I32(0), I32(1), I32(8), I32(4), I32(2), I32(2)})},
      {"unregistRenderScene", [=](auto& p) { wait(p.unregistRenderScene(4294967296LL)); },
       List({I64(4294967296LL)})},
      {"unregistRenderScene", [=](auto& p) { wait(p.unregistRenderScene(2030, 4294967297LL)); },
       List({I32(2030), I64(4294967297LL)})},
      {"setRenderSceneSendFrameEnabled", [=](auto& p) { wait(p.setRenderSceneSendFrameEnabled(2031, true)); },
       List({I32(2031), EncodableValue(true)})},
      {"createIpcServer", [=](auto& p) { wait(p.createIpcServer("pipe-a")); }, List({Str("pipe-a")})},
      {"livePlay", [=](auto& p) { wait(p.livePlay(kBigHandle, {0, 5})); },
       List({I64(kBigHandle), List({I32(0), I32(5)}), I32(-1)})},
      {"livePlay", [=](auto& p) { wait(p.livePlay(7, {3}, 0x1FFFFFFFFLL)); },
       List({I32(7), List({I32(3)}), I64(0x1FFFFFFFFLL)})},
      {"quitLivePlay", [=](auto& p) { wait(p.quitLivePlay(kBigHandle)); }, List({I64(kBigHandle), I32(-1), I32(0)})},
      {"quitLivePlay", [=](auto& p) { wait(p.quitLivePlay(7, 3, 2)); }, List({I32(7), I32(2), I32(3)})},
      {"getLivePositions", [=](auto& p) { wait(p.getLivePositions(7)); }, List({I32(7)})},
      {"switchRecordLive", [=](auto& p) { wait(p.switchRecordLive(7, 5000000000LL, 1)); },
       List({I32(7), I64(5000000000LL), I32(1)})},
      {"recordPlay", [=](auto& p) { wait(p.recordPlay(7, 1700000000, 1, 2, 3, "a.kq")); },
       List({I32(7), I32(1700000000), I32(1), I32(2), I32(3), Str("a.kq")})},
      {"quitRecordPlay", [=](auto& p) { wait(p.quitRecordPlay(7, 2)); }, List({I32(7), I32(2)})},
      {"quitRecordPlay", [=](auto& p) { wait(p.quitRecordPlay(7, std::nullopt)); },
       List({I32(7), EncodableValue()})},
      {"cloudReplay", [=](auto& p) { wait(p.cloudReplay(7, 1, 2, "key", {"u1", "u2"}, "/tmp/x")); },
       List({I32(7), I32(1), I32(2), Str("key"), List({Str("u1"), Str("u2")}), Str("/tmp/x")})},
      {"quitCloudReplay", [=](auto& p) { wait(p.quitCloudReplay(kBigHandle)); }, List({I64(kBigHandle)})},
      {"cacheRecordSource", [=](auto& p) { wait(p.cacheRecordSource(7, 6000000000LL, 1, 2, "r", true, "e")); },
       List({I32(7), I64(6000000000LL), I32(1), I32(2), Str("r"), EncodableValue(true), Str("e")})},
      {"cancelCacheRecordSource", [=](auto& p) { wait(p.cancelCacheRecordSource(7)); },
       List({I32(7), EncodableValue(false)})},
      {"playFileByPath", [=](auto& p) { wait(p.playFileByPath(7, "/v.mp4", true, 30)); },
       List({I32(7), Str("/v.mp4"), EncodableValue(true), I32(30)})},
      {"setPause", [=](auto& p) { wait(p.setPause(7, 1, true, 3)); },
       List({I32(7), I32(1), EncodableValue(true), I32(3)})},
      {"setReplaySpeed", [=](auto& p) { wait(p.setReplaySpeed(7, 2, 0.5)); }, List({I32(7), I32(2), EncodableValue(0.5)})},
      {"switchAudio", [=](auto& p) { wait(p.switchAudio(7, 0, true)); },
       List({I32(7), I32(0), EncodableValue(true), I32(-1)})},
      {"setAudioVolume", [=](auto& p) { wait(p.setAudioVolume(7, 1, 200, 4)); },
       List({I32(7), I32(1), I32(150), I32(4)})},
      {"setAudioVolume", [=](auto& p) { wait(p.setAudioVolume(7, 0, -5)); },
       List({I32(7), I32(0), I32(0), I32(-1)})},
      {"switchInputAudio", [=](auto& p) { wait(p.switchInputAudio(7, true)); }, List({I32(7), EncodableValue(true)})},
      {"setAudioInputVolume", [=](auto& p) { wait(p.setAudioInputVolume(7, 151)); }, List({I32(7), I32(150)})},
      {"digitalZoom", [=](auto& p) { wait(p.digitalZoom(7, 3, 10)); }, List({I32(7), I32(0), I32(3), I32(10)})},
      {"snapshot", [=](auto& p) { wait(p.snapshot(7, 0, 1, "/s.jpg", 0.5)); },
       List({I32(7), I32(0), I32(1), Str("/s.jpg"), EncodableValue(0.5), EncodableValue(false)})},
      {"snapshot", [=](auto& p) { wait(p.snapshot(7, 0, 1, "/s.jpg", 1.0, true)); },
       List({I32(7), I32(0), I32(1), Str("/s.jpg"), EncodableValue(1.0), EncodableValue(true)})},
  };
}

// Operations that always send, with what they send.
std::vector<Row> unguardedRows() {
  auto wait = [](auto&& task) { (void)QCoro::waitFor(std::move(task)); };
  return {
      {"getPlatformVersion", [=](auto& p) { wait(p.getPlatformVersion()); }, EncodableValue()},
      {"createIpcClient", [=](auto& p) { wait(p.createIpcClient("pipe-b")); }, List({Str("pipe-b")})},
      {"getFileAttribute", [=](auto& p) { wait(p.getFileAttribute("/f.mp4")); }, List({Str("/f.mp4"), Str("duration")})},
      {"setFileAttribute", [=](auto& p) { wait(p.setFileAttribute("/f.mp4", "61")); },
       List({Str("/f.mp4"), Str("duration"), Str("61")})},
      {"getMediaVideoStreamCount", [=](auto& p) { wait(p.getMediaVideoStreamCount("/f.mp4")); }, Str("/f.mp4")},
      {"computeKqFileDurationSeconds", [=](auto& p) { wait(p.computeKqFileDurationSeconds("/f.kq")); },
       Str("/f.kq")},
      {"releaseVideoSourceAtPosition", [=](auto& p) { wait(p.releaseVideoSourceAtPosition(0, 5, 0, "")); },
       List({I32(0), I32(5), I32(0), Str("")})},
  };
}

TEST_F(AppPlayerDesktopTest, EveryRowSendsItsListWith32And64BitItemsOnceOpen) {
  AppPlayerDesktop player;
  open(player);
  std::vector<Row> all = rows();
  for (Row& row : unguardedRows()) all.push_back(row);
  for (const Row& row : all) {
    channel_.clear();
    row.call(player);
    ASSERT_EQ(channel_.calls().size(), 1u) << row.method;
    EXPECT_EQ(channel_.calls()[0].method, row.method);
    EXPECT_EQ(channel_.calls()[0].arguments, row.sent)
        << row.method << ": " << engine::ToDebugString(channel_.calls()[0].arguments);
  }
}

TEST_F(AppPlayerDesktopTest, InitialObsSendsItsSevenItemsAndStoresTheAnswer) {
  AppPlayerDesktop player;
  channel_.answer("initialOBS", EncodableValue());
  const PlayerReply none = await(player.initialOBS("/app", 1.0, "Co", "Product", 0, 9, 0));
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(player.isInit(), std::nullopt);
  ASSERT_EQ(channel_.calls().size(), 1u);
  EXPECT_EQ(channel_.calls()[0].arguments,
            List({Str("/app"), EncodableValue(1.0), Str("Co"), Str("Product"), I32(0), I32(9), I32(0)}));
  channel_.fail("initialOBS", "boom");
  EXPECT_FALSE(await(player.initialOBS("/app", 1.0, "Co", "Product", 0, 9, 0)).ok());
  EXPECT_EQ(player.isInit(), std::nullopt) << "a failed call leaves the last answer";
}

TEST_F(AppPlayerDesktopTest, InitialObsOnceSendsOneStartForEveryCallerUntilItIsRefused) {
  AppPlayerDesktop player;
  channel_.answer("initialOBS", EncodableValue(false));
  EXPECT_EQ(await(player.initialOBSOnce("/app", 1.0, "Co", "Product", 64, 16, 16)).value, EncodableValue(false));
  channel_.answer("initialOBS", EncodableValue(true));
  // Started early by one, asked for by another while it is on its way.
  auto early = player.initialOBSOnce("/app", 1.0, "Co", "Product", 64, 16, 16);
  auto later = player.initialOBSOnce("/app", 1.0, "Co", "Product", 64, 16, 16);
  EXPECT_EQ(await(std::move(early)).value, EncodableValue(true));
  EXPECT_EQ(await(std::move(later)).value, EncodableValue(true));
  EXPECT_EQ(await(player.initialOBSOnce("/app", 1.0, "Co", "Product", 64, 16, 16)).value, EncodableValue(true));
  EXPECT_EQ(channel_.callsOf("initialOBS").size(), 2u) << "the refused start and one more";
  EXPECT_EQ(player.isInit(), true);
}

TEST_F(AppPlayerDesktopTest, GuardsAnswerWithoutSendingUntilInitialObsAnsweredTrue) {
  AppPlayerDesktop player;
  auto checkClosed = [&](const std::optional<bool>& expectedIsInit) {
    channel_.clear();
    const EncodableValue isInit = expectedIsInit ? EncodableValue(*expectedIsInit) : EncodableValue();
    EXPECT_EQ(await(player.renderScene(0, 1)).valueOr(0), -1);
    EXPECT_EQ(await(player.renderRegisterScene2(1, 0)).valueOr(0), -1);
    EXPECT_EQ(await(player.renderRegisterRangeScene(1, 0, 4, 0, 0)).valueOr(0), -1);
    EXPECT_EQ(await(player.expandLiveSources(64)).valueOr(true), false);
    EXPECT_EQ(await(player.setRenderSceneSendFrameEnabled(1, true)).valueOr(true), false);
    const auto positions = await(player.getLivePositions(7));
    ASSERT_TRUE(positions.ok());
    EXPECT_FALSE(positions.value->has_value());
    EXPECT_EQ(await(player.livePlay(7, {0})).value, isInit);
    EXPECT_EQ(await(player.setAudioVolume(7, 0, 50)).value, isInit);
    EXPECT_EQ(await(player.updateCurrMode(0)).valueOr(true), false);
    EXPECT_FALSE(player.setSceneItemViewportTransform(0, 1, 0, 2.0, 0, 0));
    for (const Row& row : rows()) row.call(player);
    EXPECT_TRUE(channel_.calls().empty()) << channel_.calls()[0].method;
    EXPECT_EQ(player.getAudioVolume(7, 0), 100);
    // The unguarded operations still reach the channel.
    for (const Row& row : unguardedRows()) row.call(player);
    EXPECT_EQ(channel_.calls().size(), unguardedRows().size());
  };
  checkClosed(false);
  channel_.answer("initialOBS", EncodableValue(false));
  (void)await(player.initialOBS("/app", 1.0, "", "", 64, 16, 16));
  checkClosed(false);
  channel_.answer("initialOBS", EncodableValue());
  (void)await(player.initialOBS("/app", 1.0, "", "", 64, 16, 16));
  checkClosed(std::nullopt);
  channel_.answer("initialOBS", EncodableValue(true));
  (void)await(player.initialOBS("/app", 1.0, "", "", 64, 16, 16));
  channel_.clear();
  (void)await(player.livePlay(7, {0}));
  EXPECT_EQ(channel_.calls().size(), 1u);
}

TEST_F(AppPlayerDesktopTest, RepliesWithoutValueBecomeMinusTwoOrFalseAndErrorsFail) {
  AppPlayerDesktop player;
  open(player);
  // The fake answers unlisted methods with no value.
  EXPECT_EQ(await(player.renderScene(0, 1)).valueOr(0), -2);
  EXPECT_EQ(await(player.renderRegisterScene2(1, 0)).valueOr(0), -2);
  EXPECT_EQ(await(player.renderRegisterRangeScene(1, 0, 4, 0, 2)).valueOr(0), -2);
  EXPECT_EQ(await(player.updateCurrMode(0)).valueOr(true), false);
  EXPECT_EQ(await(player.unregistRenderScene(5)).valueOr(true), false);
  EXPECT_EQ(await(player.setRenderSceneSendFrameEnabled(5, false)).valueOr(true), false);
  EXPECT_EQ(await(player.expandLiveSources(5)).valueOr(true), false);
  EXPECT_EQ(*await(player.getFileAttribute("/f")).value, std::nullopt);
  EXPECT_EQ(*await(player.computeKqFileDurationSeconds("/f")).value, std::nullopt);

  channel_.answer("renderRegisterScene2", I64(4294967296LL));
  EXPECT_EQ(await(player.renderRegisterScene2(1, 0)).valueOr(0), 4294967296LL);
  channel_.answer("renderScene", I32(-3));
  EXPECT_EQ(await(player.renderScene(0, 1)).valueOr(0), -3) << "native error codes pass through";
  channel_.answer("getLivePositions", List({I32(4), I32(9)}));
  EXPECT_EQ(**await(player.getLivePositions(7)).value, (std::vector<int32_t>{4, 9}));
  channel_.answer("expandLiveSources", I32(1));
  EXPECT_EQ(await(player.expandLiveSources(5)).valueOr(true), false) << "only the value true counts";
  channel_.answer("getPlatformVersion", Str("Linux 6"));
  EXPECT_EQ(*await(player.getPlatformVersion()).value, std::optional<std::string>("Linux 6"));
  channel_.answer("computeKqFileDurationSeconds", I32(61));
  EXPECT_EQ(*await(player.computeKqFileDurationSeconds("/f")).value, std::optional<int64_t>(61));

  channel_.fail("unregistRenderScene", "UNREGISTER_FAILED", "Failed to unregister Scene texture");
  const auto failed = await(player.unregistRenderScene(5));
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.errorCode, "UNREGISTER_FAILED");
  channel_.leaveUnanswered("renderScene");
  EXPECT_FALSE(await(player.renderScene(0, 1)).ok()) << "no handler is a failure, not -2";
}

TEST_F(AppPlayerDesktopTest, SoundBookkeepingFollowsOnlyRepliesOfExactlyTrue) {
  AppPlayerDesktop player;
  open(player);
  EXPECT_EQ(player.getAudioVolume(7, 0), 100);
  EXPECT_EQ(player.getAudioState(7), std::nullopt);

  channel_.answer("setAudioVolume", EncodableValue(true));
  (void)await(player.setAudioVolume(7, 1, 200));
  EXPECT_EQ(player.getAudioVolume(7, 1), 150);
  EXPECT_EQ(player.getAudioVolume(7, 0), 100) << "the map of another mode is untouched";
  (void)await(player.setAudioVolume(7, 2, -5));
  EXPECT_EQ(player.getAudioVolume(7, 2), 0);
  (void)await(player.setAudioVolume(7, 3, 60));
  EXPECT_EQ(player.getAudioVolume(7, 3), 100) << "mode 3 is never stored";

  channel_.answer("switchAudio", EncodableValue(true));
  (void)await(player.switchAudio(7, 0, true));
  EXPECT_EQ(player.getAudioState(7), std::optional<bool>(true));
  for (const EncodableValue& reply : {EncodableValue(false), EncodableValue(), I32(1), Str("true")}) {
    channel_.answer("switchAudio", reply);
    channel_.answer("setAudioVolume", reply);
    channel_.answer("switchInputAudio", reply);
    channel_.answer("setAudioInputVolume", reply);
    const PlayerReply answered = await(player.switchAudio(7, 0, false));
    EXPECT_EQ(answered.value, reply) << "the caller gets the reply as it is";
    (void)await(player.setAudioVolume(7, 1, 20));
    (void)await(player.switchInputAudio(7, true));
    (void)await(player.setAudioInputVolume(7, 30));
    EXPECT_EQ(player.getAudioState(7), std::optional<bool>(true)) << engine::ToDebugString(reply);
    EXPECT_EQ(player.getAudioVolume(7, 1), 150);
    EXPECT_EQ(player.getAudioInputState(7), std::nullopt);
    EXPECT_EQ(player.getAudioInputVolume(7), 100);
  }
  channel_.fail("setAudioVolume", "oops");
  EXPECT_FALSE(await(player.setAudioVolume(7, 1, 20)).ok());
  EXPECT_EQ(player.getAudioVolume(7, 1), 150);

  channel_.answer("switchInputAudio", EncodableValue(true));
  channel_.answer("setAudioInputVolume", EncodableValue(true));
  (void)await(player.switchInputAudio(7, true));
  (void)await(player.setAudioInputVolume(7, 400));
  EXPECT_EQ(player.getAudioInputState(7), std::optional<bool>(true));
  EXPECT_EQ(player.getAudioInputVolume(7), 150);
  EXPECT_EQ(player.getAudioInputVolume(8), 100);
}

TEST_F(AppPlayerDesktopTest, PlatformInstanceIsReplaceableOnlyByAnImplementation) {
  struct Recording : AppPlayerDesktopPlatform {
    std::vector<std::string> methods;
    QCoro::Task<PlayerReply> invoke(std::string method, std::unique_ptr<EncodableValue>) override {
      methods.push_back(method);
      co_return PlayerReply::success(EncodableValue(true));
    }
  };
  auto owned = std::make_unique<Recording>();
  Recording* recording = owned.get();
  AppPlayerDesktopPlatform::setInstance(std::move(owned));
  AppPlayerDesktopPlatform::setInstance(nullptr);  // refused: the recording one stays
  AppPlayerDesktop player;
  EXPECT_TRUE(isTrue(await(player.initialOBS("/a", 1, "", "", 0, 0, 0))));
  EXPECT_EQ(recording->methods, std::vector<std::string>{"initialOBS"});
  EXPECT_TRUE(channel_.calls().empty());
  AppPlayerDesktopPlatform::setInstance(std::make_unique<MethodChannelAppPlayerDesktop>());
}

}  // namespace binding_test
}  // namespace player_binding
