// The remembered accounts and the push revision counters.
#include <QCoroTask>

#include "model/providers/user_provider.h"
#include "platform/user_manager.h"
#include "stores/accounts_manager.h"
#include "stores/config_manager.h"

namespace model {

namespace {

// The push revision counters, in the order they are reset.
constexpr const char* kRevisionCounters[] = {
    "deviceList_version",           "userInfo_version",
    "systemFilterDevicePush_version", "adSwitch_version",
    "userFilterDevicePush_version", "labelSystem_version",
    "cloudService_version",         "red_mark_version",
    "discount_coupon_version",      "deviceList_version_mqtt",
    "userInfo_version_mqtt",        "systemFilterDevicePush_version_mqtt",
    "adSwitch_version_mqtt",        "userFilterDevicePush_version_mqtt",
    "labelSystem_version_mqtt",     "cloudService_version_mqtt",
    "red_mark_version_mqtt",        "discount_coupon_version_mqtt",
    "user_config_version_mqtt",     "ota_version_mqtt",
    "operation_config_mqtt",        "auto_renew_version_mqtt",
    "yunyingDeviceConfig_version_mqtt", "yunyingUserConfig_version_mqtt",
    "IMC_version_mqtt",             "capabilityConfig_version_mqtt",
};
static_assert(std::size(kRevisionCounters) == 26);

}  // namespace

QCoro::Task<void> UserProvider::resetMQTTRev(std::string uid) {
  (void)stores::ConfigManager::getInstance().setMqttRevApiVersions(kRevisionCounters, uid, 1);
  co_return;
}

QCoro::Task<void> UserProvider::_resetMQTTThreeDeviceListRev(std::string uid) {
  (void)stores::ConfigManager::getInstance().setMqttRevApiVersionByName("deviceList_version_mqtt", uid, 1);
  co_return;
}

QCoro::Task<std::vector<std::shared_ptr<AccountInfo>>> UserProvider::getSignHistory() {
  std::vector<std::shared_ptr<AccountInfo>> history;
  for (const stores::User& user : stores::AccountsManager::instance().getUsers()) {
    auto entry = std::make_shared<AccountInfo>();
    entry->account = user._username;
    entry->password = user.password;
    entry->remember = user.remember;
    entry->countryCode = user.countryCode;
    history.push_back(std::move(entry));
  }
  co_return history;
}

QCoro::Task<bool> UserProvider::saveUser(std::string account, std::string password, bool) {
  co_return stores::AccountsManager::instance().saveUser(stores::User(account, std::move(password), true));
}

QCoro::Task<bool> UserProvider::deleteUser(std::string account, std::string password, std::string countryCode,
                                           bool remember) {
  co_return stores::AccountsManager::instance().delUser(
      stores::User(account, std::move(password), remember, std::move(countryCode)));
}

}  // namespace model
