#include "cloud_api/app_web_api/preference_reader.h"

#include "core/kv_store.h"

namespace cloud_api {

namespace {
std::shared_ptr<const PreferenceReader>& processReader() {
  static std::shared_ptr<const PreferenceReader> reader;
  return reader;
}
}  // namespace

std::optional<std::string> KvStorePreferenceReader::getString(const std::string& key) const {
  return store_ ? store_->getString(key) : std::nullopt;
}

void setProcessPreferences(std::shared_ptr<const PreferenceReader> reader) { processReader() = std::move(reader); }

std::shared_ptr<const PreferenceReader> processPreferences() { return processReader(); }

}  // namespace cloud_api
