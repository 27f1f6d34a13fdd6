#include "page_share/page_share_security.h"

#include <mbedtls/platform_util.h>

#include <functional>
#include <limits>

#include "page_share/page_share_crypto_primitives.h"
#include "page_share/page_share_text.h"
#include "page_share/page_share_worker.h"

namespace page_share {

namespace {

constexpr const char* kInvalidPasswordMessage = "invalid page share password";

std::optional<Bytes> decodeCredentialText(std::string_view text) {
  return decodeBase64(text, Base64Alphabet::urlSafeOrStandard);
}

// The derivation jobs are built outside the coroutines that run them: GCC 12 mishandles
// lambdas that capture a coroutine's parameters.
std::function<bool()> verificationJob(std::string password, std::string salt, std::string derivedKey,
                                      int64_t iterations) {
  return [password = std::move(password), salt = std::move(salt), derivedKey = std::move(derivedKey), iterations] {
    const auto saltBytes = decodeCredentialText(salt);
    const auto storedKey = decodeCredentialText(derivedKey);
    if (!saltBytes || !storedKey) return false;
    auto derived = _deriveKey(password, *saltBytes, iterations);
    if (!derived) return false;
    const bool same = constantTimeEquals(*derived, *storedKey);
    mbedtls_platform_zeroize(derived->data(), derived->size());
    return same;
  };
}

using CreationOutcome = PageShareResult<PageSharePasswordCredential>;

std::function<CreationOutcome()> creationJob(std::string password) {
  return [password = std::move(password)] {
    const auto salt = crypto::secureRandomBytes(PageSharePasswordCredential::kSaltBytes);
    if (!salt) return CreationOutcome::failure(PageShareError::state("secure random generator failed"));
    auto key = _deriveKey(password, *salt, PageSharePasswordCredential::kIterations);
    if (!key) return CreationOutcome::failure(PageShareError::state("page share password key derivation failed"));
    PageSharePasswordCredential credential{encodeBase64Url(*salt), encodeBase64Url(*key),
                                           PageSharePasswordCredential::kIterations};
    mbedtls_platform_zeroize(key->data(), key->size());
    return CreationOutcome::success(std::move(credential));
  };
}

QCoro::Task<bool> verifyCopies(std::string password, std::string salt, std::string derivedKey, int64_t iterations) {
  if (!isValidPageSharePassword(password)) co_return false;
  const auto matches = co_await runOnPageShareWorker<bool>(
      verificationJob(std::move(password), std::move(salt), std::move(derivedKey), iterations));
  co_return matches.value_or(false);
}

}  // namespace

bool isValidPageSharePassword(const std::optional<std::string>& password) {
  if (!password) return false;
  const std::size_t length = utf16Length(*password);
  return length >= kPageSharePasswordMinLength && length <= kPageSharePasswordMaxLength &&
         !trimWhiteSpace(*password).empty();
}

PageShareCheck validatePageSharePassword(const std::optional<std::string>& password) {
  if (!isValidPageSharePassword(password)) return PageShareCheck::failure(PageShareError::argument(kInvalidPasswordMessage));
  return PageShareCheck::success();
}

PageShareResult<std::string> _createSecureToken(std::size_t byteCount) {
  auto bytes = crypto::secureRandomBytes(byteCount);
  if (!bytes) return PageShareResult<std::string>::failure(PageShareError::state("secure random generator failed"));
  return PageShareResult<std::string>::success(encodeBase64Url(*bytes));
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

bool constantTimeEquals(const Bytes& a, const Bytes& b) {
  return constantTimeEquals(std::string_view(reinterpret_cast<const char*>(a.data()), a.size()),
                            std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

std::optional<Bytes> _deriveKey(std::string_view password, const Bytes& salt, int64_t iterations) {
  if (iterations <= 0 || iterations > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return crypto::pbkdf2HmacSha256(password, salt, static_cast<uint32_t>(iterations),
                                  PageSharePasswordCredential::kKeyBytes);
}

QCoro::Task<PageShareResult<PageSharePasswordCredential>> PageSharePasswordCredential::create(std::string password) {
  const auto valid = validatePageSharePassword(password);
  if (!valid) co_return CreationOutcome::failureOf(valid);
  const auto made = co_await runOnPageShareWorker<CreationOutcome>(creationJob(std::move(password)));
  if (!made) co_return CreationOutcome::failure(PageShareError::state("page share password key derivation failed"));
  co_return *made;
}

QCoro::Task<bool> PageSharePasswordCredential::verify(std::string password) const {
  return verifyCopies(std::move(password), salt, derivedKey, iterations);
}

OrderedJson PageSharePasswordCredential::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["salt"] = salt;
  json["derivedKey"] = derivedKey;
  json["iterations"] = iterations;
  return json;
}

std::optional<PageSharePasswordCredential> PageSharePasswordCredential::fromJson(const Json& json) {
  const auto salt = json_read::stringField(json, "salt");
  const auto derivedKey = json_read::stringField(json, "derivedKey");
  const auto iterations = json_read::intField(json, "iterations");
  if (!salt || salt->empty() || !derivedKey || derivedKey->empty() || !iterations || *iterations <= 0) {
    return std::nullopt;
  }
  const auto saltBytes = decodeCredentialText(*salt);
  const auto keyBytes = decodeCredentialText(*derivedKey);
  if (!saltBytes || saltBytes->size() != kSaltBytes || !keyBytes || keyBytes->size() != kKeyBytes) return std::nullopt;
  return PageSharePasswordCredential{*salt, *derivedKey, *iterations};
}

}  // namespace page_share
