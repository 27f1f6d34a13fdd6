// The response cache of one client: an interceptor that answers requests carrying
// cache options (see cache_options.h) from a memory store and a disk store, and
// keeps their successful answers.
//
// An entry answers while it is younger than both the request's maximum age and the
// cache's default age. Forced refresh always asks the server and replaces the entry.
// On disk, bodies are kept protected by the SecretProtector; without a protector an
// answer that carries credentials (passwords, tokens, keys) is kept in memory only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "cloud_api/http/cache_entry.h"
#include "cloud_api/http/cache_options.h"
#include "cloud_api/http/interceptor.h"

namespace core {
class SecretProtector;
}

namespace cloud_api::http {

class CacheDiskStore;

// A response the cache served carries this header with the value kFromCache.
inline constexpr const char* kDataSourceHeader = "data-source";
inline constexpr const char* kFromCache = "from_cache";

struct ResponseCacheConfig {
  int64_t defaultMaxAgeMs = 604800LL * 1000;
  std::string defaultMethod = "POST";  // the method of requests that name none
  bool memoryStore = true;
  bool diskStore = true;
  size_t maxMemoryCount = 100;
  std::filesystem::path databaseFile;  // the disk store; empty: memory only
  std::shared_ptr<const core::SecretProtector> protector;
};

class ResponseCache final : public Interceptor {
 public:
  explicit ResponseCache(ResponseCacheConfig config);
  ~ResponseCache() override;

  std::optional<HttpResponse> onRequest(RequestOptions& request) override;
  void onResponse(HttpResponse& response) override;

  // Removes every entry of the memory store and of the disk store.
  void clearAll();
  // Removes this cache's memory entries only.
  void clearMemory();

  size_t memoryCount() const { return lru_.size(); }
  bool hasDiskStore() const { return disk_ != nullptr; }

 private:
  struct Keys {
    std::string key;
    std::string subKey;
  };
  Keys keysFor(const RequestOptions& request, const CacheOptions& options) const;
  std::optional<CacheEntry> find(const Keys& keys);
  void keep(CacheEntry entry, bool credentials);
  void remember(CacheEntry entry);

  ResponseCacheConfig config_;
  std::shared_ptr<CacheDiskStore> disk_;
  std::list<CacheEntry> lru_;  // most recently used first
  std::unordered_map<std::string, std::list<CacheEntry>::iterator> index_;
};

}  // namespace cloud_api::http
