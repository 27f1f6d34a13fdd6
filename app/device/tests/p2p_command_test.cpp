/*
 * Runs one camera session's command channel against a scripted plugin, from a text being written
 * to a reply completing the wait that asked for it. The fixture brings the session online and
 * installs the command listener, so a test can then write, register waits and feed replies in the
 * order it wants to examine. Tasks are started without blocking, and their results land in slots
 * that stay empty while the task runs. Two things move them on: spinning delivers plugin calls and
 * replies, and advancing the fake clock makes time-outs fall due. The number of pending waits
 * shows whether a finished or withdrawn wait left anything behind.
 */
#include "device/p2p_device/p2p_command.h"

#include <QCoroTask>
#include <gtest/gtest.h>

#include "core/fake_clock.h"
#include "device/camera_device/camera_device.h"
#include "device/global_data.h"
#include "device/p2p_device/p2p_connect.h"
#include "device/scoped_device_state.h"
#include "fake_p2p_plugin.h"
#include "platform/platform_messenger.h"
#include "reply_bytes.h"

namespace device {
namespace {

using namespace std::chrono_literals;

using engine::EncodableList;
using engine::EncodableValue;
using testing::FakeP2PPlugin;
using testing::spinUntil;

// SetUp gives this handle to the device and reply() sends under it, so a scripted reply belongs to
// the fixture's session.
constexpr int64_t kHandle = 7;

// The id is captured by value because the filter is kept with its wait and runs long after this
// call has returned.
ReplyFilter idIs(int cmd) {
  return [cmd](int id, const std::vector<uint8_t>&) { return id == cmd; };
}

// The text argument of a recorded write.
std::string writtenText(const testing::RecordedCall& call) {
  // std::get throws if the arguments are not a list or the second one is not a string, so a change
  // in the argument layout fails the test loudly.
  return std::get<std::string>(std::get<EncodableList>(call.arguments)[1]);
}

class P2PCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Replies go through the plugin, so nothing can be delivered until its side is listening.
    ASSERT_TRUE(spinUntil([&] { return plugin_.listening(); }));
    device_ = CameraDevice::create("DEVA1234567XYZ", "cam", "pw", "C1", "1.0");
    device_->setClientPtr(kHandle);
    // Writes depend on both the link state and the camera state. WriteGate below turns each one
    // off in turn.
    device_->p2pConnect().setP2PConnectState(ClientConnectState::CONNECT_STATUS_ONLINE);
    device_->setConnectState(CameraConnectState::connected);
    // Waited for to the end, because a reply sent before the listener is in place would not reach
    // the session.
    QCoro::waitFor(command().setCommandListener());
  }
  // GlobalData is a singleton that outlives the fixture. An entry left by a test that stopped at a
  // failed assertion would redirect the writes of the next one.
  void TearDown() override { GlobalData::instance().nvrCurrentData.clear(); }

  P2PCommand& command() { return device_->p2pCommand(); }

  // Starts a task and keeps its result when it completes.
  template <typename T>
  std::shared_ptr<std::optional<T>> start(QCoro::Task<T>&& task) {
    // The slot is shared with the continuation, so a task that completes after the caller has let
    // go still writes to live memory. An empty optional means the task is still running.
    auto slot = std::make_shared<std::optional<T>>();
    std::move(task).then([slot](T value) { *slot = std::move(value); });
    return slot;
  }

  void reply(int cmd, std::string_view text) { plugin_.sendCommandText(kHandle, cmd, std::string(text)); }

  // A write without a client handle makes one first, and this device's virtual id
  // asks the client-id service for its client id. Only that request's own time-out,
  // on this clock, ends it when no answer comes, so the clock runs while it waits.
  std::optional<bool> writeWhileTheClockRuns(QCoro::Task<bool>&& task) {
    auto written = start(std::move(task));
    // Spinning comes before the advance so that work which is already finishable does not cost a
    // second. After 120 steps the result is nullopt, which equals neither true nor false and so
    // fails the caller's comparison.
    for (int second = 0; second < 120 && !written->has_value(); ++second) {
      testing::spin();
      if (!written->has_value()) clock_.advance(1s);
    }
    return *written;
  }

  // Members are destroyed in reverse order: the device reference goes first, then p2p_ ends the
  // sessions while the plugin, the engine and the clock their timers use still exist.
  core::FakeClock clock_;
  core::ScopedClock installed_{clock_};
  engine::Engine engine_;
  FakeP2PPlugin plugin_{engine_};
  testsupport::ScopedP2PWorld p2p_{engine_};  // ends the sessions, the P2P API and the messenger
  std::shared_ptr<CameraDevice> device_;
};

TEST_F(P2PCommandTest, WriteGate) {
  device_->setConnectState(CameraConnectState::logging);
  // With the default second argument a session that is still logging in may not write. Passing
  // false lifts only that condition, as the next write shows.
  EXPECT_FALSE(QCoro::waitFor(device_->writeCgi("get_status.cgi?")));
  EXPECT_TRUE(plugin_.calls().empty());
  EXPECT_TRUE(QCoro::waitFor(device_->writeCgi("get_status.cgi?", false)));
  EXPECT_EQ(plugin_.callsOf("client_write_cig").size(), 1u);

  device_->p2pConnect().setP2PConnectState(ClientConnectState::CONNECT_STATUS_DISCONNECT);
  // The link state is checked even with false: a disconnected link refuses the write.
  EXPECT_FALSE(QCoro::waitFor(device_->writeCgi("get_status.cgi?", false)));
  device_->p2pConnect().setP2PConnectState(ClientConnectState::CONNECT_STATUS_ONLINE);
  device_->setClientPtr(std::nullopt);
  EXPECT_EQ(writeWhileTheClockRuns(device_->writeCgi("get_status.cgi?", false)), false);
  // Still the one write from before, so neither the lost link nor the missing handle let a text
  // through.
  EXPECT_EQ(plugin_.callsOf("client_write_cig").size(), 1u);
}

TEST_F(P2PCommandTest, ChannelAddressing) {
  // One text, the channel state it is sent under, and the plugin method and exact text expected
  // from them.
  struct Case {
    const char* text;
    int current;  // nvrCurrentData entry, -2 for none
    const char* method;
    const char* written;
  };
  // In the first row the ending "#3" is cut off and becomes chn 3, with no current channel needed.
  // The second row has no ending and takes channel 2 from the current entry. A stored -1 and a
  // missing entry both send the text unwrapped.
  const Case cases[] = {
      {"snapshot.cgi?res=1&#3", -2, "client_write_cig_nvr", R"({"ipc_trans":{"chn":3,"data":"snapshot.cgi?res=1&"}})"},
      {"get_status.cgi?", 2, "client_write_cig_nvr", R"({"ipc_trans":{"chn":2,"data":"get_status.cgi?"}})"},
      {"get_status.cgi?", -1, "client_write_cig", "get_status.cgi?"},
      {"get_status.cgi?", -2, "client_write_cig", "get_status.cgi?"},
      {"set.cgi?name=ipc_trans&", -2, "client_write_cig", "set.cgi?name=ipc_trans&"},  // a value never picks the path
      {"set.cgi?pwd=a#b&", -2, "client_write_cig", "set.cgi?pwd=a#b&"},
  };
  for (const Case& c : cases) {
    // Each row starts without an entry, otherwise the channel of an earlier row would decide the
    // path of a later one.
    GlobalData::instance().nvrCurrentData.clear();
    if (c.current != -2) GlobalData::instance().nvrCurrentData[device_->id] = c.current;
    plugin_.clearCalls();
    EXPECT_TRUE(QCoro::waitFor(device_->writeCgi(c.text))) << c.text;
    // An assertion, not an expectation, because the next lines index the first call.
    ASSERT_EQ(plugin_.calls().size(), 1u) << c.text;
    EXPECT_EQ(plugin_.calls()[0].method, c.method) << c.text;
    EXPECT_EQ(writtenText(plugin_.calls()[0]), c.written) << c.text;
  }
}

TEST_F(P2PCommandTest, ARefusedWriteIsTriedOnceMore) {
  int writes = 0;
  int accepting = 2;  // the write that is accepted (0: none)
  plugin_.setScript([&](const testing::RecordedCall&) -> FakeP2PPlugin::Answer {
    // The counter rises before the comparison, so the first write is number 1. With accepting at 2
    // the answers are false, then true; with 0 no write ever matches.
    return {EncodableValue(++writes == accepting), {}};
  });
  EXPECT_TRUE(QCoro::waitFor(device_->writeCgi("a.cgi?")));
  EXPECT_EQ(writes, 2);
  writes = 0;
  accepting = 0;
  EXPECT_FALSE(QCoro::waitFor(device_->writeCgi("a.cgi?")));
  // Two and not more: after the second refusal the write gives up and reports false.
  EXPECT_EQ(writes, 2);
}

TEST_F(P2PCommandTest, RepliesGoToTheFirstAcceptingWait) {
  auto first = start(command().waitCommandResult(idIs(0x6001), 5s));
  auto second = start(command().waitCommandResult(idIs(0x6001), 5s));
  reply(0x6001, "result=0;");
  ASSERT_TRUE(spinUntil([&] { return first->has_value(); }));
  // One more round of events gives the second wait its chance to complete wrongly before the test
  // checks that it did not.
  testing::spin();
  EXPECT_TRUE((*first)->isSuccess);
  EXPECT_EQ((*first)->cmd, 0x6001);
  EXPECT_EQ((*first)->getMap().value("result"), "0");
  EXPECT_FALSE(second->has_value());
  // The wait still counted is the second one, left in place for the steps below.
  EXPECT_EQ(command().pendingWaits(), 1u);

  // A priority wait stands before the older one.
  auto urgent = start(command().waitCommandResult(idIs(0x6001), 5s, true));
  reply(0x6001, "result=1;");
  ASSERT_TRUE(spinUntil([&] { return urgent->has_value(); }));
  EXPECT_FALSE(second->has_value());

  // 0x6002 completes every accepting wait.
  auto params = start(command().waitCommandResult(idIs(0x6002), 5s));
  // This filter accepts any id, so together with the wait before it two waits accept the same
  // reply.
  auto any = start(command().waitCommandResult([](int, const std::vector<uint8_t>&) { return true; }, 5s));
  reply(0x6002, "result=0;");
  ASSERT_TRUE(spinUntil([&] { return params->has_value() && any->has_value(); }));
  EXPECT_EQ((*any)->cmd, 0x6002);
  // Completing every accepting wait still respects the filters: this one wants 0x6001 and stays.
  EXPECT_FALSE(second->has_value());
  EXPECT_EQ(command().pendingWaits(), 1u);
}

TEST_F(P2PCommandTest, StandingHandlersSeeOnlyRepliesNoWaitTook) {
  std::vector<int> handled;
  command().addCallback(0x7200, [&](int cmd, const CommandResult& result) {
    EXPECT_TRUE(result.isSuccess);
    handled.push_back(cmd);
  });
  // The wait accepts the same id as the handler. It takes report 1 and is then gone, so report 2
  // falls through to the handler, and 0x6001 finds neither.
  auto taken = start(command().waitCommandResult(idIs(0x7200), 5s));
  reply(0x7200, "report=1;");
  reply(0x7200, "report=2;");
  reply(0x6001, "nobody=1;");
  ASSERT_TRUE(spinUntil([&] { return handled.size() == 1; }));
  testing::spin();
  EXPECT_EQ((*taken)->getMap().value("report"), "1");
  EXPECT_EQ(handled, std::vector<int>{0x7200});
  command().removeCallback(0x7200);
  reply(0x7200, "report=3;");
  // No condition to wait for here, since the expected outcome is that nothing happens.
  testing::spin();
  EXPECT_EQ(handled.size(), 1u);
}

TEST_F(P2PCommandTest, AnNvrReplyIsUnwrappedBeforeTheFilters) {
  std::vector<uint8_t> seen;
  auto result = start(command().waitCommandResult(
      [&](int cmd, const std::vector<uint8_t>& data) {
        // Keeps what the filter was given, to show below that it sees the inner data and not the
        // JSON around it.
        seen = data;
        return cmd == 0x6001;
      },
      5s));
  // The outer id is 0 and the real one is inside: 24577 is 0x6001. JSON unescaping turns \" into a
  // plain quote, and the map then drops the quotes around the value.
  reply(0, R"({"ipc_trans":{"cmd":24577,"chn":1,"data":"result=0;name=\"ch 1\";"}})");
  ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
  EXPECT_EQ((*result)->NvrChn, 1);
  EXPECT_EQ((*result)->getMap().value("name"), "ch 1");
  EXPECT_EQ(seen, bytes("result=0;name=\"ch 1\";"));
}

TEST_F(P2PCommandTest, AWaitWithoutReplyEndsAtItsTimeOut) {
  auto result = start(command().waitCommandResult(idIs(0x6001), 5s));
  // One millisecond short of the 5 s, so the next advance tests the exact boundary.
  clock_.advance(4999ms);
  EXPECT_FALSE(result->has_value());
  clock_.advance(1ms);
  ASSERT_TRUE(result->has_value());
  EXPECT_FALSE((*result)->isSuccess);
  // A timed-out result carries no trace of a command: id 0, no data and channel -1.
  EXPECT_EQ((*result)->cmd, 0);
  EXPECT_FALSE((*result)->data.has_value());
  EXPECT_EQ((*result)->NvrChn, -1);
  EXPECT_EQ(command().pendingWaits(), 0u);
  reply(0x6001, "late=1;");  // finds nobody
  testing::spin();
}

TEST_F(P2PCommandTest, WaitsOfDifferentLengthsEndEachAtItsOwnTime) {
  // The waits share the session's timer: a shorter wait that comes later, a reply to
  // the wait it was armed for, and a wait added while it runs each keep their own time.
  auto longer = start(command().waitCommandResult(idIs(0x6001), 8s));  // due at 8 s
  clock_.advance(1000ms);
  auto answered = start(command().waitCommandResult(idIs(0x6003), 1s));  // due at 2 s
  auto shorter = start(command().waitCommandResult(idIs(0x6002), 2s));   // due at 3 s
  reply(0x6003, "result=0;");
  ASSERT_TRUE(spinUntil([&] { return answered->has_value(); }));
  EXPECT_TRUE((*answered)->isSuccess);
  // The clock now stands at 2999 ms. It has passed the 2 s at which the answered wait was due, and
  // that must not end the others early.
  clock_.advance(1999ms);
  EXPECT_FALSE(shorter->has_value());
  clock_.advance(1ms);
  ASSERT_TRUE(shorter->has_value());
  EXPECT_FALSE((*shorter)->isSuccess);
  EXPECT_FALSE(longer->has_value());
  auto later = start(command().waitCommandResult(idIs(0x6004), 6s));  // due at 9 s
  // Now 7999 ms, one short of the longer wait's 8 s. The wait added at 3 s must not have pushed
  // that back.
  clock_.advance(4999ms);
  EXPECT_FALSE(longer->has_value());
  clock_.advance(1ms);
  ASSERT_TRUE(longer->has_value());
  EXPECT_FALSE((*longer)->isSuccess);
  EXPECT_FALSE(later->has_value());
  // Reaches 9000 ms, which is 3 s plus the 6 s of the last wait.
  clock_.advance(1000ms);
  ASSERT_TRUE(later->has_value());
  EXPECT_EQ(command().pendingWaits(), 0u);
}

TEST_F(P2PCommandTest, AReplyBeforeTheWritesAnswerStillReachesItsWait) {
  // The write stays unanswered until answerHeld, which lets the reply overtake it.
  plugin_.holdAnswers("client_write_cig");
  auto result = start(command().writeCgiAndWait("get_status.cgi?", idIs(0x6001)));
  // The text must have reached the plugin before the reply is sent, as it would with a real
  // camera.
  ASSERT_TRUE(spinUntil([&] { return plugin_.callsOf("client_write_cig").size() == 1; }));
  reply(0x6001, "result=0;");
  testing::spin();
  EXPECT_EQ(command().pendingWaits(), 0u);  // the reply already took the wait
  EXPECT_FALSE(result->has_value());        // the result follows the write's answer
  plugin_.answerHeld(EncodableValue(true));
  testing::spin();
  ASSERT_TRUE(result->has_value());
  EXPECT_TRUE((*result)->isSuccess);
  EXPECT_EQ(command().pendingWaits(), 0u);
}

TEST_F(P2PCommandTest, ARefusedWriteWithdrawsItsWait) {
  plugin_.setScript([](const testing::RecordedCall&) -> FakeP2PPlugin::Answer { return {EncodableValue(false), {}}; });
  // Both tries are refused, so no reply can be expected. The wait is removed at once instead of
  // running to its time-out, as the clock never moves here.
  const CommandResult result = QCoro::waitFor(command().writeCgiAndWait("get_status.cgi?", idIs(0x6001)));
  EXPECT_FALSE(result.isSuccess);
  EXPECT_EQ(command().pendingWaits(), 0u);

  // The second path to the same end: here the write is stopped before it reaches the plugin, and
  // the wait must still not remain.
  device_->setConnectState(CameraConnectState::timeout);  // the gate refuses without writing
  plugin_.clearCalls();
  EXPECT_FALSE(QCoro::waitFor(command().writeCgiAndWait("get_status.cgi?", idIs(0x6001))).isSuccess);
  EXPECT_TRUE(plugin_.calls().empty());
  EXPECT_EQ(command().pendingWaits(), 0u);
}

TEST_F(P2PCommandTest, AWaitRunsFromTheSendAndAnUnansweredWriteEndsAtItsDeadline) {
  plugin_.holdAnswers("client_write_cig");
  auto result = start(command().writeCgiAndWait("get_status.cgi?", idIs(0x6001), 5s));
  ASSERT_TRUE(spinUntil([&] { return plugin_.callsOf("client_write_cig").size() == 1; }));
  // The wait's 5 s count from the send and are over, but the result also needs the write's answer,
  // which is still held.
  clock_.advance(5000ms);
  EXPECT_EQ(command().pendingWaits(), 0u) << "the wait ended 5 s after the send";
  EXPECT_FALSE(result->has_value());
  // The write's channel call gives up 5 s after the plugin's own 5 s sending time-out;
  // the refused write is tried once more, with a deadline of its own.
  clock_.advance(5000ms);
  // Ten seconds after the first send, the call's own deadline has passed and the second try is on
  // its way.
  ASSERT_TRUE(spinUntil([&] { return plugin_.callsOf("client_write_cig").size() == 2; }));
  EXPECT_FALSE(result->has_value());
  // The second try gets the same 5 s plus 5 s, so the whole command fails 20 s after it began.
  clock_.advance(10000ms);
  ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
  EXPECT_FALSE((*result)->isSuccess);
  // Late answers of the plugin find nobody.
  plugin_.answerHeld(EncodableValue(true));
  testing::spin();
  EXPECT_EQ(command().pendingWaits(), 0u);
}

TEST_F(P2PCommandTest, PendingWaitsEndWhenTheSessionGoes) {
  auto result = start(command().waitCommandResult(idIs(0x6001), 5s));
  device_.reset();
  // Dropping the fixture's reference is not enough while the table can still hold the session. The
  // clock stands still, so it is the end of the session and not a time-out that completes the
  // wait.
  CameraDevice::clearSessionTable();
  ASSERT_TRUE(spinUntil([&] { return result->has_value(); }));
  EXPECT_FALSE((*result)->isSuccess);
}

}  // namespace
}  // namespace device
