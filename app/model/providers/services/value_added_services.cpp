#include "model/providers/services/value_added_services.h"

#include "cloud_api/app_web_client/app_web_client.h"
#include "cloud_api/http/credential_mask.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/providers/services/config_json.h"
#include "model/providers/services/voucher_info.h"
#include "model/view_model/device_model.h"
#include "platform/user_manager.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"

namespace model::services {

using config_json::integerOf;
using config_json::member;
using config_json::textOf;
using Answer = cloud_api::http::HttpResponse;

namespace value_added_services {

constexpr const char* kTag = "APP";

ModelList deviceModels() {
  auto* devices = core::tryFind<IDeviceProvider>();
  return devices ? devices->getDevices() : ModelList{};
}

// Logs a store that did not take the value.
void stored(bool done, const std::string& what) {
  if (!done) KQLog::file(what + " not stored", kTag);
}

// "order_status" when present and not -1.
std::optional<int64_t> orderStatusOf(const ValueAddedServices::Json& record) {
  const std::optional<int64_t> status = integerOf(record, "order_status");
  return status && *status != -1 ? status : std::nullopt;
}

ValueAddedServices::Json targetList(const ModelList& models) {
  ValueAddedServices::Json targets = ValueAddedServices::Json::array();
  for (const ModelPtr& model : models)
    if (model) targets.push_back({{"id", model->id}, {"mark", model->isSharedDevice.value() == true ? 0 : 1}});
  return targets;
}

}  // namespace value_added_services


int64_t ValueAddedServices::onlineGuardCode(int64_t orderStatus) {
  switch (orderStatus) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    default: return 0;
  }
}

int64_t ValueAddedServices::telephoneAlarmCode(int64_t orderStatus) {
  switch (orderStatus) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 4;
    case 5: return 6;
    default: return 0;
  }
}

QCoro::Task<void> ValueAddedServices::requestDeviceVoucher() {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return;
  const std::string uid = std::to_string(user->id);
  std::vector<std::string> ids;
  for (const ModelPtr& model : value_added_services::deviceModels())
    if (model) ids.push_back(model->id);
  if (ids.empty()) co_return;
  stores::ConfigManager& config = stores::ConfigManager::getInstance();
  const std::optional<Json> cache = config_json::cachedObject(config.getDeviceVoucherData(uid), "device vouchers");
  const std::string hash = cache ? textOf(*cache, "hash") : std::string();
  auto client = cloud_api::AppWebClient::_instance();
  auto request = client->requestDeviceVoucher(uid, user->authKey, ids,
                                              hash.empty() ? std::nullopt : std::optional<std::string>(hash));
  const Answer answer = co_await request;
  KQLog::file("requestDeviceVoucher statusCode:" + std::to_string(answer.statusCode), value_added_services::kTag);
  if (answer.statusCode != 200 || integerOf(answer.data, "status") != 200) co_return;
  const Json* data = member(answer.data, "data");
  if (!data || !data->is_object()) co_return;
  const Json* changed = member(*data, "changed");
  Json vouchers;
  if (changed && changed->is_boolean() && !changed->get<bool>()) {
    const Json* cached = cache ? member(*cache, "data") : nullptr;
    if (!cached || !cached->is_object()) co_return;
    vouchers = *cached;
  } else if (changed && changed->is_boolean() && member(*data, "data") && member(*data, "data")->is_object()) {
    vouchers = (*data)["data"];
    value_added_services::stored(config.setDeviceVoucherData(uid, data->dump()), "device vouchers");
  } else {
    co_return;
  }
  for (const std::string& did : ids)
    if (const Json* list = member(vouchers, did.c_str())) _handleAIAlarmVoucherData(did, *list);
}

void ValueAddedServices::_handleAIAlarmVoucherData(const std::string& did, const Json& vouchers) {
  const std::optional<AI100VoucherInfo> info = AI100VoucherInfo::fromList(vouchers);
  if (!info) return;
  KQLog::file("requestDeviceVoucher did:" + did + " AI100:" + info->rawVoucher.dump(), value_added_services::kTag);
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  value_added_services::stored(devices.setAIAlarmPackageStatus(did, info->packageStatus), "AI alarm package status");
  value_added_services::stored(devices.setAIAlarmPackageTimes(did, info->expireTime), "AI alarm package time");
  value_added_services::stored(devices.setAIAlarmSalesGoods(did, info->salesGoods), "AI alarm sales goods");
}

QCoro::Task<void> ValueAddedServices::requestDeviceVas() {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return;
  const std::string uid = std::to_string(user->id);
  const Json targets = value_added_services::targetList(value_added_services::deviceModels());
  stores::ConfigManager& config = stores::ConfigManager::getInstance();
  const std::optional<std::string> saved = config.getDeviceVasData(uid);
  KQLog::file("savedString:" + saved.value_or("null"), value_added_services::kTag);
  const std::optional<Json> cache = config_json::cachedObject(saved, "value-added services");
  const std::string hashTag = cache ? textOf(*cache, "hashTag") : std::string();
  KQLog::file("参数:targetInfoList:" + targets.dump() + " hashTag:" + hashTag, value_added_services::kTag);
  auto client = cloud_api::AppWebClient::_instance();
  auto request = client->requestDeviceVas(uid, user->authKey,
                                          hashTag.empty() ? std::nullopt : std::optional<std::string>(hashTag), targets);
  const Answer answer = co_await request;
  KQLog::file("statusCode:" + std::to_string(answer.statusCode) + " data:" +
                  cloud_api::http::maskJson(answer.data).dump(),
              value_added_services::kTag);
  const Json* data = config_json::freshData(answer.statusCode, answer.data);
  if (!data) co_return;
  value_added_services::stored(config.setDeviceVasData(uid, data->dump()), "value-added services");
  const Json* list = member(*data, "deviceList");
  if (!list || !list->is_array()) co_return;
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  for (const Json& entry : *list) {
    const std::string did = textOf(entry, "targetId");
    if (did.empty()) continue;
    if (const Json* phone = member(entry, "phone_alarm")) _handleTelephoneAlarmData(did, *phone);
    if (const Json* guard = member(entry, "online_guard")) {
      _handleOnlineGuardData(did, *guard);
    } else {
      value_added_services::stored(devices.setSupportOnlineGuard(did, false), "online guard support");
      value_added_services::stored(devices.setOnlineGuardPackageStatus(did, 0), "online guard status");
    }
    if (const Json* ai = member(entry, "ai_alarm")) _handleAIAlarmData(did, *ai);
    else value_added_services::stored(devices.setSupportAIAlarm(did, false), "AI alarm support");
  }
}

void ValueAddedServices::_handleAIAlarmData(const std::string& did, const Json& record) {
  KQLog::file("_handleAIAlarmData did:" + did + " data:" + record.dump(), value_added_services::kTag);
  value_added_services::stored(stores::DeviceManager::getInstance().setSupportAIAlarm(did, value_added_services::orderStatusOf(record).has_value()),
         "AI alarm support");
}

void ValueAddedServices::_handleTelephoneAlarmData(const std::string& did, const Json& record) {
  KQLog::file("_handleTelephoneAlarmData did:" + did + " data:" + record.dump(), value_added_services::kTag);
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  const std::optional<int64_t> status = value_added_services::orderStatusOf(record);
  if (!status) {
    value_added_services::stored(devices.setSupportTelephoneAlarm(did, false), "telephone alarm support");
    return;
  }
  value_added_services::stored(devices.setSupportTelephoneAlarm(did, true), "telephone alarm support");
  value_added_services::stored(devices.setTelephoneAlarmPackageStatus(did, telephoneAlarmCode(*status)), "telephone alarm status");
  if (*status == 1)
    value_added_services::stored(devices.setTelephoneAlarmPackageTimes(did, textOf(record, "service_expiration_time")),
           "telephone alarm time");
}

void ValueAddedServices::_handleOnlineGuardData(const std::string& did, const Json& record) {
  KQLog::file("_handleOnlineGuardData did:" + did + " data:" + record.dump(), value_added_services::kTag);
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  const std::optional<int64_t> status = value_added_services::orderStatusOf(record);
  const bool supported = status.has_value();
  value_added_services::stored(devices.setSupportOnlineGuard(did, supported), "online guard support");
  bool keepWindows = false;
  if (supported) {
    value_added_services::stored(devices.setOnlineGuardPackageStatus(did, onlineGuardCode(*status)), "online guard status");
    if (*status == 1) {
      value_added_services::stored(devices.setOnlineGuardPackageTimes(did, textOf(record, "service_expiration_time")), "online guard time");
      if (const Json* plan = member(record, "plan")) {
        value_added_services::stored(devices.setOnlineGuardServiceTime(did, plan->dump()), "online guard windows");
        keepWindows = true;
      }
    }
  }
  if (!keepWindows) value_added_services::stored(devices.setOnlineGuardServiceTime(did, std::nullopt), "online guard windows");

  auto* provider = core::tryFind<IDeviceProvider>();
  const ModelPtr model = provider ? provider->getDeviceModel(did) : nullptr;
  if (!model || !(model->isSupportOnlineGuard.value() == true || supported)) return;
  model->isSupportOnlineGuard.set(supported);
  const stores::PackageStatus packageStatus = devices.getOnlineGuardPackageStatus(did);
  model->onlineGuardPackageStatus.set(packageStatus);
  model->isOnlineGuardWorking.set(packageStatus == stores::PackageStatus::opened && devices.getOnlineGuardServing(did));
}

}  // namespace model::services
