// The P2P link layer and the handle-request queue against a scripted plugin, with the
// waits on a fake clock.
#include "device/p2p_device/p2p_connect.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <gtest/gtest.h>

#include "core/fake_clock.h"
#include "device/camera_device/camera_device.h"
#include "device/scoped_device_state.h"
#include "fake_p2p_plugin.h"
#include "platform/platform_messenger.h"

using namespace std::chrono_literals;

namespace device {
namespace p2p_connect_test {

using engine::EncodableList;
using engine::EncodableValue;
using testing::FakeP2PPlugin;
using testing::spinUntil;

// Given to the sessions and expected back as the first argument of the plugin's connect call.
constexpr int64_t kHandle = 7;

// Each test makes its own sessions, since the form of the id and the presence of a handle decide
// what the link does.
class P2PConnectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a listening plugin the calls under test would have no one to record or answer them.
    ASSERT_TRUE(spinUntil([&] { return plugin_.listening(); }));
  }

  // A session with a handle and a known service parameter (its first handle request
  // finds the handle and makes none).
  std::shared_ptr<CameraDevice> session(const std::string& id = "CAMC1") {
    // The id doubles as the second argument, as no test here depends on that one being different.
    auto device = CameraDevice::create(id, id, "pw", "C1", "1.0");
    device->setClientPtr(kHandle);
    sessions_.push_back(device);
    return device;
  }

  template <typename T>
  std::shared_ptr<std::optional<T>> start(QCoro::Task<T>&& task) {
    // Held by the test and the continuation together, so a late result never writes to a dead
    // object.
    auto slot = std::make_shared<std::optional<T>>();
    std::move(task).then([slot](T value) { *slot = std::move(value); });
    return slot;
  }

  // A fixed starting time makes the ages computed from it exact and repeatable.
  core::FakeClock clock_{QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC)};
  core::ScopedClock installed_{clock_};
  engine::Engine engine_;
  FakeP2PPlugin plugin_{engine_};
  testsupport::ScopedP2PWorld p2p_{engine_};  // ends the sessions, the P2P API and the messenger
  // Declared last and so destroyed first: the test's references are gone by the time p2p_ ends the
  // sessions.
  std::vector<std::shared_ptr<CameraDevice>> sessions_;
};

TEST_F(P2PConnectTest, AttemptsThatNeverAnswerEndInTimeoutAfterTwentySecondsEach) {
  plugin_.holdAnswers("client_connect");
  auto device = session();
  auto& link = device->p2pConnect();
  // Two attempts are allowed, each with 20 s to answer, so the whole call should end at 40 s.
  auto result = start(link._beginConnect(kHandle, "127.0.0.1:1", 2, 126, 0));
  ASSERT_TRUE(spinUntil([&] { return plugin_.callsOf("client_connect").size() == 1; }));
  EXPECT_EQ(link.p2pConnectState(), ClientConnectState::CONNECT_STATUS_CONNECTING);
  clock_.advance(20000ms);
  // The second attempt starts only when the first has used up its time, not alongside it.
  ASSERT_TRUE(spinUntil([&] { return plugin_.callsOf("client_connect").size() == 2; }));
  // At 39999 ms the second attempt has 1 ms left. Events are processed so that a result arriving
  // too early would show.
  clock_.advance(19999ms);
  QCoreApplication::processEvents();
  EXPECT_FALSE(result->has_value());
  clock_.advance(1ms);
  ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
  EXPECT_EQ(**result, ClientConnectState::CONNECT_STATUS_CONNECT_TIMEOUT);
  // Mode and P2P type reach the plugin as they were given.
  EXPECT_EQ(plugin_.callsOf("client_connect")[0].arguments,
            EncodableValue(EncodableList{EncodableValue(kHandle), EncodableValue(true), EncodableValue("127.0.0.1:1"),
                                         EncodableValue(int32_t{126}), EncodableValue(int32_t{0})}));
}

TEST_F(P2PConnectTest, AFailedAttemptEndsTheAttemptsAtOnce) {
  plugin_.setScript([](const testing::RecordedCall& call) -> FakeP2PPlugin::Answer {
    // The state comes back as an int32 number, which the link turns into its own enum value.
    if (call.method == "client_connect") return {EncodableValue(int32_t{4}), {}};  // CONNECT_FAILED
    return {EncodableValue(), {}};
  });
  auto device = session();
  // Three attempts are allowed, but only silence uses up the next one. An answer that says failed
  // is final, so a single call is recorded.
  auto result = start(device->p2pConnect()._beginConnect(kHandle, "p", 3, 126, 0));
  ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
  EXPECT_EQ(**result, ClientConnectState::CONNECT_STATUS_CONNECT_FAILED);
  EXPECT_EQ(plugin_.callsOf("client_connect").size(), 1u);
}

TEST_F(P2PConnectTest, ASecondConnectWhileConnectingSendsNothing) {
  plugin_.holdAnswers("client_connect");
  auto device = session("CAMG1");
  auto& link = device->p2pConnect();
  // Set by hand to stand for an attempt already under way, without having to start one.
  link.setP2PConnectState(ClientConnectState::CONNECT_STATUS_CONNECTING);
  auto second = start(link.p2pConnect(126, 0));
  // Checked without spinning: the second call must answer straight away with the current state.
  ASSERT_TRUE(second->has_value());
  EXPECT_EQ(**second, ClientConnectState::CONNECT_STATUS_CONNECTING);
  EXPECT_TRUE(plugin_.callsOf("client_connect").empty());
}

TEST_F(P2PConnectTest, NoServiceParameterIsAnInvalidClient) {
  auto device = CameraDevice::create("CAMN1", "n", "pw", "C1", "1.0");  // its handle request makes none
  sessions_.push_back(device);
  plugin_.setScript([](const testing::RecordedCall& call) -> FakeP2PPlugin::Answer {
    // A null answer stands for a plugin that could make no client, so the session still has no
    // handle after asking for one.
    if (call.method == "client_create") return {EncodableValue(), {}};  // no handle
    return {EncodableValue(), {}};
  });
  auto result = start(device->p2pConnect().p2pConnect(126, 0));
  ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
  EXPECT_EQ(**result, ClientConnectState::CONNECT_STATUS_INVALID_CLIENT);
  // The failure is both returned and stored as the link's state, so later readers of the state see
  // it too.
  EXPECT_EQ(device->p2pConnect().p2pConnectState(), ClientConnectState::CONNECT_STATUS_INVALID_CLIENT);
  EXPECT_TRUE(plugin_.callsOf("client_connect").empty());
}

TEST_F(P2PConnectTest, LastContactBecomesAnAgeInModeOne) {
  // The clock counts milliseconds, while the plugin's last contact is in seconds.
  const int64_t now = clock_.nowMsSinceEpoch() / 1000;
  plugin_.setScript([now](const testing::RecordedCall& call) -> FakeP2PPlugin::Answer {
    if (call.method == "client_connect") return {EncodableValue(now - 360), {}};
    return {EncodableValue(), {}};
  });
  auto device = session();
  auto& link = device->p2pConnect();
  auto age = start(link.connectByTime(kHandle, 1));
  ASSERT_TRUE(spinUntil([&] { return age->has_value(); }));
  // Mode 1 subtracts the answer from the current time: now - (now - 360) gives 360. Mode 0 below
  // returns the answer itself.
  EXPECT_EQ(**age, 360);
  auto raw = start(link.connectByTime(kHandle, 0));
  ASSERT_TRUE(spinUntil([&] { return raw->has_value(); }));
  EXPECT_EQ(**raw, now - 360);

  plugin_.holdAnswers("client_connect");
  auto silent = start(link.connectByTime(kHandle, 1));
  // The third call, after the two answered ones. Waiting for it makes sure the time-out is already
  // running when the clock moves.
  ASSERT_TRUE(spinUntil([&] { return plugin_.callsOf("client_connect").size() == 3; }));
  clock_.advance(10000ms);
  ASSERT_TRUE(spinUntil([&] { return silent->has_value(); }));
  // Silence for 10 s gives -3, a negative value that cannot be taken for an age or a time.
  EXPECT_EQ(**silent, -3);
}

TEST_F(P2PConnectTest, DisconnectOfAChannelSessionCallsNothing) {
  // The "_3" ending marks a channel of an NVR, which has no link of its own to close even though a
  // handle was set.
  auto channel = session("NVR1_3");
  auto answer = start(channel->p2pConnect().disconnect());
  ASSERT_TRUE(spinUntil([&] { return answer->has_value(); }));
  EXPECT_FALSE(**answer);
  EXPECT_TRUE(plugin_.calls().empty());
}

TEST_F(P2PConnectTest, HandleRequestsDuringCreationShareOneHandle) {
  plugin_.holdAnswers("client_create");
  auto device = CameraDevice::create("CAMQ1", "q", "pw", "C1", "1.0");
  sessions_.push_back(device);
  // Both requests are made while no handle exists, and the creation is held so that the second one
  // arrives in the middle of it.
  auto first = start(device->getClientPtr());
  auto second = start(device->getClientPtr());
  ASSERT_TRUE(spinUntil([&] { return plugin_.callsOf("client_create").size() == 1; }));
  // One answer must serve both requests. A second creation would leave one of them waiting, or
  // give the session two clients.
  plugin_.answerHeld(EncodableValue(int64_t{kHandle}));
  ASSERT_TRUE(spinUntil([&] { return first->has_value() && second->has_value(); }));
  EXPECT_EQ(**first, kHandle);
  EXPECT_EQ(**second, kHandle);
  EXPECT_EQ(plugin_.callsOf("client_create").size(), 1u);
  // The step that follows creation also runs once, not once per request.
  ASSERT_EQ(plugin_.callsOf("client_setvuid").size(), 1u);
  EXPECT_EQ(plugin_.callsOf("client_create")[0].arguments,
            EncodableValue(EncodableList{EncodableValue("CAMQ1"), EncodableValue()}));

  // An NVR channel has no client: answered at once with none.
  auto channel = CameraDevice::create("NVR1_2", "c", "pw", "C1", "1.0");
  sessions_.push_back(channel);
  auto none = start(channel->getClientPtr());
  ASSERT_TRUE(spinUntil([&] { return none->has_value(); }));
  // The result is an optional inside the slot's optional: the first star reaches the slot, the
  // second the answer, and an empty answer means no handle.
  EXPECT_FALSE(**none);
}

}  // namespace p2p_connect_test
}  // namespace device
