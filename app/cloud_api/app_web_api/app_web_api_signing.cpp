// Request signing of the main API client: time and random texts, the signature of
// the device-authentication and device-reset services, and the VEGG signature over
// the outside 3DES cipher.
#include <QCoroTask>
#include <QDateTime>
#include <QRandomGenerator>
#include <algorithm>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_api/md5_hex.h"
#include "cloud_api/encry_3des/encry_3des.h"
#include "core/clock.h"

namespace cloud_api {

std::string AppWebApi::_encryptWithSecretKey(const std::string& secretKey, int64_t nonce, int64_t timeMs) {
  return md5Hex(secretKey + std::to_string(timeMs) + std::to_string(nonce));
}

std::string AppWebApi::_twoDigits(int value) { return (value >= 0 && value < 10 ? "0" : "") + std::to_string(value); }

std::string AppWebApi::_getNowTimString() {
  const QDateTime now = core::Clock::instance().now();
  const QDate date = now.date();
  const QTime time = now.time();
  return std::to_string(date.year()) + "-" + _twoDigits(date.month()) + "-" + _twoDigits(date.day()) + " " +
         _twoDigits(time.hour()) + ":" + _twoDigits(time.minute()) + ":" + _twoDigits(time.second());
}

std::string AppWebApi::_getNowTimStringBWLX() {
  const QDateTime now = core::Clock::instance().now();
  const QDate date = now.date();
  const QTime time = now.time();
  return std::to_string(date.year()) + _twoDigits(date.month()) + _twoDigits(date.day()) + _twoDigits(time.hour()) +
         _twoDigits(time.minute()) + _twoDigits(time.second());
}

std::string AppWebApi::_generateRandomString() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string out(32, ' ');
  for (char& c : out) c = kAlphabet[QRandomGenerator::system()->bounded(62)];
  return out;
}

int64_t AppWebApi::_nonceNumber() { return QRandomGenerator::system()->bounded(1000000); }

http::Json AppWebApi::serviceSignatureHeaders(const std::string& secretKey, const std::string& accessKey) {
  const int64_t nonce = _nonceNumber();
  const int64_t now = core::Clock::instance().nowMsSinceEpoch();
  return {{"timestamp", std::to_string(now)},
          {"nonce", std::to_string(nonce)},
          {"signatrue", _encryptWithSecretKey(secretKey, nonce, now)},
          {"AccessKey", accessKey}};
}

QCoro::Task<core::Result<std::string>> AppWebApi::_getTripleEDS(const std::string& text) {
  auto self = shared_from_this();
  const Encry3des cipher(env_.messenger, env_.settings.veggCipherKey);
  const auto encrypted = co_await cipher.encrypt(text);
  if (!encrypted.ok()) co_return core::Result<std::string>::failure(encrypted.errorCode, encrypted.errorMessage);
  if (!*encrypted.value) co_return core::Result<std::string>::failure("empty_source", "nothing to sign");
  std::string cipherText = **encrypted.value;
  std::erase_if(cipherText, [](char c) { return c == '\r' || c == '\n'; });
  co_return core::Result<std::string>::success(md5Hex(cipherText, true));
}

}  // namespace cloud_api
