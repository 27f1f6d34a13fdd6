// One stored answer of a response cache.
#pragma once

#include <cstdint>
#include <string>

namespace cloud_api::http {

struct CacheEntry {
  std::string key;        // hash of method and primary key
  std::string subKey;     // hash of the sub key
  int64_t storedMs = 0;   // wall time, milliseconds since the epoch
  int64_t expiresMs = 0;  // wall time after which the entry no longer answers
  int statusCode = 200;
  std::string contentType;
  std::string realUri;
  std::string body;  // as received; protected on disk (see ResponseCache)
};

}  // namespace cloud_api::http
