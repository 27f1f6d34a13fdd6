// The LAN secure channel of page share, both ends: the sender's process identity (one
// P-256 key pair per process, never stored; its fingerprint is the sender id), the
// receiver's handshake half, the key agreement (ECDH, then HKDF-SHA-256 over both
// nonces) and the AES-256-GCM envelopes with one strict sequence number per direction.
// Every failure is a format or state error with the texts of docs/page_share.md.
#pragma once

#include <QHostAddress>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page_share/page_share_base64.h"
#include "page_share/page_share_crypto_primitives.h"
#include "page_share/page_share_error.h"
#include "page_share/page_share_json.h"

namespace page_share {

// The two fixed labels both ends use: the envelope label (26 ASCII characters) starts the
// authenticated data of every envelope, the channel label (28) is HKDF's info.
inline constexpr std::string_view kPageShareEnvelopeLabel = "page-share-secure-envelope";
inline constexpr std::string_view kPageShareChannelLabel = "page-share-secure-channel-v1";

inline constexpr std::size_t kHandshakeNonceBytes = 16;
inline constexpr std::size_t kEnvelopeNonceBytes = 12;
// Longest texts decoded: public keys (80 bytes), nonces (32 bytes), envelope data.
inline constexpr std::size_t kMaxPublicKeyBytes = 80;
inline constexpr std::size_t kMaxNonceBytes = 32;
inline constexpr std::size_t kMaxEnvelopeDataBytes = 131072;

// One established connection: the key of each direction and its sequence number.
class PageShareLanSecureChannel {
 public:
  using Key = std::array<uint8_t, 32>;
  PageShareLanSecureChannel(const Key& sendKey, const Key& receiveKey);
  ~PageShareLanSecureChannel();
  PageShareLanSecureChannel(PageShareLanSecureChannel&& other) noexcept;
  PageShareLanSecureChannel& operator=(PageShareLanSecureChannel&& other) noexcept;
  PageShareLanSecureChannel(const PageShareLanSecureChannel&) = delete;
  PageShareLanSecureChannel& operator=(const PageShareLanSecureChannel&) = delete;

  // The envelope text {"v": 1, "type": "secure", "seq", "nonce", "data"} of `object`. The
  // send sequence number is taken (and counted) before anything can fail.
  PageShareResult<std::string> encryptJson(const OrderedJson& object);
  // The object inside an envelope. The receive sequence number moves on only when the
  // payload was read; a failure leaves it where it was.
  PageShareResult<Json> decryptJson(std::string_view envelope);

  int64_t sendSequence() const { return _sendSequence; }
  int64_t receiveSequence() const { return _receiveSequence; }

 private:
  Key _sendKey{};
  Key _receiveKey{};
  int64_t _sendSequence = 0;
  int64_t _receiveSequence = 0;
};

// The sender's key pair, one per process, made at its first use.
class PageShareLanCryptoIdentity {
 public:
  // The process-wide identity; a state error when no key pair could be made (a later
  // call tries again).
  static PageShareResult<std::shared_ptr<const PageShareLanCryptoIdentity>> instance();

  explicit PageShareLanCryptoIdentity(crypto::P256KeyPair keyPair);
  ~PageShareLanCryptoIdentity();

  // The encoded public key (87 characters) and its fingerprint, the sender id.
  const std::string& publicKeyEncoded() const { return publicKey_; }
  const std::string& senderId() const { return senderId_; }

  // The sender's end of a connection.
  PageShareResult<PageShareLanSecureChannel> createServerChannel(std::string_view clientNonce,
                                                                 std::string_view clientPublicKey,
                                                                 std::string_view serverNonce) const;

 private:
  std::unique_ptr<crypto::P256KeyPair> keyPair_;
  std::string publicKey_;
  std::string senderId_;
};

// The receiver's half of one handshake: a fresh key pair and its client nonce.
class PageShareLanClientHandshake {
 public:
  static PageShareResult<PageShareLanClientHandshake> create();

  PageShareLanClientHandshake(crypto::P256KeyPair keyPair, std::string clientNonce);
  ~PageShareLanClientHandshake();
  PageShareLanClientHandshake(PageShareLanClientHandshake&&) noexcept;
  PageShareLanClientHandshake& operator=(PageShareLanClientHandshake&&) noexcept;

  const std::string& clientNonce() const { return clientNonce_; }
  const std::string& clientPublicKey() const { return publicKey_; }

  // The receiver's end: "page share sender fingerprint mismatch" when the key does not
  // hash to `expectedSenderId`, checked before any key agreement.
  PageShareResult<PageShareLanSecureChannel> createChannel(std::string_view expectedSenderId,
                                                           std::string_view serverNonce,
                                                           std::string_view senderPublicKey) const;

 private:
  std::unique_ptr<crypto::P256KeyPair> keyPair_;
  std::string clientNonce_;
  std::string publicKey_;
};

// A new handshake nonce: 16 random bytes, 22 characters.
PageShareResult<std::string> createPageShareLanHandshakeNonce();

// Unpadded base64url of the SHA-256 digest of the decoded key bytes.
PageShareResult<std::string> fingerprintPublicKey(std::string_view encodedPublicKey);

// Where to reach a sender found by mDNS: the first IPv4 address that is not a loopback
// address, else the trimmed host name when it is not empty, else none.
std::optional<std::string> selectPageShareLanHost(const std::optional<std::vector<QHostAddress>>& addresses,
                                                  const std::optional<std::string>& hostName);

// The steps both ends depend on exactly; public for the tests and the interop peer.
namespace lan_crypto_steps {

PageShareResult<Bytes> _randomBytes(std::size_t count);
std::string _encodeBytes(const Bytes& bytes);
// Non-empty and at most 2 × maxBytes characters, then base64url with the padding
// restored (the standard alphabet accepted as well).
PageShareResult<Bytes> _decodeBytes(std::string_view text, std::size_t maxBytes);
// A big-endian integer written into exactly `length` bytes.
PageShareResult<Bytes> _bigIntToFixedBytes(const Bytes& bigEndian, std::size_t length);
PageShareResult<crypto::P256KeyPair> _generateEcKeyPair();
std::string _encodePublicKey(const crypto::P256KeyPair& keyPair);
PageShareResult<crypto::P256Point> _decodePublicKey(std::string_view text);
PageShareResult<PageShareLanSecureChannel> _createSecureChannel(std::string_view clientNonce, bool isSender,
                                                                const crypto::P256KeyPair& ownKey,
                                                                std::string_view peerPublicKey,
                                                                std::string_view serverNonce);
// The label, the version 1, ":" and the sequence number.
Bytes _authenticatedData(int64_t sequence);

}  // namespace lan_crypto_steps

}  // namespace page_share
