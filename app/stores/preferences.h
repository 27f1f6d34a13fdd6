// The typed facade of the process's key-value preferences (core::KvStore): every key
// of the catalogue (key_catalog.h) read and written with its type and default,
// secrets protected by the SecretProtector, per-user device keys resolved for the
// signed-in user, and a batch that writes many values in one transaction.
//
// Reads come from memory; a write goes to disk before it returns (or, inside a Batch,
// when the batch commits). UI thread only, like the store it wraps.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/kv_store.h"
#include "stores/key_catalog.h"

namespace core {
class SecretProtector;
}

namespace stores {

class Preferences {
 public:
  // The process-wide facade over the preferences the start-up attached.
  static Preferences& instance();

  Preferences();
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // The store (not owned) and the protector of its secrets (null: the process-wide
  // SecretProtector at each use). A pending batch is dropped.
  void attach(core::KvStore* store, std::shared_ptr<const core::SecretProtector> protector = nullptr);
  core::KvStore* store() const { return store_; }
  // How many times a store was attached: a reader that keeps what it read can tell that
  // the store under it changed (an address alone could be a new store's).
  uint64_t attachCount() const { return attachCount_; }

  // The signed-in user's id; by default the current user of platform::UserManager.
  using UserIdSource = std::function<std::optional<int64_t>()>;
  void setUserIdSource(UserIdSource source);
  std::optional<std::string> currentUserId() const;

  // ---- catalogue keys; a, b are the parts the key's form needs ----
  // The value, or the key's default when it is absent, of another type, not readable
  // (a secret that does not decrypt) or a part is not valid. A Scoped key reads as
  // none without a signed-in user.
  template <typename T>
  std::optional<T> get(Key<T> key, std::string_view a = {}, std::string_view b = {}) {
    const auto value = read(key.spec(), a, b);
    if (value) {
      if (const T* held = std::get_if<T>(&*value)) return *held;
    }
    if (noUser(key.spec())) return std::nullopt;
    return defaultOf<T>(key.spec());
  }
  // Stores the value; none removes the key. False when nothing was stored: a part is
  // not valid, a Scoped key without a signed-in user, a secret without a protector,
  // or the disk write failed.
  template <typename T>
  [[nodiscard]] bool set(Key<T> key, const std::type_identity_t<std::optional<T>>& value) {
    return write(key.spec(), {}, {}, wrap(value));
  }
  template <typename T>
  [[nodiscard]] bool set(Key<T> key, std::string_view a, const std::type_identity_t<std::optional<T>>& value) {
    return write(key.spec(), a, {}, wrap(value));
  }
  template <typename T>
  [[nodiscard]] bool set(Key<T> key, std::string_view a, std::string_view b, const std::type_identity_t<std::optional<T>>& value) {
    return write(key.spec(), a, b, wrap(value));
  }
  template <typename T>
  [[nodiscard]] bool remove(Key<T> key, std::string_view a = {}, std::string_view b = {}) {
    return write(key.spec(), a, b, std::nullopt);
  }
  // The stored key the catalogue row names for these parts (Scoped rows for the
  // signed-in user); none when it cannot be made.
  std::optional<std::string> storedKey(const KeySpec& spec, std::string_view a = {}, std::string_view b = {}) const;
  // The key to read a per-user value under, given its plain key K (device id and
  // suffix): none without a signed-in user; else the user's key S (user id, "_", K)
  // when S is stored (an older K is then removed); K when neither is; and when only K
  // is, its value is copied to S with its stored type, K removed and S answered (K
  // when the copy is not confirmed).
  std::optional<std::string> userScopedKey(const std::string& plainKey);

  // ---- stored keys as they are ----
  std::optional<core::KvValue> raw(const std::string& key) const;
  [[nodiscard]] bool writeRaw(const std::string& key, const std::optional<core::KvValue>& value);
  bool contains(const std::string& key) const { return raw(key).has_value(); }
  std::vector<std::string> keysWithPrefix(const std::string& prefix) const;
  // A protected text: the plain value, none when absent or not readable. A legacy
  // plain value is returned and stored protected at once.
  std::optional<std::string> readSecret(const std::string& key);
  [[nodiscard]] bool writeSecret(const std::string& key, const std::optional<std::string>& plain);

  // Groups writes into one transaction: writes made while a batch lives are held (and
  // read back) in memory and reach the disk together when the outermost batch
  // commits or ends. A setter inside a batch answers true when it was accepted; the
  // commit answers whether the disk took them.
  class Batch {
   public:
    explicit Batch(Preferences& preferences);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Ends this batch now; true when nothing failed (always true for an inner batch).
    [[nodiscard]] bool commit();

   private:
    Preferences* preferences_;
  };

 private:
  std::optional<core::KvValue> read(const KeySpec& spec, std::string_view a, std::string_view b);
  [[nodiscard]] bool write(const KeySpec& spec, std::string_view a, std::string_view b, const std::optional<core::KvValue>& value);
  bool noUser(const KeySpec& spec) const { return spec.kind == Kind::Scoped && !currentUserId(); }
  std::shared_ptr<const core::SecretProtector> protector() const;
  [[nodiscard]] bool endBatch();

  template <typename T>
  static std::optional<core::KvValue> wrap(const std::optional<T>& value) {
    if (!value) return std::nullopt;
    return core::KvValue(*value);
  }
  template <typename T>
  static std::optional<T> defaultOf(const KeySpec& spec) {
    if (!spec.def.present) return std::nullopt;
    if constexpr (std::is_same_v<T, bool>) return spec.def.boolValue;
    if constexpr (std::is_same_v<T, int64_t>) return spec.def.intValue;
    if constexpr (std::is_same_v<T, std::string>) return std::string(spec.def.textValue);
    return std::nullopt;
  }

  core::KvStore* store_ = nullptr;
  uint64_t attachCount_ = 0;
  std::shared_ptr<const core::SecretProtector> protector_;
  UserIdSource userIdSource_;
  int batchDepth_ = 0;
  std::map<std::string, std::optional<core::KvValue>> pending_;
};

}  // namespace stores
