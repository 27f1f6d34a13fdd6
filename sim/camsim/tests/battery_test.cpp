// Battery cameras: the link to their wake-up node, waking on the node's word, falling
// asleep when idle, and what the P2P service reports meanwhile.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "p2p/p2p_client.h"
#include "sim/common/length_frames.h"
#include "simulator_fixture.h"

namespace camsim::test {
namespace {

// A listening socket standing in for a cloudsim node.
class FakeNode {
 public:
  // The zeroed address leaves the port at 0, so the system picks a free one and getsockname reads
  // it back. The socket listens before the constructor returns, so a test can put port() into its
  // fixture and a camera started afterwards can connect straight away.
  FakeNode() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 4);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~FakeNode() {
    // link_ stays -1 when no camera was accepted.
    if (link_ >= 0) ::close(link_);
    ::close(listener_);
  }
  int port() const { return port_; }

  // Waits up to 5 s, so a camera that never connects fails the test and does not hang it.
  bool accept() {
    pollfd fd{listener_, POLLIN, 0};
    if (::poll(&fd, 1, 5000) != 1) return false;
    link_ = ::accept(listener_, nullptr, nullptr);
    return link_ >= 0;
  }
  // The next message from the camera, or null after 5 s.
  nlohmann::json next() {
    // The deadline covers the whole wait, while each poll takes at most 100 ms, so the time is
    // looked at often.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (texts_.empty() && std::chrono::steady_clock::now() < deadline) {
      pollfd fd{link_, POLLIN, 0};
      if (::poll(&fd, 1, 100) != 1) continue;
      char bytes[1024];
      const ssize_t n = ::recv(link_, bytes, sizeof bytes, 0);
      // One recv may bring part of a message or several; the reader keeps the part and adds
      // finished texts to texts_. A closed link or a frame the reader rejects ends the wait early.
      if (n <= 0 || !reader_.push(std::string_view(bytes, static_cast<size_t>(n)), &texts_)) break;
    }
    if (texts_.empty()) return nullptr;
    auto message = nlohmann::json::parse(texts_.front());
    // Messages are handed out one at a time in arrival order, so the tests also check the order,
    // and an unexpected message shows up at the next comparison.
    texts_.erase(texts_.begin());
    return message;
  }
  // MSG_NOSIGNAL makes a send on a link the camera has closed return an error; without it the
  // signal could end the test process.
  void send(const nlohmann::json& message) {
    const std::string frame = sim::lengthFrame(message.dump());
    ::send(link_, frame.data(), frame.size(), MSG_NOSIGNAL);
  }

 private:
  int listener_ = -1;
  int link_ = -1;
  int port_ = 0;
  sim::LengthFrameReader reader_;
  std::vector<std::string> texts_;
};

class BatteryTest : public SimulatorTest {
 protected:
  // The P2P service's answer about the device: its wake state and last contact.
  std::pair<int, int64_t> serviceSays(const std::string& id) {
    // The last contact starts at 0, so a test that expects it above 0 needs the service to have
    // filled it in.
    p2p_device_info info{-1, 0};
    EXPECT_EQ(p2p_query_device(id.c_str(), simulator->initString().c_str(), 3000, &info), P2P_OK);
    return {info.wake_state, info.last_contact};
  }
};

// Follows one camera through login asleep, a wake-up from the node and a forced deep sleep, and
// compares what the node hears with what the P2P service says at the first two stages.
TEST_F(BatteryTest, ACameraReportsToItsNodeAndWakesWhenTheNodeSaysSo) {
  // The node comes first because the fixture needs its port.
  FakeNode node;
  const std::string fixture = R"({"devices":[{"id":"BAT1","kind":"battery","wake_state":"sleep","wake_delay_ms":50,
    "wake_node":"127.0.0.1:)" + std::to_string(node.port()) + R"("}]})";
  startWith(fixture.c_str());
  ASSERT_TRUE(node.accept());
  EXPECT_EQ(node.next(), (nlohmann::json{{"event", "deviceLogin"}, {"did", "BAT1"}, {"status", "sleep"}}));
  const auto [asleep, fellAsleep] = serviceSays("BAT1");
  EXPECT_EQ(asleep, P2P_WAKE_SLEEP);
  EXPECT_GT(fellAsleep, 0);

  node.send({{"event", "wakeup"}, {"did", "BAT1"}});
  EXPECT_EQ(node.next(), (nlohmann::json{{"event", "deviceStatus"}, {"did", "BAT1"}, {"status", "activation"}}));
  // Asked after the node has heard "activation", so the 50 ms wake delay needs no sleep here.
  EXPECT_EQ(serviceSays("BAT1").first, P2P_WAKE_ONLINE);
  connect("BAT1");

  // The node is told "ULPC" for the state that the control command calls "deepsleep".
  ASSERT_TRUE(simulator->control({{"cmd", "set_wake_state"}, {"device", "BAT1"}, {"state", "deepsleep"}}, nullptr));
  EXPECT_EQ(node.next(), (nlohmann::json{{"event", "deviceStatus"}, {"did", "BAT1"}, {"status", "ULPC"}}));
}

// Each fixture has one bad member: a node address without a port, a negative time, and a text
// where a number belongs. start() must return null, and the error must name the camera by its
// quoted id.
TEST_F(BatteryTest, BadBatteryMembersAreRefused) {
  for (const char* fixture : {R"({"devices":[{"id":"B","kind":"battery","wake_node":"nowhere"}]})",
                              R"({"devices":[{"id":"B","kind":"battery","idle_sleep_ms":-1}]})",
                              R"({"devices":[{"id":"B","kind":"battery","wake_delay_ms":"soon"}]})"}) {
    std::string error;
    EXPECT_FALSE(Simulator::start(loadFixture(nlohmann::ordered_json::parse(fixture)), "127.0.0.1:0", {}, &error))
        << fixture;
    EXPECT_NE(error.find("\"B\""), std::string::npos) << error;
  }
}

// The power mode decides whether idle time puts the camera to sleep: constant power on
// a charging camera stays awake, ECO falls asleep again; super power saving sleeps at
// once, refuses the node's wake-ups and wakes on motion.
TEST_F(BatteryTest, ThePowerModeDecidesHowTheCameraSleeps) {
  FakeNode node;
  const std::string fixture = R"({"devices":[
    {"id":"BATV2","kind":"battery","idle_sleep_ms":300,"wake_node":"127.0.0.1:)" + std::to_string(node.port()) + R"(",
     "status":{"support_low_power":"1","isCharge":"1","batteryRate":"90"},
     "params":{"support_mode":"25","work_mode":"1"}}]})";
  startWith(fixture.c_str());
  ASSERT_TRUE(node.accept());
  EXPECT_EQ(node.next().value("event", ""), "deviceLogin");
  CommandClient& client = connect("BATV2");
  // In this test work_mode=3 is reported to the node as "constant_power" and work_mode=1 as "eco".
  // The client's reply is read first, then the node's message.
  client.sendCgi("trans_cmd_string.cgi?cmd=2310&command=2&work_mode=3&");
  EXPECT_TRUE(client.next());
  EXPECT_EQ(node.next(), (nlohmann::json{{"event", "devicePowerMode"}, {"did", "BATV2"}, {"mode", "constant_power"}}));
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // four idle times
  // With an idle time of 300 ms, a camera that still slept when idle would have done so well
  // before this query.
  EXPECT_EQ(serviceSays("BATV2").first, P2P_WAKE_ONLINE);

  client.sendCgi("trans_cmd_string.cgi?cmd=2310&command=2&work_mode=1&");
  EXPECT_TRUE(client.next());
  EXPECT_EQ(node.next(), (nlohmann::json{{"event", "devicePowerMode"}, {"did", "BATV2"}, {"mode", "eco"}}));
  // Nothing is sent after the switch to ECO, so the idle time runs out and the sleep message
  // follows within the 5 s that next() waits.
  EXPECT_EQ(node.next(), (nlohmann::json{{"event", "deviceStatus"}, {"did", "BATV2"}, {"status", "sleep"}}));
  std::vector<std::string> modes;
  for (const auto& entry : logEntries())
    if (entry.value("event", "") == "power_mode") modes.push_back(entry.value("mode", ""));
  // The exact list shows that each switch is logged once, in order, and that the mode at the start
  // is not logged as a switch.
  EXPECT_EQ(modes, (std::vector<std::string>{"constant_power", "eco"}));
}

// The fixture sets no idle time. The sleep message is expected right after the mode message, the
// node's wake-up must then fail, and motion must succeed.
TEST_F(BatteryTest, SuperPowerSavingRefusesTheNodeAndWakesOnMotion) {
  FakeNode node;
  const std::string fixture = R"({"devices":[
    {"id":"BATSP","kind":"battery","wake_delay_ms":50,"wake_node":"127.0.0.1:)" + std::to_string(node.port()) + R"(",
     "status":{"support_low_power":"1"}}]})";
  startWith(fixture.c_str());
  ASSERT_TRUE(node.accept());
  EXPECT_EQ(node.next().value("event", ""), "deviceLogin");
  CommandClient& client = connect("BATSP");
  client.sendCgi("trans_cmd_string.cgi?cmd=2106&command=2&lowPower=10000&AOV_mode_enable=0&");
  EXPECT_TRUE(client.next());
  EXPECT_EQ(node.next(), (nlohmann::json{{"event", "devicePowerMode"}, {"did", "BATSP"}, {"mode", "super_power_saving"}}));
  EXPECT_EQ(node.next(), (nlohmann::json{{"event", "deviceStatus"}, {"did", "BATSP"}, {"status", "sleep"}}));

  node.send({{"event", "wakeup"}, {"did", "BATSP"}});
  // Reads the log afresh at each call. An entry without "refused" counts as not refused.
  const auto refused = [this] {
    for (const auto& entry : logEntries())
      if (entry.value("event", "") == "wake_request" && entry.value("refused", false)) return true;
    return false;
  };
  // The refusal is looked for in the log, not on the link, so the log is polled: 100 tries 50 ms
  // apart, about 5 s at most.
  for (int i = 0; i < 100 && !refused(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(refused());
  EXPECT_EQ(serviceSays("BATSP").first, P2P_WAKE_SLEEP);

  ASSERT_TRUE(simulator->control({{"cmd", "motion"}, {"device", "BATSP"}}, nullptr));
  // This is the first message read since the sleep report, so it also shows that the refused
  // wake-up sent the node no status before it.
  EXPECT_EQ(node.next(), (nlohmann::json{{"event", "deviceStatus"}, {"did", "BATSP"}, {"status", "activation"}}));
}

}  // namespace
}  // namespace camsim::test
