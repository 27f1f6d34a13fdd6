// The preferences the account and configuration client reads afresh at each use
// (region, country, time offset) and the one it writes (the client UUID), behind a
// small interface so that the client does not depend on how the stores are built.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace core {
class KvStore;
}

namespace cloud_api {

inline constexpr const char* kPrefClientUuid = "client_uuid";
inline constexpr const char* kPrefLocalTimeOffset = "local_time_offset_seconds";

class ClientPreferences {
 public:
  virtual ~ClientPreferences() = default;
  virtual std::optional<std::string> getString(const std::string& key) const = 0;
  virtual std::optional<int64_t> getInt(const std::string& key) const = 0;
  // False when the value could not be stored.
  [[nodiscard]] virtual bool setString(const std::string& key, const std::string& value) = 0;
};

// A key-value store that lives elsewhere (the process's preferences).
class KvClientPreferences final : public ClientPreferences {
 public:
  explicit KvClientPreferences(core::KvStore* store) : store_(store) {}
  std::optional<std::string> getString(const std::string& key) const override;
  std::optional<int64_t> getInt(const std::string& key) const override;
  [[nodiscard]] bool setString(const std::string& key, const std::string& value) override;
  const core::KvStore* store() const { return store_; }

 private:
  core::KvStore* store_;
};

// The process's preferences, set by the start-up; null until then (nothing stored).
void setProcessClientPreferences(std::shared_ptr<ClientPreferences> preferences);
std::shared_ptr<ClientPreferences> processClientPreferences();

}  // namespace cloud_api
