// The C++ ends against an independent peer written in Python (page_share_peer.py):
// envelopes both ways with the right key split, fingerprints of keys made on each side,
// invite codes made on each side, and password credentials checked across.
#include <gtest/gtest.h>

#include <QProcess>
#include <string>

#include "page_share/page_share_invite_code.h"
#include "page_share/page_share_lan_crypto.h"
#include "await_task.h"
#include "core/clock.h"
#include "page_share/page_share_security.h"

namespace page_share {
namespace {

// Runs one command of the peer as a process of its own, with JSON in on standard input and JSON
// out on standard output. Every failure is recorded and gives a JSON null, so callers check
// is_object before they read fields.
Json runPeer(const std::string& command, const Json& request) {
  QProcess peer;
  peer.start(QStringLiteral(CORVANE_PAGE_SHARE_PYTHON),
             {QStringLiteral(CORVANE_PAGE_SHARE_PEER), QString::fromStdString(command)});
  if (!peer.waitForStarted(10000)) {
    ADD_FAILURE() << "the peer did not start";
    return nullptr;
  }
  const std::string input = request.dump();
  peer.write(input.data(), static_cast<qint64>(input.size()));
  // Closing the channel marks the end of the request, so a peer that reads its input to the end
  // can begin.
  peer.closeWriteChannel();
  if (!peer.waitForFinished(60000) || peer.exitCode() != 0) {
    ADD_FAILURE() << command << " failed: " << peer.readAllStandardError().toStdString();
    return nullptr;
  }
  const std::string output = peer.readAllStandardOutput().toStdString();
  auto answer = core::json::parse(output);
  // Text that does not parse, an answer that is not an object and one with a refused field all
  // count as failures. Tests that expect a refusal therefore do not use that field.
  if (!answer || !answer->is_object() || answer->contains("refused")) {
    ADD_FAILURE() << command << " answered " << output;
    return nullptr;
  }
  return *answer;
}

OrderedJson interopMessage(int n) {
  // The text mixes UTF-8 characters of three and four bytes, so a side that counts or escapes
  // characters wrongly would give back a different message.
  return OrderedJson{{"type", "frame"}, {"n", n}, {"text", "\xE9\x97\xA8 \xF0\x9F\x94\x91"}};
}

TEST(PageShareInterop, APeerReceiverJoinsTheCppSender) {
  const auto identity = *PageShareLanCryptoIdentity::instance().value;
  const std::string serverNonce = *createPageShareLanHandshakeNonce().value;
  // Each run of the peer is a new process that remembers nothing. It hands out its private key
  // here, and the test gives it back with the exchange.
  const Json hello = runPeer("client-hello", Json::object());
  ASSERT_TRUE(hello.is_object());
  // The channel is made from the receiver's nonce and public key and the sender's own nonce. The
  // peer is given the matching values below and has to reach the same keys.
  auto channel = identity->createServerChannel(hello["nonce"].get<std::string>(),
                                               hello["publicKey"].get<std::string>(), serverNonce);
  ASSERT_TRUE(channel) << channel.errorMessage;
  Json envelopes = Json::array();
  // One channel seals all three, so the peer has to open a running sequence and not just a first
  // envelope.
  for (int n = 0; n < 3; ++n) envelopes.push_back(*channel.value->encryptJson(interopMessage(n)).value);
  // The sender's receive key (receiver to sender, HKDF bytes 0-31) does not open its own envelopes.
  EXPECT_FALSE(channel.value->decryptJson(envelopes[0].get<std::string>()));

  const Json answer = runPeer("exchange", {{"role", "receiver"},
                                           {"privateKey", hello["privateKey"]},
                                           {"clientNonce", hello["nonce"]},
                                           {"serverNonce", serverNonce},
                                           {"peerPublicKey", identity->publicKeyEncoded()},
                                           {"expectedSenderId", identity->senderId()},
                                           {"envelopes", envelopes},
                                           {"replies", Json::array({{{"n", 10}}, {{"n", 11}}, {{"n", 12}}})}});
  ASSERT_TRUE(answer.is_object());
  EXPECT_EQ(answer["peerFingerprint"], identity->senderId());
  ASSERT_EQ(answer["opened"].size(), 3u);
  // The message goes through text into the plain Json type first, so the order of its fields plays
  // no part in the comparison.
  for (int n = 0; n < 3; ++n) EXPECT_EQ(answer["opened"][n], Json::parse(core::json::dump(interopMessage(n))));
  EXPECT_EQ(answer["wrongKeyOpened"], false);
  for (int n = 0; n < 3; ++n) {
    const std::string envelope = answer["sealed"][n];
    // The peer numbers its own envelopes from 0. Each direction has its own count, so the three
    // sealed by the sender do not shift it.
    EXPECT_EQ(Json::parse(envelope)["seq"], n);
    const auto opened = channel.value->decryptJson(envelope);
    ASSERT_TRUE(opened) << opened.errorMessage;
    // The replies carry 10, 11 and 12, so a reply out of place would show here.
    EXPECT_EQ((*opened.value)["n"], 10 + n);
  }
}

TEST(PageShareInterop, TheCppReceiverJoinsAPeerSender) {
  const Json hello = runPeer("server-hello", Json::object());
  ASSERT_TRUE(hello.is_object());
  const std::string senderKey = hello["publicKey"];
  // The fingerprint the C++ side computes from the peer's public key must equal the id the peer
  // gave itself, since that id is how a receiver recognises the sender.
  EXPECT_EQ(fingerprintPublicKey(senderKey).value, hello["senderId"].get<std::string>());
  auto handshake = PageShareLanClientHandshake::create();
  ASSERT_TRUE(handshake);
  // The receiver passes the sender id it expects along with the key, so the channel is tied to
  // that sender.
  auto channel = handshake.value->createChannel(hello["senderId"].get<std::string>(),
                                                hello["nonce"].get<std::string>(), senderKey);
  ASSERT_TRUE(channel) << channel.errorMessage;
  Json envelopes = Json::array();
  for (int n = 0; n < 3; ++n) envelopes.push_back(*channel.value->encryptJson(interopMessage(n)).value);

  // The roles are swapped: the client nonce and key now come from the C++ handshake, and the
  // server nonce from the peer's hello.
  const Json answer = runPeer("exchange", {{"role", "sender"},
                                           {"privateKey", hello["privateKey"]},
                                           {"clientNonce", handshake.value->clientNonce()},
                                           {"serverNonce", hello["nonce"]},
                                           {"peerPublicKey", handshake.value->clientPublicKey()},
                                           {"envelopes", envelopes},
                                           {"replies", Json::array({{{"n", 20}}, {{"n", 21}}, {{"n", 22}}})}});
  ASSERT_TRUE(answer.is_object());
  EXPECT_EQ(answer["peerFingerprint"], *fingerprintPublicKey(handshake.value->clientPublicKey()).value);
  ASSERT_EQ(answer["opened"].size(), 3u);
  EXPECT_EQ(answer["opened"][2]["n"], 2);
  EXPECT_EQ(answer["wrongKeyOpened"], false);
  // The receiver's receive key does not open what it sealed itself, so the two directions have
  // separate keys on this side as well.
  EXPECT_FALSE(channel.value->decryptJson(envelopes[0].get<std::string>()));
  for (int n = 0; n < 3; ++n) {
    const auto opened = channel.value->decryptJson(answer["sealed"][n].get<std::string>());
    ASSERT_TRUE(opened) << opened.errorMessage;
    EXPECT_EQ((*opened.value)["n"], 20 + n);
  }
}

TEST(PageShareInterop, InviteCodesMadeOnEachSideDecodeOnTheOther) {
  // The clock gives milliseconds, while an invite holds whole seconds since the epoch.
  const int64_t now = core::Clock::instance().nowMsSinceEpoch() / 1000;
  const auto identity = *PageShareLanCryptoIdentity::instance().value;
  const PageShareInvitePayload payload{identity->senderId(), *_createSecureToken(kSessionIdBytes).value,
                                       *_createSecureToken(kInviteSecretBytes).value, now, true};
  const auto code = PageShareInviteCodec::encode(payload);
  ASSERT_TRUE(code);
  // The space and the line break around the code play a code pasted by hand. The peer has to trim
  // them.
  const Json decoded = runPeer("invite-decode", {{"code", "  " + *code.value + "\n"}});
  ASSERT_TRUE(decoded.is_object());
  EXPECT_EQ(decoded["payload"], Json::parse(core::json::dump(payload.toJson())));

  // The time is an hour back and the password flag is reversed, so the checks below cannot pass on
  // values left from the first invite.
  const Json made = runPeer("invite-encode", {{"sender", payload.senderInstanceId},
                                              {"session", payload.sessionId},
                                              {"secret", payload.inviteSecret},
                                              {"issuedAt", now - 3600},
                                              {"password", false}});
  ASSERT_TRUE(made.is_object());
  const auto read = PageShareInviteCodec::tryDecode(made["code"].get<std::string>());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->senderInstanceId, payload.senderInstanceId);
  EXPECT_EQ(read->inviteSecret, payload.inviteSecret);
  EXPECT_EQ(read->issuedAtEpochSeconds, now - 3600);
  EXPECT_FALSE(read->requiresPassword);
}

TEST(PageShareInterop, CredentialsVerifyOnBothSides) {
  // The password has multibyte characters and a space, so both sides must turn it into the same
  // bytes before deriving anything from it.
  const std::string password = "\xE5\xAF\x86\xE7\xA0\x81 p\xC3\xA4ss-w\xC3\xB6rd";
  const auto made = testsupport::awaitTask(PageSharePasswordCredential::create(password), std::chrono::seconds(30));
  ASSERT_TRUE(made && made->ok());
  const Json credential = Json::parse(core::json::dump(made->value->toJson()));
  EXPECT_EQ(runPeer("credential-verify", {{"password", password}, {"credential", credential}})["matches"], true);
  // A single space at the end makes a different password. Trimming on either side would make this
  // match.
  EXPECT_EQ(runPeer("credential-verify", {{"password", password + " "}, {"credential", credential}})["matches"], false);

  const Json theirs = runPeer("credential-create", {{"password", password}});
  ASSERT_TRUE(theirs.is_object());
  // The other direction: a credential made by the peer is read from its JSON and checked by the
  // C++ code against the same password.
  const auto read = PageSharePasswordCredential::fromJson(theirs["credential"]);
  ASSERT_TRUE(read);
  // Compared with true and not just tested for an answer, so a wrong result and a timeout both
  // fail.
  EXPECT_EQ(testsupport::awaitTask(read->verify(password), std::chrono::seconds(30)), true);
}

}  // namespace
}  // namespace page_share
