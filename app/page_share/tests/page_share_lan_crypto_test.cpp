// The LAN secure channel: handshake halves, key agreement, envelopes and their counters.
#include <gtest/gtest.h>

#include <string>

#include "page_share/page_share_crypto_primitives.h"
#include "page_share/page_share_lan_crypto.h"

namespace page_share {
namespace {

using namespace lan_crypto_steps;

// Checks the encrypted channel between two ends of a LAN share, from key agreement to the JSON
// envelopes. connect() runs a whole handshake in one process and returns both channels, which the
// envelope tests use to seal on one side and open on the other. Each channel counts what it sends
// and receives separately, so envelopes must be opened in the order they were sealed. Other tests
// call the inner steps directly to pin down the message for bad keys, nonces and secrets. The last
// one covers the choice of the host address.
struct Connection {
  PageShareLanSecureChannel sender;
  PageShareLanSecureChannel receiver;
};

// The server half takes the client's nonce and public key, the client half takes the sender id,
// the server's nonce and the server's key. Both must be given the same two nonces, or the channels
// would not open each other's envelopes. The checks are EXPECT_ because gtest's ASSERT_ macros
// cannot be used in a function that returns a value.
Connection connect() {
  const auto identity = PageShareLanCryptoIdentity::instance();
  auto handshake = PageShareLanClientHandshake::create();
  const auto serverNonce = createPageShareLanHandshakeNonce();
  EXPECT_TRUE(identity && handshake && serverNonce);
  const auto& id = **identity.value;
  auto sender = id.createServerChannel(handshake.value->clientNonce(), handshake.value->clientPublicKey(), *serverNonce.value);
  auto receiver = handshake.value->createChannel(id.senderId(), *serverNonce.value, id.publicKeyEncoded());
  EXPECT_TRUE(sender.ok()) << sender.errorMessage;
  EXPECT_TRUE(receiver.ok()) << receiver.errorMessage;
  return Connection{std::move(*sender.value), std::move(*receiver.value)};
}

// The text starts with a three-byte UTF-8 character, so the round trip also covers text outside
// ASCII.
OrderedJson message(int n) { return OrderedJson{{"type", "ping"}, {"n", n}, {"text", "\xE9\x97\xA8 door"}}; }

TEST(PageShareLanCrypto, LabelsHaveTheirFixedLengths) {
  EXPECT_EQ(kPageShareEnvelopeLabel.size(), 26u);
  EXPECT_EQ(kPageShareChannelLabel.size(), 28u);
  // The authenticated data ends in the sequence number as plain decimal: 26 label bytes plus "1:0"
  // make 29 for number 0, and 12 ends in "1:12".
  const Bytes aad = _authenticatedData(0);
  EXPECT_EQ(std::string(aad.begin(), aad.end()), std::string(kPageShareEnvelopeLabel) + "1:0");
  const Bytes later = _authenticatedData(12);
  EXPECT_EQ(std::string(later.end() - 4, later.end()), "1:12");
}

TEST(PageShareLanCrypto, TheIdentityIsOnePerProcessAndItsIdIsTheKeysFingerprint) {
  const auto first = PageShareLanCryptoIdentity::instance();
  const auto second = PageShareLanCryptoIdentity::instance();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first.value->get(), second.value->get());
  const auto& identity = **first.value;
  // Lengths are those of unpadded base64: a 65-byte key takes 87 characters, 32 bytes take 43 and
  // a 16-byte nonce takes 22.
  EXPECT_EQ(identity.publicKeyEncoded().size(), 87u);
  EXPECT_EQ(identity.senderId().size(), 43u);
  EXPECT_EQ(fingerprintPublicKey(identity.publicKeyEncoded()).value, identity.senderId());
  EXPECT_EQ(createPageShareLanHandshakeNonce().value->size(), 22u);
}

TEST(PageShareLanCrypto, EnvelopesOpenInOrderOnTheOtherEndOnly) {
  Connection connection = connect();
  std::vector<std::string> sent;
  for (int n = 0; n < 3; ++n) {
    const auto envelope = connection.sender.encryptJson(message(n));
    ASSERT_TRUE(envelope);
    const Json parsed = Json::parse(*envelope.value);
    EXPECT_EQ(parsed["v"], 1);
    EXPECT_EQ(parsed["type"], "secure");
    EXPECT_EQ(parsed["seq"], n);
    // 16 base64 characters are a 12-byte nonce.
    EXPECT_EQ(parsed["nonce"].get<std::string>().size(), 16u);
    sent.push_back(*envelope.value);
  }
  // The sender's own receive key (the other direction) opens none of them.
  EXPECT_FALSE(connection.sender.decryptJson(sent[0]));
  EXPECT_EQ(connection.sender.receiveSequence(), 0);

  for (int n = 0; n < 3; ++n) {
    const auto opened = connection.receiver.decryptJson(sent[static_cast<std::size_t>(n)]);
    ASSERT_TRUE(opened) << opened.errorMessage;
    EXPECT_EQ((*opened.value)["n"], n);
    EXPECT_EQ((*opened.value)["text"], "\xE9\x97\xA8 door");
  }
  // After three envelopes the receiver expects number 3, so a replay of number 2 is refused at the
  // header.
  const auto again = connection.receiver.decryptJson(sent[2]);
  EXPECT_EQ(again.errorMessage, "invalid page share secure envelope header");

  const auto reply = connection.receiver.encryptJson(message(9));
  ASSERT_TRUE(reply);
  // The reply starts at 0 although the other direction has already used 0 to 2.
  EXPECT_EQ(Json::parse(*reply.value)["seq"], 0);
  EXPECT_EQ((*connection.sender.decryptJson(*reply.value).value)["n"], 9);
}

TEST(PageShareLanCrypto, AChangedEnvelopeFailsAndLeavesTheCounterForTheTrueOne) {
  Connection connection = connect();
  const std::string envelope = *connection.sender.encryptJson(message(1)).value;
  Json changed = Json::parse(envelope);
  std::string data = changed["data"];
  // Swapping one letter for another always changes the data but keeps it valid base64, so the
  // envelope gets past decoding and fails on its content.
  data[5] = data[5] == 'A' ? 'B' : 'A';
  changed["data"] = data;
  EXPECT_FALSE(connection.receiver.decryptJson(changed.dump()));
  EXPECT_EQ(connection.receiver.receiveSequence(), 0);

  Json skipped = Json::parse(envelope);
  // The receiver still expects 0, so a number ahead of its turn is refused just like an old one.
  // The untouched envelope then opens, because a failure does not move the counter.
  skipped["seq"] = 1;
  EXPECT_EQ(connection.receiver.decryptJson(skipped.dump()).errorMessage, "invalid page share secure envelope header");
  EXPECT_TRUE(connection.receiver.decryptJson(envelope));
  EXPECT_EQ(connection.receiver.receiveSequence(), 1);
}

TEST(PageShareLanCrypto, EnvelopeReaderNamesEachFault) {
  Connection connection = connect();
  const Json good = Json::parse(*connection.sender.encryptJson(message(0)).value);
  const std::string twelveBytes = _encodeBytes(Bytes(12, 1));
  struct Case {
    std::string text;
    const char* error;
  };
  // Copies the good envelope and replaces one key, so each case has a single fault.
  const auto with = [&](const char* key, const Json& value) {
    Json changed = good;
    changed[key] = value;
    return changed.dump();
  };
  // The cases follow the reader's stages: whole text, header, encoded values, decoded sizes,
  // authentication. The 300000 blanks before a valid object are refused for length, and 1.0 fails
  // because v must be an integer. The 12-byte nonce has the right size but is not the one used for
  // sealing, so only authentication catches it.
  const Case cases[] = {
      {"[1,2]", "invalid page share secure envelope"},
      {"not json", "invalid page share secure envelope"},
      {std::string(300000, ' ') + "{}", "invalid page share secure envelope"},
      {with("v", 1.0), "invalid page share secure envelope header"},
      {with("v", 2), "invalid page share secure envelope header"},
      {with("type", "Secure"), "invalid page share secure envelope header"},
      {with("seq", "0"), "invalid page share secure envelope header"},
      {with("nonce", 7), "invalid page share secure envelope header"},
      {with("nonce", ""), "invalid page share binary value"},
      {with("nonce", std::string(65, 'A')), "invalid page share binary value"},
      {with("nonce", _encodeBytes(Bytes(11, 1))), "invalid page share secure envelope body"},
      {with("data", _encodeBytes(Bytes(15, 1))), "invalid page share secure envelope body"},
      {with("data", std::string(262145, 'A')), "invalid page share binary value"},
      {with("data", "!!!!"), "invalid base64 text"},
      {with("nonce", twelveBytes), "page share secure envelope authentication failed"},
  };
  for (const Case& c : cases) {
    const auto result = connection.receiver.decryptJson(c.text);
    EXPECT_EQ(result.errorMessage, c.error) << c.text.substr(0, 120);
    EXPECT_EQ(result.errorCode, "formatError");
  }
  EXPECT_EQ(connection.receiver.receiveSequence(), 0);

  // A sealed payload that is not an object is refused after it authenticated.
  const auto sent = connection.sender.encryptJson(OrderedJson::array());
  EXPECT_EQ(sent.errorMessage, "invalid page share secure payload");
  // message(0) took number 0 and the refused array took 1, so the next is 2.
  EXPECT_EQ(connection.sender.sendSequence(), 2);  // the refused call still took its number
}

TEST(PageShareLanCrypto, KeysAndNoncesAreCheckedBeforeAgreement) {
  const auto identityHolder = *PageShareLanCryptoIdentity::instance().value;
  const PageShareLanCryptoIdentity& identity = *identityHolder;
  const auto handshake = PageShareLanClientHandshake::create();
  const std::string nonce = *createPageShareLanHandshakeNonce().value;
  ASSERT_TRUE(handshake);
  const std::string clientKey = handshake.value->clientPublicKey();

  EXPECT_EQ(_decodePublicKey(std::string(161, 'A')).errorMessage, "invalid page share binary value");
  Bytes compressedStart = *_decodeBytes(clientKey, 80).value;
  // The length is still 65 bytes; the changed first byte alone gives the length error, as only the
  // uncompressed form, marked 0x04, is accepted.
  compressedStart[0] = 0x02;
  EXPECT_EQ(_decodePublicKey(_encodeBytes(compressedStart)).errorMessage, "invalid page share public key length");
  EXPECT_EQ(_decodePublicKey(_encodeBytes(Bytes(64, 4))).errorMessage, "invalid page share public key length");
  Bytes offCurve = *_decodeBytes(clientKey, 80).value;
  // Flips the lowest bit of Y. For a given X only Y and its negative lie on the curve, so the
  // point falls off it while length and marker stay right.
  offCurve[64] ^= 0x01;
  EXPECT_EQ(_decodePublicKey(_encodeBytes(offCurve)).errorMessage, "invalid page share public key point");
  // Both coordinates are all ones, which is larger than the P-256 field prime.
  Bytes beyondField(65, 0xFF);
  beyondField[0] = 0x04;
  EXPECT_EQ(_decodePublicKey(_encodeBytes(beyondField)).errorMessage, "invalid page share public key point");

  const std::string shortNonce = _encodeBytes(Bytes(15, 3));
  // The 15-byte nonce is tried in each position: as the server's own, as the client's, and as the
  // server's seen by the client.
  EXPECT_EQ(identity.createServerChannel(handshake.value->clientNonce(), clientKey, shortNonce).errorMessage,
            "invalid page share handshake nonce");
  EXPECT_EQ(identity.createServerChannel(shortNonce, clientKey, nonce).errorMessage, "invalid page share handshake nonce");
  EXPECT_EQ(handshake.value->createChannel(identity.senderId(), shortNonce, identity.publicKeyEncoded()).errorMessage,
            "invalid page share handshake nonce");

  // The advertised key must hash to the sender id, whatever else is wrong.
  const auto mismatch = handshake.value->createChannel(identity.senderId(), shortNonce, clientKey);
  EXPECT_EQ(mismatch.errorMessage, "page share sender fingerprint mismatch");
  EXPECT_EQ(fingerprintPublicKey(std::string(161, 'A')).errorMessage, "invalid page share binary value");
}

TEST(PageShareLanCrypto, FixedLengthSecretsArePaddedOrRefused) {
  // Both ends must feed the key derivation the same number of bytes, so a short value is padded
  // with zeros on the left. Extra leading zeros are dropped: five bytes ending in 9 fit into four.
  // Five bytes starting with 1 do not fit and are refused rather than cut.
  EXPECT_EQ(_bigIntToFixedBytes({1, 2}, 4).value, (Bytes{0, 0, 1, 2}));
  EXPECT_EQ(_bigIntToFixedBytes({0, 0, 0, 0, 9}, 4).value, (Bytes{0, 0, 0, 9}));
  EXPECT_EQ(_bigIntToFixedBytes({}, 2).value, (Bytes{0, 0}));
  EXPECT_EQ(_bigIntToFixedBytes({1, 0, 0, 0, 0}, 4).errorMessage, "page share shared secret exceeds field size");
}

TEST(PageShareLanCrypto, KeyPairsFollowTheRejectionRule) {
  // Keys are random, so the form is checked on 20 pairs: 65 bytes, marker 0x04, and a point that
  // the curve code accepts.
  for (int i = 0; i < 20; ++i) {
    const auto pair = _generateEcKeyPair();
    ASSERT_TRUE(pair);
    const Bytes& key = pair.value->publicKey();
    ASSERT_EQ(key.size(), 65u);
    EXPECT_EQ(key[0], 0x04);
    EXPECT_TRUE(crypto::P256Point::fromUncompressed(key));
    EXPECT_EQ(_encodePublicKey(*pair.value).size(), 87u);
  }
}

TEST(PageShareLanCrypto, HostSelectionPrefersARealIpv4Address) {
  using Addresses = std::optional<std::vector<QHostAddress>>;
  const Addresses v6AndLoopback = std::vector<QHostAddress>{QHostAddress("fe80::1"), QHostAddress("127.0.0.1")};
  // Neither an IPv6 nor a loopback address will do, so the given host name is used, trimmed. A
  // name of blanks counts as none.
  EXPECT_EQ(selectPageShareLanHost(v6AndLoopback, std::string("  office.local \n")), "office.local");
  EXPECT_EQ(selectPageShareLanHost(v6AndLoopback, std::string("   ")), std::nullopt);
  EXPECT_EQ(selectPageShareLanHost(std::nullopt, std::nullopt), std::nullopt);
  const Addresses mixed = std::vector<QHostAddress>{QHostAddress("127.3.0.1"), QHostAddress("192.0.2.7"),
                                                    QHostAddress("198.51.100.2")};
  // The loopback entry is skipped though it is not the usual one, and of the two left the first in
  // the list wins over the second and over the host name.
  EXPECT_EQ(selectPageShareLanHost(mixed, std::string("office.local")), "192.0.2.7");
}

}  // namespace
}  // namespace page_share
