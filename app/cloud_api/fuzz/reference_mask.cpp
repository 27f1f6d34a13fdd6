// The text masks as three regular expressions: the behaviour the linear scanner
// keeps, for short inputs only (the pattern engine recurses once per character).
#include <algorithm>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "cloud_api/http/body_codec.h"
#include "cloud_api/http/credential_mask.h"

namespace {

const std::vector<std::string> kNames = {
    "token",       "appyy-token", "authorization", "accesskey",    "encryp",   "password",
    "oldpassword", "newpassword", "accesstoken",   "access_token", "authkey",  "signatrue",
    "signature",   "sign",        "secret",        "secretkey",    "security", "securitypwd",
    "plaintext",   "ciphertext",  "loginpas",      "userpassword", "pwd",      "appsecret",
    "appid",       "licensekey",
};

// Alternation of the names, longest first.
std::string namePattern() {
  std::vector<std::string> names = kNames;
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  std::string joined;
  for (const auto& name : names) {
    if (!joined.empty()) joined += '|';
    for (char c : name) joined += (c == '-' ? std::string("\\-") : std::string(1, c));
  }
  return joined;
}

}  // namespace

std::string referenceMask(std::string_view text) {
  using namespace cloud_api::http;
  if (!text.empty() && (text.front() == '{' || text.front() == '[') && jsonDepthWithin(text)) {
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!parsed.is_discarded()) return maskJson(parsed).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  static const std::regex userInfo(R"(([A-Za-z][A-Za-z0-9+.\-]*://)[^/@\s]*@)");
  static const std::regex pairs("((?:^|[^A-Za-z0-9_\\-])(?:" + namePattern() + ")=)[^&#\\s\"']*", std::regex::icase);
  static const std::regex quoted("(\"(?:" + namePattern() + ")\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\]\\s]+)",
                                 std::regex::icase);
  const std::string mask(kCredentialMask);
  std::string out = std::regex_replace(std::string(text), userInfo, "$1" + mask + "@");
  out = std::regex_replace(out, pairs, "$1" + mask);
  out = std::regex_replace(out, quoted, "$1\"" + mask + "\"");
  return out;
}
