// Small rules several pages share: the bind password of a new NVR, the add-device
// flow's two regional rules, the player's cell configuration, two-digit time fields and
// the temporary client handles of the replay pages.
#pragma once

#include <QCoroTask>
#include <QString>
#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace shell {

class AppLocalUtils {
 public:
  // "KQSW" and bytes 0, 2, ..., 14 of MD5(salt + "(psw:" + deviceId + ")") in lower-case
  // hexadecimal. The salt is the deployment's setting (8 ASCII letters; the
  // environment's CORVANE_BIND_PASSWORD_SALT when the setting is empty); none without
  // one. The salt is never logged.
  static std::optional<QString> generateBindPassword(const QString& deviceId);
  static void setBindPasswordSalt(std::string salt);

  // True when the UI language (canonical) is "th", "ko", "pl", "ru" or "he"; false
  // without a UI locale. The add-device flow then refuses ids starting with "APC".
  static bool getSupportAPCDevice();

  // Whether the signed-in user's OEM rules refuse the device (the cloud's restriction
  // query). False without a user, on a failed request, a status other than 200, a body
  // without a "data" map or a "result" that is not a boolean.
  static QCoro::Task<bool> checkDeviceLimitToOEMID(std::string deviceId);
  // The answer of that query's reply (status, body).
  static bool deviceLimitAnswer(int statusCode, const nlohmann::json& body);

  // The last temporary client handle given out (UI thread only). A replay page names a
  // device without a P2P handle of its own to the player by ++_tempClientPtr, so the
  // first is 1; P2P handles start at 2^40 and never meet these.
  static inline int64_t _tempClientPtr = 0;
};

// [64, a, b]: a and b the integer parts of elements 1 and 2 when they are numbers of at
// least 1, else 16. Anything but a list counts as an empty list.
std::array<int, 3> normalizePlayerCellsConfig(const nlohmann::json& stored);

// "07" for 7, "12" for 12.
QString twoDigits(int value);

}  // namespace shell
