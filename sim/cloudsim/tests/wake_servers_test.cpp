// cloudsim's wake-up servers on their own: the fixture's "wakeup" checked at start,
// the frame cap, and the ports in the ready file.
#include <gtest/gtest.h>

#include <QTcpSocket>
#include <QTest>

#include "cloudsim_fixture.h"

namespace {

using testsupport::CloudsimFixture;

// Overwrites "wakeup" alone in a copy of the default fixture, so these tests differ from a plain
// start in that section only.
nlohmann::ordered_json withWakeup(const nlohmann::json& wakeup) {
  auto fixture = CloudsimFixture::defaultFixture();
  fixture["wakeup"] = wakeup;
  return fixture;
}

TEST(CloudsimWakeServers, AWakeupSectionWithoutKeysOrWithUnknownStatusesStopsTheStart) {
  // In order: no signing key, a status the servers do not know, and node 3 where leaving out
  // "nodes" gives each server node 0 only.
  for (const char* wakeup : {R"({"accessKey": "AK"})",
                             R"({"accessKey": "AK", "signingKey": "SK", "devices": [{"did": "B", "status": "dozing"}]})",
                             R"({"accessKey": "AK", "signingKey": "SK", "devices": [{"did": "B", "node": 3}]})"}) {
    CloudsimFixture cloudsim({withWakeup(nlohmann::json::parse(wakeup)), {"127.0.0.1"}});
    EXPECT_FALSE(cloudsim.started()) << wakeup;
  }
}

TEST(CloudsimWakeServers, AFrameOverOneMebibyteDropsTheConnection) {
  CloudsimFixture cloudsim({withWakeup({{"accessKey", "AK"}, {"signingKey", "SK"}, {"nodes", {{"wifi", 2}}}}),
                            {"127.0.0.1"}});
  ASSERT_TRUE(cloudsim.started()) << cloudsim.error();
  const auto ports = cloudsim.wakeupPorts();
  EXPECT_EQ(ports["wifi"]["nodes"].size(), 2u);
  // "nodes" names "wifi" only, so "mobile" falls back to one node.
  EXPECT_EQ(ports["mobile"]["nodes"].size(), 1u);
  QTcpSocket socket;
  socket.connectToHost("127.0.0.1", static_cast<quint16>(ports["wifi"]["master"].get<int>()));
  ASSERT_TRUE(socket.waitForConnected(5000));
  // The explicit length 4 keeps the leading zero byte, at which a C string would end. No body
  // follows: the prefix alone, 0x00100001 = 1048577, has to end the connection.
  socket.write(QByteArray("\x00\x10\x00\x01", 4));  // 1 MiB + 1
  EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() != QAbstractSocket::ConnectedState; }, 5000));
  bool logged = false;
  for (const auto& entry : cloudsim.requests()) logged |= entry.value("event", "") == "frame_too_large";
  EXPECT_TRUE(logged);
}

}  // namespace
