// The signatures the simulated SIM-card vendors and AI-agent service check, computed
// here on their own with OpenSSL: LWLX (upper-case MD5 over the wrapped parameters),
// BWLX (MD5 of app id + secret + time), VEGG (upper-case MD5 of the Base64 3DES-ECB
// cipher text) and the AI-agent token request (HMAC-MD5 over sorted pairs).
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace cloudsim {

std::string upperCase(std::string text);
std::string lwlxSignature(const std::string& secret, const std::string& appId, const std::string& nonceStr,
                          const std::string& target, const std::string& timestamp);
std::string bwlxSignature(const std::string& appId, const std::string& secret, const std::string& timeStamp);
// Three-key 3DES-ECB with PKCS#7 padding over the UTF-8 text, standard Base64 on one
// line. Empty when the key is not 24 bytes.
std::string tripleDesBase64(const std::string& key, const std::string& text);
std::string veggSignature(const std::string& cipherKey, const std::string& signedText);
// Lower-case HMAC-MD5 keyed with the secret over "k=v&…" with the keys lower-cased and
// sorted.
std::string agentSignedText(const std::map<std::string, std::string>& params);
std::string agentSignature(const std::string& secret, const std::map<std::string, std::string>& params);

}  // namespace cloudsim
