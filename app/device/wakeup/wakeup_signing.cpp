/*
 * Turns a message into a frame ready to send: signedFrame takes the time and a random number,
 * _encryptionMap adds them with the access key and signs the whole, and the dumped JSON is framed.
 */
#include "device/wakeup/wakeup_signing.h"

#include <QByteArray>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <algorithm>
#include <vector>

#include "core/clock.h"
#include "device/wakeup/wakeup_frame.h"

namespace device {
namespace {

std::string valueText(const core::json::OrderedJson& value) {
  if (value.is_string()) return value.get<std::string>();
  return core::json::dump(value);
}

}  // namespace

std::string _encryption(const core::json::OrderedJson& message, const std::string& signingKey) {
  std::vector<std::string> names;
  // Leaving "signature" out lets a message that is already signed be recomputed to the same value.
  for (const auto& [name, value] : message.items())
    if (name != "signature") names.push_back(name);
  std::sort(names.begin(), names.end());  // byte order: upper case before lower case
  std::string text;
  // No separators: {"sign":1234,"AccessKey":"k"} is signed as "AccessKeyksign1234", whatever order
  // the members had.
  for (const auto& name : names) text += name + valueText(message.at(name));
  const QByteArray mac = QMessageAuthenticationCode::hash(QByteArray::fromStdString(text),
                                                          QByteArray::fromStdString(signingKey), QCryptographicHash::Sha1);
  return mac.toBase64().toStdString();
}

core::json::OrderedJson _encryptionMap(core::json::OrderedJson message, const WakeupKeys& keys, int64_t nowSeconds,
                                       int sign) {
  message["AccessKey"] = keys.accessKey;
  message["timestamp"] = nowSeconds;
  message["sign"] = sign;
  // Has to be last, because the signature covers the three members set above.
  message["signature"] = _encryption(message, keys.signingKey);
  return message;
}

// bounded excludes its upper end, so 9999 never comes out.
int randomSign() { return static_cast<int>(QRandomGenerator::system()->bounded(1000, 9999)); }

std::string signedFrame(const core::json::OrderedJson& message, const WakeupKeys& keys) {
  const int64_t now = core::Clock::instance().now().toSecsSinceEpoch();
  return _socketBuffer(core::json::dump(_encryptionMap(message, keys, now, randomSign())));
}

}  // namespace device
