#include <gtest/gtest.h>

#include <QTest>

#include "engine/engine.h"
#include "engine/method_channel.h"
#include "engine/method_result.h"
#include "fake_player_channel.h"

namespace pages::cloud_play {
namespace {

// The replay races are driven by player answers that a test holds back: a held call is
// recorded at once and answered, in call order, only when the test releases it.
TEST(HeldPlayerAnswers, AHeldCallIsAnsweredOnlyOnRelease) {
  engine::Engine engine;
  testsupport::FakePlayerChannel player(engine.native_messenger());
  player.answer("cloudReplay", engine::EncodableValue(true));
  player.hold("cloudReplay");
  std::vector<std::string> answered;
  const engine::MethodChannel channel(engine.app_messenger(), "app_player_desktop");
  const auto call = [&](const std::string& method, const std::string& tag) {
    channel.InvokeMethod(method, std::make_unique<engine::EncodableValue>(tag),
                         std::make_unique<engine::MethodResultFunctions>(
                             [&answered, tag](const engine::EncodableValue& value) {
                               answered.push_back(tag + (value.Is<bool>() && std::get<bool>(value) ? ":true" : ":none"));
                             },
                             nullptr, nullptr));
  };
  call("cloudReplay", "first");
  call("cloudReplay", "second");
  call("quitCloudReplay", "quit");
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.calls().size() == 3 && answered.size() == 1; }, 5000));
  EXPECT_EQ(answered, std::vector<std::string>{"quit:none"});
  EXPECT_EQ(player.heldCount("cloudReplay"), 2u);
  player.release("cloudReplay");
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered.size() == 3; }, 5000));
  EXPECT_EQ(answered, (std::vector<std::string>{"quit:none", "first:true", "second:true"}));
  call("cloudReplay", "later");  // no longer held
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered.size() == 4; }, 5000));
  EXPECT_EQ(player.heldCount("cloudReplay"), 0u);
}

}  // namespace
}  // namespace pages::cloud_play
