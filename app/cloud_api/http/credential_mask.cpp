#include "cloud_api/http/credential_mask.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>

#include "cloud_api/http/url_text.h"

namespace cloud_api::http {

namespace {

// Lower case. Header, body and query names that hold secrets.
constexpr std::array<std::string_view, 24> kCredentialNames = {
    "token",       "appyy-token", "authorization", "accesskey",    "encryp",   "password",
    "oldpassword", "newpassword", "accesstoken",   "access_token", "authkey",  "signatrue",
    "signature",   "sign",        "secret",        "secretkey",    "security", "securitypwd",
    "plaintext",   "ciphertext",  "loginpas",      "userpassword", "pwd",      "appsecret",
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

// Alternation of the names for the text patterns, longest first so that "token"
// does not stop "tokenX" matching a longer name.
const std::string& namePattern() {
  static const std::string pattern = [] {
    std::vector<std::string> names(kCredentialNames.begin(), kCredentialNames.end());
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    std::string joined;
    for (const auto& name : names) {
      if (!joined.empty()) joined += '|';
      for (char c : name) joined += (c == '-' ? std::string("\\-") : std::string(1, c));
    }
    return joined;
  }();
  return pattern;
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

bool hasTokenMember(const Json& value) { return hasMember(value, isTokenName); }

}  // namespace

bool isCredentialName(std::string_view name) { return contains(kCredentialNames, name); }
bool isTokenName(std::string_view name) { return contains(kTokenNames, name); }

bool carriesCredentials(const Json& value) { return hasMember(value, isCredentialName); }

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

std::string maskText(std::string_view text) {
  if (!text.empty() && (text.front() == '{' || text.front() == '[')) {
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!parsed.is_discarded()) return maskJson(parsed).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  static const std::regex userInfo(R"(([A-Za-z][A-Za-z0-9+.\-]*://)[^/@\s]*@)");
  static const std::regex pairs("((?:^|[^A-Za-z0-9_\\-])(?:" + namePattern() + ")=)[^&#\\s\"']*", std::regex::icase);
  static const std::regex quoted("(\"(?:" + namePattern() + ")\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\]\\s]+)",
                                 std::regex::icase);
  std::string out = std::regex_replace(std::string(text), userInfo, "$1" + std::string(kCredentialMask) + "@");
  out = std::regex_replace(out, pairs, "$1" + std::string(kCredentialMask));
  out = std::regex_replace(out, quoted, "$1\"" + std::string(kCredentialMask) + "\"");
  return out;
}

std::string plainHttpCredentialProblem(const RequestOptions& request) {
  const std::string address = request.uri();
  if (!isPlainHttp(address)) return {};
  bool carriesToken = hasTokenMember(request.headers) || hasTokenMember(request.query);
  if (!carriesToken && request.data.is_structured()) carriesToken = hasTokenMember(request.data);
  if (!carriesToken && request.formData) {
    for (const auto& [name, value] : request.formData->fields)
      if (isTokenName(name) && !value.empty()) carriesToken = true;
  }
  if (!carriesToken) return {};
  return "Refused: a session token is never sent over plain HTTP (" + maskUrl(address) + ")";
}

}  // namespace cloud_api::http
