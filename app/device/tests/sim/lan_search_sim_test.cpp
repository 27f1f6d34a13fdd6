// The LAN search against camsim's answer on loopback: the repeating search on a fake
// clock, and the per-adapter search inside a network namespace the test makes (its
// loopback with a second address, 127.0.0.2), so it never touches the machine's network.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QProcess>
#include <QTest>
#include <cstdlib>
#include <map>
#include <set>
#include <nlohmann/json.hpp>

#include "camsim_fixture.h"
#include "core/fake_clock.h"
#include "device/lan_search/device_search.h"

namespace device::lan_search_sim_test {
namespace {

using namespace std::chrono_literals;

constexpr int kWaitMs = 20000;
constexpr std::chrono::milliseconds kWait{kWaitMs};
constexpr const char* kChildSwitch = "CORVANE_LAN_NAMESPACE_CHILD";

// Two cameras and an NVR answer with 524 bytes; a camera with 400 bytes; one with
// another kind; a device without a LAN block stays silent.
nlohmann::json lanFixture() {
  return nlohmann::json::parse(R"({"devices": [
    {"id": "LANCAM1", "password": "pw1", "status": {"alias": "porch", "sys_ver": "1.2.3"},
     "lan": {"address": "192.168.1.20", "mask": "255.255.255.0", "gateway": "192.168.1.1", "dns1": "192.168.1.1",
             "dns2": "8.8.8.8", "mac": "00:11:22:33:44:55", "port": 80, "app_ver": "4.5.6", "dhcp": 1,
             "wifi_mac": "A1B2C3", "wifi_ap_mac": "D4E5F6"}},
    {"id": "LANCAM2", "password": "pw2", "lan": {"address": "192.168.1.21", "port": 8080}},
    {"id": "LANNVR1", "kind": "nvr", "password": "pw3", "lan": {"address": "192.168.1.30"}},
    {"id": "LANSHORT", "password": "pw4", "lan": {"address": "192.168.1.40", "size": 400}},
    {"id": "LANKIND", "password": "pw5", "lan": {"kind": [1, 9]}},
    {"id": "QUIET1", "password": "pw6"}
  ]})");
}

// Answers counted by device id.
struct Answers {
  std::map<std::string, int> count;
  std::map<std::string, SearchResult> last;
  SearchCallback callback() {
    return [this](const SearchResult& result) {
      ++count[result.deviceId];
      last[result.deviceId] = result;
    };
  }
  int total() const {
    int sum = 0;
    for (const auto& [id, n] : count) sum += n;
    return sum;
  }
};

int socketOption(const QUdpSocket& socket, int level, int name) {
  int value = -1;
  socklen_t size = sizeof value;
  if (::getsockopt(static_cast<int>(socket.socketDescriptor()), level, name, &value, &size) != 0) return -1;
  return value;
}

class LanSearchSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    camsim_ = testsupport::CamsimFixture::start(lanFixture(), &error);
    ASSERT_TRUE(camsim_) << error;
    ASSERT_NE(camsim_->lanPort(), 0);
    saved_ = LanSearchSettings::current();
    LanSearchSettings::current().probeHost = "127.0.0.1";
    LanSearchSettings::current().probePort = camsim_->lanPort();
  }
  void TearDown() override { LanSearchSettings::current() = saved_; }

  std::vector<nlohmann::json> probes() const {
    std::vector<nlohmann::json> out;
    for (const auto& entry : camsim_->readLog())
      if (entry.value("event", "") == "lan_probe") out.push_back(entry);
    return out;
  }
  bool waitForProbes(std::size_t n) const {
    return camsim_->waitForLog([&](const nlohmann::json&) { return probes().size() >= n; }, kWait);
  }

  std::unique_ptr<testsupport::CamsimFixture> camsim_;
  LanSearchSettings saved_;
};

TEST_F(LanSearchSimTest, SearchCameraProbesEveryTwoSecondsUntilClosed) {
  // The search port is the devices' fixed one: outside a namespace of its own, camsims of
  // other tests (a demo backend, this binary run whole beside this case) answer it too.
  if (!std::getenv(kChildSwitch)) GTEST_SKIP() << "runs inside the namespace SearchesInOwnNamespace makes";
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  Answers answers;
  auto socket = DeviceSearch::searchCamera(answers.callback());
  ASSERT_TRUE(socket) << socket.errorMessage;
  EXPECT_EQ((*socket.value)->localPort(), 6811);
  EXPECT_EQ(socketOption(**socket.value, SOL_SOCKET, SO_REUSEADDR), 1);
  EXPECT_EQ(socketOption(**socket.value, SOL_SOCKET, SO_REUSEPORT), 0);
  EXPECT_EQ(socketOption(**socket.value, SOL_SOCKET, SO_BROADCAST), 1);
  EXPECT_EQ(socketOption(**socket.value, IPPROTO_IP, IP_TTL), 1);
  // The 524-byte answers count; the 400-byte one and the other kind do not.
  ASSERT_TRUE(QTest::qWaitFor([&] { return answers.total() >= 3; }, kWaitMs));
  ASSERT_TRUE(waitForProbes(1));
  for (int round = 2; round <= 3; ++round) {
    clock.advance(1999ms);
    clock.advance(1ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.total() >= 3 * round; }, kWaitMs)) << round;
  }
  QTest::qWait(50);  // late strays would show here
  EXPECT_EQ(answers.count, (std::map<std::string, int>{{"LANCAM1", 3}, {"LANCAM2", 3}, {"LANNVR1", 3}}));
  EXPECT_EQ(probes().size(), 3u);
  EXPECT_EQ(probes()[0]["from"], "127.0.0.1:6811");

  const SearchResult& cam = answers.last["LANCAM1"];
  EXPECT_EQ(cam.address, "192.168.1.20");
  EXPECT_EQ(cam.mask, "255.255.255.0");
  EXPECT_EQ(cam.gateway, "192.168.1.1");
  EXPECT_EQ(cam.dns2, "8.8.8.8");
  EXPECT_EQ(cam.macAddress, (std::vector<uint8_t>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
  EXPECT_EQ(cam.port, 80);
  EXPECT_EQ(cam.deviceName, "porch");
  EXPECT_EQ(cam.systemVer, "1.2.3");
  EXPECT_EQ(cam.applicationVer, "4.5.6");
  EXPECT_EQ(cam.userName, "admin");
  EXPECT_EQ(cam.password, "pw1");
  EXPECT_EQ(cam.dhcp, 1);
  EXPECT_EQ(cam.wifiMac, "A1B2C3");
  EXPECT_EQ(cam.wifiApMac, "D4E5F6");
  EXPECT_FALSE(cam.isNvr());
  EXPECT_TRUE(answers.last["LANNVR1"].isNvr());
  EXPECT_EQ(answers.last["LANCAM2"].port, 8080);
  EXPECT_EQ(answers.last["LANCAM2"].deviceName, "LANCAM2");

  // Closed: the next due probe is not sent. A probe sent after it shows the order.
  (*socket.value)->close();
  clock.advance(2000ms);
  Answers marker;
  auto adapters = DeviceSearch::searchCameraFromAdapters(marker.callback());
  ASSERT_TRUE(waitForProbes(4));
  EXPECT_NE(probes()[3]["from"], "127.0.0.1:6811");
}

TEST_F(LanSearchSimTest, ABoundSearchPortIsTheError) {
  LanSearchSettings::current().bindPort = 0;
  auto first = DeviceSearch::searchCamera([](const SearchResult&) {});
  ASSERT_TRUE(first);
  // Another socket holds the port without sharing it.
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
  LanSearchSettings::current().bindPort = holder.localPort();
  auto second = DeviceSearch::searchCamera([](const SearchResult&) {});
  EXPECT_FALSE(second);
  EXPECT_EQ(second.errorCode, "bind");
}

TEST_F(LanSearchSimTest, AdapterSearchInsideTheNamespace) {
  if (!std::getenv(kChildSwitch)) GTEST_SKIP() << "runs inside the namespace SearchesInOwnNamespace makes";
  // Inside the namespace loopback holds 127.0.0.1 and 127.0.0.2.
  int ipv4 = 0;
  for (const auto& interface : QNetworkInterface::allInterfaces())
    for (const auto& entry : interface.addressEntries())
      ipv4 += entry.ip().protocol() == QAbstractSocket::IPv4Protocol;
  ASSERT_EQ(ipv4, 2) << "the namespace should show 127.0.0.1 and 127.0.0.2";

  Answers answers;
  auto sockets = DeviceSearch::searchCameraFromAdapters(answers.callback());
  ASSERT_EQ(sockets.size(), 2u);
  for (const auto& socket : sockets) EXPECT_EQ(socketOption(*socket, IPPROTO_IP, IP_TTL), 1);
  // Once per socket: the 400-byte answer counts here, the other kind does not.
  const std::map<std::string, int> once{{"LANCAM1", 2}, {"LANCAM2", 2}, {"LANNVR1", 2}, {"LANSHORT", 2}};
  ASSERT_TRUE(QTest::qWaitFor([&] { return answers.total() >= 8; }, kWaitMs));
  QTest::qWait(50);
  EXPECT_EQ(answers.count, once);
  auto froms = probes();
  ASSERT_EQ(froms.size(), 2u);
  std::set<std::string> hosts;
  for (const auto& entry : froms) {
    const auto from = entry["from"].get<std::string>();
    hosts.insert(from.substr(0, from.find(':')));
  }
  EXPECT_EQ(hosts, (std::set<std::string>{"127.0.0.1", "127.0.0.2"}));

  DeviceSearch::refreshSearchFromAdapters(sockets);
  ASSERT_TRUE(QTest::qWaitFor([&] { return answers.total() >= 16; }, kWaitMs));
  EXPECT_EQ(probes().size(), 4u);

  DeviceSearch::stopSearchCameraFromAdapters(sockets);
  for (const auto& socket : sockets) EXPECT_EQ(socket->state(), QAbstractSocket::UnconnectedState);
  DeviceSearch::refreshSearchFromAdapters(sockets);  // nothing goes out on closed sockets
  QUdpSocket marker;
  ASSERT_TRUE(marker.bind(QHostAddress("127.0.0.1"), 0));
  marker.writeDatagram(QByteArray("DH\x01\x01", 4), QHostAddress("127.0.0.1"), camsim_->lanPort());
  ASSERT_TRUE(camsim_->waitForLog([&](const nlohmann::json&) { return probes().size() >= 5; }, kWait));
  EXPECT_EQ(probes().size(), 5u);
  EXPECT_EQ(probes()[4]["from"], "127.0.0.1:" + std::to_string(marker.localPort()));
}

// Runs the two searches above in a child process inside a new user and network namespace
// whose loopback also holds 127.0.0.2; skipped where such namespaces cannot be made.
TEST(LanAdapterNamespaceTest, SearchesInOwnNamespace) {
  if (std::getenv(kChildSwitch)) GTEST_SKIP() << "already inside the namespace";
  QProcess probe;
  probe.start("unshare", {"-rn", "true"});
  if (!probe.waitForFinished(kWaitMs) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
    GTEST_SKIP() << "user and network namespaces are not available here (unshare -rn failed)";

  QProcess child;
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kChildSwitch, "1");
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  const QString self = QCoreApplication::applicationFilePath();
  child.start("unshare", {"-rn", "sh", "-c",
                          "ip link set lo up && ip addr add 127.0.0.2/8 dev lo && exec \"$0\" "
                          "--gtest_filter=LanSearchSimTest.SearchCameraProbesEveryTwoSecondsUntilClosed:"
                          "LanSearchSimTest.AdapterSearchInsideTheNamespace",
                          self});
  ASSERT_TRUE(child.waitForFinished(90000));
  const QByteArray output = child.readAll();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  for (const char* name : {"SearchCameraProbesEveryTwoSecondsUntilClosed", "AdapterSearchInsideTheNamespace"})
    EXPECT_TRUE(output.contains(QByteArray("[       OK ] LanSearchSimTest.") + name)) << name << output.toStdString();
}

}  // namespace
}  // namespace device::lan_search_sim_test
