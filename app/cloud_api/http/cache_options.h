// Cache options of one request, carried in its extras map: a request takes part in
// its client's response cache only when it carries them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cloud_api/http/http_types.h"

namespace cloud_api::http {

struct CacheOptions {
  // The longest an entry may answer for this request; the cache's own default age
  // limits it further.
  int64_t maxAgeMs = 0;
  // Always ask the server; a successful answer replaces the entry.
  bool forceRefresh = false;
  // Name the entry; without them it is named by host, path, query and body.
  std::optional<std::string> primaryKey;
  std::optional<std::string> subKey;
};

// Days to milliseconds, saturating instead of overflowing (a "no limit" age of
// 9999999999999 days does not fit in 64 bits as milliseconds).
int64_t daysToMs(int64_t days);

void setCacheOptions(Json& extra, const CacheOptions& options);
std::optional<CacheOptions> cacheOptionsFrom(const Json& extra);

}  // namespace cloud_api::http
