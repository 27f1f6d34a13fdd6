#include "cloud_api/app_web_client/client_headers.h"

#include "cloud_api/app_web_api/md5_hex.h"

namespace cloud_api {

std::string safeHeaderValue(const std::optional<std::string>& value, const std::string& fallback) {
  std::string cleaned;
  for (const char raw : value.value_or("")) {
    const auto c = static_cast<unsigned char>(raw);
    if (c < 0x20 || c == 0x7f)
      cleaned += ' ';
    else if (c < 0x7f)
      cleaned += raw;
  }
  const auto first = cleaned.find_first_not_of(" \t");
  if (first == std::string::npos) return fallback;
  const auto last = cleaned.find_last_not_of(" \t");
  return cleaned.substr(first, last - first + 1);
}

void appendOsHeaders(http::Json& headers, const std::optional<SystemInfo>& info, const std::string& localHostName) {
  if (!info) {
    headers["os_version"] = "windows";
    headers["os_type"] = safeHeaderValue(localHostName);
    return;
  }
  const std::string version = safeHeaderValue(info->displayVersion, safeHeaderValue(info->buildNumber, ""));
  const std::string product = safeHeaderValue(info->productName, "windows");
  const std::string computer = safeHeaderValue(info->computerName);
  headers["os_version"] = version.empty() ? std::string("windows") : "windows " + version;
  headers["os_type"] = product + "/" + computer;
}

http::Json anonymousSignature(const std::string& accessKey, const std::string& secretKey, int64_t nowMs,
                              int64_t offsetSeconds, int ran) {
  int64_t seconds = nowMs / 1000;
  if (nowMs % 1000 < 0) --seconds;
  const std::string timestamp = std::to_string(seconds + offsetSeconds);
  const std::string ranText = std::to_string(ran);
  return {{"AccessKey", accessKey},
          {"timestamp", timestamp},
          {"ran", ranText},
          {"encryp", md5Hex(secretKey + timestamp + ranText)}};
}

}  // namespace cloud_api
