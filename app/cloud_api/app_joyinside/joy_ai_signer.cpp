#include "cloud_api/app_joyinside/joy_ai_signer.h"

#include <QRandomGenerator>
#include <QString>
#include <algorithm>

#include "cloud_api/app_web_api/md5_hex.h"

namespace cloud_api::joy {

http::Json JoyAiSigner::buildSignedParams(const std::string& nonce, const std::string& timestamp) const {
  const std::vector<std::pair<std::string, std::string>> params = {
      {"accessVersion", "V2"}, {"accessTimestamp", timestamp}, {"accessNonce", nonce}, {"accessKeyId", accessKeyId_}};
  http::Json out = http::Json::object();
  for (const auto& [key, value] : params) out[key] = value;
  out["accessSign"] = sign(params);
  return out;
}

std::string JoyAiSigner::signedText(const std::vector<std::pair<std::string, std::string>>& params) {
  std::vector<std::pair<QString, std::string>> lowered;
  lowered.reserve(params.size());
  for (const auto& [key, value] : params) lowered.emplace_back(QString::fromStdString(key).toLower(), value);
  // QString compares by UTF-16 code units.
  std::stable_sort(lowered.begin(), lowered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text;
  for (const auto& [key, value] : lowered) {
    if (!text.empty()) text += '&';
    text += key.toStdString() + "=" + value;
  }
  return text;
}

std::string JoyAiSigner::sign(const std::vector<std::pair<std::string, std::string>>& params) const {
  return hmacMd5Hex(accessKeySecret_, signedText(params));
}

std::string JoyAiSigner::generateNonce() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string nonce(32, '0');
  for (char& c : nonce) c = kDigits[QRandomGenerator::system()->bounded(16)];
  return nonce;
}

}  // namespace cloud_api::joy
