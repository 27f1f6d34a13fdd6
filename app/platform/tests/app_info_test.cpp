#include "platform/app_info.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/method_channel.h"
#include "platform/platform_messenger.h"

namespace platform {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

// The native side of "app_info": counts the calls and answers when told to.
class AppInfoChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::MethodChannel(engine_.native_messenger(), kAppInfoChannel)
        .SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
          methods_.push_back(call.method_name());
          pending_.push_back(std::move(result));
        });
  }
  void TearDown() override { setPlatformMessenger(nullptr); }

  static EncodableMap fullReply() {
    EncodableMap map;
    for (const char* key : {"appName", "packageName", "version", "buildNumber", "pushMask", "captchaID", "oemID",
                            "isHuawei", "vlog", "isGoogle", "isDebug", "oemName"}) {
      map[EncodableValue(key)] = EncodableValue(std::string(key) + "-value");
    }
    return map;
  }

  template <typename Task>
  static auto await(Task&& task) {
    return QCoro::waitFor(std::forward<Task>(task));
  }

  engine::Engine engine_;
  std::vector<std::string> methods_;
  std::vector<std::unique_ptr<engine::MethodResult>> pending_;
};

TEST_F(AppInfoChannelTest, ConcurrentFirstCallsShareOneRequestAndLaterCallsTheAnswer) {
  AppInfoBinding binding(engine_.app_messenger());
  auto first = binding.getAppInfo();
  auto second = binding.getAppInfo();
  QCoreApplication::processEvents();
  ASSERT_EQ(methods_, std::vector<std::string>{"get_app_info"});
  EncodableMap reply = fullReply();
  reply.erase(EncodableValue("captchaID"));
  reply[EncodableValue("vlog")] = EncodableValue();  // null reads as none
  pending_[0]->Success(EncodableValue(reply));

  const auto a = await(std::move(first));
  const auto b = await(std::move(second));
  const auto c = await(binding.getAppInfo());
  ASSERT_TRUE(a.ok() && b.ok() && c.ok());
  EXPECT_EQ(a.value->appName, "appName-value");
  EXPECT_EQ(a.value->oemID, "oemID-value");
  EXPECT_EQ(b.value->pushMask, "pushMask-value");
  EXPECT_FALSE(a.value->captchaID);
  EXPECT_FALSE(c.value->vlog);
  EXPECT_EQ(methods_.size(), 1u);
}

TEST_F(AppInfoChannelTest, BadAnswersFailAndTheFailureStays) {
  struct Case {
    const char* name;
    std::function<void(engine::MethodResult&)> answer;
    const char* code;
  };
  EncodableMap numberValue = fullReply();
  numberValue[EncodableValue("version")] = EncodableValue(int32_t{3});
  const Case cases[] = {
      {"error", [](engine::MethodResult& r) { r.Error("boom", "plugin failed"); }, "boom"},
      {"not a map", [](engine::MethodResult& r) { r.Success(EncodableValue("text")); }, "type_error"},
      {"value not text", [&](engine::MethodResult& r) { r.Success(EncodableValue(numberValue)); }, "type_error"},
      {"no handler", [](engine::MethodResult& r) { r.NotImplemented(); }, "not_implemented"},
  };
  for (const Case& c : cases) {
    methods_.clear();
    pending_.clear();
    AppInfoBinding binding(engine_.app_messenger());
    auto first = binding.getAppInfo();
    QCoreApplication::processEvents();
    ASSERT_EQ(pending_.size(), 1u) << c.name;
    c.answer(*pending_[0]);
    const auto failed = await(std::move(first));
    EXPECT_FALSE(failed.ok()) << c.name;
    EXPECT_EQ(failed.errorCode, c.code) << c.name;
    const auto again = await(binding.getAppInfo());
    EXPECT_EQ(again.errorCode, c.code) << c.name;
    EXPECT_EQ(methods_.size(), 1u) << c.name;
  }
}

TEST_F(AppInfoChannelTest, ProcessWideInformationUsesTheInstalledMessenger) {
  EXPECT_EQ(await(AppInfo::getAppInfo()).errorCode, "no_messenger");
  setPlatformMessenger(engine_.app_messenger());
  auto task = AppInfo::getAppInfo();
  QCoreApplication::processEvents();
  ASSERT_EQ(pending_.size(), 1u);
  pending_[0]->Success(EncodableValue(fullReply()));
  EXPECT_EQ(await(std::move(task)).value->version, "version-value");
  EXPECT_EQ(await(AppInfo::getAppInfo()).value->version, "version-value");
  EXPECT_EQ(methods_.size(), 1u);
}

TEST(AppInfoTest, ToStringPrintsNullForEveryMissingField) {
  EXPECT_EQ(AppInfo{}.toString(),
            "appName:null \r\npackageName:null\r\nversion:null\r\nbuildNumber:null\r\noemID:null\r\noemName:null"
            "\r\nisHuawei:null\r\nvlog:null\r\nisDebug:null\r\npushMask:null\r\ncaptchaID:null\r\n");
  AppInfo info;
  info.appName = "Corvane Durud";
  info.isGoogle = "1";
  EXPECT_EQ(info.toString().substr(0, 30), "appName:Corvane Durud \r\npackag");
  EXPECT_EQ(info.toString().find("isGoogle"), std::string::npos);
}

}  // namespace
}  // namespace platform
