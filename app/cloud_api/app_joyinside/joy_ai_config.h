// What the caller gives a facade of the AI-agent service: the maker's key pair and
// vendor id there, the service's base URLs, the error-line switch and the time-outs.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "cloud_api/http/http_types.h"

namespace cloud_api {
struct CloudSettings;
}

namespace cloud_api::joy {

struct JoyAiConfig {
  std::string accessKeyId;      // 24 lower-case hex characters
  std::string accessKeySecret;  // 32 lower-case hex characters, the signing key
  std::string baseUrl;          // business requests and the scope key
  std::string authBaseUrl;      // token requests (the same host)
  std::string webSocketBaseUrl;
  std::optional<std::string> botId;
  std::string vendorId;  // 6 decimal digits
  bool debug = false;    // error lines on standard output
  bool logErrors = false;
  std::chrono::milliseconds connectTimeout{1500};
  std::chrono::milliseconds receiveTimeout{1500};
  http::Json defaultHeaders = http::Json::object();

  // The service's settings of the cloud configuration (keys, vendor id, URLs).
  static JoyAiConfig fromSettings(const CloudSettings& settings, bool debug = false);
  // A client of the service at `baseUrl`: the time-outs and default headers above.
  http::ClientSettings clientSettings(const std::string& baseUrl) const;
};

}  // namespace cloud_api::joy
