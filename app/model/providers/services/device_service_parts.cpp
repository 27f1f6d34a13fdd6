#include "model/providers/services/device_service_parts.h"

#include <QDateTime>
#include <QString>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_client/app_web_client.h"
#include "cloud_api/http/credential_mask.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "device/commands/control/companion_commands.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/providers/services/config_json.h"
#include "model/providers/services/joy_inside_setup.h"
#include "model/providers/services/operations_config.h"
#include "model/records/ai_agent_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "platform/app_info.h"
#include "platform/user_manager.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"

namespace model::services {

namespace device_service_parts {

using Json = config_json::Json;
using Answer = cloud_api::http::HttpResponse;
constexpr const char* kPartsTag = "APP";

std::string upper(const std::string& text) { return QString::fromStdString(text).toUpper().toStdString(); }
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Two digit-split parts whose first, upper-cased, ends with "LX".
bool cardFamily(const std::vector<std::string>& parts) { return parts.size() == 2 && endsWith(upper(parts[0]), "LX"); }

void setBound(const ModelPtr& model, const std::string& did, std::optional<std::string> stored, bool bound) {
  if (stored && !stores::DeviceManager::getInstance().setValue(did, stores::keys::dataBind4g, *stored))
    KQLog::file("4G data bind flag of " + did + " not stored", kPartsTag);
  model->is4GDataFlowBind.set(bound);
}

std::string carrierOf(const std::optional<std::string>& code) {
  if (code == "1") return "CMCC";
  if (code == "2") return "CUCC";
  if (code == "3") return "CTCC";
  return "0";
}

}  // namespace device_service_parts

DeviceServiceParts::DeviceServiceParts(AgentModeReader readAgentMode, CompanionStatusQuery companionStatus)
    : readAgentMode_(std::move(readAgentMode)), companionStatus_(std::move(companionStatus)) {}

DeviceServiceParts::AgentModeReader DeviceServiceParts::sessionAgentModeReader() {
  return [](ModelPtr model) -> QCoro::Task<bool> {
    const std::shared_ptr<DeviceInfo> info = model ? model->data : nullptr;
    const std::shared_ptr<device::CameraDevice> session = info ? info->device() : nullptr;
    if (!session) co_return false;
    device::DogActionCommand command(*session);
    auto read = command.getAiAgentModelType();
    co_return co_await read;
  };
}

DeviceServiceParts::CompanionStatusQuery DeviceServiceParts::settingsCompanionStatus() {
  return [](ModelPtr model) -> QCoro::Task<void> {
    auto* settings = core::tryFind<IDeviceSettingProvider>();
    if (!settings || !model) co_return;
    auto status = settings->getStatusMH2W(model);
    (void)co_await status;
  };
}

std::vector<std::string> DeviceServiceParts::digitSplit(const std::string& deviceId) {
  std::vector<std::string> parts{""};
  bool inDigits = false;
  for (const char c : deviceId) {
    const bool digit = c >= '0' && c <= '9';
    if (digit) {
      if (!inDigits) parts.emplace_back();
      inDigits = true;
      continue;
    }
    inDigits = false;
    parts.back() += c;
  }
  return parts;
}

QCoro::Task<bool> DeviceServiceParts::is4GDataFlowBindDevice(std::string did) {
  using namespace device_service_parts;  // NOLINT: this operation's steps
  auto* devices = core::tryFind<IDeviceProvider>();
  const ModelPtr model = devices ? devices->getDeviceModel(did) : nullptr;
  if (!model) co_return false;
  const std::vector<std::string> parts = digitSplit(did);
  const std::string upperId = upper(did);
  const auto lowPower = model->isSupportLowPower.value();
  const auto sim = model->isSupportSIMCard.value();
  const QDateTime cutoff(QDate(2025, 4, 1), QTime(0, 0, 1), Qt::LocalTime);
  if (lowPower == false && sim == true && model->supportMutilSensorStream.value() < 3 &&
      model->addTime.value() >= cutoff.toMSecsSinceEpoch()) {
    const auto user = platform::UserManager::getInstance().currentUser();
    const std::string uid = user ? std::to_string(user->id) : std::string();
    if (stores::ConfigManager::getInstance().getCloud4GAlways(uid) == false) {
      model->is4GDataFlowBind.set(true);
      co_return true;
    }
    bool listed = false;
    if (parts.size() == 2)
      for (const char* prefix : {"ZY", "BJ", "RVC", "LWLX", "BWLX", "XTLX", "XTGX", "LWO"})
        listed = listed || startsWith(upper(parts[0]), prefix);
    if (parts.size() == 2 && !listed) {
      model->is4GDataFlowBind.set(false);
      co_return false;
    }
  }
  if (cardFamily(parts)) {
    model->is4GDataFlowBind.set(true);
    co_return true;
  }
  // Devices the queries are not for end as not bound.
  if (sim == false || lowPower == true) {
    model->is4GDataFlowBind.set(false);
    co_return false;
  }
  auto infoTask = platform::AppInfo::getAppInfo();
  const core::Result<platform::AppInfo> info = co_await infoTask;
  if (info.value && info.value->oemID == std::optional<std::string>("ZERMOF") && startsWith(upperId, "RVC")) {
    model->is4GDataFlowBind.set(false);
    co_return false;
  }
  if (const auto stored = stores::DeviceManager::getInstance().value(did, stores::keys::dataBind4g)) {
    model->is4GDataFlowBind.set(*stored == "1");
    co_return *stored == "1";
  }
  const std::string iccid = model->simCardCcid.value().value_or("");
  if (iccid.empty()) co_return false;

  auto api = cloud_api::AppWebApi::getInstance();
  std::optional<Answer> reply;
  const bool bwlx = startsWith(upperId, "BWLX");
  if (startsWith(upperId, "LWLX")) {
    auto request = api->requestQueryLWLX4GCard(iccid);
    reply = co_await request;
  } else if (bwlx) {
    auto request = api->requestQueryBWLX4GCard(iccid);
    reply = co_await request;
  } else if (startsWith(upperId, "VEGG")) {
    auto request = api->requestQueryVEGG4GCard(iccid);
    const core::Result<std::optional<Answer>> answered = co_await request;
    if (answered.value && *answered.value) reply = **answered.value;
  } else {
    const auto user = platform::UserManager::getInstance().currentUser();
    if (!user) co_return false;
    if (startsWith(upperId, "ZY") || startsWith(upperId, "LWO") || startsWith(upperId, "XTLX") || cardFamily(parts)) {
      auto request = api->requestQuery4GCardOther(user->id, user->authKey, iccid);
      reply = co_await request;
    } else {
      auto request = api->requestAdd4GCard(user->id, user->authKey, iccid, carrierOf(model->simCardOperator.value()));
      reply = co_await request;
    }
  }
  KQLog::file("did:" + did + " ccid:" + iccid + " statusCode:" + std::to_string(reply ? reply->statusCode : -1) +
                  " data:" + (reply ? cloud_api::http::maskJson(reply->data).dump() : std::string("null")),
              kPartsTag);
  if (!reply) co_return false;
  if (bwlx) {
    if (reply->statusCode != 200) co_return false;
    const Json* status = config_json::member(reply->data, "respStatus");
    const std::string code = status ? config_json::textOf(*status, "code") : std::string();
    if (code == "0000" && config_json::member(reply->data, "respBody")) {
      setBound(model, did, "1", true);
      co_return true;
    }
    if (code != "2005" && code != "2008") co_return false;
    setBound(model, did, "0", false);
    co_return false;
  }
  if (reply->statusCode == 200) {
    const bool plan = reply->data.is_object() && !reply->data.empty();
    if (plan) setBound(model, did, "1", true);
    co_return plan;
  }
  if (reply->statusCode != 404) co_return false;
  setBound(model, did, "0", false);
  co_return false;
}

QCoro::Task<bool> DeviceServiceParts::getJointPurchaseStatus() {
  auto* devices = core::tryFind<IDeviceProvider>();
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!devices || !user) co_return false;
  stores::DeviceManager& store = stores::DeviceManager::getInstance();
  const ModelList models = devices->getDevices();
  std::vector<ModelPtr> candidates;
  for (const ModelPtr& model : models) {
    if (!model) continue;
    if (!model->jointPurchaseStatus.value())
      model->jointPurchaseStatus.set(store.value(model->id, stores::keys::jointPurchase).value_or(true));
    const bool nvr = model->data && model->data->type() == "NVR";
    if (model->jointPurchaseStatus.value() != false && !nvr) candidates.push_back(model);
  }
  if (candidates.size() < 2) co_return false;
  size_t lowPower = 0;
  for (const ModelPtr& model : candidates) lowPower += model->isSupportLowPower.value() == true ? 1 : 0;
  if (lowPower <= 1 && candidates.size() - lowPower <= 1) co_return false;
  std::vector<std::string> ids;
  for (const ModelPtr& model : candidates) ids.push_back(model->id);
  auto request = cloud_api::AppWebApi::getInstance()->getJointPurchaseDevice(std::to_string(user->id), ids, user->authKey);
  const device_service_parts::Answer answer = co_await request;
  std::printf("getJointPurchaseStatus response => %d %s\n", answer.statusCode,
              cloud_api::http::maskJson(answer.data).dump().c_str());
  const device_service_parts::Json* data = config_json::member(answer.data, "data");
  if (answer.statusCode != 200 || !data || !data->is_object() || data->empty()) co_return false;
  for (const auto& [id, flag] : data->items()) {
    const ModelPtr model = devices->getDeviceModel(id);
    if (!model) continue;
    const std::optional<bool> value = flag.is_boolean() ? std::optional<bool>(flag.get<bool>()) : std::nullopt;
    model->jointPurchaseStatus.set(value);
    if (!store.setValue(id, stores::keys::jointPurchase, value)) KQLog::file("joint purchase flag not stored", "APP");
  }
  co_return true;
}

QCoro::Task<void> DeviceServiceParts::requestAiJoyStatus(ModelList models) {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return;
  std::vector<std::string> ids;
  for (const ModelPtr& model : models)
    if (model) ids.push_back(model->id);
  auto request = cloud_api::AppWebClient::_instance()->requestAiJoyStatus(std::to_string(user->id), user->authKey, ids);
  const device_service_parts::Answer answer = co_await request;
  const device_service_parts::Json* data = config_json::member(answer.data, "data");
  if (answer.statusCode != 200 || !data || !data->is_object()) co_return;
  const QDate today = core::Clock::instance().now().date();
  for (const ModelPtr& model : models) {
    if (!model) continue;
    const device_service_parts::Json* records = config_json::member(*data, model->id.c_str());
    if (!records || !records->is_array()) continue;
    for (const auto& record : *records) {
      if (config_json::textOf(record, "bizType") != "AI103") continue;
      model->aiJoyStatus.set(config_json::integerOf(record, "status").value_or(0));
      if (const auto end = config_json::integerOf(record, "finalExpireTime"))
        model->aiJoyDiffDays.set(today.daysTo(QDateTime::fromMSecsSinceEpoch(*end).date()));
      break;
    }
  }
}

QCoro::Task<bool> DeviceServiceParts::getAiDeviceAgentTypeMode(ModelPtr model) {
  if (!model || model->product_type.value().find("DP9V") == std::string::npos || !model->data) co_return false;
  auto read = readAgentMode_(model);
  const bool answered = co_await read;
  if (!answered) co_return false;
  stores::DeviceManager& store = stores::DeviceManager::getInstance();
  const int64_t mode = store.value(model->id, stores::keys::aiDeviceMode).value_or(-1);
  model->aiDeviceMode.set(mode);
  if (model->isSharedDevice.value() != false) co_return true;
  if (mode == 0 && store.value(model->id, stores::keys::aiDevicePrivacy).value_or(false)) co_return true;
  auto* settings = core::tryFind<IDeviceSettingProvider>();
  if (!settings) co_return true;
  auto change = settings->controlPrivacyPosStatus(model, Json(mode == 0));
  (void)co_await change;
  co_return true;
}

QCoro::Task<void> DeviceServiceParts::dealAiCarDevice(ModelPtr model) {
  if (!model) co_return;
  if (auto* settings = core::tryFind<IDeviceSettingProvider>()) {
    auto status = settings->getStatusOther(model);
    (void)co_await status;
  }
  stores::DeviceManager& store = stores::DeviceManager::getInstance();
  const bool own = model->isSharedDevice.value() == false;
  if (own && !store.value(model->id, stores::keys::aiDevicePlateFormType).value_or("").empty()) {
    core::launch(dealJoyInsideDevice(model), "dealJoyInsideDevice");
    co_return;
  }
  auto* ai = core::tryFind<IAiProvider>();
  if (own && ai && store.value(model->id, stores::keys::deviceCategory).value_or(-1) == 1) {
    model->isAiCarDevice.set(true);
    const auto setUp = [](IAiProvider* ai, ModelPtr device) -> QCoro::Task<void> {
      auto region = ai->initDeviceRegion(Json(device->factory_name.value()), Json(device->regionValue.value()));
      (void)co_await region;
      auto login = ai->requestAiLogin();
      (void)co_await login;
    };
    const std::string stored = store.value(model->id, stores::keys::deviceAgentJson).value_or("");
    if (!stored.empty()) {
      auto prepared = setUp(ai, model);
      co_await prepared;
      if (const auto record = AiAgentModel::fromJsonText(stored)) model->aiAgentModel.set(std::make_shared<AiAgentModel>(*record));
      auto fetch = ai->getAiAgentModel(Json(model->id));
      std::shared_ptr<AiAgentModel> answered = co_await fetch;
      if (!answered) {
        if (!store.setDeviceAgentJson(model->id, std::string())) KQLog::file("agent record not cleared", "APP");
        auto bind = ai->bindAiDevice(Json(model->id));
        (void)co_await bind;
        auto again = ai->getAiAgentModel(Json(model->id));
        answered = co_await again;
      }
      model->aiAgentModel.set(answered);
    } else {
      auto regionTask = ai->getUserDeviceRegion();
      const std::string region = (co_await regionTask).value_or("");
      if (!region.empty() && region != model->regionValue.value()) co_return;
      if (companionStatus_) {
        auto status = companionStatus_(model);
        co_await status;
      }
      if (model->isAiCarDevice.value() && model->aiChart.value() == 1 && !model->regionValue.value().empty()) {
        auto prepared = setUp(ai, model);
        co_await prepared;
        auto bind = ai->bindAiDevice(Json(model->id));
        const std::optional<bool> bound = co_await bind;
        auto* devices = core::tryFind<IDeviceProvider>();
        if (bound != true && devices && devices->getDevices().empty()) {
          if (!store.setDeviceAgentJson(model->id, std::string())) KQLog::file("agent record not cleared", "APP");
          auto unbind = ai->unbindUserForAiAccount();
          if (co_await unbind) {
            auto rebind = ai->bindAiDevice(Json(model->id));
            (void)co_await rebind;
          }
        }
        auto fetch = ai->getAiAgentModel(Json(model->id));
        model->aiAgentModel.set(co_await fetch);
      }
    }
  }
  core::launch(getAiDeviceAgentTypeMode(model), "getAiDeviceAgentTypeMode");
}

QCoro::Task<void> DeviceServiceParts::dealJoyInsideDevice(ModelPtr model) {
  auto setUp = JoyInsideSetup::run(model);
  const core::Result<> done = co_await setUp;
  if (!done)
    KQLog::file("dealJoyInsideDevice " + (model ? model->id : std::string()) + ": " + done.errorCode + " " +
                    done.errorMessage,
                device_service_parts::kPartsTag);
}

void DeviceServiceParts::loadYunYingConfigInfo(const std::string& text) {
  const auto entry = config_json::parseStoredObject(text);
  KQLog::file("Loaded YunYingConfigInfo:" + (entry ? entry->dump() : text), device_service_parts::kPartsTag);
  if (!entry || !config_json::member(*entry, "targetId")) return;
  OperationsConfig::_dealWithYunYingConfigInfo(nlohmann::json::parse(entry->dump()));
}

QCoro::Task<void> DeviceServiceParts::_removeAiFunctionSetSyncRecord(std::string deviceId) {
  auto* ai = core::tryFind<IAiProvider>();
  if (!ai) co_return;
  auto removal = ai->removeDeviceFunctionSetSyncRecord(deviceId);
  co_await removal;
}

}  // namespace model::services
