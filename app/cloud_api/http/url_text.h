// Building addresses: joining a base URL and a path, and encoding query parameters
// so that outside values never change the address's shape.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace cloud_api::http {

// True for "http://..." and "https://..." (any case).
bool isAbsoluteUrl(std::string_view text);
// `base` and `path` with exactly one "/" between them (none added to an empty path).
std::string joinUrl(std::string_view base, std::string_view path);
// Percent-encodes every byte but the unreserved ones (RFC 3986).
std::string percentEncode(std::string_view text);
// "k1=v1&k2=v2" with keys and values percent-encoded; values in their header text form.
std::string encodeQuery(const nlohmann::ordered_json& query);
// Whether the address uses plain HTTP.
bool isPlainHttp(std::string_view url);

}  // namespace cloud_api::http
