// Connect answers of the client: every outcome the wire document lists.
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "device_fixture.h"
#include "reserved_port.h"

namespace {

using namespace std::chrono_literals;

class ConnectTest : public DeviceServerTest {};

TEST_F(ConnectTest, AnswersPerDeviceSituation) {
  p2p::DeviceEntry offline;
  offline.wakeState = P2P_WAKE_SLEEP;
  server->setDevice("SLEEPY", offline);
  p2p::DeviceEntry refusing;
  refusing.refuse = true;
  server->setDevice("REFUSER", refusing);

  struct Case {
    const char* deviceId;
    int answer;
    int state;
  } cases[] = {
      {"CAM-1", P2P_OK, P2P_CLIENT_CONNECTED},
      {"NOBODY", P2P_ERR_UNKNOWN_ID, P2P_CLIENT_DISCONNECTED},
      {"bad id/..", P2P_ERR_INVALID_ID, P2P_CLIENT_DISCONNECTED},
      {"SLEEPY", P2P_ERR_DEVICE_OFFLINE, P2P_CLIENT_DISCONNECTED},
      {"REFUSER", P2P_ERR_REFUSED, P2P_CLIENT_DISCONNECTED},
  };
  for (const auto& c : cases) {
    const auto handle = makeClient(c.deviceId);
    EXPECT_EQ(p2p_client_connect(handle, init.c_str(), 2000), c.answer) << c.deviceId;
    int state = -1;
    EXPECT_EQ(p2p_client_state(handle, &state), P2P_OK);
    EXPECT_EQ(state, c.state) << c.deviceId;
  }
}

TEST_F(ConnectTest, MaxSessionsCountsOpenSessionsOnly) {
  p2p::DeviceEntry entry;
  entry.maxSessions = 1;
  server->setDevice("CAM-1", entry);
  const auto first = makeClient();
  const auto second = makeClient();
  ASSERT_EQ(p2p_client_connect(first, init.c_str(), 2000), P2P_OK);
  EXPECT_EQ(p2p_client_connect(second, init.c_str(), 2000), P2P_ERR_MAX_SESSION);
  ASSERT_EQ(p2p_client_disconnect(first), P2P_OK);
  // The server notices the closed session once its sockets end.
  int answer = P2P_ERR_MAX_SESSION;
  for (int i = 0; i < 100 && answer == P2P_ERR_MAX_SESSION; ++i) {
    std::this_thread::sleep_for(10ms);
    answer = p2p_client_connect(second, init.c_str(), 2000);
  }
  EXPECT_EQ(answer, P2P_OK);
}

TEST_F(ConnectTest, AddressProblems) {
  const auto handle = makeClient();
  p2p_deinitialize();
  EXPECT_EQ(p2p_client_connect(handle, nullptr, 500), P2P_ERR_NOT_INITIALIZED);
  EXPECT_EQ(p2p_client_connect(handle, "not an address", 500), P2P_ERR_INVALID_PARAMETER);
  const testsupport::ReservedPort nobody;  // nothing listens there
  const std::string nowhere = "127.0.0.1:" + std::to_string(nobody.port());
  EXPECT_EQ(p2p_client_connect(handle, nowhere.c_str(), 500), P2P_ERR_NO_SERVER);
  // The global init string serves calls that bring none.
  ASSERT_EQ(p2p_initialize(("host=127.0.0.1; port=" + std::to_string(server->port())).c_str()), P2P_OK);
  EXPECT_EQ(p2p_client_connect(handle, "", 2000), P2P_OK);
  p2p_deinitialize();
}

TEST_F(ConnectTest, SlowDeviceTimesOutAndBreakEndsConnect) {
  p2p::DeviceEntry slow;
  slow.connectDelayMs = 5000;
  server->setDevice("CAM-1", slow);
  const auto handle = makeClient();

  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(p2p_client_connect(handle, init.c_str(), 100), P2P_ERR_TIMEOUT);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);

  std::thread breaker([&] {
    int state = P2P_CLIENT_IDLE;
    for (int i = 0; i < 200 && state != P2P_CLIENT_CONNECTING; ++i) {
      std::this_thread::sleep_for(5ms);
      p2p_client_state(handle, &state);
    }
    std::this_thread::sleep_for(20ms);
    p2p_client_connect_break(handle);
  });
  started = std::chrono::steady_clock::now();
  EXPECT_EQ(p2p_client_connect(handle, init.c_str(), 10000), P2P_ERR_USER_BREAK);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
  breaker.join();
}

TEST_F(ConnectTest, QueryTellsWakeStateAndLastContact) {
  p2p::DeviceEntry asleep;
  asleep.wakeState = P2P_WAKE_DEEPSLEEP;
  asleep.lastContact = 1700000000;
  server->setDevice("BAT-1", asleep);

  p2p_device_info info{};
  ASSERT_EQ(p2p_query_device("BAT-1", init.c_str(), 1000, &info), P2P_OK);
  EXPECT_EQ(info.wake_state, P2P_WAKE_DEEPSLEEP);
  EXPECT_EQ(info.last_contact, 1700000000);

  ASSERT_EQ(p2p_query_device("CAM-1", init.c_str(), 1000, &info), P2P_OK);
  EXPECT_EQ(info.wake_state, P2P_WAKE_ONLINE);
  EXPECT_GT(info.last_contact, 1700000000);

  EXPECT_EQ(p2p_query_device("NOBODY", init.c_str(), 1000, &info), P2P_ERR_UNKNOWN_ID);

  // Waking the device lets sessions in.
  ASSERT_TRUE(server->setWakeState("BAT-1", P2P_WAKE_ONLINE));
  EXPECT_EQ(p2p_client_connect(makeClient("BAT-1"), init.c_str(), 2000), P2P_OK);
}

}  // namespace

namespace {

TEST_F(ConnectTest, SessionRequestCarriesConnectModeAndP2PType) {
  p2p::DeviceEntry refusing;
  refusing.refuse = true;
  server->setDevice("REFUSER", refusing);
  struct Seen {
    std::string device;
    int mode, type, status;
  };
  std::vector<Seen> seen;
  server->setRequestObserver([&](const std::string& device, int mode, int type, int status) {
    std::lock_guard lock(mutex);
    seen.push_back({device, mode, type, status});
  });
  const auto handle = makeClient("CAM-1");
  ASSERT_EQ(p2p_client_set_connect_options(handle, 126, 1), P2P_OK);
  ASSERT_EQ(p2p_client_connect(handle, init.c_str(), 2000), P2P_OK);
  const auto session = acceptedSession();
  ASSERT_TRUE(session);
  EXPECT_EQ(session->connectMode(), 126);
  EXPECT_EQ(session->p2pType(), 1);

  const auto refused = makeClient("REFUSER");
  ASSERT_EQ(p2p_client_set_connect_options(refused, -3, 0), P2P_OK);
  EXPECT_EQ(p2p_client_connect(refused, init.c_str(), 2000), P2P_ERR_REFUSED);
  std::lock_guard lock(mutex);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].mode, 126);
  EXPECT_EQ(seen[0].status, P2P_OK);
  EXPECT_EQ(seen[1].device, "REFUSER");
  EXPECT_EQ(seen[1].mode, -3);
  EXPECT_EQ(seen[1].status, P2P_ERR_REFUSED);
  EXPECT_EQ(p2p_client_set_connect_options(0, 1, 1), P2P_ERR_INVALID_HANDLE);
}

}  // namespace
