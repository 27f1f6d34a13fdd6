// The namespaces the page-share network tests stand on: a server the test opens after
// entering the host namespace sees the peer at its private address and the outside
// namespace at 203.0.113.2, and everything is gone again after the fixture.
#include "lan_namespaces.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

using test_support::LanNamespaces;

// Connects from `side` to the host's `address`:`port` with a one-line Python client.
bool connectFrom(const LanNamespaces& spaces, LanNamespaces::Side side, const char* address, quint16 port) {
  QStringList command = spaces.execPrefix(side);
  command << "python3" << "-c"
          << QString("import socket; socket.create_connection(('%1', %2), timeout=5).close()").arg(address).arg(port);
  QProcess process;
  process.start(command.front(), command.mid(1));
  while (process.state() != QProcess::NotRunning) QTest::qWait(20);
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

TEST(LanNamespacesTest, HostSeesPeerAndOutsideAtTheirAddressesAndAllIsRemovedAfter) {
  std::string paths[3];
  {
    CORVANE_LAN_NAMESPACES(spaces);
    for (int i = 0; i < 3; ++i) paths[i] = "/run/netns/" + spaces->name(static_cast<LanNamespaces::Side>(i));
    ASSERT_TRUE(spaces->enterHost());
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::AnyIPv4, 0));
    // Each peer address is read as its connection arrives: a closed socket forgets it.
    QList<QHostAddress> peers;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
      while (QTcpSocket* socket = server.nextPendingConnection()) {
        peers.append(socket->peerAddress());
        socket->deleteLater();
      }
    });

    ASSERT_TRUE(connectFrom(*spaces, LanNamespaces::Side::peer, LanNamespaces::kHostAddress, server.serverPort()));
    ASSERT_TRUE(
        connectFrom(*spaces, LanNamespaces::Side::outside, LanNamespaces::kHostOutsideAddress, server.serverPort()));
    for (int i = 0; i < 250 && peers.size() < 2; ++i) QTest::qWait(20);
    ASSERT_EQ(peers.size(), 2);
    EXPECT_EQ(peers[0], QHostAddress(LanNamespaces::kPeerAddress));
    EXPECT_EQ(peers[1], QHostAddress(LanNamespaces::kOutsideAddress));
    // The outside namespace has no route to the peer's link.
    EXPECT_FALSE(connectFrom(*spaces, LanNamespaces::Side::outside, LanNamespaces::kPeerAddress, 9));

    // Back in the test's own namespace the host's addresses are not ours.
    spaces->leaveHost();
    QTcpServer elsewhere;
    EXPECT_FALSE(elsewhere.listen(QHostAddress(LanNamespaces::kHostAddress), 0));
  }
  for (const std::string& path : paths) EXPECT_FALSE(QFile::exists(QString::fromStdString(path))) << path;
}

}  // namespace
