/*
 * Reads and writes one key of the given preference store directly, without a copy of its own, so a
 * read asks the store each time.
 */
#include "shell/startup/language_provider.h"

#include "core/kv_store.h"

namespace shell {

LanguageProvider::LanguageProvider(core::KvStore* preferences) : preferences_(preferences) {}

std::optional<std::string> LanguageProvider::getCurrentLanguageCode() const {
  if (!preferences_) return std::nullopt;
  return preferences_->getString(kCurrentLanguageCodeKey);
}

bool LanguageProvider::setCurrentLanguageCode(const std::optional<std::string>& code) {
  if (!preferences_) return false;
  // No code removes the key instead of storing an empty text, which would still count as a stored
  // value.
  if (!code) return preferences_->remove(kCurrentLanguageCodeKey);
  return preferences_->set(kCurrentLanguageCodeKey, core::KvValue(*code));
}

}  // namespace shell
