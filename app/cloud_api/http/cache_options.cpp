/*
 * Packs the cache options of a request into its JSON extras and reads them back through the same
 * four keys. The integer maximum age marks the options as present: without it the reader returns
 * nothing, while a missing or mistyped value under the other keys falls back to its default.
 */
#include "cloud_api/http/cache_options.h"

#include <limits>

namespace cloud_api::http {

namespace {
constexpr const char* kMaxAge = "cacheMaxAgeMs";
constexpr const char* kForceRefresh = "cacheForceRefresh";
constexpr const char* kPrimaryKey = "cachePrimaryKey";
constexpr const char* kSubKey = "cacheSubKey";
constexpr int64_t kMsPerDay = 86400000;
}  // namespace

int64_t daysToMs(int64_t days) {
  if (days <= 0) return 0;
  // Compares by division, because the product itself could overflow. The quotient is 106751991167,
  // so that many days still multiply exactly and 106751991168 days return the int64_t maximum.
  if (days > std::numeric_limits<int64_t>::max() / kMsPerDay) return std::numeric_limits<int64_t>::max();
  return days * kMsPerDay;
}

void setCacheOptions(Json& extra, const CacheOptions& options) {
  if (!extra.is_object()) extra = Json::object();
  extra[kMaxAge] = options.maxAgeMs;
  extra[kForceRefresh] = options.forceRefresh;
  if (options.primaryKey) extra[kPrimaryKey] = *options.primaryKey;
  if (options.subKey) extra[kSubKey] = *options.subKey;
}

std::optional<CacheOptions> cacheOptionsFrom(const Json& extra) {
  if (!extra.is_object()) return std::nullopt;
  const auto maxAge = extra.find(kMaxAge);
  if (maxAge == extra.end() || !maxAge->is_number_integer()) return std::nullopt;
  CacheOptions options;
  options.maxAgeMs = maxAge->get<int64_t>();
  const auto force = extra.find(kForceRefresh);
  options.forceRefresh = force != extra.end() && force->is_boolean() && force->get<bool>();
  const auto primary = extra.find(kPrimaryKey);
  if (primary != extra.end() && primary->is_string()) options.primaryKey = primary->get<std::string>();
  const auto sub = extra.find(kSubKey);
  if (sub != extra.end() && sub->is_string()) options.subKey = sub->get<std::string>();
  return options;
}

}  // namespace cloud_api::http
