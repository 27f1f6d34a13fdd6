// Known-answer tests of the primitives under the LAN channel and the password keys:
// HKDF-SHA-256 (RFC 5869), AES-256-GCM (NIST's GCM test cases with 256-bit keys),
// PBKDF2-HMAC-SHA-256 (RFC 7914 section 11) and P-256 ECDH (RFC 5903 section 8.1).
#include <gtest/gtest.h>

#include <string>

#include "page_share/page_share_crypto_primitives.h"
#include "page_share/page_share_lan_crypto.h"

namespace page_share {
namespace {

// Two digits make one byte, in upper or lower case: "cea7" gives 0xCE, 0xA7. A last digit without
// a partner is dropped silently, and text that does not start as hex makes std::stoi throw.
Bytes hex(std::string_view text) {
  Bytes bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
  return bytes;
}

// The end is excluded, so range(0x00, 0x0d) has 13 bytes. The bounds are int because 0x100 must be
// expressible for a range that ends with byte 0xFF.
Bytes range(int from, int to) {
  Bytes bytes;
  for (int b = from; b < to; ++b) bytes.push_back(static_cast<uint8_t>(b));
  return bytes;
}

TEST(PageSharePrimitives, HkdfSha256MatchesRfc5869) {
  struct Case {
    Bytes ikm, salt, info;
    std::size_t length;
    const char* okm;
  };
  // SHA-256 yields 32 bytes a block, so 42 bytes take two blocks and 82 take three, with the last
  // one cut short in both. The third case leaves salt and info empty, which must work and not be
  // refused.
  const Case cases[] = {
      {Bytes(22, 0x0b), range(0x00, 0x0d), range(0xf0, 0xfa), 42,
       "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
      {range(0x00, 0x50), range(0x60, 0xb0), range(0xb0, 0x100), 82,
       "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09da3275600c2f09b8367"
       "793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"},
      {Bytes(22, 0x0b), {}, {}, 42,
       "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
  };
  for (const Case& c : cases) {
    const auto okm = crypto::hkdfSha256(c.ikm, c.salt, c.info, c.length);
    ASSERT_TRUE(okm.has_value());
    EXPECT_EQ(*okm, hex(c.okm));
  }
}

TEST(PageSharePrimitives, Aes256GcmMatchesTheStandardVectorsAndRefusesChanges) {
  const Bytes key15 = hex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
  const Bytes iv15 = hex("cafebabefacedbaddecaf888");
  const Bytes plain15 = hex(
      "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657"
      "ba637b391aafd255");
  struct Case {
    const char* name;
    Bytes key, iv, aad, plain;
    const char* sealed;  // ciphertext ‖ tag
  };
  // Case 13 seals nothing, so its result is the 16-byte tag alone. Case 16 has 60 bytes of
  // plaintext and 20 of associated data; neither is a multiple of the 16-byte block, so the
  // handling of partial blocks is covered as well.
  const Case cases[] = {
      {"13", Bytes(32, 0), Bytes(12, 0), {}, {}, "530f8afbc74536b9a963b4f1c4cb738b"},
      {"14", Bytes(32, 0), Bytes(12, 0), {}, Bytes(16, 0),
       "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"},
      {"15", key15, iv15, {}, plain15,
       "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0a"
       "bcc9f662898015adb094dac5d93471bdec1a502270e3cc6c"},
      {"16", key15, iv15, hex("feedfacedeadbeeffeedfacedeadbeefabaddad2"), Bytes(plain15.begin(), plain15.begin() + 60),
       "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0a"
       "bcc9f66276fc6ece0f4e1768cddf8853bb2d551b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sealed = crypto::aes256GcmSeal(c.key, c.iv, c.aad, c.plain);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(*sealed, hex(c.sealed));
    // For case 13 this needs an engaged optional holding no bytes; an empty optional would mean
    // that opening failed.
    EXPECT_EQ(crypto::aes256GcmOpen(c.key, c.iv, c.aad, *sealed), c.plain);

    // The tag stands at the end of the sealed bytes, so flipping a bit of the last byte changes
    // the tag and leaves the ciphertext alone.
    Bytes changedTag = *sealed;
    changedTag.back() ^= 0x01;
    EXPECT_FALSE(crypto::aes256GcmOpen(c.key, c.iv, c.aad, changedTag).has_value());
    Bytes changedAad = c.aad;
    // Empty associated data has no bit to flip, so one zero byte is added instead. Only case 16
    // takes the other branch, where index 3 lies well within its 20 bytes.
    if (changedAad.empty()) {
      changedAad.push_back(0);
    } else {
      changedAad[3] ^= 0x80;
    }
    EXPECT_FALSE(crypto::aes256GcmOpen(c.key, c.iv, changedAad, *sealed).has_value());
  }
}

TEST(PageSharePrimitives, Pbkdf2HmacSha256MatchesRfc7914) {
  struct Case {
    const char* password;
    const char* salt;
    uint32_t iterations;
    const char* key;
  };
  // The expected keys are 64 bytes, two SHA-256 blocks, so the block counter is tested beyond its
  // first value.
  const Case cases[] = {
      {"passwd", "salt", 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509"
       "112041d3a19783"},
      {"Password", "NaCl", 80000,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a272bdebba1d07847"
       "8f62b397f33c8d"},
  };
  for (const Case& c : cases) {
    const std::string salt = c.salt;
    // Going through std::string leaves out the literal's terminating zero, which would otherwise
    // become part of the salt and change the key.
    const auto key = crypto::pbkdf2HmacSha256(c.password, Bytes(salt.begin(), salt.end()), c.iterations, 64);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key, hex(c.key));
  }
}

TEST(PageSharePrimitives, P256EcdhMatchesRfc5903) {
  const auto initiator =
      crypto::P256KeyPair::fromPrivateScalar(hex("C88F01F510D9AC3F70A292DAA2316DE544E9AAB8AFE84049C62A9C57862D1433"));
  const auto responder =
      crypto::P256KeyPair::fromPrivateScalar(hex("C6EF9C5D78AE012A011164ACB397CE2088685D8F06BF9BE0B283AB46476BEE53"));
  ASSERT_TRUE(initiator && responder);
  // An uncompressed point is the byte 0x04, then X and Y at 32 bytes each, 65 bytes in all.
  Bytes expectedPublic = {0x04};
  const Bytes gx = hex("DAD0B65394221CF9B051E1FECA5787D098DFE637FC90B9EF945D0C3772581180");
  const Bytes gy = hex("5271A0461CDB8252D61F1C456FA3E59AB1F45B33ACCF5F58389E0577B8990BB3");
  expectedPublic.insert(expectedPublic.end(), gx.begin(), gx.end());
  expectedPublic.insert(expectedPublic.end(), gy.begin(), gy.end());
  EXPECT_EQ(initiator->publicKey(), expectedPublic);

  const Bytes shared = hex("D6840F6B42F6EDAFD13116E0E12565202FEF8E9ECE7DCE03812464D04B9442DE");
  // Each public key is encoded and read back as a point, so the exchange also covers the form in
  // which keys travel.
  const auto responderPoint = crypto::P256Point::fromUncompressed(responder->publicKey());
  const auto initiatorPoint = crypto::P256Point::fromUncompressed(initiator->publicKey());
  ASSERT_TRUE(responderPoint && initiatorPoint);
  // Each side joins its own private scalar with the other's point. Both must arrive at the same X
  // coordinate, which is the shared secret.
  const auto fromInitiator = initiator->sharedSecretX(*responderPoint);
  const auto fromResponder = responder->sharedSecretX(*initiatorPoint);
  ASSERT_TRUE(fromInitiator && fromResponder);
  // The fixed width of 32 matters for comparison: an X with leading zero bytes must not come out
  // shorter.
  EXPECT_EQ(lan_crypto_steps::_bigIntToFixedBytes(*fromInitiator, 32).value, shared);
  EXPECT_EQ(lan_crypto_steps::_bigIntToFixedBytes(*fromResponder, 32).value, shared);
}

TEST(PageSharePrimitives, PrivateScalarsOutsideOneToOrderAreRefused) {
  // Valid private scalars run from 1 to the group order minus 1, so zero and the order itself are
  // the nearest values outside.
  const Bytes order = hex("FFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632551");
  Bytes belowOrder = order;
  // The last byte is 0x51, so subtracting 1 gives 0x50 without a borrow and the other bytes can
  // stay.
  belowOrder.back() -= 1;
  EXPECT_FALSE(crypto::isP256PrivateScalar(Bytes(32, 0)));
  EXPECT_FALSE(crypto::isP256PrivateScalar(order));
  EXPECT_FALSE(crypto::isP256PrivateScalar(Bytes(32, 0xFF)));
  EXPECT_TRUE(crypto::isP256PrivateScalar(belowOrder));
  EXPECT_TRUE(crypto::P256KeyPair::fromPrivateScalar(belowOrder).has_value());
  // The key pair factory must apply the same range as isP256PrivateScalar and give nothing, not
  // reduce the scalar modulo the order.
  EXPECT_FALSE(crypto::P256KeyPair::fromPrivateScalar(order).has_value());
}

}  // namespace
}  // namespace page_share
