// The cryptographic primitives of page share over mbedTLS: SHA-256, HKDF-SHA-256,
// PBKDF2-HMAC-SHA-256, AES-256-GCM (96-bit nonce, 128-bit tag) and P-256 key pairs with
// ECDH. The page-share rules around them (lengths, messages, key order) are in
// page_share_security and page_share_lan_crypto.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "page_share/page_share_base64.h"

namespace page_share::crypto {

inline constexpr std::size_t kGcmKeySize = 32;
inline constexpr std::size_t kGcmNonceSize = 12;
inline constexpr std::size_t kGcmTagSize = 16;
inline constexpr std::size_t kP256FieldSize = 32;
inline constexpr std::size_t kP256PublicKeySize = 65;  // 0x04 ‖ X ‖ Y

// `size` bytes of the platform's secure random generator; none when it fails.
std::optional<Bytes> secureRandomBytes(std::size_t size);

Bytes sha256(const uint8_t* data, std::size_t size);
Bytes sha256(const Bytes& bytes);

// RFC 5869 with SHA-256; none when `length` exceeds 255 hash lengths.
std::optional<Bytes> hkdfSha256(const Bytes& inputKey, const Bytes& salt, const Bytes& info, std::size_t length);

// RFC 8018 with HMAC-SHA-256 over the password's bytes as given.
std::optional<Bytes> pbkdf2HmacSha256(std::string_view password, const Bytes& salt, uint32_t iterations,
                                      std::size_t length);

// AES-256-GCM: the ciphertext followed by the tag; none for a key or nonce of the wrong size.
std::optional<Bytes> aes256GcmSeal(const Bytes& key, const Bytes& nonce, const Bytes& additionalData,
                                   const Bytes& plain);
// The plain text of `sealed` (ciphertext ‖ tag); none when it does not authenticate.
std::optional<Bytes> aes256GcmOpen(const Bytes& key, const Bytes& nonce, const Bytes& additionalData,
                                   const Bytes& sealed);

// Whether 32 big-endian bytes are a private scalar of P-256: above 0 and below the order n.
bool isP256PrivateScalar(const Bytes& scalar);

// A point of P-256 that lies on the curve and is not the point at infinity.
class P256Point {
 public:
  // The uncompressed encoding 0x04 ‖ X ‖ Y; none when it is not a point on the curve.
  static std::optional<P256Point> fromUncompressed(const Bytes& encoded);
  const Bytes& encoded() const { return encoded_; }

 private:
  explicit P256Point(Bytes encoded) : encoded_(std::move(encoded)) {}
  Bytes encoded_;
};

// A P-256 key pair (d, Q = d·G). Move-only; the private scalar is wiped with it.
class P256KeyPair {
 public:
  // The pair of a private scalar (32 bytes, big-endian, see isP256PrivateScalar); none
  // when the scalar is not one or Q is the point at infinity.
  static std::optional<P256KeyPair> fromPrivateScalar(const Bytes& scalar);
  ~P256KeyPair();
  P256KeyPair(P256KeyPair&&) noexcept;
  P256KeyPair& operator=(P256KeyPair&&) noexcept;
  P256KeyPair(const P256KeyPair&) = delete;
  P256KeyPair& operator=(const P256KeyPair&) = delete;

  // Q, uncompressed.
  const Bytes& publicKey() const;
  // The x-coordinate of d·peer as a big-endian integer without leading zero bytes; none
  // when the product is the point at infinity.
  std::optional<Bytes> sharedSecretX(const P256Point& peer) const;

 private:
  struct Impl;
  explicit P256KeyPair(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace page_share::crypto
