#include "cloud_api/app_web_client/client_preferences.h"

#include "core/kv_store.h"

namespace cloud_api {

namespace {
std::shared_ptr<ClientPreferences>& processSlot() {
  static std::shared_ptr<ClientPreferences> preferences;
  return preferences;
}
}  // namespace

std::optional<std::string> KvClientPreferences::getString(const std::string& key) const {
  return store_ ? store_->getString(key) : std::nullopt;
}

std::optional<int64_t> KvClientPreferences::getInt(const std::string& key) const {
  return store_ ? store_->getInt(key) : std::nullopt;
}

bool KvClientPreferences::setString(const std::string& key, const std::string& value) {
  return store_ && store_->set(key, core::KvValue(value));
}

void setProcessClientPreferences(std::shared_ptr<ClientPreferences> preferences) {
  processSlot() = std::move(preferences);
}

std::shared_ptr<ClientPreferences> processClientPreferences() { return processSlot(); }

}  // namespace cloud_api
