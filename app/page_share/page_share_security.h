// Share passwords and the secrets of page share: the password rule, the salted PBKDF2
// credential that the sender keeps instead of a password, the secure tokens (session
// ids, invite secrets, access tokens) and the one constant-time comparison that every
// secret of page share is checked with.
#pragma once

#include <QCoroTask>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "page_share/page_share_base64.h"
#include "page_share/page_share_error.h"
#include "page_share/page_share_json.h"

namespace page_share {

// Random bytes of each token: session ids have 22 characters, the others 43.
inline constexpr std::size_t kSessionIdBytes = 16;
inline constexpr std::size_t kInviteSecretBytes = 32;
inline constexpr std::size_t kAccessTokenBytes = 32;
inline constexpr std::size_t kPersistentAccessTokenBytes = 32;

inline constexpr std::size_t kPageSharePasswordMinLength = 6;
inline constexpr std::size_t kPageSharePasswordMaxLength = 64;

// Present, 6 to 64 UTF-16 code units as typed, and not only white space. Never trimmed.
bool isValidPageSharePassword(const std::optional<std::string>& password);
// The same as a check: an argument error "invalid page share password" when it fails.
PageShareCheck validatePageSharePassword(const std::optional<std::string>& password);

// Unpadded base64url of `byteCount` bytes of the secure random generator; a state error
// when the generator fails.
PageShareResult<std::string> _createSecureToken(std::size_t byteCount);

// Secrets compared with received values: unequal lengths differ at once; otherwise the
// or of the exclusive-or of every byte pair, over the whole length without stopping early.
bool constantTimeEquals(std::string_view a, std::string_view b);
bool constantTimeEquals(const Bytes& a, const Bytes& b);

// PBKDF2-HMAC-SHA-256 of the password's UTF-8 bytes, 32 bytes; none for 0 iterations or
// a count above 2^32 - 1.
std::optional<Bytes> _deriveKey(std::string_view password, const Bytes& salt, int64_t iterations);

// The bytes of a credential's salt or key text: padding restored, the standard alphabet
// accepted too.
std::optional<Bytes> decodeCredentialText(std::string_view text);

struct PageSharePasswordCredential {
  static constexpr int64_t kIterations = 210000;
  static constexpr std::size_t kSaltBytes = 16;
  static constexpr std::size_t kKeyBytes = 32;

  std::string salt;        // 16 bytes, unpadded base64url (22 characters)
  std::string derivedKey;  // 32 bytes, unpadded base64url (43 characters)
  int64_t iterations = kIterations;

  // Checks the password first (the argument error comes back at once and no worker
  // starts), then draws the salt and derives the key on a worker
  // (page_share_credential_derivation.cpp).
  static QCoro::Task<PageShareResult<PageSharePasswordCredential>> create(std::string password);
  // True only when the password yields the stored key with the stored salt and count. A
  // password that breaks the rule completes false at once, without a worker; any error
  // gives false.
  QCoro::Task<bool> verify(std::string password) const;

  // {"salt", "derivedKey", "iterations"}.
  OrderedJson toJson() const;
  // Non-empty "salt" and "derivedKey" texts that decode to exactly 16 and 32 bytes, and an
  // integer "iterations" above 0; none otherwise.
  static std::optional<PageSharePasswordCredential> fromJson(const Json& json);
};

}  // namespace page_share
