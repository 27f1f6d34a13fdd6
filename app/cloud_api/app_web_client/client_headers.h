// Header values of the account and configuration client: cleaned header texts, the
// operating-system headers and the anonymous signature ("AccessKey", "timestamp",
// "ran", "encryp").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cloud_api/http/http_types.h"

namespace cloud_api {

// What the platform says about itself, for the operating-system headers.
struct SystemInfo {
  std::string displayVersion;
  std::string buildNumber;
  std::string productName;
  std::string computerName;
};

// Control characters become blanks, anything outside printable ASCII goes, blanks
// at both ends are trimmed; `fallback` when nothing is left.
std::string safeHeaderValue(const std::optional<std::string>& value, const std::string& fallback = "unknown");

// Adds "os_version" ("windows " + version) and "os_type" (product + "/" + computer).
// Without system information: "windows" and the cleaned local host name.
void appendOsHeaders(http::Json& headers, const std::optional<SystemInfo>& info, const std::string& localHostName);

// The anonymous signature: "timestamp" is `nowMs` in whole seconds (rounded towards
// minus infinity) plus `offsetSeconds`; "encryp" the lower-case MD5 of secret key +
// timestamp + ran. The secret key itself is never sent.
http::Json anonymousSignature(const std::string& accessKey, const std::string& secretKey, int64_t nowMs,
                              int64_t offsetSeconds, int ran);

}  // namespace cloud_api
