/*
 * Signs a JSON message and checks a received one through the same routine: the check recomputes
 * the signature from the message and compares the Base64 texts. Any change to how values are
 * rendered therefore affects both sides at once.
 */
#include "wake_signature.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <vector>

namespace cloudsim {

std::string wakeSignature(const nlohmann::ordered_json& message, const std::string& signingKey) {
  std::vector<std::string> names;
  for (const auto& [name, value] : message.items())
    if (name != "signature") names.push_back(name);
  // An ordered_json yields members in insertion order, so sorting makes the signature independent
  // of how the sender arranged them.
  std::sort(names.begin(), names.end());
  std::string text;
  for (const auto& name : names) {
    const auto& value = message.at(name);
    // Strings go in without quotes, other values as compact JSON: {"b":1,"a":"x"} is signed as
    // "axb1".
    text += name + (value.is_string() ? value.get<std::string>() : value.dump());
  }
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int macLength = 0;
  HMAC(EVP_sha1(), signingKey.data(), static_cast<int>(signingKey.size()),
       reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &macLength);
  // The 20 SHA-1 bytes need 4 * 7 = 28 characters; the extra one takes the NUL that
  // EVP_EncodeBlock appends, which the resize drops.
  std::string base64(4 * ((macLength + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), mac, static_cast<int>(macLength));
  base64.resize(static_cast<size_t>(written));
  return base64;
}

bool wakeSignatureValid(const nlohmann::ordered_json& message, const std::string& accessKey,
                        const std::string& signingKey) {
  if (!message.is_object()) return false;
  const auto key = message.find("AccessKey");
  const auto signature = message.find("signature");
  if (key == message.end() || !key->is_string() || *key != accessKey || accessKey.empty()) return false;
  if (!message.contains("timestamp") || !message.contains("sign")) return false;
  return signature != message.end() && signature->is_string() && *signature == wakeSignature(message, signingKey);
}

}  // namespace cloudsim
