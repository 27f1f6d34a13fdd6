// The LAN host over the real share service (its join ladder, credentials and invites),
// joined by the Python peer: a private share's invite with its password as typed,
// leading blank and all, is accepted; the trimmed password is refused, and so is the
// password without the invite.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "lan_namespaces.h"
#include "lan_peer_process.h"
#include "page_share_lan_host_fixture.h"
#include "page_share_session_fixture.h"

namespace page_share_test {
namespace {

using test_support::LanNamespaces;

TEST(PageShareLanHostRealServiceTest, APasswordWithALeadingBlankJoinsAsTyped) {
  CORVANE_LAN_NAMESPACES(spaces);
  ASSERT_TRUE(spaces->enterHost());
  SessionWorld world;
  const PageShareSession shared = world.active(shareOptions("Lobby", false, std::string(" secret")));
  const std::optional<std::string> invite = world.service->getInviteCode(shared.sessionId);
  ASSERT_TRUE(invite);

  const auto host = startLanHostWithoutMedia(*world.service);
  ASSERT_TRUE(host);

  const auto identity = PageShareLanCryptoIdentity::instance();
  auto joinWith = [&](const char* id, QJsonObject fields, int receiverNumber) {
    const PageShareReceiverIdentity who = receiver(receiverNumber);
    fields["receiver"] = QJsonObject{{"receiverId", QString::fromStdString(who.receiverId)},
                                     {"clientInstanceId", QString::fromStdString(who.clientInstanceId)},
                                     {"displayName", QString::fromStdString(who.displayName)}};
    fields["v"] = 1;
    fields["type"] = "join";
    fields["id"] = id;
    LanPeerProcess peer(*spaces, LanNamespaces::Side::peer, "session",
                        {{"url", QString("ws://%1:%2/page-share/v1").arg(LanNamespaces::kHostAddress).arg(*host->port())},
                         {"senderKey", QString::fromStdString((*identity.value)->publicKeyEncoded())},
                         {"steps", QJsonArray{QJsonObject{{"hello", QJsonObject{}}}, QJsonObject{{"sealed", fields}},
                                              QJsonObject{{"receive", 20}}}}});
    const QJsonObject result = peer.nextLine(30000);
    return result["steps"].toArray()[2].toObject()["sealed"].toObject()["status"].toString();
  };
  const QString sessionId = QString::fromStdString(shared.sessionId);
  const QString code = QString::fromStdString(*invite);
  EXPECT_EQ(joinWith("trimmed", {{"inviteCode", code}, {"password", "secret"}}, 1), "invalidPassword");
  EXPECT_EQ(joinWith("no-invite", {{"sessionId", sessionId}, {"password", " secret"}}, 2), "invalidInvite");
  EXPECT_EQ(joinWith("as-typed", {{"inviteCode", code}, {"password", " secret"}}, 3), "accepted");
}

}  // namespace
}  // namespace page_share_test
