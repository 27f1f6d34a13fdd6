// The checks of the signed services: lower-case hex MD5 of secret key + timestamp +
// nonce in "signatrue", with the service's access key in "AccessKey", and a
// "timestamp" (milliseconds since 1970) within five minutes of the service's clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cloudsim {

std::string md5Hex(std::string_view text);

// Whether the headers' AccessKey and signatrue match the keys.
bool serviceSignatureValid(const std::string& accessKey, const std::string& timestamp, const std::string& nonce,
                           const std::string& signature, const std::string& expectedAccessKey,
                           const std::string& secretKey);

// How far a signed request's timestamp may be from the service's clock.
inline constexpr int64_t kTimestampToleranceMs = 5 * 60 * 1000;

// Whether `timestamp` is a millisecond time within the tolerance of `nowMs`.
bool timestampFresh(const std::string& timestamp, int64_t nowMs);

}  // namespace cloudsim
