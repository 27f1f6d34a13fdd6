/*
 * Wraps mbedTLS calls so that callers handle only byte vectors and small value types. Local RAII
 * structs own the library's contexts and numbers, which lets each function return early on failure
 * without leaking. Operations that can fail return an empty optional and do not say why. Curve
 * points are checked in one helper, used both when a peer point is created and when it is
 * multiplied.
 */
#include "page_share/page_share_crypto_primitives.h"

#include <mbedtls/bignum.h>
#include <mbedtls/ecdh.h>
#include <mbedtls/ecp.h>
#include <mbedtls/gcm.h>
#include <mbedtls/hkdf.h>
#include <mbedtls/md.h>
#include <mbedtls/pkcs5.h>
#include <mbedtls/platform_util.h>
#include <mbedtls/sha256.h>

#include "core/secure_random.h"

namespace page_share::crypto {

namespace {

// mbedTLS expects 0 for success, so a failing generator makes the calling curve operation fail
// too. The context argument is unused; callers pass nullptr.
int randomForMbedtls(void*, unsigned char* out, std::size_t size) { return core::fillSecureRandom(out, size) ? 0 : -1; }

// RAII of the mbedTLS values used here.
struct EcGroup {
  mbedtls_ecp_group value;
  bool loaded = false;
  // Init comes before load so that the destructor can free the group even when loading failed. A
  // constructor returns nothing, so users must test `loaded` first.
  EcGroup() {
    mbedtls_ecp_group_init(&value);
    loaded = mbedtls_ecp_group_load(&value, MBEDTLS_ECP_DP_SECP256R1) == 0;
  }
  ~EcGroup() { mbedtls_ecp_group_free(&value); }
  EcGroup(const EcGroup&) = delete;
  EcGroup& operator=(const EcGroup&) = delete;
};

struct EcPointValue {
  mbedtls_ecp_point value;
  EcPointValue() { mbedtls_ecp_point_init(&value); }
  ~EcPointValue() { mbedtls_ecp_point_free(&value); }
  EcPointValue(const EcPointValue&) = delete;
  EcPointValue& operator=(const EcPointValue&) = delete;
};

struct MpiValue {
  mbedtls_mpi value;
  MpiValue() { mbedtls_mpi_init(&value); }
  ~MpiValue() { mbedtls_mpi_free(&value); }  // mbedTLS wipes the limbs it frees
  MpiValue(const MpiValue&) = delete;
  MpiValue& operator=(const MpiValue&) = delete;
};

struct GcmContext {
  mbedtls_gcm_context value;
  bool keyed = false;
  explicit GcmContext(const Bytes& key) {
    mbedtls_gcm_init(&value);
    // The size is tested first, so a key of another length never reaches mbedTLS. The library
    // counts in bits: 32 * 8 = 256.
    keyed = key.size() == kGcmKeySize &&
            mbedtls_gcm_setkey(&value, MBEDTLS_CIPHER_ID_AES, key.data(), static_cast<unsigned>(key.size() * 8)) == 0;
  }
  ~GcmContext() { mbedtls_gcm_free(&value); }
  GcmContext(const GcmContext&) = delete;
  GcmContext& operator=(const GcmContext&) = delete;
};

const mbedtls_md_info_t* sha256Info() { return mbedtls_md_info_from_type(MBEDTLS_MD_SHA256); }

bool readP256Point(const EcGroup& group, const Bytes& encoded, EcPointValue& point) {
  // Only the 65-byte uncompressed form passes; compressed points and the one-byte encoding of
  // infinity stop here.
  if (encoded.size() != kP256PublicKeySize || encoded[0] != 0x04) return false;
  if (mbedtls_ecp_point_read_binary(&group.value, &point.value, encoded.data(), encoded.size()) != 0) return false;
  // Reading the coordinates does not prove that they satisfy the curve equation. Multiplying a
  // private scalar by a point off the curve can leak parts of the scalar, so this check must
  // precede any use of `point`.
  return mbedtls_ecp_is_zero(&point.value) == 0 && mbedtls_ecp_check_pubkey(&group.value, &point.value) == 0;
}

}  // namespace

std::optional<Bytes> secureRandomBytes(std::size_t size) {
  Bytes bytes(size);
  // Size 0 succeeds with an empty value and does not touch the generator.
  if (size > 0 && !core::fillSecureRandom(bytes.data(), bytes.size())) return std::nullopt;
  return bytes;
}

Bytes sha256(const uint8_t* data, std::size_t size) {
  Bytes digest(32);
  mbedtls_sha256_ret(data, size, digest.data(), 0);
  return digest;
}

Bytes sha256(const Bytes& bytes) { return sha256(bytes.data(), bytes.size()); }

std::optional<Bytes> hkdfSha256(const Bytes& inputKey, const Bytes& salt, const Bytes& info, std::size_t length) {
  Bytes output(length);
  if (mbedtls_hkdf(sha256Info(), salt.data(), salt.size(), inputKey.data(), inputKey.size(), info.data(), info.size(),
                   output.data(), output.size()) != 0) {
    return std::nullopt;
  }
  return output;
}

std::optional<Bytes> pbkdf2HmacSha256(std::string_view password, const Bytes& salt, uint32_t iterations,
                                      std::size_t length) {
  // The range check guards the narrowing cast below: a length of 2^32 + 16 would otherwise derive
  // 16 bytes and leave the rest zero.
  if (iterations == 0 || length > UINT32_MAX) return std::nullopt;
  mbedtls_md_context_t context;
  mbedtls_md_init(&context);
  Bytes output(length);
  // Setup must come first, with 1 as its last argument to allocate the HMAC state that PBKDF2
  // needs. The context is freed after either outcome.
  const bool ok =
      mbedtls_md_setup(&context, sha256Info(), 1) == 0 &&
      mbedtls_pkcs5_pbkdf2_hmac(&context, reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                                salt.data(), salt.size(), iterations, static_cast<uint32_t>(length),
                                output.data()) == 0;
  mbedtls_md_free(&context);
  if (!ok) return std::nullopt;
  return output;
}

std::optional<Bytes> aes256GcmSeal(const Bytes& key, const Bytes& nonce, const Bytes& additionalData,
                                   const Bytes& plain) {
  GcmContext gcm(key);
  // GCM loses its protection when a nonce repeats under the same key. Nothing here tracks nonces,
  // so the caller must supply a new one for each message.
  if (!gcm.keyed || nonce.size() != kGcmNonceSize) return std::nullopt;
  // Ciphertext is as long as the plain text, and the tag follows: 5 plain bytes give 21, with the
  // tag at offset 5.
  Bytes sealed(plain.size() + kGcmTagSize);
  if (mbedtls_gcm_crypt_and_tag(&gcm.value, MBEDTLS_GCM_ENCRYPT, plain.size(), nonce.data(), nonce.size(),
                                additionalData.data(), additionalData.size(), plain.data(), sealed.data(), kGcmTagSize,
                                sealed.data() + plain.size()) != 0) {
    return std::nullopt;
  }
  return sealed;
}

std::optional<Bytes> aes256GcmOpen(const Bytes& key, const Bytes& nonce, const Bytes& additionalData,
                                   const Bytes& sealed) {
  GcmContext gcm(key);
  // The minimum length keeps the subtraction below from wrapping around. Exactly 16 bytes is a
  // sealed empty message and opens to an empty value.
  if (!gcm.keyed || nonce.size() != kGcmNonceSize || sealed.size() < kGcmTagSize) return std::nullopt;
  const std::size_t size = sealed.size() - kGcmTagSize;
  Bytes plain(size);
  // The additional data must be the same bytes as at sealing; it is authenticated but not part of
  // `sealed`.
  if (mbedtls_gcm_auth_decrypt(&gcm.value, size, nonce.data(), nonce.size(), additionalData.data(),
                               additionalData.size(), sealed.data() + size, kGcmTagSize, sealed.data(),
                               plain.data()) != 0) {
    mbedtls_platform_zeroize(plain.data(), plain.size());
    return std::nullopt;
  }
  return plain;
}

bool isP256PrivateScalar(const Bytes& scalar) {
  if (scalar.size() != kP256FieldSize) return false;
  EcGroup group;
  MpiValue d;
  if (!group.loaded || mbedtls_mpi_read_binary(&d.value, scalar.data(), scalar.size()) != 0) return false;
  // The order comes from the loaded group, which is why `loaded` is tested before this line.
  return mbedtls_mpi_cmp_int(&d.value, 0) != 0 && mbedtls_mpi_cmp_mpi(&d.value, &group.value.N) < 0;
}

std::optional<P256Point> P256Point::fromUncompressed(const Bytes& encoded) {
  EcGroup group;
  EcPointValue point;
  if (!group.loaded || !readP256Point(group, encoded, point)) return std::nullopt;
  // Keeps the checked encoding, not the parsed point; sharedSecretX parses it again into its own
  // group.
  return P256Point(encoded);
}

// Holds the curve beside the scalar so that deriving the public key and computing shared secrets
// use the same loaded group.
struct P256KeyPair::Impl {
  EcGroup group;
  MpiValue d;
  Bytes publicKey;
};

P256KeyPair::P256KeyPair(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The destructor and moves are defined here because unique_ptr needs the complete Impl to delete
// it. A moved-from pair has a null impl_, so its publicKey and sharedSecretX must not be called.
P256KeyPair::~P256KeyPair() = default;
P256KeyPair::P256KeyPair(P256KeyPair&&) noexcept = default;
P256KeyPair& P256KeyPair::operator=(P256KeyPair&&) noexcept = default;

std::optional<P256KeyPair> P256KeyPair::fromPrivateScalar(const Bytes& scalar) {
  if (!isP256PrivateScalar(scalar)) return std::nullopt;
  auto impl = std::make_unique<Impl>();
  if (!impl->group.loaded || mbedtls_mpi_read_binary(&impl->d.value, scalar.data(), scalar.size()) != 0) {
    return std::nullopt;
  }
  EcPointValue q;
  // The random callback only blinds the multiplication against side channels; the same scalar
  // still gives the same Q.
  if (mbedtls_ecp_mul(&impl->group.value, &q.value, &impl->d.value, &impl->group.value.G, randomForMbedtls, nullptr) !=
          0 ||
      mbedtls_ecp_is_zero(&q.value) != 0) {
    return std::nullopt;
  }
  Bytes encoded(kP256PublicKeySize);
  std::size_t written = 0;
  if (mbedtls_ecp_point_write_binary(&impl->group.value, &q.value, MBEDTLS_ECP_PF_UNCOMPRESSED, &written,
                                     encoded.data(), encoded.size()) != 0 ||
      written != kP256PublicKeySize) {
    return std::nullopt;
  }
  impl->publicKey = std::move(encoded);
  return P256KeyPair(std::move(impl));
}

const Bytes& P256KeyPair::publicKey() const { return impl_->publicKey; }

std::optional<Bytes> P256KeyPair::sharedSecretX(const P256Point& peer) const {
  EcPointValue peerPoint;
  if (!readP256Point(impl_->group, peer.encoded(), peerPoint)) return std::nullopt;
  MpiValue x;
  // Both sides reach the same x, since d1·(d2·G) equals d2·(d1·G).
  if (mbedtls_ecdh_compute_shared(&impl_->group.value, &x.value, &peerPoint.value, &impl_->d.value, randomForMbedtls,
                                  nullptr) != 0) {
    return std::nullopt;
  }
  // The size is the fewest bytes that hold x, so an x whose top byte is zero gives 31 bytes, not
  // 32. Code that uses the secret must not assume a fixed length.
  Bytes value(mbedtls_mpi_size(&x.value));
  if (mbedtls_mpi_write_binary(&x.value, value.data(), value.size()) != 0) return std::nullopt;
  return value;
}

}  // namespace page_share::crypto
