/*
 * Builds the text each peer signs by joining parameters in a fixed order, then hashes it into a
 * hex signature. The SIM-card signatures go through md5Hex, and the VEGG one encrypts its text
 * first; the agent signature is an HMAC made here. All of it is stateless, so the functions can be
 * called from several threads at once.
 */
#include "peer_signatures.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "signatures.h"

namespace cloudsim {

namespace {

std::string hexOf(const unsigned char* bytes, unsigned int length) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

std::string lowerCase(std::string text) {
  // The lambda takes unsigned char because tolower is undefined for negative values, which a plain
  // char can hold for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

std::string upperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::string lwlxSignature(const std::string& secret, const std::string& appId, const std::string& nonceStr,
                          const std::string& target, const std::string& timestamp) {
  // Names and values are joined with no separators, with the secret at both ends, so the order of
  // the pairs is part of the signature.
  return upperCase(md5Hex(secret + "appId" + appId + "nonceStr" + nonceStr + "target" + target + "timestamp" +
                          timestamp + secret));
}

std::string bwlxSignature(const std::string& appId, const std::string& secret, const std::string& timeStamp) {
  return md5Hex(appId + secret + timeStamp);
}

std::string tripleDesBase64(const std::string& key, const std::string& text) {
  if (key.size() != 24) return {};
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  // Padding adds 1 to 8 bytes, so 16 spare bytes always hold the final block.
  std::vector<unsigned char> cipher(text.size() + 16);
  int written = 0;
  int last = 0;
  if (!context ||
      EVP_EncryptInit_ex(context.get(), EVP_des_ede3_ecb(), nullptr,
                         reinterpret_cast<const unsigned char*>(key.data()), nullptr) != 1 ||
      EVP_EncryptUpdate(context.get(), cipher.data(), &written, reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), cipher.data() + written, &last) != 1)
    return {};
  const int length = written + last;
  // A 5-byte text pads to 8 cipher bytes, giving 4 * 3 + 1 = 13 here: 12 Base64 characters and the
  // NUL that EVP_EncodeBlock writes. The resize below drops the NUL.
  std::string base64(4 * ((length + 2) / 3) + 1, '\0');
  const int encoded = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), cipher.data(), length);
  base64.resize(static_cast<size_t>(encoded));
  return base64;
}

std::string veggSignature(const std::string& cipherKey, const std::string& signedText) {
  return upperCase(md5Hex(tripleDesBase64(cipherKey, signedText)));
}

std::string agentSignedText(const std::map<std::string, std::string>& params) {
  std::map<std::string, std::string> lowered;  // ASCII keys: byte order is UTF-16 order
  // Lower-casing comes before the sort because "B" sorts ahead of "a" in bytes: {"B":"2","a":"1"}
  // must give "a=1&b=2". Of keys that differ only in case, the last in byte order wins.
  for (const auto& [key, value] : params) lowered[lowerCase(key)] = value;
  std::string text;
  for (const auto& [key, value] : lowered) {
    if (!text.empty()) text += '&';
    text += key + "=" + value;
  }
  return text;
}

std::string agentSignature(const std::string& secret, const std::map<std::string, std::string>& params) {
  const std::string text = agentSignedText(params);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_md5(), secret.data(), static_cast<int>(secret.size()), reinterpret_cast<const unsigned char*>(text.data()),
       text.size(), digest, &length);
  return hexOf(digest, length);
}

}  // namespace cloudsim
