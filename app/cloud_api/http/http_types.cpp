/*
 * Implements the small rules of the records: which statuses a client accepts, how the full address
 * is put together and how header values are found and turned into text. Both header lookups share
 * one comparison that ignores case and stop at the first match.
 */
#include "cloud_api/http/http_types.h"

#include <algorithm>
#include <cctype>

#include "cloud_api/http/url_text.h"

namespace cloud_api::http {

namespace {

bool sameName(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has. The
  // casts matter too: std::tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

ClientSettings ClientSettings::withTimeouts(std::string baseUrl, std::chrono::milliseconds timeout) {
  ClientSettings settings;
  settings.baseUrl = std::move(baseUrl);
  settings.connectTimeout = settings.sendTimeout = settings.receiveTimeout = timeout;
  return settings;
}

bool ClientSettings::accepts(int status) const {
  return validateStatus ? validateStatus(status) : (status >= 200 && status < 300);
}

std::string RequestOptions::uri() const {
  std::string address = isAbsoluteUrl(path) ? path : joinUrl(baseUrl, path);
  const std::string encoded = encodeQuery(query);
  // A path that already has a query is extended: "/a?x=1" with y=2 becomes "/a?x=1&y=2".
  if (!encoded.empty()) address += (address.find('?') == std::string::npos ? "?" : "&") + encoded;
  return address;
}

std::optional<std::string> RequestOptions::header(std::string_view name) const {
  if (!headers.is_object()) return std::nullopt;
  for (const auto& [key, value] : headers.items())
    if (sameName(key, name)) return headerText(value);
  return std::nullopt;
}

std::string headerText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "null";
  // Invalid UTF-8 is replaced here, where a plain dump() would throw.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (const auto& [key, values] : headers)
    if (sameName(key, name) && !values.empty()) return values.front();
  return std::nullopt;
}

}  // namespace cloud_api::http
