// A typed key-value store in one SQLite database file: read into memory once,
// every write written through before it returns. Used for each process kind's
// preferences and its settings box "RUVAppSettings".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace core {

using KvValue = std::variant<bool, int64_t, double, std::string, std::vector<std::string>, std::vector<int64_t>>;

class KvStore {
 public:
  // Opens (creating when missing) the database file and checks its structure
  // (PRAGMA quick_check). Returns null with `error` set when the file cannot be opened,
  // is damaged or is not a store.
  static std::unique_ptr<KvStore> open(const std::string& path, std::string* error = nullptr);

  // What openRecovering did with a damaged file.
  struct Recovery {
    std::string damagedCopy;  // the damaged file, kept beside the new one
    std::string reason;       // SQLite's word for the damage
    size_t rowsKept = 0;      // rows read out of it into the new store
    bool allRowsRead = false; // its table could be read to the end: nothing was lost
  };
  // As open, but a damaged file ("database disk image is malformed", "file is not a
  // database", a failed structure check) does not stop the start: it is moved aside
  // as "<path>.damaged-<yyyyMMdd-HHmmss>" (with its write-ahead log), a new store is
  // made at `path` holding the rows that can still be read, and `recovery` tells what
  // happened (none when the file was sound). Other failures still return null.
  static std::unique_ptr<KvStore> openRecovering(const std::string& path, std::optional<Recovery>* recovery,
                                                 std::string* error = nullptr);
  ~KvStore();
  KvStore(const KvStore&) = delete;
  KvStore& operator=(const KvStore&) = delete;

  const std::string& path() const;

  bool contains(const std::string& key) const;
  std::optional<KvValue> get(const std::string& key) const;
  // Typed reads: none when absent or of another type.
  std::optional<bool> getBool(const std::string& key) const;
  std::optional<int64_t> getInt(const std::string& key) const;
  std::optional<double> getDouble(const std::string& key) const;  // an int reads as double too
  std::optional<std::string> getString(const std::string& key) const;
  std::optional<std::vector<std::string>> getStringList(const std::string& key) const;
  std::optional<std::vector<int64_t>> getIntList(const std::string& key) const;

  // Writes through; returns false when the write did not reach the disk (the value in
  // memory is then unchanged). A null value removes the key.
  [[nodiscard]] bool set(const std::string& key, const KvValue& value);
  [[nodiscard]] bool set(const std::string& key, std::nullopt_t) { return remove(key); }
  // Keeps a string literal from turning into bool.
  [[nodiscard]] bool set(const std::string& key, const char* text) { return set(key, KvValue(std::string(text))); }
  [[nodiscard]] bool remove(const std::string& key);
  [[nodiscard]] bool clear();

  // Several writes in one transaction, so one disk sync serves them all: every change
  // reaches the disk or none does (memory then unchanged). A null value removes its
  // key; for a key named twice the later change wins.
  using Change = std::pair<std::string, std::optional<KvValue>>;
  [[nodiscard]] bool setMany(const std::vector<Change>& changes);

  // Keys that start with `prefix`, in ascending order.
  std::vector<std::string> keys(const std::string& prefix = "") const;

 private:
  KvStore();
  // open(); `damaged` tells whether a failure was damage to the file.
  static std::unique_ptr<KvStore> openFile(const std::string& path, std::string* error, bool* damaged);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace core
