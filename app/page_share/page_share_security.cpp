#include "page_share/page_share_security.h"

#include <mbedtls/platform_util.h>

#include <limits>

#include "page_share/page_share_crypto_primitives.h"
#include "page_share/page_share_text.h"

namespace page_share {

namespace {

constexpr const char* kInvalidPasswordMessage = "invalid page share password";

}  // namespace

std::optional<Bytes> decodeCredentialText(std::string_view text) {
  return decodeBase64(text, Base64Alphabet::urlSafeOrStandard);
}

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
