// The LAN host over the real share service (its join ladder, credentials and invites),
// joined by the Python peer: a private share's invite with its password as typed,
// leading blank and all, is accepted; the trimmed password is refused, and so is the
// password without the invite. A hostile peer guessing the password with a new session
// text and connection for every guess has it checked six times per address.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "lan_namespaces.h"
#include "lan_peer_process.h"
#include "page_share_lan_host_fixture.h"
#include "page_share_session_fixture.h"
#include "probe_figures.h"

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
    const QJsonArray steps = peer.nextLine(30000)["steps"].toArray();
    // A peer that got no answer in time reports fewer steps: a failed case, not a read
    // past the array's end.
    return steps.size() > 2 ? steps[2].toObject()["sealed"].toObject()["status"].toString() : QStringLiteral("no answer");
  };
  const QString sessionId = QString::fromStdString(shared.sessionId);
  const QString code = QString::fromStdString(*invite);
  EXPECT_EQ(joinWith("trimmed", {{"inviteCode", code}, {"password", "secret"}}, 1), "invalidPassword");
  EXPECT_EQ(joinWith("no-invite", {{"sessionId", sessionId}, {"password", " secret"}}, 2), "invalidInvite");
  EXPECT_EQ(joinWith("as-typed", {{"inviteCode", code}, {"password", " secret"}}, 3), "accepted");
}

// The share's clock stands still, so every guess falls in one minute of the windows.
TEST(PageShareLanHostRealServiceTest, PasswordGuessesAreCountedPerAddressWhateverSessionTheyName) {
  CORVANE_LAN_NAMESPACES(spaces);
  ASSERT_TRUE(spaces->enterHost());
  const QJsonArray addresses = addPeerAddresses(*spaces, 10, 4);
  ASSERT_EQ(addresses.size(), 4);
  SessionWorld world;
  const PageShareSession shared = world.active(shareOptions("Vault", false, std::string(" secret")));
  const std::optional<std::string> invite = world.service->getInviteCode(shared.sessionId);
  ASSERT_TRUE(invite);
  const auto host = startLanHostWithoutMedia(*world.service);
  ASSERT_TRUE(host);

  const auto identity = PageShareLanCryptoIdentity::instance();
  const PageShareReceiverIdentity who = receiver(1);
  auto guess = [&](int tries, QJsonArray from, const char* lastPassword = nullptr) {
    QJsonObject request{
        {"url", QString("ws://%1:%2/page-share/v1").arg(LanNamespaces::kHostAddress).arg(*host->port())},
        {"senderKey", QString::fromStdString((*identity.value)->publicKeyEncoded())},
        {"receiver", QJsonObject{{"receiverId", QString::fromStdString(who.receiverId)},
                                 {"clientInstanceId", QString::fromStdString(who.clientInstanceId)},
                                 {"displayName", QString::fromStdString(who.displayName)}}},
        {"tries", tries},
        {"inviteCode", QString::fromStdString(*invite)},
        {"localAddresses", from}};
    if (lastPassword) request["password"] = lastPassword;
    LanPeerProcess peer(*spaces, LanNamespaces::Side::peer, "guess", request);
    return peer.nextLine(120000)["statuses"].toArray();
  };
  auto checked = [](const QJsonArray& statuses, int every = 1, int offset = 0) {
    int count = 0;
    for (int i = offset; i < statuses.size(); i += every) count += statuses[i].toString() == "invalidPassword";
    return count;
  };

  const testsupport::ProbeFigures oneAddress("lan_password_guesses_one_address");
  const QJsonArray alone = guess(20, {LanNamespaces::kPeerAddress});
  oneAddress.answered();
  ASSERT_EQ(alone.size(), 20);
  EXPECT_EQ(checked(alone), 6) << QJsonDocument(alone).toJson().toStdString();
  for (int i = 6; i < alone.size(); ++i) EXPECT_EQ(alone[i].toString(), "rateLimited") << i;

  const testsupport::ProbeFigures threeAddresses("lan_password_guesses_three_addresses");
  const QJsonArray spread = guess(30, {addresses[0], addresses[1], addresses[2]});
  threeAddresses.answered();
  ASSERT_EQ(spread.size(), 30);
  for (int address = 0; address < 3; ++address) EXPECT_EQ(checked(spread, 3, address), 6) << address;

  // The right password is still let in from a machine that guessed nothing.
  const QJsonArray right = guess(1, {addresses[3]}, " secret");
  EXPECT_EQ(right, QJsonArray{"accepted"});
}

}  // namespace
}  // namespace page_share_test
