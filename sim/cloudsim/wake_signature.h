// The check of the wake-up clients' signed messages: "AccessKey" must be the fixture's
// access key and "signature" the HMAC-SHA1, keyed with the signing key, over the
// member names sorted by character code each followed by its value as text (all
// members but "signature"), in standard Base64.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace cloudsim {

// The signature of a message (all members but "signature").
std::string wakeSignature(const nlohmann::ordered_json& message, const std::string& signingKey);
// Whether the message carries the access key and its own valid signature.
bool wakeSignatureValid(const nlohmann::ordered_json& message, const std::string& accessKey,
                        const std::string& signingKey);

}  // namespace cloudsim
