/*
 * Runs AppCloudFileBinding against a real engine with a fake plugin on the native side.
 * answerWith() installs a handler that records the method and arguments and then gives the answer
 * a test chose. The tests wait for each upload to finish and compare both the recorded call and
 * the result.
 */
#include "platform/app_cloud_file.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <functional>

#include "engine/engine.h"
#include "engine/method_channel.h"

namespace platform {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

// Gives "<missing>" for an absent key and for a value that is not text, so a failed comparison
// shows it plainly.
std::string text(const EncodableMap& map, const char* key) {
  const EncodableValue* value = engine::FindKey(map, key);
  const auto* held = value ? value->GetIf<std::string>() : nullptr;
  return held ? *held : "<missing>";
}

class AppCloudFileTest : public ::testing::Test {
 protected:
  // Answers every call on "app_cloud_file" with `answer`, recording the call.
  void answerWith(std::function<void(engine::MethodResult&)> answer) {
    // Each call replaces the previous handler, so a test can change the answer halfway.
    engine::MethodChannel(engine_.native_messenger(), kAppCloudFileChannel)
        .SetMethodCallHandler(
            [this, answer](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
              method_ = call.method_name();
              // Arguments that are not a map leave the previous record in place.
              if (const auto* map = call.arguments()->GetIf<EncodableMap>()) arguments_ = *map;
              answer(*result);
            });
  }

  // Declared before binding_, which takes its messenger from this engine during construction.
  engine::Engine engine_;
  AppCloudFileBinding binding_{engine_.app_messenger()};
  std::string method_;
  EncodableMap arguments_;
};

TEST_F(AppCloudFileTest, BothCallsSendTheirArgumentMapsAndCompleteWithTheBool) {
  answerWith([](engine::MethodResult& result) { result.Success(EncodableValue(true)); });
  auto stored = QCoro::waitFor(binding_.uploadFile("/tmp/a.log", "logs/a.log", "tok"));
  ASSERT_TRUE(stored.ok());
  EXPECT_TRUE(*stored.value);
  EXPECT_EQ(method_, "uploadFile");
  // The exact count shows that no extra key is sent.
  EXPECT_EQ(arguments_.size(), 3u);
  EXPECT_EQ(text(arguments_, "filePath"), "/tmp/a.log");
  EXPECT_EQ(text(arguments_, "key"), "logs/a.log");
  EXPECT_EQ(text(arguments_, "upToken"), "tok");

  // A false answer must still be a successful result: ok() tells that the plugin answered, the
  // value tells what it said.
  answerWith([](engine::MethodResult& result) { result.Success(EncodableValue(false)); });
  stored = QCoro::waitFor(binding_.upload("/tmp/b.log", "77", "tok2"));
  ASSERT_TRUE(stored.ok());
  EXPECT_FALSE(*stored.value);
  EXPECT_EQ(method_, "upload");
  EXPECT_EQ(text(arguments_, "userid"), "77");
  EXPECT_EQ(text(arguments_, "upToken"), "tok2");
}

TEST_F(AppCloudFileTest, ErrorsAndNonBoolAnswersFail) {
  // The plugin's own code and message must reach the caller unchanged.
  answerWith([](engine::MethodResult& result) { result.Error("not_configured", "no upload address"); });
  auto outcome = QCoro::waitFor(binding_.uploadFile("f", "k", "t"));
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.errorCode, "not_configured");
  EXPECT_EQ(outcome.errorMessage, "no upload address");

  // An integer 1 must not pass as true.
  answerWith([](engine::MethodResult& result) { result.Success(EncodableValue(int32_t{1})); });
  EXPECT_EQ(QCoro::waitFor(binding_.upload("f", "u", "t")).errorCode, "type_error");

  AppCloudFileBinding unplugged(engine_.app_messenger());
  // With the handler removed, the channel reports the call as not implemented, and that arrives as
  // a failure with its own code.
  engine::MethodChannel(engine_.native_messenger(), kAppCloudFileChannel).SetMethodCallHandler(nullptr);
  EXPECT_EQ(QCoro::waitFor(unplugged.upload("f", "u", "t")).errorCode, "not_implemented");
}

}  // namespace
}  // namespace platform
