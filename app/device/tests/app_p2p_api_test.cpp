#include "device/app_p2p_api/app_p2p_api.h"

#include <QCoroTask>
#include <gtest/gtest.h>

#include "fake_p2p_plugin.h"
#include "reply_bytes.h"

namespace device {
namespace {

using engine::EncodableList;
using engine::EncodableValue;
using testing::FakeP2PPlugin;
using testing::spinUntil;

struct Received {
  int64_t handle;
  int cmd;
  std::vector<uint8_t> data;
};

class AppP2PApiTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(spinUntil([&] { return plugin_.listening(); })); }

  template <typename T>
  T await(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
  }

  void listen(int64_t handle) {
    api_.setCommandListener(handle, [this, handle](int cmd, const std::vector<uint8_t>& data) {
      received_.push_back({handle, cmd, data});
    });
  }

  engine::Engine engine_;
  FakeP2PPlugin plugin_{engine_};
  AppP2PApi api_{engine_.app_messenger()};
  std::vector<Received> received_;
};

TEST_F(AppP2PApiTest, GuardsNeverReachThePlugin) {
  EXPECT_EQ(*await(api_.clientConnect(0, "init", 0, 0)).value, ClientConnectState::CONNECT_STATUS_INVALID_CLIENT);
  EXPECT_EQ(*await(api_.clientConnect(std::nullopt, "init", 0, 0)).value,
            ClientConnectState::CONNECT_STATUS_INVALID_CLIENT);
  EXPECT_EQ(*await(api_.clientCheckTimeout(0, "init", 1)).value, std::nullopt);
  EXPECT_FALSE(*await(api_.clientLogin(5, "admin", "")).value);
  EXPECT_FALSE(*await(api_.clientLogin(5, "", "pw")).value);
  EXPECT_FALSE(*await(api_.clientWriteCgi(5, "", 5)).value);
  EXPECT_FALSE(*await(api_.clientWriteCgiNVR(0, "{}", 5)).value);
  EXPECT_EQ(*await(api_.clientGetDevInfo(0, "id", "init")).value, ClientWakeupState::WAKEUP_STATUS_NONE);
  EXPECT_EQ(*await(api_.clientSetVuid(0, "v")).value, false);
  EXPECT_EQ(*await(api_.clientChangeId(0, "d")).value, false);
  EXPECT_FALSE(await(api_.clientDisconnect(0)));
  EXPECT_TRUE(await(api_.clientConnectBreak(0)).ok());
  EXPECT_TRUE(await(api_.clientDestroy(std::nullopt)).ok());
  EXPECT_TRUE(plugin_.calls().empty());
}

TEST_F(AppP2PApiTest, ArgumentListsAndAnswers) {
  plugin_.setScript([](const testing::RecordedCall& call) -> FakeP2PPlugin::Answer {
    if (call.method == "client_create") return {EncodableValue(int64_t{1} << 40), {}};
    if (call.method == "client_connect") {
      const auto& args = std::get<EncodableList>(call.arguments);
      return {args[3] == EncodableValue(int32_t{121}) ? EncodableValue() : EncodableValue(int32_t{3}), {}};
    }
    if (call.method == "client_dev_info") return {EncodableValue(int32_t{1}), {}};
    return {EncodableValue(true), {}};
  });
  const int64_t handle = int64_t{1} << 40;
  EXPECT_EQ(*await(api_.clientCreate("ABCD123456XYZ", std::nullopt)).value, handle);
  EXPECT_EQ(*await(api_.clientConnect(handle, "127.0.0.1:1", 63, 1)).value, ClientConnectState::CONNECT_STATUS_ONLINE);
  EXPECT_EQ(*await(api_.clientCheckTimeout(handle, "127.0.0.1:1", 1)).value, -1);  // absent answer
  EXPECT_EQ(*await(api_.clientGetDevInfo(handle, "ABCD123456XYZ", "p")).value, ClientWakeupState::WAKEUP_STATUS_SLEEP);
  EXPECT_TRUE(*await(api_.clientWriteCgi(handle, "get_status.cgi?", 5)).value);

  const auto& calls = plugin_.calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].arguments, EncodableValue(EncodableList{EncodableValue("ABCD123456XYZ"), EncodableValue()}));
  EXPECT_EQ(calls[1].arguments,
            EncodableValue(EncodableList{EncodableValue(handle), EncodableValue(true), EncodableValue("127.0.0.1:1"),
                                         EncodableValue(int32_t{63}), EncodableValue(int32_t{1})}));
  EXPECT_EQ(calls[2].method, "client_connect");
  EXPECT_EQ(calls[2].arguments,
            EncodableValue(EncodableList{EncodableValue(handle), EncodableValue(true), EncodableValue("127.0.0.1:1"),
                                         EncodableValue(int32_t{121}), EncodableValue(int32_t{1})}));
  EXPECT_EQ(calls[4].method, "client_write_cig");
  EXPECT_EQ(calls[4].arguments, EncodableValue(EncodableList{EncodableValue(handle), EncodableValue("get_status.cgi?"),
                                                             EncodableValue(int32_t{5})}));
}

TEST_F(AppP2PApiTest, ErrorsAndAbsentAnswers) {
  plugin_.setScript([](const testing::RecordedCall& call) -> FakeP2PPlugin::Answer {
    if (call.method == "client_login" || call.method == "client_disconnect") return {EncodableValue(), "E"};
    return {EncodableValue(), {}};
  });
  EXPECT_EQ(await(api_.clientLogin(9, "admin", "pw")).errorCode, "E");
  EXPECT_FALSE(await(api_.clientDisconnect(9)));        // any error gives false
  EXPECT_FALSE(await(api_.clientWriteCgi(9, "a", 5)).ok());  // a boolean was expected
  EXPECT_FALSE(await(api_.clientConnect(9, "", 0, 0)).ok());
  EXPECT_EQ(*await(api_.clientGetDevInfo(9, "d", "p")).value, ClientWakeupState::WAKEUP_STATUS_NONE);
  EXPECT_EQ(*await(api_.clientCreate("d", "d2")).value, std::nullopt);
  EXPECT_EQ(*await(api_.clientSetVuid(9, "v")).value, std::nullopt);
}

TEST_F(AppP2PApiTest, EventsReachTheListenerOfTheirHandle) {
  std::vector<ClientConnectState> states;
  api_.setConnectListener(4, [&](ClientConnectState s) { states.push_back(s); });
  listen(4);
  plugin_.sendConnect(4, 3);
  plugin_.sendConnect(5, 5);  // no listener: dropped
  plugin_.sendCommandText(4, 0x6001, "result=0;");
  plugin_.sendCommandText(5, 0x6001, "lost");
  ASSERT_TRUE(spinUntil([&] { return !received_.empty() && !states.empty(); }));
  testing::spin();
  EXPECT_EQ(states, std::vector<ClientConnectState>{ClientConnectState::CONNECT_STATUS_ONLINE});
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_[0].cmd, 0x6001);
  EXPECT_EQ(std::string(received_[0].data.begin(), received_[0].data.end()), "result=0;");
}

TEST_F(AppP2PApiTest, InterleavedFragmentsOfTwoHandlesAreNotMixed) {
  listen(1);
  listen(2);
  plugin_.sendCommand(1, FragmentAssembler::kFragmentReplyId, fragment(2, 1, "one-a;"));
  plugin_.sendCommand(2, FragmentAssembler::kFragmentReplyId, fragment(3, 1, "two-a;"));
  plugin_.sendCommandText(2, 0x6002, "result=0;");  // a whole reply between fragments
  plugin_.sendCommand(2, FragmentAssembler::kFragmentReplyId, fragment(3, 2, "two-b;"));
  plugin_.sendCommand(1, FragmentAssembler::kFragmentReplyId, fragment(2, 2, "one-b;"));
  plugin_.sendCommand(2, FragmentAssembler::kFragmentReplyId, fragment(3, 4, "ignored;"));
  plugin_.sendCommand(2, FragmentAssembler::kFragmentReplyId, fragment(3, 3, "two-c;"));
  ASSERT_TRUE(spinUntil([&] { return received_.size() == 3; }));
  EXPECT_EQ(received_[0].cmd, 0x6002);
  // A whole reply goes on as the command its first head names, without that head.
  EXPECT_EQ(received_[1].handle, 1);
  EXPECT_EQ(received_[1].cmd, 0xAA);
  EXPECT_EQ(std::string(received_[1].data.begin(), received_[1].data.end()), "one-a;one-b;");
  EXPECT_EQ(received_[2].handle, 2);
  EXPECT_EQ(received_[2].cmd, 0xAA);
  EXPECT_EQ(std::string(received_[2].data.begin(), received_[2].data.end()), "two-a;two-b;two-c;");
}

TEST_F(AppP2PApiTest, DestroyRemovesBothListenersFirst) {
  std::vector<ClientConnectState> states;
  api_.setConnectListener(3, [&](ClientConnectState s) { states.push_back(s); });
  listen(3);
  plugin_.holdAnswers("client_destroy");
  auto destroyed = api_.clientDestroy(3);
  plugin_.sendCommandText(3, 0x6001, "late");
  plugin_.sendConnect(3, 5);
  ASSERT_TRUE(spinUntil([&] { return plugin_.callsOf("client_destroy").size() == 1; }));
  testing::spin();
  plugin_.answerHeld(EncodableValue());
  EXPECT_TRUE(QCoro::waitFor(std::move(destroyed)).ok());
  EXPECT_TRUE(received_.empty());
  EXPECT_TRUE(states.empty());
}

TEST_F(AppP2PApiTest, MalformedEventsAreDropped) {
  listen(1);
  api_.onCommandEvent(EncodableValue());
  api_.onCommandEvent(EncodableValue(EncodableList{EncodableValue(int64_t{1}), EncodableValue("x"), EncodableValue()}));
  api_.onCommandEvent(EncodableValue(EncodableList{EncodableValue(int64_t{1}), EncodableValue(int32_t{1})}));
  api_.onConnectEvent(EncodableValue(EncodableList{EncodableValue(int64_t{1}), EncodableValue(int32_t{12})}));
  EXPECT_TRUE(received_.empty());
  // A 32-bit handle is read like a 64-bit one.
  api_.onCommandEvent(EncodableValue(EncodableList{EncodableValue(int32_t{1}), EncodableValue(int32_t{0x6001}),
                                                   EncodableValue(std::vector<uint8_t>{'a'})}));
  EXPECT_EQ(received_.size(), 1u);
}

}  // namespace
}  // namespace device
