/*
 * Answers requests that carry cache options from memory or disk and stores successful answers for
 * later ones. Both directions derive their keys from the request: onRequest looks an entry up and
 * checks its age, while onResponse builds an entry and hands it to keep, which writes the disk row
 * and the memory copy. The memory store is a list in order of use plus an index of iterators into
 * it, and the two must change together.
 */
#include "cloud_api/http/response_cache.h"

#include <mbedtls/sha256.h>

#include <algorithm>
#include <cstdint>

#include "cloud_api/http/body_codec.h"
#include "cloud_api/http/cache_disk_store.h"
#include "cloud_api/http/credential_mask.h"
#include "cloud_api/http/url_text.h"
#include "core/clock.h"
#include "core/secret_protector.h"
#include "logging/kq_log.h"

namespace cloud_api::http {

namespace {

std::string sha256Hex(const std::string& text) {
  unsigned char digest[32];
  // The last argument 0 selects SHA-256, not SHA-224; the 32 bytes become 64 hex digits.
  mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, 0);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char byte : digest) {
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

// Host and path of an address (scheme, port, query and fragment left out).
std::string hostAndPath(const std::string& address) {
  std::string rest = address;
  const auto scheme = rest.find("://");
  if (scheme != std::string::npos) rest = rest.substr(scheme + 3);
  // The query and fragment go first, so that a slash inside them is not taken for the start of the
  // path.
  rest = rest.substr(0, rest.find_first_of("?#"));
  const auto slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  const std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
  authority = authority.substr(authority.find('@') == std::string::npos ? 0 : authority.find('@') + 1);
  const auto colon = authority.rfind(':');
  if (colon != std::string::npos && authority.find(']') == std::string::npos) authority.resize(colon);
  return authority + path;
}

// Both parts are hex digests, which contain no line break, so two different pairs cannot join to
// the same text.
std::string mapKey(const std::string& key, const std::string& subKey) { return key + "\n" + subKey; }

}  // namespace

ResponseCache::ResponseCache(ResponseCacheConfig config) : config_(std::move(config)) {
  if (config_.diskStore && !config_.databaseFile.empty()) {
    std::string error;
    disk_ = CacheDiskStore::openShared(config_.databaseFile, &error);
    if (!disk_) KQLog::warn("response cache without disk store: " + error, "API");
  }
}

ResponseCache::~ResponseCache() = default;

// Runs once for the lookup and again when the answer is stored. With default keys, a method,
// address or body that changes between the two puts the entry under keys the same request will not
// find next time.
ResponseCache::Keys ResponseCache::keysFor(const RequestOptions& request, const CacheOptions& options) const {
  const std::string method = request.method.empty() ? config_.defaultMethod : request.method;
  const std::string address = request.uri();
  const std::string primary = options.primaryKey ? *options.primaryKey : hostAndPath(address);
  std::string sub;
  if (options.subKey) {
    sub = *options.subKey;
  } else {
    const auto query = address.find('?');
    // Query and body both count, so two POSTs to one path with different bodies get separate
    // entries under the same primary key.
    sub = (query == std::string::npos ? std::string() : address.substr(query + 1)) + "\n" + encodeBody(request).bytes;
  }
  // Hashed: the default sub key holds the body, and bodies hold auth keys.
  return {sha256Hex(method + " " + primary), sha256Hex(sub)};
}

// Looks in memory first, then on disk, and returns a copy. Age is not checked here: an expired
// entry is returned too, and onRequest turns it down.
std::optional<CacheEntry> ResponseCache::find(const Keys& keys) {
  if (config_.memoryStore) {
    const auto found = index_.find(mapKey(keys.key, keys.subKey));
    if (found != index_.end()) {
      // Moves the entry to the front as most recently used. splice relinks the node without
      // invalidating iterators, so the index needs no update.
      lru_.splice(lru_.begin(), lru_, found->second);
      return *found->second;
    }
  }
  if (!disk_) return std::nullopt;
  auto row = disk_->get(keys.key, keys.subKey);
  if (!row) return std::nullopt;
  if (row->protectedBody) {
    const auto plain = config_.protector ? config_.protector->unprotect(row->entry.body) : core::UnprotectedValue{};
    // A protected row that cannot be opened, or whose value is reported as legacy, counts as a
    // miss and is removed.
    if (!plain.value || plain.legacy) {
      (void)disk_->remove(keys.key, keys.subKey);  // best effort: the row is not served either way
      return std::nullopt;
    }
    row->entry.body = *plain.value;
  }
  // Later lookups of this entry are then answered from memory, with the body already unprotected.
  if (config_.memoryStore) remember(row->entry);
  return row->entry;
}

std::optional<HttpResponse> ResponseCache::onRequest(RequestOptions& request) {
  const auto options = cacheOptionsFrom(request.extra);
  if (!options || options->forceRefresh) return std::nullopt;
  const auto entry = find(keysFor(request, *options));
  const int64_t now = core::Clock::instance().nowMsSinceEpoch();
  // Two limits apply, because the reader's maximum age may differ from the writer's. An entry
  // stored with 60 s and asked for 15 s later by a request that allows 10 s has not expired, yet
  // is a miss as 15 >= 10. At exactly the limit an entry is already too old.
  if (!entry || now >= entry->expiresMs || now - entry->storedMs >= options->maxAgeMs) return std::nullopt;
  HttpResponse response;
  response.statusCode = entry->statusCode;
  response.statusMessage = "OK";
  response.fromCache = true;
  response.data = decodeBody(entry->body, entry->contentType);
  if (!entry->contentType.empty()) response.headers.push_back({"content-type", {entry->contentType}});
  response.headers.push_back({kDataSourceHeader, {kFromCache}});
  response.realUri = request.uri();
  // A copy, so the answer does not depend on the lifetime of the caller's request object.
  response.request = std::make_shared<RequestOptions>(request);
  return response;
}

void ResponseCache::onResponse(HttpResponse& response) {
  // The range is checked here again because a client's validateStatus may accept other statuses,
  // such as 404, and those must not be stored.
  if (!response.request || response.statusCode < 200 || response.statusCode >= 300) return;
  const auto options = cacheOptionsFrom(response.request->extra);
  // Forced refresh is deliberately not tested here: such a request skips the lookup, but its
  // answer still replaces the stored entry.
  if (!options) return;
  const Keys keys = keysFor(*response.request, *options);
  CacheEntry entry;
  entry.key = keys.key;
  entry.subKey = keys.subKey;
  entry.storedMs = core::Clock::instance().nowMsSinceEpoch();
  const int64_t age = std::min(options->maxAgeMs, config_.defaultMaxAgeMs);
  // With the default of 604800000 ms (7 days), a request that allows 30 days is still stored for
  // 7. The comparison comes before the addition because signed overflow is undefined; a sum that
  // would not fit becomes INT64_MAX.
  entry.expiresMs = entry.storedMs > INT64_MAX - age ? INT64_MAX : entry.storedMs + age;
  entry.statusCode = response.statusCode;
  entry.contentType = response.header("content-type").value_or("");
  entry.realUri = maskUrl(response.realUri);
  // Text is stored as it is, since dump() would put it in quotes and escape it.
  entry.body = response.data.is_string() ? response.data.get<std::string>()
               : response.data.is_null() ? std::string()
                                         : response.data.dump(-1, ' ', false, Json::error_handler_t::replace);
  keep(std::move(entry), carriesCredentials(response.data));
}

void ResponseCache::keep(CacheEntry entry, bool credentials) {
  if (disk_) {
    if (config_.protector) {
      // Only the copy for the disk gets the sealed body; the memory store keeps the plain one,
      // which find returns without unprotecting.
      CacheEntry stored = entry;
      const auto sealed = config_.protector->protect(entry.body);
      if (sealed) {
        stored.body = *sealed;
        (void)disk_->put(stored, true);  // the disk cache is best effort
      }
    } else if (!credentials) {
      (void)disk_->put(entry, false);  // the disk cache is best effort
    } else {
      (void)disk_->remove(entry.key, entry.subKey);  // an older copy must not stay behind
    }
  }
  // The entry is moved away here, so this has to stay after the disk block, which still reads it.
  if (config_.memoryStore) remember(std::move(entry));
}

void ResponseCache::remember(CacheEntry entry) {
  const std::string key = mapKey(entry.key, entry.subKey);
  const auto found = index_.find(key);
  if (found != index_.end()) {
    // The old node must leave the list as well. If it stayed, evicting it later would erase the
    // index entry that by then belongs to the new node.
    lru_.erase(found->second);
    index_.erase(found);
  }
  lru_.push_front(std::move(entry));
  index_[key] = lru_.begin();
  // With the limit at 100, the 101st entry pushes out the one unused for longest; a limit of 0
  // drops even the entry just added.
  while (lru_.size() > config_.maxMemoryCount) {
    // The key is read from the last node, so the index entry has to go before the node does.
    index_.erase(mapKey(lru_.back().key, lru_.back().subKey));
    lru_.pop_back();
  }
}

void ResponseCache::clearMemory() {
  lru_.clear();
  index_.clear();
}

void ResponseCache::clearAll() {
  clearMemory();
  if (disk_ && !disk_->clear()) KQLog::warn("response cache: the disk store could not be cleared", "API");
}

}  // namespace cloud_api::http
