// The signature of the AI-agent service's token request: HMAC-MD5 over the sorted
// "key=value" pairs, keyed with the access key secret; and the nonce (also the
// "requestId" of business requests) from the system's secure random source.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cloud_api/http/http_types.h"

namespace cloud_api::joy {

class JoyAiSigner {
 public:
  JoyAiSigner(std::string accessKeyId, std::string accessKeySecret)
      : accessKeyId_(std::move(accessKeyId)), accessKeySecret_(std::move(accessKeySecret)) {}

  // "accessVersion" "V2", "accessTimestamp", "accessNonce", "accessKeyId", then
  // "accessSign" over the four.
  http::Json buildSignedParams(const std::string& nonce, const std::string& timestamp) const;
  // Keys lower-cased and sorted by UTF-16 code units, joined as key=value with "&",
  // HMAC-MD5 keyed with the secret's UTF-8 bytes, lower-case hex.
  std::string sign(const std::vector<std::pair<std::string, std::string>>& params) const;
  // The text that sign() signs (tests).
  static std::string signedText(const std::vector<std::pair<std::string, std::string>>& params);
  // 32 characters of "0123456789abcdef" from a cryptographically secure source.
  static std::string generateNonce();

 private:
  std::string accessKeyId_;
  std::string accessKeySecret_;
};

}  // namespace cloud_api::joy
