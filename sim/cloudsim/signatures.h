// The checks of the signed services: lower-case hex MD5 of secret key + timestamp +
// nonce in "signatrue", with the service's access key in "AccessKey".
#pragma once

#include <string>
#include <string_view>

namespace cloudsim {

std::string md5Hex(std::string_view text);

// Whether the headers' AccessKey and signatrue match the keys.
bool serviceSignatureValid(const std::string& accessKey, const std::string& timestamp, const std::string& nonce,
                           const std::string& signature, const std::string& expectedAccessKey,
                           const std::string& secretKey);

}  // namespace cloudsim
