// Creating and checking password credentials: the key derivation runs on a worker.
#include <mbedtls/platform_util.h>

#include <functional>

#include "page_share/page_share_crypto_primitives.h"
#include "page_share/page_share_security.h"
#include "page_share/page_share_worker.h"

namespace page_share {

namespace {

// The derivation jobs are built here and held in locals before they are awaited: GCC 12
// destroys the captures of a lambda that is a temporary of a co_await expression twice.
std::function<bool()> verificationJob(std::string password, std::string salt, std::string derivedKey,
                                      int64_t iterations) {
  // The job owns its strings, so it can run on the worker without reaching back into the
  // credential or the caller's buffers.
  return [password = std::move(password), salt = std::move(salt), derivedKey = std::move(derivedKey), iterations] {
    const auto saltBytes = decodeCredentialText(salt);
    const auto storedKey = decodeCredentialText(derivedKey);
    // Stored text that does not decode counts as a mismatch, not as an error.
    if (!saltBytes || !storedKey) return false;
    auto derived = _deriveKey(password, *saltBytes, iterations);
    if (!derived) return false;
    // The result has to be taken before the wipe, which destroys the derived key.
    const bool same = constantTimeEquals(*derived, *storedKey);
    // A plain memset on memory about to be freed may be optimized away; this call is not.
    mbedtls_platform_zeroize(derived->data(), derived->size());
    return same;
  };
}

using CreationOutcome = PageShareResult<PageSharePasswordCredential>;

std::function<CreationOutcome()> creationJob(std::string password) {
  return [password = std::move(password)] {
    // A new salt for each credential makes equal passwords yield different keys.
    const auto salt = crypto::secureRandomBytes(PageSharePasswordCredential::kSaltBytes);
    if (!salt) return CreationOutcome::failure(PageShareError::state("secure random generator failed"));
    auto key = _deriveKey(password, *salt, PageSharePasswordCredential::kIterations);
    if (!key) return CreationOutcome::failure(PageShareError::state("page share password key derivation failed"));
    // The key is encoded before its raw bytes are wiped. The iteration count is stored with it
    // because verify derives with the stored count, not with the constant.
    PageSharePasswordCredential credential{encodeBase64Url(*salt), encodeBase64Url(*key),
                                           PageSharePasswordCredential::kIterations};
    mbedtls_platform_zeroize(key->data(), key->size());
    return CreationOutcome::success(std::move(credential));
  };
}

// Taking everything by value puts copies in the coroutine frame, so the credential that verify was
// called on may be gone before the answer arrives.
QCoro::Task<bool> verifyCopies(std::string password, std::string salt, std::string derivedKey, int64_t iterations) {
  // A password that breaks the rules is answered here, without the cost of a derivation.
  if (!isValidPageSharePassword(password)) co_return false;
  auto job = verificationJob(std::move(password), std::move(salt), std::move(derivedKey), iterations);
  const auto matches = co_await runOnPageShareWorker<bool>(std::move(job));
  // No result from the worker also reads as a mismatch.
  co_return matches.value_or(false);
}

}  // namespace

QCoro::Task<PageShareResult<PageSharePasswordCredential>> PageSharePasswordCredential::create(std::string password) {
  const auto valid = validatePageSharePassword(password);
  if (!valid) co_return CreationOutcome::failureOf(valid);
  auto job = creationJob(std::move(password));
  const auto made = co_await runOnPageShareWorker<CreationOutcome>(std::move(job));
  // An empty outer value means the worker delivered no outcome; failures inside the job arrive in
  // *made with their own message.
  if (!made) co_return CreationOutcome::failure(PageShareError::state("page share password key derivation failed"));
  co_return *made;
}

QCoro::Task<bool> PageSharePasswordCredential::verify(std::string password) const {
  return verifyCopies(std::move(password), salt, derivedKey, iterations);
}

}  // namespace page_share
