#include "cloud_api/http/credential_mask.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "cloud_api/http/body_codec.h"
#include "cloud_api/http/url_text.h"

namespace cloud_api::http {

namespace {

// Lower case. Header, body and query names that hold secrets.
constexpr std::array<std::string_view, 26> kCredentialNames = {
    "token",       "appyy-token", "authorization", "accesskey",    "encryp",   "password",
    "oldpassword", "newpassword", "accesstoken",   "access_token", "authkey",  "signatrue",
    "signature",   "sign",        "secret",        "secretkey",    "security", "securitypwd",
    "plaintext",   "ciphertext",  "loginpas",      "userpassword", "pwd",      "appsecret",
    "appid",       "licensekey",
};
// The subset that identifies a signed-in session.
constexpr std::array<std::string_view, 6> kTokenNames = {
    "token", "authkey", "authorization", "appyy-token", "accesstoken", "access_token",
};

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

template <size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
  const std::string key = lower(name);
  return std::find(names.begin(), names.end(), key) != names.end();
}

constexpr size_t kLongestName = [] {
  size_t longest = 0;
  for (auto name : kCredentialNames) longest = std::max(longest, name.size());
  return longest;
}();

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
// Characters of a scheme ("https", "svn+ssh").
bool isSchemeChar(char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '+' || c == '.' || c == '-'; }
// Characters of a field name in "name=value" text.
bool isNameChar(char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '_' || c == '-'; }
// Where the value of a "name=value" pair ends.
bool isValueEnd(char c) { return c == '&' || c == '#' || c == '"' || c == '\'' || isSpace(c); }

// The text masks below scan their input once, left to right, and never recurse: the
// text may be an outsider's answer of any length.

// "scheme://user:pass@" becomes "scheme://******@".
std::string maskUserInfo(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  for (size_t at = text.find("://"); at != std::string_view::npos; at = text.find("://", at + 3)) {
    size_t start = at;
    bool letter = false;
    while (start > copied && isSchemeChar(text[start - 1])) letter |= isAsciiLetter(text[--start]);
    if (!letter) continue;
    size_t end = at + 3;
    while (end < text.size() && text[end] != '/' && text[end] != '@' && !isSpace(text[end])) ++end;
    if (end == text.size() || text[end] != '@') continue;
    out.append(text, copied, at + 3 - copied);
    out += kCredentialMask;
    copied = end;  // from the "@"
    at = end - 2;  // the next search starts after the "@"
  }
  out.append(text, copied);
  return out;
}

// The value of every credential "name=value" pair (name at the start or after a
// character that cannot be part of a name) up to "&", "#", a quote or a blank.
std::string maskPairs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  for (size_t at = text.find('='); at != std::string_view::npos; at = text.find('=', at + 1)) {
    size_t start = at;
    while (start > copied && isNameChar(text[start - 1])) --start;
    if (start == at || at - start > kLongestName || !isCredentialName(text.substr(start, at - start))) continue;
    size_t end = at + 1;
    while (end < text.size() && !isValueEnd(text[end])) ++end;
    out.append(text, copied, at + 1 - copied);
    out += kCredentialMask;
    copied = end;
    at = end - 1;
  }
  out.append(text, copied);
  return out;
}

// The end of the JSON string that opens at `quote`, or npos when it is not closed (a
// backslash before a line break does not escape it).
size_t jsonStringEnd(std::string_view text, size_t quote) {
  for (size_t at = quote + 1; at < text.size(); ++at) {
    if (text[at] == '"') return at + 1;
    if (text[at] == '\\') {
      if (at + 1 == text.size() || text[at + 1] == '\n' || text[at + 1] == '\r') return std::string_view::npos;
      ++at;
    }
  }
  return std::string_view::npos;
}

// The value after every quoted credential name and a colon ("name": value) becomes a
// quoted mask: a JSON string, or else everything up to ",", "}", "]" or a blank.
std::string maskQuotedMembers(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  size_t at = text.find('"');
  while (at != std::string_view::npos) {
    const size_t close = text.find('"', at + 1);
    if (close == std::string_view::npos) break;
    if (close - at - 1 > kLongestName || !isCredentialName(text.substr(at + 1, close - at - 1))) {
      at = close;
      continue;
    }
    size_t value = close + 1;
    while (value < text.size() && isSpace(text[value])) ++value;
    if (value == text.size() || text[value] != ':') {
      at = close;
      continue;
    }
    ++value;
    while (value < text.size() && isSpace(text[value])) ++value;
    size_t end = value < text.size() && text[value] == '"' ? jsonStringEnd(text, value) : std::string_view::npos;
    if (end == std::string_view::npos) {
      end = value;
      while (end < text.size() && text[end] != ',' && text[end] != '}' && text[end] != ']' && !isSpace(text[end]))
        ++end;
      if (end == value) {  // no value
        at = close;
        continue;
      }
    }
    out.append(text, copied, value - copied);
    out += '"';
    out += kCredentialMask;
    out += '"';
    copied = end;
    at = text.find('"', end);
  }
  out.append(text, copied);
  return out;
}

bool hasValue(const Json& value) {
  return !value.is_null() && !(value.is_string() && value.get<std::string>().empty());
}

// Whether `value` has a member whose name `matches`, with a value, at any depth.
template <typename Matches>
bool hasMember(const Json& value, Matches matches) {
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      if (matches(key) && hasValue(member)) return true;
      if (hasMember(member, matches)) return true;
    }
  } else if (value.is_array()) {
    for (const auto& member : value)
      if (hasMember(member, matches)) return true;
  }
  return false;
}

}  // namespace

bool isCredentialName(std::string_view name) { return contains(kCredentialNames, name); }
bool isTokenName(std::string_view name) { return contains(kTokenNames, name); }

bool carriesCredentials(const Json& value) { return hasMember(value, isCredentialName); }

std::string maskedBodyText(const Json& data) {
  if (data.is_string()) return maskText(data.get<std::string>());
  return maskJson(data).dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json maskJson(const Json& value) {
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& [key, member] : value.items())
      out[key] = isCredentialName(key) && !member.is_null() ? Json(kCredentialMask) : maskJson(member);
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& member : value) out.push_back(maskJson(member));
    return out;
  }
  return value;
}

Json withoutCredentials(const Json& value) {
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& [key, member] : value.items())
      if (!isCredentialName(key)) out[key] = withoutCredentials(member);
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& member : value) out.push_back(withoutCredentials(member));
    return out;
  }
  return value;
}

std::string maskUrl(std::string_view url) { return maskText(url); }

std::string addressForLog(std::string_view url) {
  const size_t end = url.find_first_of("?#");
  return maskUserInfo(url.substr(0, end == std::string_view::npos ? url.size() : end));
}

std::string maskText(std::string_view text) {
  if (!text.empty() && (text.front() == '{' || text.front() == '[') && jsonDepthWithin(text)) {
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!parsed.is_discarded()) return maskJson(parsed).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  return maskQuotedMembers(maskPairs(maskUserInfo(text)));
}

bool requestHasMember(const RequestOptions& request, bool (*matches)(std::string_view name)) {
  if (hasMember(request.headers, matches) || hasMember(request.query, matches)) return true;
  if (request.data.is_structured() && hasMember(request.data, matches)) return true;
  if (request.formData) {
    for (const auto& [name, value] : request.formData->fields)
      if (matches(name) && !value.empty()) return true;
  }
  return false;
}

std::string plainHttpCredentialProblem(const RequestOptions& request) {
  const std::string address = request.uri();
  if (!isPlainHttp(address) || !requestHasMember(request, isTokenName)) return {};
  return "Refused: a session token is never sent over plain HTTP (" + maskUrl(address) + ")";
}

}  // namespace cloud_api::http
