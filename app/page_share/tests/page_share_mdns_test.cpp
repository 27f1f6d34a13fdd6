// mDNS in the test's namespaces against an independent stack (python3-zeroconf): the
// sender's announcement is resolved from the peer namespace with its port, address and
// TXT record and its goodbye is seen; an instance announced by the peer is found with
// its TXT bytes and address, and lost when it is withdrawn.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QJsonArray>
#include <optional>

#include "lan_namespaces.h"
#include "lan_peer_process.h"
#include "page_share/mdns/mdns_announcer.h"
#include "page_share/mdns/mdns_browser.h"
#include "page_share/mdns/page_share_mdns_names.h"

namespace {

using page_share::mdns::MdnsAnnouncement;
using page_share::mdns::MdnsAnnouncer;
using page_share::mdns::MdnsBrowser;
using page_share::mdns::MdnsService;
using page_share_test::LanPeerProcess;
using test_support::LanNamespaces;

// The instance name carries only the first eight characters of this id, so the peer is expected to
// see Torvik-Ab3_x9-Q. The whole id travels in the TXT record under "sender".
constexpr const char* kSenderId = "Ab3_x9-QrStUvWxYz0123456789abcdefghijklmn";
constexpr const char* kPublicKey = "BPublicKeyText";

MdnsAnnouncement senderAnnouncement(uint16_t port) {
  namespace names = page_share::mdns;
  // The values sent come from the shared name constants, while the test below compares them with
  // literal text. A changed constant therefore fails the test instead of changing both sides
  // alike.
  return MdnsAnnouncement{"corvane-test-sender", names::instanceNameFor(kSenderId), std::string(names::kServiceType),
                          port,
                          {{std::string(names::kTxtVersion), std::string(names::kProtocolVersion)},
                           {std::string(names::kTxtSender), kSenderId},
                           {std::string(names::kTxtKey), kPublicKey},
                           {std::string(names::kTxtPath), std::string(names::kServicePath)}}};
}

TEST(PageShareMdnsTest, AnnouncementResolvesFromThePeerWithItsTxtAndItsGoodbyeArrives) {
  CORVANE_LAN_NAMESPACES(spaces);
  ASSERT_TRUE(spaces->enterHost());
  // The resolver starts before the announcer. With untilRemoved it goes on after the first answer,
  // so this one process gives two lines: the resolved service, then its removal.
  LanPeerProcess peer(*spaces, LanNamespaces::Side::peer, "resolve",
                      {{"type", "_torvikshare._tcp"}, {"timeout", 15}, {"untilRemoved", true}});
  MdnsAnnouncer announcer;
  // waitFor spins the event loop until the announcement has finished or failed, so the test body
  // can stay an ordinary function.
  const auto announced = QCoro::waitFor(announcer.announce(senderAnnouncement(45678), std::chrono::seconds(10)));
  ASSERT_TRUE(announced.ok()) << announced.errorMessage;
  EXPECT_TRUE(announcer.isAnnounced());

  const QJsonObject found = peer.nextLine(15000);
  ASSERT_FALSE(found.contains("error")) << found["error"].toString().toStdString();
  EXPECT_EQ(found["name"].toString(), "Torvik-Ab3_x9-Q._torvikshare._tcp.local.");
  EXPECT_EQ(found["port"].toInt(), 45678);
  EXPECT_EQ(found["server"].toString(), "corvane-test-sender.local.");
  EXPECT_TRUE(found["addresses"].toArray().contains(QString(LanNamespaces::kHostAddress)));
  const QJsonObject txt = found["txt"].toObject();
  // QJsonObject returns its keys sorted, hence the alphabetical list. Comparing the whole list
  // also fails on a fifth entry, which the separate value checks would not notice.
  EXPECT_EQ(txt.keys(), (QStringList{"key", "path", "sender", "v"}));
  EXPECT_EQ(txt["v"].toString(), "1");
  EXPECT_EQ(txt["sender"].toString(), kSenderId);
  EXPECT_EQ(txt["key"].toString(), kPublicKey);
  EXPECT_EQ(txt["path"].toString(), "/page-share/v1");

  QCoro::waitFor(announcer.withdraw());
  EXPECT_FALSE(announcer.isAnnounced());
  // This is the peer's second line, which must report the removal. An error object in its place
  // fails the next check and its text is printed.
  const QJsonObject removed = peer.nextLine(10000);
  ASSERT_TRUE(removed.contains("removed")) << removed["error"].toString().toStdString();
}

TEST(PageShareMdnsTest, BrowserFindsThePeersInstanceWithTxtBytesAndAddressAndLosesIt) {
  CORVANE_LAN_NAMESPACES(spaces);
  ASSERT_TRUE(spaces->enterHost());
  // The handlers write into these three locals by reference. They are declared before the browser
  // so that they are destroyed after it.
  std::optional<MdnsService> found;
  std::string lost;
  std::string error;
  auto browser = MdnsBrowser::create(
      "_torvikshare._tcp",
      {[&](const MdnsService& service) { found = service; }, [&](const std::string& name) { lost = name; }}, &error);
  ASSERT_TRUE(browser) << error;

  // The browser is already running when the peer registers, so the instance has to be picked up
  // while browsing. The TXT record holds three entries here and no "key".
  LanPeerProcess peer(*spaces, LanNamespaces::Side::peer, "announce",
                      {{"name", "Torvik-peer0001"},
                       {"type", "_torvikshare._tcp"},
                       {"port", 40001},
                       {"addresses", QJsonArray{LanNamespaces::kPeerAddress}},
                       {"server", "lanpeer.local."},
                       {"txt", QJsonObject{{"v", "1"}, {"sender", "peer-sender"}, {"path", "/page-share/v1"}}}});
  ASSERT_TRUE(peer.nextLine(10000)["registered"].toBool());
  // At most 500 waits of 20 ms, about ten seconds. qWait runs the event loop that delivers the
  // handlers, so a plain sleep would never see the service.
  for (int i = 0; i < 500 && !found; ++i) QTest::qWait(20);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, "Torvik-peer0001");
  EXPECT_EQ(found->type, "_torvikshare._tcp");
  // The peer registered "lanpeer.local." with a closing dot; the browser reports host names
  // without it.
  EXPECT_EQ(found->hostName, "lanpeer.local");
  EXPECT_EQ(found->port, 40001);
  EXPECT_EQ(found->addresses, std::vector<QHostAddress>{QHostAddress(LanNamespaces::kPeerAddress)});
  EXPECT_EQ(found->txt.at("sender"), QByteArray("peer-sender"));
  EXPECT_EQ(found->txt.at("path"), QByteArray("/page-share/v1"));
  EXPECT_EQ(browser->services().size(), 1u);

  // Closing the input is what makes the peer withdraw its instance. The name must then reach the
  // lost handler and leave the browser's own list too.
  peer.closeInput();
  for (int i = 0; i < 500 && lost.empty(); ++i) QTest::qWait(20);
  EXPECT_EQ(lost, "Torvik-peer0001");
  EXPECT_TRUE(browser->services().empty());
}

// A handler that ends the browse as soon as it has its answer, as the receiver's
// directed lookup does: the responder must outlive the callback it is in.
TEST(PageShareMdnsTest, ABrowserDestroyedByItsFoundHandlerEndsCleanly) {
  CORVANE_LAN_NAMESPACES(spaces);
  ASSERT_TRUE(spaces->enterHost());
  LanPeerProcess peer(*spaces, LanNamespaces::Side::peer, "announce",
                      {{"name", "Torvik-peer0002"},
                       {"type", "_torvikshare._tcp"},
                       {"port", 40002},
                       {"addresses", QJsonArray{LanNamespaces::kPeerAddress}},
                       {"server", "lanpeer.local."},
                       {"txt", QJsonObject{{"v", "1"}, {"sender", "peer-sender"}, {"path", "/page-share/v1"}}}});
  ASSERT_TRUE(peer.nextLine(10000)["registered"].toBool());
  // The peer's instance stays registered through all five rounds, so each new browser must find it
  // again by itself.
  for (int round = 0; round < 5; ++round) {
    // The handler resets this variable, so it must exist before create is called. It is also
    // checked for being set right after create, which means the handler may run only later, from
    // the event loop.
    std::unique_ptr<MdnsBrowser> browser;
    int founds = 0;
    std::string error;
    browser = MdnsBrowser::create(
        "_torvikshare._tcp",
        {[&](const MdnsService&) {
           // The count goes up before the reset, because the handler must not touch its captures
           // once the browser that was given it is gone.
           ++founds;
           browser.reset();
         },
         [](const std::string&) {}},
        &error);
    ASSERT_TRUE(browser) << error;
    for (int i = 0; i < 500 && founds == 0; ++i) QTest::qWait(20);
    ASSERT_EQ(founds, 1) << "round " << round;
    EXPECT_FALSE(browser);
    // The responder goes from the event loop; nothing is reported after the end.
    QTest::qWait(300);
    EXPECT_EQ(founds, 1);
  }
}

}  // namespace
