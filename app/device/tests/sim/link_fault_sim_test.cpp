// Sessions against camsim's link faults: a link that stalls (connections open, nothing
// answered) is found dead by the liveness question and taken down, a connect while the
// device stalls or is off the link ends within its times instead of waiting for it, and
// once the device is back the next connect logs in; the same for an NVR. The times of
// the client's link durations and the bridge are scaled down; what each attempt waited is
// measured against them.
#include <chrono>
#include <optional>

#include "connect_fixture.h"
#include "device/commands/status_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "shortened_durations.h"

namespace device::connect_test {
namespace {

using S = CameraConnectState;
using C = ClientConnectState;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

class LinkFaultSimTest : public ConnectFixture {
 protected:
  static void SetUpTestSuite() {
    startCamsim(nlohmann::json::parse(R"({"devices": [
      {"id": "LINK1", "password": "pw"},
      {"id": "LINK2", "password": "pw"},
      {"id": "LINKN", "kind": "nvr", "password": "npw", "channel_count": 2}
    ]})"));
  }
  static void TearDownTestSuite() { stopCamsim(); }

  void SetUp() override {
    ConnectFixture::SetUp();
    ClientIdentitySettings::current().initStrings["LINK"] = camsim_->initString();
    // The bridge gives up on a session request that gets no answer after 600 ms.
    times_.emplace(nlohmann::json{{"linkLivenessAnswerMs", 1000},
                                  {"linkAttemptMs", 2000},
                                  {"linkWaitMs", 1000},
                                  {"p2pConnectTimeoutMs", 600}});
  }
  void TearDown() override {
    // A fault a failed case left behind would hold the next case's devices.
    (void)camsim_->control({{"cmd", "stall_link"}, {"device", "*"}, {"state", "resume"}});
    for (const char* id : {"LINK1", "LINK2", "LINKN"})
      (void)camsim_->control({{"cmd", "stall_link"}, {"device", id}, {"state", "resume"}});
    times_.reset();
    ConnectFixture::TearDown();
  }

  bool fault(const nlohmann::json& command) { return camsim_->control(command); }
  bool waitBack(const std::string& device) {
    return camsim_->waitForLog(
        [&](const nlohmann::json& e) {
          return e.value("event", "") == "link_fault" && e.value("device", "") == device &&
                 e.value("fault", "") == "back";
        },
        10s);
  }
  // Runs the operation and reports how long it waited.
  template <typename T>
  std::pair<std::optional<T>, std::chrono::milliseconds> timed(QCoro::Task<T>&& task) {
    const auto start = SteadyClock::now();
    auto answer = await(std::move(task), 60s);
    return {answer, std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start)};
  }

  std::optional<testsupport::ShortenedDurations> times_;
};

// The longest a whole camera connect may take while its device does not answer: four
// rounds of one attempt each, the offline check of round 1 and the network probe,
// with room for a loaded machine.
constexpr auto kLongestCameraConnect = 15s;

TEST_F(LinkFaultSimTest, AStalledCameraIsFoundDeadTakenDownAndLogsInAgainOnceItGoesOn) {
  auto device = session("LINK1", "pw");
  ASSERT_EQ(connect(*device), S::connected);
  EXPECT_TRUE(await(device->answersOnItsLink()).value_or(false)) << "a live link answers";

  ASSERT_TRUE(fault({{"cmd", "stall_link"}, {"device", "LINK1"}, {"state", "stall"}}));
  const auto [alive, asked] = timed(device->answersOnItsLink());
  EXPECT_FALSE(alive.value_or(true)) << "no answer on a stalled link";
  EXPECT_LT(asked, 4s) << "the question waits the liveness time, not more";
  EXPECT_EQ(device->connectState(), S::connected) << "the connections are still open";
  EXPECT_EQ(await(device->connect()).value_or(S::none), S::connected) << "a connect cannot see it";

  ASSERT_TRUE(await(device->dropDeadLink()));
  EXPECT_EQ(device->connectState(), S::disconnect);
  EXPECT_NE(device->p2pConnect().p2pConnectState(), C::CONNECT_STATUS_ONLINE);
  const auto [during, waited] = timed(device->connect());
  ASSERT_TRUE(during);
  EXPECT_NE(*during, S::connected);
  EXPECT_NE(*during, S::connecting) << "the connect ends with its own verdict";
  EXPECT_NE(device->connectState(), S::connecting);
  EXPECT_LT(waited, kLongestCameraConnect) << "each round gave up after its time";

  ASSERT_TRUE(fault({{"cmd", "stall_link"}, {"device", "LINK1"}, {"state", "resume"}}));
  const auto [after, took] = timed(device->connect());
  EXPECT_EQ(after, S::connected);
  EXPECT_LT(took, 5s);
  EXPECT_TRUE(await(device->answersOnItsLink()).value_or(false));
}

// The stall starts before the connect: the session request the connect sends goes
// unanswered. Once the link goes on, the connect that is running logs in, soon after,
// instead of waiting out its rounds.
TEST_F(LinkFaultSimTest, AConnectStartedDuringAStallLogsInSoonAfterTheLinkGoesOn) {
  auto device = session("LINK1", "pw");
  ASSERT_EQ(connect(*device), S::connected);
  ASSERT_TRUE(fault({{"cmd", "stall_link"}, {"device", "LINK1"}, {"state", "stall"}}));
  ASSERT_TRUE(await(device->dropDeadLink()));

  // A session request waits up to 4 s: a connect that took no answer on the return
  // would wait that out before its next round.
  testsupport::ShortenedDurations longRequest(nlohmann::json{{"p2pConnectTimeoutMs", 4000}, {"linkAttemptMs", 5000}});
  auto connecting = device->connect();
  QTest::qWait(1500);  // into the first round's request, unanswered
  ASSERT_TRUE(fault({{"cmd", "stall_link"}, {"device", "LINK1"}, {"state", "resume"}}));
  const auto [after, took] = timed(std::move(connecting));
  EXPECT_EQ(after, S::connected);
  EXPECT_LT(took, 1000ms) << "the running connect took the answer";
}

// A status query asked on the stalled link still waits for its reply when the next
// session opens: the new session's login answer, a status reply too, is the login's.
TEST_F(LinkFaultSimTest, AQueryLeftOnADeadLinkDoesNotTakeTheNextSessionsLoginAnswer) {
  auto device = session("LINK1", "pw");
  ASSERT_EQ(connect(*device), S::connected);
  ASSERT_TRUE(fault({{"cmd", "stall_link"}, {"device", "LINK1"}, {"state", "stall"}}));
  auto asking = device->layer<StatusCommand>()->getStatus(false);
  QTest::qWait(300);  // written on the held session, its reply wait running
  ASSERT_TRUE(await(device->dropDeadLink()));
  ASSERT_TRUE(fault({{"cmd", "stall_link"}, {"device", "LINK1"}, {"state", "resume"}}));
  const auto [after, took] = timed(device->connect());
  EXPECT_EQ(after, S::connected);
  EXPECT_LT(took, 5s) << "the login waited for an answer an old wait took";
  EXPECT_TRUE(await(std::move(asking)).has_value()) << "the old query ended";
}

TEST_F(LinkFaultSimTest, ACameraOffTheLinkDropsItsSessionAndIsRefusedUntilItIsBack) {
  auto device = session("LINK2", "pw");
  auto other = session("LINK1", "pw");
  ASSERT_EQ(connect(*device), S::connected);
  ASSERT_EQ(connect(*other), S::connected);
  ASSERT_TRUE(fault({{"cmd", "drop_link"}, {"device", "LINK2"}, {"ms", 2500}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return device->connectState() == S::disconnect; }, 5000))
      << "the closed session is seen at once";
  const auto [during, waited] = timed(device->connect());
  EXPECT_NE(during, S::connected);
  EXPECT_LT(waited, kLongestCameraConnect);
  EXPECT_TRUE(await(other->answersOnItsLink()).value_or(false)) << "the other camera is not touched";

  ASSERT_TRUE(waitBack("LINK2"));
  EXPECT_EQ(connect(*device), S::connected) << "back: it logs in";
}

TEST_F(LinkFaultSimTest, AStalledNvrMissesItsHeartIsTakenDownAndConnectsAgain) {
  auto nvr = session("LINKN", "npw", "NVR");
  ASSERT_EQ(await(nvr->connectNVRDevice()).value_or(S::none), S::connected);
  EXPECT_TRUE(await(nvr->answersOnItsLink()).value_or(false));

  ASSERT_TRUE(fault({{"cmd", "stall_link"}, {"device", "*"}, {"state", "stall"}}));
  EXPECT_FALSE(await(nvr->answersOnItsLink()).value_or(true)) << "the heart is not answered";
  ASSERT_TRUE(await(nvr->dropDeadLink()));
  EXPECT_EQ(nvr->connectState(), S::disconnect);
  const auto [during, waited] = timed(nvr->connectNVRDevice());
  EXPECT_NE(during, S::connected);
  EXPECT_LT(waited, kLongestCameraConnect) << "two attempt pairs, each at most its time";

  ASSERT_TRUE(fault({{"cmd", "stall_link"}, {"device", "*"}, {"state", "resume"}}));
  EXPECT_EQ(await(nvr->connectNVRDevice()).value_or(S::none), S::connected);
  EXPECT_TRUE(await(nvr->answersOnItsLink()).value_or(false));
}

}  // namespace
}  // namespace device::connect_test
