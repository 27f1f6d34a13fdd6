/*
 * Sets up and runs the encrypted channel between a sender and a receiver on the local network.
 * Each end has a P-256 key pair and contributes a nonce; key agreement and HKDF turn these into
 * two keys, one per direction, held by PageShareLanSecureChannel. The sender uses one identity for
 * the whole process, and the receiver checks that identity's fingerprint before it derives
 * anything. After that, messages travel as JSON envelopes numbered separately in each direction,
 * and they must be opened in the order in which they were sealed.
 */
#include "page_share/page_share_lan_crypto.h"

#include <mbedtls/platform_util.h>

#include <algorithm>
#include <mutex>

#include "page_share/page_share_text.h"

namespace page_share {

using namespace lan_crypto_steps;

namespace {

// Checked before the envelope is parsed. It leaves two characters per data byte, more than base64
// needs, plus 4096 for the other fields.
constexpr std::size_t kMaxEnvelopeTextLength = 2 * kMaxEnvelopeDataBytes + 4096;

template <typename T>
PageShareResult<T> lanFormatFailure(const char* message) {
  return PageShareResult<T>::failure(PageShareError::format(message));
}

Bytes lanBytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Hashes the raw key bytes and not their text, so the same key gives the same fingerprint
// whichever base64 alphabet it arrived in.
std::string fingerprintOfKeyBytes(const Bytes& key) { return encodeBase64Url(crypto::sha256(key)); }

PageShareResult<Bytes> decodeHandshakeNonce(std::string_view text) {
  auto nonce = _decodeBytes(text, kMaxNonceBytes);
  if (!nonce) return nonce;
  // _decodeBytes limits the text but does not fix the size, so the exact length is tested here.
  // The two nonces are later joined into one salt, where fixed lengths keep the boundary between
  // them clear.
  if (nonce.value->size() != kHandshakeNonceBytes) return lanFormatFailure<Bytes>("invalid page share handshake nonce");
  return nonce;
}

}  // namespace

namespace lan_crypto_steps {

PageShareResult<Bytes> _randomBytes(std::size_t count) {
  auto bytes = crypto::secureRandomBytes(count);
  if (!bytes) return PageShareResult<Bytes>::failure(PageShareError::state("secure random generator failed"));
  return PageShareResult<Bytes>::success(std::move(*bytes));
}

std::string _encodeBytes(const Bytes& bytes) { return encodeBase64Url(bytes); }

PageShareResult<Bytes> _decodeBytes(std::string_view text, std::size_t maxBytes) {
  // The limit applies to the text, before any decoding work. The decoded value can still be longer
  // than `maxBytes`: with 64, 128 characters are allowed, which can hold 96 bytes. A caller that
  // needs an exact size has to compare it afterwards.
  if (text.empty() || text.size() > 2 * maxBytes) return lanFormatFailure<Bytes>("invalid page share binary value");
  auto bytes = decodeBase64(text, Base64Alphabet::urlSafeOrStandard);
  if (!bytes) return lanFormatFailure<Bytes>("invalid base64 text");
  return PageShareResult<Bytes>::success(std::move(*bytes));
}

// Drops leading zero bytes and pads again on the left to `length`: {0, 0, 7} with length 4 becomes
// {0, 0, 0, 7}. Both ends must feed the key derivation the same number of bytes, or they would
// arrive at different keys.
PageShareResult<Bytes> _bigIntToFixedBytes(const Bytes& bigEndian, std::size_t length) {
  const auto first = std::find_if(bigEndian.begin(), bigEndian.end(), [](uint8_t b) { return b != 0; });
  const auto significant = static_cast<std::size_t>(bigEndian.end() - first);
  if (significant > length) return lanFormatFailure<Bytes>("page share shared secret exceeds field size");
  Bytes fixed(length - significant, 0);
  fixed.insert(fixed.end(), first, bigEndian.end());
  return PageShareResult<Bytes>::success(std::move(fixed));
}

PageShareResult<crypto::P256KeyPair> _generateEcKeyPair() {
  using Outcome = PageShareResult<crypto::P256KeyPair>;
  // Draws random scalars until one lies in the valid range for P-256. Drawing again, rather than
  // reducing an oversized value, keeps the choice even over the range.
  for (;;) {
    auto scalar = _randomBytes(crypto::kP256FieldSize);
    if (!scalar) return Outcome::failure(*scalar.error);
    const bool inRange = crypto::isP256PrivateScalar(*scalar.value);
    std::optional<crypto::P256KeyPair> pair;
    if (inRange) pair = crypto::P256KeyPair::fromPrivateScalar(*scalar.value);
    // The result of the range test and the key pair are taken first, then the scalar is wiped
    // before any branch leaves this round, so the retry and failure paths wipe it too.
    mbedtls_platform_zeroize(scalar.value->data(), scalar.value->size());
    if (!inRange) continue;
    if (!pair) return Outcome::failure(PageShareError::state("failed to create page share EC key pair"));
    return Outcome::success(std::move(*pair));
  }
}

std::string _encodePublicKey(const crypto::P256KeyPair& keyPair) { return _encodeBytes(keyPair.publicKey()); }

PageShareResult<crypto::P256Point> _decodePublicKey(std::string_view text) {
  using Outcome = PageShareResult<crypto::P256Point>;
  auto bytes = _decodeBytes(text, kMaxPublicKeyBytes);
  if (!bytes) return Outcome::failureOf(bytes);
  // The uncompressed form is 0x04 followed by both coordinates. The size is compared first, so the
  // first byte is not read from an empty value.
  if (bytes.value->size() != crypto::kP256PublicKeySize || (*bytes.value)[0] != 0x04) {
    return lanFormatFailure<crypto::P256Point>("invalid page share public key length");
  }
  auto point = crypto::P256Point::fromUncompressed(*bytes.value);
  if (!point) return lanFormatFailure<crypto::P256Point>("invalid page share public key point");
  return Outcome::success(std::move(*point));
}

// Both ends run this with the same two nonces and each other's public key. The result matches only
// if they agree on which nonce is the client's and if exactly one of them passes `isSender` as
// true.
PageShareResult<PageShareLanSecureChannel> _createSecureChannel(std::string_view clientNonce, bool isSender,
                                                                const crypto::P256KeyPair& ownKey,
                                                                std::string_view peerPublicKey,
                                                                std::string_view serverNonce) {
  using Outcome = PageShareResult<PageShareLanSecureChannel>;
  // What the peer sent is decoded and checked before the private key is used, so malformed input
  // fails without a secret having been computed.
  auto peer = _decodePublicKey(peerPublicKey);
  if (!peer) return Outcome::failureOf(peer);
  auto client = decodeHandshakeNonce(clientNonce);
  if (!client) return Outcome::failureOf(client);
  auto server = decodeHandshakeNonce(serverNonce);
  if (!server) return Outcome::failureOf(server);

  auto x = ownKey.sharedSecretX(*peer.value);
  if (!x) return Outcome::failure(PageShareError::state("page share key agreement failed"));
  auto secret = _bigIntToFixedBytes(*x, crypto::kP256FieldSize);
  // Wiped before the padded copy is checked, so the failure return below does not leave it behind.
  // The secret and the derived keys are handled in the same way.
  mbedtls_platform_zeroize(x->data(), x->size());
  if (!secret) return Outcome::failureOf(secret);

  // The client's nonce comes first on both ends; swapping the order on one side would give
  // different keys.
  Bytes salt = *client.value;
  salt.insert(salt.end(), server.value->begin(), server.value->end());
  // The 64 bytes are two 32-byte keys: bytes 0 to 31 protect receiver to sender, bytes 32 to 63
  // sender to receiver.
  auto keys = crypto::hkdfSha256(*secret.value, salt, lanBytesOf(kPageShareChannelLabel), 64);
  mbedtls_platform_zeroize(secret.value->data(), secret.value->size());
  if (!keys) return Outcome::failure(PageShareError::state("page share key derivation failed"));

  PageShareLanSecureChannel::Key receiverToSender{};
  PageShareLanSecureChannel::Key senderToReceiver{};
  std::copy_n(keys->begin(), 32, receiverToSender.begin());
  std::copy_n(keys->begin() + 32, 32, senderToReceiver.begin());
  mbedtls_platform_zeroize(keys->data(), keys->size());
  // The constructor takes the sending key first. The two ends pass the pair in opposite order, so
  // what one seals with its sending key the other opens with its receiving key.
  auto channel = isSender ? PageShareLanSecureChannel(senderToReceiver, receiverToSender)
                          : PageShareLanSecureChannel(receiverToSender, senderToReceiver);
  mbedtls_platform_zeroize(receiverToSender.data(), receiverToSender.size());
  mbedtls_platform_zeroize(senderToReceiver.data(), senderToReceiver.size());
  return Outcome::success(std::move(channel));
}

// The label followed by "1:" and the number, so sequence 5 ends in "1:5". Both ends build it on
// their own; an envelope whose number was altered on the way fails authentication.
Bytes _authenticatedData(int64_t sequence) {
  Bytes data = lanBytesOf(kPageShareEnvelopeLabel);
  const std::string tail = "1:" + std::to_string(sequence);
  data.insert(data.end(), tail.begin(), tail.end());
  return data;
}

}  // namespace lan_crypto_steps

// --- the channel ---

PageShareLanSecureChannel::PageShareLanSecureChannel(const Key& sendKey, const Key& receiveKey)
    : _sendKey(sendKey), _receiveKey(receiveKey) {}

PageShareLanSecureChannel::~PageShareLanSecureChannel() {
  mbedtls_platform_zeroize(_sendKey.data(), _sendKey.size());
  mbedtls_platform_zeroize(_receiveKey.data(), _receiveKey.size());
}

// Moving an array copies it, so the source is wiped by hand; otherwise the keys would remain in
// two places. The counters move along, since the peer expects the numbering to continue. A
// moved-from channel must not be used for messages again.
PageShareLanSecureChannel::PageShareLanSecureChannel(PageShareLanSecureChannel&& other) noexcept
    : _sendKey(other._sendKey),
      _receiveKey(other._receiveKey),
      _sendSequence(other._sendSequence),
      _receiveSequence(other._receiveSequence) {
  mbedtls_platform_zeroize(other._sendKey.data(), other._sendKey.size());
  mbedtls_platform_zeroize(other._receiveKey.data(), other._receiveKey.size());
}

PageShareLanSecureChannel& PageShareLanSecureChannel::operator=(PageShareLanSecureChannel&& other) noexcept {
  // Without this test, assigning a channel to itself would wipe its own keys.
  if (this != &other) {
    _sendKey = other._sendKey;
    _receiveKey = other._receiveKey;
    _sendSequence = other._sendSequence;
    _receiveSequence = other._receiveSequence;
    mbedtls_platform_zeroize(other._sendKey.data(), other._sendKey.size());
    mbedtls_platform_zeroize(other._receiveKey.data(), other._receiveKey.size());
  }
  return *this;
}

PageShareResult<std::string> PageShareLanSecureChannel::encryptJson(const OrderedJson& object) {
  using Outcome = PageShareResult<std::string>;
  // The number is taken before anything can fail, so it is not given out twice, even when this
  // call returns an error.
  const int64_t sequence = _sendSequence++;
  if (!object.is_object()) return lanFormatFailure<std::string>("invalid page share secure payload");
  // A fresh random nonce for each envelope: AES-GCM loses its protection when a nonce repeats
  // under the same key. It is not secret and travels in the envelope.
  auto nonce = _randomBytes(kEnvelopeNonceBytes);
  if (!nonce) return Outcome::failureOf(nonce);
  const std::string text = core::json::dump(object);
  const Bytes key(_sendKey.begin(), _sendKey.end());
  auto sealed = crypto::aes256GcmSeal(key, *nonce.value, _authenticatedData(sequence), lanBytesOf(text));
  if (!sealed) return Outcome::failure(PageShareError::state("page share envelope encryption failed"));
  OrderedJson envelope = OrderedJson::object();
  envelope["v"] = 1;
  envelope["type"] = "secure";
  envelope["seq"] = sequence;
  envelope["nonce"] = _encodeBytes(*nonce.value);
  envelope["data"] = _encodeBytes(*sealed);
  return Outcome::success(core::json::dump(envelope));
}

// Works from cheap checks to costly ones: text length, JSON shape, header, decoded sizes,
// authentication, and then the payload. A failure at any of these returns before the counter
// moves.
PageShareResult<Json> PageShareLanSecureChannel::decryptJson(std::string_view envelopeText) {
  using Outcome = PageShareResult<Json>;
  std::optional<Json> envelope;
  if (envelopeText.size() <= kMaxEnvelopeTextLength) envelope = parsePageShareJson(envelopeText);
  if (!envelope || !envelope->is_object()) return lanFormatFailure<Json>("invalid page share secure envelope");

  const auto version = json_read::intField(*envelope, "v");
  const auto type = json_read::stringField(*envelope, "type");
  const auto sequence = json_read::intField(*envelope, "seq");
  const auto nonceText = json_read::stringField(*envelope, "nonce");
  const auto dataText = json_read::stringField(*envelope, "data");
  // The number must be exactly the one expected next. With _receiveSequence at 3, a repeated 2 and
  // an early 4 are both refused, so lost or reordered envelopes are not tolerated. Missing fields
  // compare unequal and fail here as well.
  if (version != 1 || type != "secure" || sequence != _receiveSequence || !nonceText || !dataText) {
    return lanFormatFailure<Json>("invalid page share secure envelope header");
  }
  auto nonce = _decodeBytes(*nonceText, kMaxNonceBytes);
  if (!nonce) return Outcome::failureOf(nonce);
  auto data = _decodeBytes(*dataText, kMaxEnvelopeDataBytes);
  if (!data) return Outcome::failureOf(data);
  // The sealed data includes the authentication tag, so anything shorter than a tag cannot be
  // genuine.
  if (nonce.value->size() != kEnvelopeNonceBytes || data.value->size() < crypto::kGcmTagSize) {
    return lanFormatFailure<Json>("invalid page share secure envelope body");
  }
  const Bytes key(_receiveKey.begin(), _receiveKey.end());
  const auto plain = crypto::aes256GcmOpen(key, *nonce.value, _authenticatedData(*sequence), *data.value);
  // A wrong key, a changed nonce, a changed number and changed data all end here, and the error
  // does not tell them apart.
  if (!plain) return lanFormatFailure<Json>("page share secure envelope authentication failed");
  auto payload = parsePageShareJson(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
  if (!payload || !payload->is_object()) return lanFormatFailure<Json>("invalid page share secure payload");
  // Advanced after complete success alone. A forged or damaged envelope does not use up the
  // number, and the genuine one can still be opened.
  ++_receiveSequence;
  return Outcome::success(std::move(*payload));
}

// --- the sender's identity ---

PageShareResult<std::shared_ptr<const PageShareLanCryptoIdentity>> PageShareLanCryptoIdentity::instance() {
  using Outcome = PageShareResult<std::shared_ptr<const PageShareLanCryptoIdentity>>;
  static std::mutex mutex;
  static std::shared_ptr<const PageShareLanCryptoIdentity> identity;
  // Held during creation too, so two threads arriving first together still share one identity.
  std::lock_guard lock(mutex);
  // A failure is not remembered: `identity` stays empty and the next call tries again. Once made,
  // the identity lasts as long as the process, and so does the sender id derived from it.
  if (!identity) {
    auto pair = _generateEcKeyPair();
    if (!pair) return Outcome::failureOf(pair);
    identity = std::make_shared<const PageShareLanCryptoIdentity>(std::move(*pair.value));
  }
  return Outcome::success(identity);
}

// The public key text and the sender id are read from keyPair_, so keyPair_ must be declared
// before them in the class. Members are initialised in declaration order, whatever order this list
// has.
PageShareLanCryptoIdentity::PageShareLanCryptoIdentity(crypto::P256KeyPair keyPair)
    : keyPair_(std::make_unique<crypto::P256KeyPair>(std::move(keyPair))),
      publicKey_(_encodePublicKey(*keyPair_)),
      senderId_(fingerprintOfKeyBytes(keyPair_->publicKey())) {}

PageShareLanCryptoIdentity::~PageShareLanCryptoIdentity() = default;

PageShareResult<PageShareLanSecureChannel> PageShareLanCryptoIdentity::createServerChannel(
    std::string_view clientNonce, std::string_view clientPublicKey, std::string_view serverNonce) const {
  // Passes true for the sender's role; the receiver's createChannel passes false, which gives the
  // two ends mirrored keys.
  return _createSecureChannel(clientNonce, true, *keyPair_, clientPublicKey, serverNonce);
}

// --- the receiver's handshake ---

PageShareResult<PageShareLanClientHandshake> PageShareLanClientHandshake::create() {
  using Outcome = PageShareResult<PageShareLanClientHandshake>;
  // Each handshake gets its own key pair and nonce, unlike the sender's lasting identity, so a new
  // connection does not reuse the receiver's earlier keys.
  auto pair = _generateEcKeyPair();
  if (!pair) return Outcome::failureOf(pair);
  auto nonce = createPageShareLanHandshakeNonce();
  if (!nonce) return Outcome::failureOf(nonce);
  return Outcome::success(PageShareLanClientHandshake(std::move(*pair.value), std::move(*nonce.value)));
}

// `keyPair` has been moved from by the time publicKey_ is set, so the text is read from keyPair_,
// which must be declared earlier in the class.
PageShareLanClientHandshake::PageShareLanClientHandshake(crypto::P256KeyPair keyPair, std::string clientNonce)
    : keyPair_(std::make_unique<crypto::P256KeyPair>(std::move(keyPair))),
      clientNonce_(std::move(clientNonce)),
      publicKey_(_encodePublicKey(*keyPair_)) {}

PageShareLanClientHandshake::~PageShareLanClientHandshake() = default;
PageShareLanClientHandshake::PageShareLanClientHandshake(PageShareLanClientHandshake&&) noexcept = default;
PageShareLanClientHandshake& PageShareLanClientHandshake::operator=(PageShareLanClientHandshake&&) noexcept = default;

PageShareResult<PageShareLanSecureChannel> PageShareLanClientHandshake::createChannel(
    std::string_view expectedSenderId, std::string_view serverNonce, std::string_view senderPublicKey) const {
  using Outcome = PageShareResult<PageShareLanSecureChannel>;
  auto fingerprint = fingerprintPublicKey(senderPublicKey);
  if (!fingerprint) return Outcome::failureOf(fingerprint);
  // Ties the channel to the sender the receiver meant to reach: another key gives another
  // fingerprint and stops here, before key agreement. The expected id has to be in the form of the
  // identity's senderId_, the base64url text of the hash.
  if (*fingerprint.value != expectedSenderId) {
    return lanFormatFailure<PageShareLanSecureChannel>("page share sender fingerprint mismatch");
  }
  // Uses the nonce stored at creation, which must be the one the sender was given, or the two
  // salts differ.
  return _createSecureChannel(clientNonce_, false, *keyPair_, senderPublicKey, serverNonce);
}

// --- helpers of both ends ---

PageShareResult<std::string> createPageShareLanHandshakeNonce() {
  using Outcome = PageShareResult<std::string>;
  auto bytes = _randomBytes(kHandshakeNonceBytes);
  if (!bytes) return Outcome::failureOf(bytes);
  return Outcome::success(_encodeBytes(*bytes.value));
}

// Does not test whether the bytes are a point on the curve; any value that decodes has a
// fingerprint. That test follows in _createSecureChannel.
PageShareResult<std::string> fingerprintPublicKey(std::string_view encodedPublicKey) {
  using Outcome = PageShareResult<std::string>;
  auto bytes = _decodeBytes(encodedPublicKey, kMaxPublicKeyBytes);
  if (!bytes) return Outcome::failureOf(bytes);
  return Outcome::success(fingerprintOfKeyBytes(*bytes.value));
}

std::optional<std::string> selectPageShareLanHost(const std::optional<std::vector<QHostAddress>>& addresses,
                                                  const std::optional<std::string>& hostName) {
  if (addresses) {
    for (const QHostAddress& address : *addresses) {
      if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
        return address.toString().toStdString();
      }
    }
  }
  if (!hostName) return std::nullopt;
  std::string trimmed = trimWhiteSpace(*hostName);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

}  // namespace page_share
