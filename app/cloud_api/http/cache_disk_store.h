// The disk store of the response caches: one SQLite database per file, shared by
// every cache of the process that names the same file. The folder is created
// owner-only (0700) and the database file 0600; removed rows are overwritten.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "cloud_api/http/cache_entry.h"

struct sqlite3;

namespace cloud_api::http {

class CacheDiskStore {
 public:
  // The store of `file`, opened once per process. Null with `error` set when the
  // file cannot be opened or created.
  static std::shared_ptr<CacheDiskStore> openShared(const std::filesystem::path& file, std::string* error = nullptr);
  ~CacheDiskStore();
  CacheDiskStore(const CacheDiskStore&) = delete;
  CacheDiskStore& operator=(const CacheDiskStore&) = delete;

  const std::filesystem::path& file() const { return file_; }

  // `protectedBody` tells whether the stored body is in the protected form.
  struct Row {
    CacheEntry entry;
    bool protectedBody = false;
  };
  std::optional<Row> get(const std::string& key, const std::string& subKey);
  [[nodiscard]] bool put(const CacheEntry& entry, bool protectedBody);
  [[nodiscard]] bool remove(const std::string& key, const std::string& subKey);
  [[nodiscard]] bool clear();

 private:
  CacheDiskStore(std::filesystem::path file, sqlite3* db);
  [[nodiscard]] bool exec(const char* sql);

  std::filesystem::path file_;
  sqlite3* db_;
  std::mutex mutex_;
};

}  // namespace cloud_api::http
