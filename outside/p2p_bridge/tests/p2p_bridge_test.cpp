#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTest>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>

#include "camsim_fixture.h"
#include "engine/engine.h"
#include "engine/event_stream.h"
#include "engine/method_channel.h"
#include "p2p_bridge/p2p_bridge_plugin_c_api.h"
#include "shortened_durations.h"

namespace {

using engine::EncodableList;
using engine::EncodableValue;

constexpr int32_t kOnline = 3;
constexpr int32_t kDisconnect = 5;
constexpr int32_t kInvalidId = 6;
constexpr int32_t kOffline = 7;
constexpr int32_t kMaxSession = 9;

const char* kFixture = R"({"devices": [
  {"id": "CAM1", "password": "pw1", "status": {"alias": "front door"}},
  {"id": "ONE1", "password": "pw", "max_sessions": 1},
  {"id": "BAT1", "kind": "battery", "password": "pw", "wake_state": "sleep", "last_contact": 1700000000},
  {"id": "OFF1", "password": "pw", "wake_state": "offline"},
  {"id": "MUTE1", "password": "pw", "families": {"login": {"silent": true}}}
]})";

struct Event {
  int64_t handle;
  int32_t a;
  std::string text;  // command events: the reply text
};

class P2pBridgeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    camsim_ = testsupport::CamsimFixture::start(nlohmann::json::parse(kFixture), &error).release();
    ASSERT_TRUE(camsim_) << error;
  }
  static void TearDownTestSuite() {
    delete camsim_;
    camsim_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(camsim_);
    engine_ = std::make_unique<engine::Engine>();
    P2pBridgePluginCApiRegisterWithRegistrar(engine_->GetRegistrarForPlugin("P2pBridgePluginCApi")->ref());
    connectEvents_ = std::make_unique<engine::EventStream>(engine_->app_messenger(), "app_p2p_api_event_channel/connect");
    commandEvents_ = std::make_unique<engine::EventStream>(engine_->app_messenger(), "app_p2p_api_event_channel/command");
    connectEvents_->Listen(EncodableValue("connect"), [this](const EncodableValue& event) {
      const auto& list = std::get<EncodableList>(event);
      connects_.push_back({list[0].LongValue(), static_cast<int32_t>(list[1].LongValue()), {}});
      if (connects_.back().a == kDisconnect) order_.push_back("disconnect");
    });
    commandEvents_->Listen(EncodableValue("command"), [this](const EncodableValue& event) {
      const auto& list = std::get<EncodableList>(event);
      const auto& bytes = std::get<std::vector<uint8_t>>(list[2]);
      commands_.push_back({list[0].LongValue(), static_cast<int32_t>(list[1].LongValue()), {bytes.begin(), bytes.end()}});
      order_.push_back("event");
    });
    QTest::qWait(20);
  }
  void TearDown() override {
    connectEvents_.reset();
    commandEvents_.reset();
    engine_.reset();
  }

  // Calls a method and waits for its success value (null on error or not implemented).
  EncodableValue call(const std::string& method, EncodableList arguments) {
    std::optional<EncodableValue> answer;
    engine::MethodChannel(engine_->app_messenger(), "app_p2p_api_channel")
        .InvokeMethod(method, std::make_unique<EncodableValue>(std::move(arguments)),
                      std::make_unique<engine::MethodResultFunctions>(
                          [&](const EncodableValue& value) {
                            answer = value;
                            order_.push_back(method);
                          },
                          [&](const std::string&, const std::string&, const EncodableValue&) { answer = EncodableValue(); },
                          [&] { answer = EncodableValue(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 20000)) << method;
    return answer.value_or(EncodableValue());
  }

  int64_t create(const std::string& id) {
    const EncodableValue handle = call("client_create", {EncodableValue(id), EncodableValue()});
    EXPECT_TRUE(handle.Is<int64_t>()) << id;
    return handle.Is<int64_t>() ? std::get<int64_t>(handle) : 0;
  }
  int32_t connect(int64_t handle, int32_t connectType = 0, int32_t mode = 0) {
    const EncodableValue state = call("client_connect", {EncodableValue(handle), EncodableValue(true),
                                                         EncodableValue(camsim_->initString()),
                                                         EncodableValue(connectType), EncodableValue(mode)});
    return state.IsNull() ? -100 : static_cast<int32_t>(state.LongValue());
  }
  bool login(int64_t handle, const std::string& password) {
    const EncodableValue ok = call("client_login", {EncodableValue(handle), EncodableValue("admin"), EncodableValue(password)});
    return ok.Is<bool>() && std::get<bool>(ok);
  }
  bool write(int64_t handle, const std::string& text) {
    const EncodableValue ok = call("client_write_cig", {EncodableValue(handle), EncodableValue(text), EncodableValue(int32_t{5})});
    return ok.Is<bool>() && std::get<bool>(ok);
  }
  size_t connectsOf(int64_t handle, int32_t state) const {
    return static_cast<size_t>(std::count_if(connects_.begin(), connects_.end(),
                                             [&](const Event& e) { return e.handle == handle && e.a == state; }));
  }

  static testsupport::CamsimFixture* camsim_;
  // A login the device does not answer is given up after this.
  testsupport::ShortenedDurations loginTime_{nlohmann::json{{"p2pLoginTimeoutMs", 400}}};
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::EventStream> connectEvents_;
  std::unique_ptr<engine::EventStream> commandEvents_;
  std::vector<Event> connects_;
  std::vector<Event> commands_;
  std::vector<std::string> order_;
};

testsupport::CamsimFixture* P2pBridgeTest::camsim_ = nullptr;

TEST_F(P2pBridgeTest, ConnectLoginAndCommandReplies) {
  const int64_t handle = create("CAM1");
  EXPECT_TRUE(call("client_setvuid", {EncodableValue(handle), EncodableValue("CAM1")}) == EncodableValue(true));
  ASSERT_EQ(connect(handle), kOnline);
  ASSERT_TRUE(QTest::qWaitFor([&] { return connectsOf(handle, kOnline) == 1; }, 5000));

  order_.clear();
  EXPECT_TRUE(login(handle, "pw1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !commands_.empty(); }, 5000));
  // The answer comes before the reply's event, so a caller can start waiting after it.
  EXPECT_EQ(order_, (std::vector<std::string>{"client_login", "event"}));
  EXPECT_EQ(commands_[0].a, 0x6001);
  EXPECT_NE(commands_[0].text.find("result=0;"), std::string::npos);

  EXPECT_TRUE(write(handle, "get_status.cgi?"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return commands_.size() == 2; }, 5000));
  EXPECT_EQ(commands_[1].handle, handle);
  EXPECT_NE(commands_[1].text.find("var alias=\"front door\";"), std::string::npos);
  EXPECT_TRUE(camsim_->waitForLog([](const nlohmann::json& e) {
    return e.value("device", "") == "CAM1" && e.value("command", "") == "get_status.cgi?";
  }));
  call("client_destroy", {EncodableValue(handle)});
}

TEST_F(P2pBridgeTest, ConnectAnswersNameTheState) {
  EXPECT_EQ(connect(create("OFF1")), kOffline);
  EXPECT_EQ(connect(create("NOSUCH1")), kInvalidId);
  const int64_t first = create("ONE1");
  ASSERT_EQ(connect(first), kOnline);
  EXPECT_EQ(connect(create("ONE1")), kMaxSession);
  EXPECT_EQ(connect(create("bad id/x")), kInvalidId);
}

TEST_F(P2pBridgeTest, QueriesWithoutASession) {
  const int64_t battery = create("BAT1");
  EXPECT_EQ(call("client_dev_info", {EncodableValue(battery), EncodableValue("BAT1"), EncodableValue(camsim_->initString())}),
            EncodableValue(int32_t{1}));  // sleep
  EXPECT_EQ(call("client_connect", {EncodableValue(battery), EncodableValue(true), EncodableValue(camsim_->initString()),
                                    EncodableValue(int32_t{121}), EncodableValue(int32_t{1})}),
            EncodableValue(int64_t{1700000000}));
  const EncodableValue age = call("client_connect", {EncodableValue(battery), EncodableValue(true),
                                                     EncodableValue(camsim_->initString()), EncodableValue(int32_t{121}),
                                                     EncodableValue(int32_t{0})});
  EXPECT_GE(age.LongValue(), static_cast<int64_t>(std::time(nullptr)) - 1700000000 - 5);
  EXPECT_TRUE(call("client_dev_info", {EncodableValue(battery), EncodableValue("NOSUCH1"), EncodableValue(camsim_->initString())})
                  .IsNull());
}

TEST_F(P2pBridgeTest, UnknownHandlesAreRefused) {
  const EncodableValue nobody(int64_t{12345});
  EXPECT_EQ(call("client_write_cig", {nobody, EncodableValue("get_status.cgi?"), EncodableValue(int32_t{5})}),
            EncodableValue(false));
  EXPECT_EQ(call("client_connect", {nobody, EncodableValue(true), EncodableValue(""), EncodableValue(int32_t{0}),
                                    EncodableValue(int32_t{0})}),
            EncodableValue(int32_t{0}));
  EXPECT_EQ(call("client_login", {nobody, EncodableValue("admin"), EncodableValue("pw")}), EncodableValue(false));
  EXPECT_EQ(call("client_disconnect", {nobody}), EncodableValue(false));
  EXPECT_TRUE(call("client_destroy", {nobody}).IsNull());
  // Not connected yet: nothing to write on, no login.
  const int64_t idle = create("CAM1");
  EXPECT_FALSE(write(idle, "get_status.cgi?"));
  EXPECT_FALSE(login(idle, "pw1"));
}

TEST_F(P2pBridgeTest, ALoginWithoutReplyAnswersFalseInTime) {
  const int64_t handle = create("MUTE1");
  ASSERT_EQ(connect(handle), kOnline);
  EXPECT_FALSE(login(handle, "pw"));
  EXPECT_TRUE(camsim_->waitForLog([](const nlohmann::json& e) { return e.value("kind", "") == "login" && e.value("device", "") == "MUTE1"; }));
}

TEST_F(P2pBridgeTest, ASessionEndIsReportedOnce) {
  const int64_t remote = create("CAM1");
  ASSERT_EQ(connect(remote), kOnline);
  ASSERT_TRUE(camsim_->control({{"cmd", "close_sessions"}, {"device", "CAM1"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return connectsOf(remote, kDisconnect) == 1; }, 5000));
  EXPECT_EQ(call("client_disconnect", {EncodableValue(remote)}), EncodableValue(true));
  QTest::qWait(300);
  EXPECT_EQ(connectsOf(remote, kDisconnect), 1u);

  const int64_t local = create("CAM1");
  ASSERT_EQ(connect(local), kOnline);
  EXPECT_EQ(call("client_disconnect", {EncodableValue(local)}), EncodableValue(true));
  ASSERT_TRUE(QTest::qWaitFor([&] { return connectsOf(local, kDisconnect) == 1; }, 5000));
  EXPECT_FALSE(write(local, "get_status.cgi?"));
  ASSERT_EQ(connect(local), kOnline);  // the client may connect again
  EXPECT_TRUE(write(local, "get_status.cgi?"));
}

TEST_F(P2pBridgeTest, WhatCameBeforeASessionEndIsDeliveredBeforeItsDisconnect) {
  const int64_t handle = create("CAM1");
  ASSERT_EQ(connect(handle), kOnline);
  ASSERT_TRUE(QTest::qWaitFor([&] { return connectsOf(handle, kOnline) == 1; }, 5000));
  order_.clear();
  // Both at once, before the UI thread had a turn for the pushed message.
  ASSERT_TRUE(
      camsim_->control({{"cmd", "push"}, {"device", "CAM1"}, {"reply_id", 29184}, {"values", {{"alarm_type", 1}}}}));
  ASSERT_TRUE(camsim_->control({{"cmd", "close_sessions"}, {"device", "CAM1"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return connectsOf(handle, kDisconnect) == 1; }, 20000));
  QTest::qWait(100);
  EXPECT_EQ(order_, (std::vector<std::string>{"event", "disconnect"}));
  ASSERT_EQ(commands_.size(), 1u);
  EXPECT_EQ(commands_[0].a, 29184);
}

TEST_F(P2pBridgeTest, NothingNamesADestroyedHandle) {
  const int64_t handle = create("CAM1");
  ASSERT_EQ(connect(handle), kOnline);
  ASSERT_TRUE(QTest::qWaitFor([&] { return connectsOf(handle, kOnline) == 1; }, 5000));
  call("client_destroy", {EncodableValue(handle)});
  camsim_->control({{"cmd", "push"}, {"device", "CAM1"}, {"reply_id", 29184}, {"values", {{"alarm_type", 1}}}});
  QTest::qWait(300);
  EXPECT_EQ(connects_.size(), 1u);
  EXPECT_TRUE(commands_.empty());
  EXPECT_FALSE(write(handle, "get_status.cgi?"));
}

}  // namespace
