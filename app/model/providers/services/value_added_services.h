// The paid value-added services of the account's devices: the AI alarm package from
// the devices' vouchers, and the online-guard, telephone-alarm and AI-alarm records.
// The answers are cached per user, the states stored per device; the online-guard
// state also goes into an existing device model at once. Held by the account
// provider; UI thread only.
#pragma once

#include <QCoroTask>
#include <nlohmann/json.hpp>
#include <string>

namespace model::services {

class ValueAddedServices {
 public:
  using Json = nlohmann::ordered_json;

  QCoro::Task<void> requestDeviceVoucher();
  QCoro::Task<void> requestDeviceVas();

  static void _handleAIAlarmVoucherData(const std::string& did, const Json& vouchers);
  static void _handleAIAlarmData(const std::string& did, const Json& record);
  static void _handleOnlineGuardData(const std::string& did, const Json& record);
  static void _handleTelephoneAlarmData(const std::string& did, const Json& record);
  // The stored codes of an "order_status".
  static int64_t onlineGuardCode(int64_t orderStatus);
  static int64_t telephoneAlarmCode(int64_t orderStatus);
};

}  // namespace model::services
