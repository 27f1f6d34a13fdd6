// The key-value preferences the capability cache reads and writes, behind a small
// interface so that the per-device value store can stand in for it later.
#pragma once

#include <optional>
#include <string>

#include "core/kv_store.h"

namespace device {

class DevicePreferences {
 public:
  virtual ~DevicePreferences() = default;
  virtual bool contains(const std::string& key) const = 0;
  virtual std::optional<core::KvValue> get(const std::string& key) const = 0;
  // False when the store did not confirm the write.
  [[nodiscard]] virtual bool set(const std::string& key, const core::KvValue& value) = 0;
  [[nodiscard]] virtual bool remove(const std::string& key) = 0;
};

// Over one open key-value store (not owned; it must outlive this).
class KvDevicePreferences final : public DevicePreferences {
 public:
  explicit KvDevicePreferences(core::KvStore& store) : store_(store) {}
  bool contains(const std::string& key) const override { return store_.contains(key); }
  std::optional<core::KvValue> get(const std::string& key) const override { return store_.get(key); }
  [[nodiscard]] bool set(const std::string& key, const core::KvValue& value) override { return store_.set(key, value); }
  [[nodiscard]] bool remove(const std::string& key) override { return store_.remove(key); }

 private:
  core::KvStore& store_;
};

}  // namespace device
