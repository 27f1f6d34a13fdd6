// The two preferences the cloud clients read afresh at each use, behind a small
// interface so that the clients do not depend on how the stores are built.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace core {
class KvStore;
}

namespace cloud_api {

inline constexpr const char* kPrefUserRegion = "userid_region";                     // "1" to "4"
inline constexpr const char* kPrefUserSelectedCountry = "UserSelectedCountryCode";  // country code text

class PreferenceReader {
 public:
  virtual ~PreferenceReader() = default;
  // The text stored under `key`, none when absent or not a text.
  virtual std::optional<std::string> getString(const std::string& key) const = 0;
};

// Reads a key-value store that lives elsewhere (the process's preferences).
class KvStorePreferenceReader final : public PreferenceReader {
 public:
  explicit KvStorePreferenceReader(const core::KvStore* store) : store_(store) {}
  std::optional<std::string> getString(const std::string& key) const override;
  const core::KvStore* store() const { return store_; }

 private:
  const core::KvStore* store_;
};

// The process's preferences, set by the start-up; null until then (nothing stored).
void setProcessPreferences(std::shared_ptr<const PreferenceReader> reader);
std::shared_ptr<const PreferenceReader> processPreferences();

}  // namespace cloud_api
