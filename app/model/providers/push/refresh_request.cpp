/*
 * Encodes the request that tells the cloud which version of each category the user holds, and maps
 * a category's name to the counter that records its version. The request takes most of its fields
 * from ConfigManager's counters for the user, while a few carry fixed values. Category lookup goes
 * through a constant table and touches no stored state. The request comes back both as wire bytes
 * and as one line of text, made from the same message.
 */
#include "model/providers/push/refresh_request.h"

#include <google/protobuf/text_format.h>

#include <array>
#include <utility>

#include "refresh_api.pb.h"
#include "stores/config_manager.h"

namespace model::push {

namespace refresh_request_cpp {

// The counter names follow no single pattern ("discountCoupon" has discount_coupon_version_mqtt,
// "operationConfig" has operation_config_mqtt), so they are listed, not derived. Keep the size
// equal to the number of rows: a larger one would add empty pairs, and an empty category name
// would then match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kCounters{{
    {"deviceList", "deviceList_version_mqtt"},
    {"userInfo", "userInfo_version_mqtt"},
    {"systemFilterDevicePush", "systemFilterDevicePush_version_mqtt"},
    {"userFilterDevicePush", "userFilterDevicePush_version_mqtt"},
    {"adSwitch", "adSwitch_version_mqtt"},
    {"cloudService", "cloudService_version_mqtt"},
    {"labelSystem", "labelSystem_version_mqtt"},
    {"discountCoupon", "discount_coupon_version_mqtt"},
    {"redMark", "red_mark_version_mqtt"},
    {"userConfig", "user_config_version_mqtt"},
    {"ota", "ota_version_mqtt"},
    {"operationConfig", "operation_config_mqtt"},
    {"IMC", "IMC_version_mqtt"},
    {"capabilityConfig", "capabilityConfig_version_mqtt"},
    {"autoRenew", "auto_renew_version_mqtt"},
}};

int32_t counter(stores::ConfigManager& config, std::string_view name, const std::string& uid) {
  return static_cast<int32_t>(config.getMqttRevApiVersionByName(name, uid));
}

}  // namespace refresh_request_cpp

// Matches the exact spelling, case included: "IMC" has a counter, "imc" has none. The returned
// view points at a string literal, so it stays valid for the whole run.
std::optional<std::string_view> counterOfCategory(std::string_view name) {
  for (const auto& [category, counter] : refresh_request_cpp::kCounters) {
    if (category == name) return counter;
  }
  return std::nullopt;
}

RefreshRequest buildRefreshRequest(const std::string& uid, int appType, bool testBroker) {
  using refresh_request_cpp::counter;
  stores::ConfigManager& config = stores::ConfigManager::getInstance();
  // Read in this order, as the cloud's own client does.
  const int32_t userInfo = counter(config, "userInfo_version_mqtt", uid);
  const int32_t adSwitch = counter(config, "adSwitch_version_mqtt", uid);
  const int32_t cloudService = counter(config, "cloudService_version_mqtt", uid);
  const int32_t userFilter = counter(config, "userFilterDevicePush_version_mqtt", uid);
  const int32_t labelSystem = counter(config, "labelSystem_version_mqtt", uid);
  const int32_t coupon = counter(config, "discount_coupon_version_mqtt", uid);
  const int32_t redMark = counter(config, "red_mark_version_mqtt", uid);
  const int32_t userConfig = counter(config, "user_config_version_mqtt", uid);
  const int32_t deviceList = counter(config, "deviceList_version_mqtt", uid);
  const int32_t ota = counter(config, "ota_version_mqtt", uid);
  const int32_t operationConfig = counter(config, "operation_config_mqtt", uid);
  const int32_t imc = counter(config, "IMC_version_mqtt", uid);
  const int32_t capability = counter(config, "capabilityConfig_version_mqtt", uid);

  refreshDataReq request;
  // The test broker gets 4 whatever is stored: a counter of 9 still goes out as 4. The stored
  // counter itself is not changed.
  request.set_devicelist(testBroker ? 4 : deviceList);
  request.set_userinfo(userInfo);
  // Fixed at 1; the stored systemFilterDevicePush counter is not read for the request.
  request.set_systemfilterdevicepush(1);
  request.set_userfilterdevicepush(userFilter);
  request.set_adswitch(adSwitch);
  request.set_cloudservice(cloudService);
  request.set_labelsystem(labelSystem);
  request.set_discountcoupon(coupon);
  request.set_redmark(redMark);
  request.set_userconfig(userConfig);
  request.set_ota(ota);
  request.set_operationconfig(operationConfig);
  // These two fields have no row in the counter table and go out as -1 for every user.
  request.set_yunyingdeviceconfig(-1);
  request.set_yunyinguserconfig(-1);
  request.set_apptype(appType);
  request.set_imc(imc);
  request.set_capabilityconfig(capability);

  RefreshRequest built;
  const std::string encoded = request.SerializeAsString();
  built.bytes.assign(encoded.begin(), encoded.end());
  google::protobuf::TextFormat::Printer printer;
  // Keeps the text on one line, so a request takes a single line in the log.
  printer.SetSingleLineMode(true);
  printer.PrintToString(request, &built.text);
  return built;
}

}  // namespace model::push
