// The receiver's discovery against the real sender: the LAN host over the real share
// service with two public shares, in the test's host namespace; the receiver finds it
// by mDNS and lists both shares newest first over the secure channel.
#include <gtest/gtest.h>

#include "await_task.h"
#include "lan_namespaces.h"
#include "page_share/page_share_lan_crypto.h"
#include "page_share_lan_host_fixture.h"
#include "page_share_session_fixture.h"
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

}  // namespace
}  // namespace page_share_test
