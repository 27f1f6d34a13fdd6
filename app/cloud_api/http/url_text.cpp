/*
 * Tests, joins and encodes addresses as plain text, without parsing them as URLs. encodeQuery
 * passes keys and values through percentEncode, so the only bare "&" and "=" in a query are the
 * ones it adds itself.
 */
#include "cloud_api/http/url_text.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "cloud_api/http/http_types.h"

namespace cloud_api::http {

namespace {

// Only `text` is lowered, so `prefix` must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool isAbsoluteUrl(std::string_view text) {
  return startsWithNoCase(text, "http://") || startsWithNoCase(text, "https://");
}

bool isPlainHttp(std::string_view url) { return startsWithNoCase(url, "http://"); }

std::string joinUrl(std::string_view base, std::string_view path) {
  if (path.empty()) return std::string(base);
  const bool baseSlash = !base.empty() && base.back() == '/';
  const bool pathSlash = path.front() == '/';
  if (baseSlash && pathSlash) return std::string(base) + std::string(path.substr(1));
  // An empty base adds no slash, so a relative path stays relative.
  if (!baseSlash && !pathSlash && !base.empty()) return std::string(base) + "/" + std::string(path);
  return std::string(base) + std::string(path);
}

std::string percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High half first: a space, 0x20, becomes "%20".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string encodeQuery(const nlohmann::ordered_json& query) {
  std::string out;
  // Null, an array or a plain value gives an empty query.
  if (!query.is_object()) return out;
  for (const auto& [key, value] : query.items()) {
    if (!out.empty()) out += '&';
    out += percentEncode(key) + "=" + percentEncode(headerText(value));
  }
  return out;
}

}  // namespace cloud_api::http
