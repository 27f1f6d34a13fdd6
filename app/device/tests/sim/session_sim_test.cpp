// The device road end to end: session, command transport and P2P binding of the app,
// the P2P bridge plugin, the P2P engine and camsim on loopback.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>
#include <nlohmann/json.hpp>

#include "await_task.h"
#include "camsim_fixture.h"
#include "camsim_suite.h"
#include "core/fake_clock.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/params_command.h"
#include "device/global_data.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "device/scoped_device_state.h"
#include "engine/engine.h"
#include "p2p_bridge/p2p_bridge_plugin_c_api.h"
#include "platform/platform_messenger.h"
#include "probe_figures.h"

namespace device {
namespace {

using namespace std::chrono_literals;

const char* kFixture = R"({"devices": [
  {"id": "CAMA1", "password": "secret1", "status": {"alias": "front door", "sys_ver": "1.2.3"}},
  {"id": "FULL1", "password": "pw", "current_users": 5, "max_users": 4},
  {"id": "OFF1", "password": "pw", "wake_state": "offline"},
  {"id": "FRAGA1", "password": "pw", "fragment_size": 40, "families": {"get_params.cgi": {"fragment": true}},
   "params": {"owner": "device A", "note": "the first device's long parameter list", "tz": -28800, "zone": "A-zone"}},
  {"id": "FRAGB1", "password": "pw", "fragment_size": 32, "families": {"get_params.cgi": {"fragment": true}},
   "params": {"owner": "device B", "note": "another long list of parameters of the second device", "tz": 3600}},
  {"id": "MUTE1", "password": "pw", "families": {"get_status.cgi": {"silent": true}}},
  {"id": "NVR1", "kind": "nvr", "password": "pw",
   "channels": [{"status": {"alias": "gate"}}, {"chn": 3, "status": {"alias": "yard"}}]}
]})";

ReplyFilter idIs(int cmd) {
  return [cmd](int id, const std::vector<uint8_t>&) { return id == cmd; };
}

class SessionSimTest : public testsupport::CamsimSuite {
 protected:
  static void SetUpTestSuite() { startCamsim(nlohmann::json::parse(kFixture)); }

  void SetUp() override {
    ASSERT_TRUE(camsim_);
    P2pBridgePluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("P2pBridgePluginCApi")->ref());
    p2p_.emplace(engine_);  // the P2P API listens once the plugin is there
    QTest::qWait(20);
  }
  void TearDown() override {
    GlobalData::instance().nvrCurrentData.clear();
    sessions_.clear();
    p2p_.reset();
  }

  // Runs a task to its end, giving up after 10 s.
  template <typename T>
  std::optional<T> await(QCoro::Task<T>&& task) {
    return testsupport::awaitTask(std::move(task));
  }

  bool await(QCoro::Task<void>&& task) {
    auto done = std::make_shared<bool>(false);
    std::move(task).then([done] { *done = true; });
    return QTest::qWaitFor([&] { return *done; }, 10000);
  }

  AppP2PApi& api() { return AppP2PApi::getInstance(); }

  // A session with a connected handle and its command listener; none when the
  // device cannot be reached.
  std::shared_ptr<CameraDevice> open(const std::string& id, const std::string& password, std::string model = "C1") {
    auto session = CameraDevice::create(id, id, password, std::move(model), "1.0");
    sessions_.push_back(session);
    const auto handle = await(api().clientCreate(id, std::nullopt));
    if (!handle || !handle->ok() || !*handle->value) return nullptr;
    session->setClientPtr(*handle->value);
    const auto state = await(api().clientConnect(*handle->value, camsim_->initString(), 0, 0));
    if (!state || !state->ok()) return nullptr;
    session->p2pConnect().setP2PConnectState(*state->value);
    if (*state->value != ClientConnectState::CONNECT_STATUS_ONLINE) return session;
    await(session->p2pCommand().setCommandListener());
    return session;
  }

  // The login reply: registered before the login goes out.
  CommandResult login(CameraDevice& session, const std::string& password) {
    auto handle = session.clientPtr();
    auto result = await(session.p2pCommand().sendAndWait(
        [handle, password]() -> QCoro::Task<bool> {
          const auto ok = co_await AppP2PApi::getInstance().clientLogin(handle, "admin&userId=7", password);
          co_return ok.ok() && *ok.value;
        },
        idIs(0x6001), 30s));
    return result.value_or(CommandResult::unsuccessful());
  }

  std::shared_ptr<CameraDevice> loggedIn(const std::string& id, const std::string& password, std::string model = "C1") {
    auto session = open(id, password, std::move(model));
    if (!session || !login(*session, password).isSuccess) return nullptr;
    session->setConnectState(CameraConnectState::connected);
    return session;
  }

  // Once the commands in flight are done (waitForLog does not run the event loop).
  bool logged(const std::string& device, const std::string& command, int channel = -1) {
    return camsim_->waitForLog([&](const nlohmann::json& e) {
      return e.value("device", "") == device && e.value("command", "") == command && e.value("channel", -2) == channel;
    });
  }

  engine::Engine engine_;
  std::optional<testsupport::ScopedP2PWorld> p2p_;
  std::vector<std::shared_ptr<CameraDevice>> sessions_;
};


TEST_F(SessionSimTest, StatusReplyArrivesAsACommandEventAndReadsAsAMap) {
  auto session = loggedIn("CAMA1", "secret1");
  ASSERT_TRUE(session);
  const ClientHandle handle = *session->clientPtr();

  // The raw event: [handle, 0x6001, bytes].
  std::vector<std::pair<int, std::vector<uint8_t>>> events;
  api().setCommandListener(handle, [&](int cmd, const std::vector<uint8_t>& data) { events.emplace_back(cmd, data); });
  ASSERT_TRUE(*await(session->writeCgi("get_status.cgi?")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !events.empty(); }, 5000));
  EXPECT_EQ(events[0].first, 0x6001);
  const ReplyMap map = CommandResult{true, events[0].first, events[0].second, -1}.getMap();
  EXPECT_EQ(map.value("result"), "0");
  EXPECT_EQ(map.value("alias"), "front door");
  EXPECT_EQ(map.value("sys_ver"), "1.2.3");

  // The same through the session's wait.
  await(session->p2pCommand().setCommandListener());
  const auto status = await(session->p2pCommand().writeCgiAndWait("get_status.cgi?", idIs(0x6001)));
  ASSERT_TRUE(status && status->isSuccess);
  EXPECT_EQ(status->getMap().value("alias"), "front door");
  EXPECT_TRUE(logged("CAMA1", "get_status.cgi?"));
  EXPECT_TRUE(camsim_->waitForLog([](const nlohmann::json& e) {
    return e.value("device", "") == "CAMA1" && e.value("kind", "") == "login" &&
           e.dump().find("secret1") == std::string::npos;
  }));
}

TEST_F(SessionSimTest, LoginVerdictsAndConnectStates) {
  auto wrong = open("CAMA1", "not-it");
  ASSERT_TRUE(wrong);
  const CommandResult refused = login(*wrong, "not-it");
  ASSERT_TRUE(refused.isSuccess);
  EXPECT_EQ(refused.getMap().value("result"), "-1");

  auto full = open("FULL1", "pw");
  ASSERT_TRUE(full);
  const ReplyMap crowded = login(*full, "pw").getMap();
  EXPECT_EQ(crowded.value("result"), "0");
  EXPECT_GT(std::stoi(crowded.value("current_users", "0")), std::stoi(crowded.value("max_support_users", "0")));

  auto offline = open("OFF1", "pw");
  ASSERT_TRUE(offline);
  EXPECT_EQ(offline->p2pConnect().p2pConnectState(), ClientConnectState::CONNECT_STATUS_OFFLINE);
  EXPECT_FALSE(*await(offline->writeCgi("get_status.cgi?", false)));
}

// A reply the device sends in fragments reaches the command it answers, here the
// session's parameter read, which waits for the parameters' reply id.
TEST_F(SessionSimTest, AFragmentedReplyReachesTheCommandItAnswers) {
  auto session = loggedIn("FRAGA1", "pw");
  ASSERT_TRUE(session);
  const testsupport::ProbeFigures probe("fragmented_reply");
  const auto params = await(session->layer<ParamsCommand>()->getParams(false));
  (void)probe.answered();
  ASSERT_TRUE(params && *params);
  EXPECT_TRUE((*params)->isSuccess);
  ASSERT_TRUE((*params)->sourceData);
  const ReplyMap& map = *(*params)->sourceData;
  EXPECT_EQ(map.value("owner"), "device A");
  EXPECT_EQ(map.value("note"), "the first device's long parameter list");
  EXPECT_EQ(map.value("zone"), "A-zone");
}

TEST_F(SessionSimTest, FragmentsOfTwoDevicesAreNotMixed) {
  auto a = loggedIn("FRAGA1", "pw");
  auto b = loggedIn("FRAGB1", "pw");
  ASSERT_TRUE(a && b);
  for (int round = 0; round < 5; ++round) {
    auto fromA = a->p2pCommand().writeCgiAndWait("get_params.cgi?", idIs(0x6002));
    auto fromB = b->p2pCommand().writeCgiAndWait("get_params.cgi?", idIs(0x6002));
    const auto replyA = await(std::move(fromA));
    const auto replyB = await(std::move(fromB));
    ASSERT_TRUE(replyA && replyA->isSuccess && replyB && replyB->isSuccess);
    EXPECT_EQ(replyA->getMap().value("owner"), "device A");
    EXPECT_EQ(replyB->getMap().value("note"), "another long list of parameters of the second device");
  }
}

TEST_F(SessionSimTest, AnNvrChannelCommandGoesToThatChannelAndComesBackWrapped) {
  auto nvr = loggedIn("NVR1", "pw", "NVR");
  ASSERT_TRUE(nvr);
  const auto yard = await(nvr->p2pCommand().writeCgiAndWait("get_status.cgi?#3", idIs(0x6001)));
  ASSERT_TRUE(yard && yard->isSuccess);
  EXPECT_EQ(yard->NvrChn, 3);
  EXPECT_EQ(yard->getMap().value("alias"), "yard");
  EXPECT_TRUE(logged("NVR1_3", "get_status.cgi?", 3));

  GlobalData::instance().nvrCurrentData["NVR1"] = 0;  // the channel the user works with
  const auto gate = await(nvr->p2pCommand().writeCgiAndWait("get_status.cgi?", idIs(0x6001)));
  ASSERT_TRUE(gate && gate->isSuccess);
  EXPECT_EQ(gate->NvrChn, 0);
  EXPECT_EQ(gate->getMap().value("alias"), "gate");
  EXPECT_TRUE(logged("NVR1_0", "get_status.cgi?", 0));
}

TEST_F(SessionSimTest, AWaitWithoutReplyEndsAtItsTimeOut) {
  core::FakeClock clock;
  core::ScopedClock installed(clock);
  auto session = loggedIn("MUTE1", "pw");
  ASSERT_TRUE(session);
  QTest::qWait(50);
  auto slot = std::make_shared<std::optional<CommandResult>>();
  session->p2pCommand().writeCgiAndWait("get_status.cgi?", idIs(0x6001), 5s).then([slot](CommandResult r) {
    *slot = std::move(r);
  });
  // The wait's time runs from the send. The write's answer is in once the timer of its
  // channel call's deadline is gone; the device stays silent.
  EXPECT_EQ(session->p2pCommand().timedWaits(), 1u);
  const size_t sending = clock.pendingTimers();
  ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingTimers() < sending; }, 5000));
  EXPECT_TRUE(logged("MUTE1", "get_status.cgi?"));
  clock.advance(4999ms);
  EXPECT_FALSE(slot->has_value());
  clock.advance(1ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return slot->has_value(); }, 1000));
  EXPECT_FALSE((*slot)->isSuccess);
  EXPECT_EQ((*slot)->cmd, 0);
  EXPECT_EQ((*slot)->NvrChn, -1);
}

}  // namespace
}  // namespace device
