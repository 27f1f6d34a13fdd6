// The receiver's discovery against the real sender: the LAN host over the real share
// service with two public shares, in the test's host namespace; the receiver finds it
// by mDNS and lists both shares newest first over the secure channel. And against a
// machine of the LAN that announces 500 senders it is not.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <iostream>

#include "await_task.h"
#include "lan_namespaces.h"
#include "page_share/page_share_lan_crypto.h"
#include "page_share_lan_host_fixture.h"
#include "page_share_session_fixture.h"
#include "probe_figures.h"
#include "services/page_share_guest/page_share_guest_discovery.h"

namespace page_share_test {
namespace {

using namespace std::chrono_literals;
using test_support::LanNamespaces;

TEST(GuestDiscoveryLanTest, TheRealSenderIsFoundAndListedNewestFirst) {
  CORVANE_LAN_NAMESPACES(spaces);
  ASSERT_TRUE(spaces->enterHost());
  SessionWorld world;
  const PageShareSession older = world.active(shareOptions("Lobby", true), 4, 0);
  world.clock.advance(5s);
  const PageShareSession newer = world.active(shareOptions("Yard", true), 4, 1);
  world.active(shareOptions("Private", false), 4, 2);

  const auto host = startLanHostWithoutMedia(*world.service);
  ASSERT_TRUE(host);

  // The receiver's limits run on real time (a first sighting by host name only waits
  // out its connect limit).
  core::SystemClock systemClock;
  core::ScopedClock realTime{systemClock};
  services::PageShareGuestDiscovery discovery;
  auto started = testsupport::awaitTask(discovery.start());
  ASSERT_TRUE(started && started->ok()) << (started ? started->errorMessage : "no answer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return discovery.publicShares().size() == 2; }, 20000));
  const auto& shares = discovery.publicShares();
  EXPECT_EQ(shares[0].sessionId, newer.sessionId);
  EXPECT_EQ(shares[1].sessionId, older.sessionId);
  const auto identity = PageShareLanCryptoIdentity::instance();
  EXPECT_EQ(shares[0].endpoint.senderInstanceId, (*identity.value)->senderId());
  EXPECT_EQ(shares[0].endpoint.host, LanNamespaces::kHostAddress);
  EXPECT_EQ(shares[0].endpoint.port, *host->port());

  const auto endpoint = testsupport::awaitTask(discovery.findEndpoint((*identity.value)->senderId()), 0ms);
  ASSERT_TRUE(endpoint && *endpoint);
  discovery.pause(true);
  EXPECT_TRUE(discovery.publicShares().empty());
}

int processThreads() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
    if (line.startsWith("Threads:")) return line.mid(8).trimmed().toInt();
  }
  return -1;
}

// The fake senders all point at one port of the announcing machine, which drops every
// connection a second after taking it: each list query fails, and the next may start.
TEST(GuestDiscoveryLanTest, FiveHundredAnnouncedSendersAreKeptBoundedAndAskedAFewAtATime) {
  CORVANE_LAN_NAMESPACES(spaces);
  ASSERT_TRUE(spaces->enterHost());
  QProcess fakes;
  QStringList arguments = spaces->execPrefix(LanNamespaces::Side::peer);
  arguments << CORVANE_PAGE_SHARE_PYTHON << CORVANE_PAGE_SHARE_FAKE_SENDERS << "500" << LanNamespaces::kPeerAddress;
  fakes.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  fakes.start(arguments.front(), arguments.mid(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fakes.canReadLine(); }, 20000)) << "the fake senders did not start";
  ASSERT_GT(QJsonDocument::fromJson(fakes.readLine()).object()["port"].toInt(), 0);

  core::SystemClock systemClock;
  core::ScopedClock realTime{systemClock};
  const int threadsBefore = processThreads();
  const testsupport::ProbeFigures probe("guest_discovery_500_senders");
  services::PageShareGuestDiscovery discovery;
  auto started = testsupport::awaitTask(discovery.start());
  ASSERT_TRUE(started && started->ok());
  int peakQueries = 0;
  int peakThreads = threadsBefore;
  const auto sample = [&] {
    peakQueries = std::max(peakQueries, discovery.queriesRunning());
    peakThreads = std::max(peakThreads, processThreads());
    return false;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return sample() || discovery.endpoints().size() >= services::kPageShareGuestMaxSenders; }, 30000));
  static_cast<void>(QTest::qWaitFor(sample, 4000));  // queries in turn meanwhile
  probe.answered();
  EXPECT_EQ(discovery.endpoints().size(), services::kPageShareGuestMaxSenders);
  EXPECT_LE(peakQueries, services::kPageShareGuestMaxListQueries);

  fakes.closeWriteChannel();
  ASSERT_TRUE(QTest::qWaitFor([&] { return fakes.canReadLine(); }, 10000));
  const QJsonObject asked = QJsonDocument::fromJson(fakes.readLine()).object();
  ::testing::Test::RecordProperty("guest_discovery_peak_open_connections", asked["peakOpen"].toInt());
  ::testing::Test::RecordProperty("guest_discovery_peak_thread_growth", peakThreads - threadsBefore);
  std::cout << "probe guest_discovery_500_senders: " << asked["connections"].toInt() << " connections, at most "
            << asked["peakOpen"].toInt() << " open at once; threads " << threadsBefore << " -> " << peakThreads << "\n";
  EXPECT_LE(asked["peakOpen"].toInt(), services::kPageShareGuestMaxListQueries);
  EXPECT_GT(asked["connections"].toInt(), services::kPageShareGuestMaxListQueries) << "later senders were asked in turn";
  discovery.pause(true);
  fakes.waitForFinished(5000);
}

}  // namespace
}  // namespace page_share_test
