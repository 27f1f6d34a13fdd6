#include "model/providers/push/device_list_push.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/coro.h"
#include "logging/kq_log.h"
#include "model/providers/push/push_log.h"
#include "model/providers/push/refresh_reply.h"
#include "model/records/device_share_permission_model.h"
#include "model/view_model/device_enums.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"

namespace model::push {

namespace device_list_push_cpp {

constexpr const char* kTag = "MQTT";
constexpr int kConnectTries = 5;


bool isRuvoEdition(const std::string& mask) { return mask == "RUVO" || mask == "RUVOPRO"; }

bool isP2pMap(const nlohmann::json& value) {
  if (!value.is_object()) return false;
  const auto did = value.find("did");
  return did == value.end() || did->is_string();
}

}  // namespace device_list_push_cpp


QCoro::Task<bool> DeviceListPush::apply(std::string data) {
  const auto list = parsePushJson(data);
  if (!list || !list->is_array()) {
    KQLog::file("自研p2p数据解析异常 " + std::string(list ? "not a list" : "not JSON"), device_list_push_cpp::kTag, true);
    co_return false;
  }
  for (const nlohmann::json& entry : *list) {
    if (!entry.is_object() || !entry.contains("did") || !entry["did"].is_string()) {
      KQLog::file("自研p2p数据解析异常 entry without a device id", device_list_push_cpp::kTag, true);
      co_return false;
    }
  }
  pushLog("测试数据 mqtt device List da " + list->dump());
  auto maskTask = services_.clientPushMask();
  const std::string mask = co_await maskTask;
  const bool sharesFromEntries = device_list_push_cpp::isRuvoEdition(mask);
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();

  for (const nlohmann::json& entry : *list) {
    const std::string did = entry["did"].get<std::string>();
    const auto rawDisabled = entry.find("disabled");
    const bool disabled = rawDisabled != entry.end() && rawDisabled->is_boolean() && rawDisabled->get<bool>();
    const bool saved = devices.setDeviceDisabled(uid_, did, disabled);
    const auto info = std::dynamic_pointer_cast<DeviceInfo>(devices.getDeviceInfo(did));
    if (info) info->setDisabled(disabled);
    const bool registered = services_.deviceProviderRegistered();
    const ModelPtr model = registered ? services_.deviceModel(did) : nullptr;
    if (model) model->isDeviceDisabled.set(disabled);
    pushLog("device disabled MQTT update: userId: " + uid_ + ", deviceId: " + did + ", raw: " +
            (rawDisabled != entry.end() ? rawDisabled->dump() : std::string("null")) + ", normalized: " +
            (disabled ? "true" : "false") + ", cacheSaved: " + (saved ? "true" : "false") +
            ", deviceInfoFound: " + (info ? "true" : "false") + ", deviceModelFound: " + (model ? "true" : "false"));

    const auto share = entry.find("share");
    if (sharesFromEntries && share != entry.end() && share->is_object()) {
      (void)devices.setDeviceSharePermission(uid_, did, *share);
      if (model) {
        const auto permissions = DeviceSharePermissionModel::fromJson(*share);
        model->sharePermissionModel.set(std::make_shared<DeviceSharePermissionModel>(
            permissions.value_or(DeviceSharePermissionModel{})));
      }
    } else {
      (void)devices.setDeviceSharePermission(uid_, did, std::nullopt);
      if (model) model->sharePermissionModel.set(std::make_shared<DeviceSharePermissionModel>());
    }
    auto p2p = applyP2p(did, entry);
    co_await p2p;
  }
  co_return true;
}

QCoro::Task<void> DeviceListPush::applyP2p(const std::string& did, const nlohmann::json& entry) {
  stores::ConfigManager& config = stores::ConfigManager::getInstance();
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  const auto p2p = entry.find("p2p");
  if (p2p != entry.end() && device_list_push_cpp::isP2pMap(*p2p)) {
    const std::string text = p2p->dump();
    (void)config.saveP2PDeviceid(did, text);
    const std::optional<int64_t> mark = devices.getFirstAddDevMark(did);
    const std::string mapDid = p2p->contains("did") ? (*p2p)["did"].get<std::string>() : std::string();
    pushLog("my p2p device id:" + did + ", " + mapDid + ", p2pMap: " + text + ", value: " +
            (mark ? std::to_string(*mark) : std::string("null")));
    if (!p2p->empty() && mark == 1) {
      (void)devices.setFirstAddDevMark(did);
      auto connect = connectFirstAdd(did);
      co_await connect;
    }
    co_return;
  }
  if (p2p == entry.end()) {
    const std::optional<std::string> stored = config.getP2PDeviceid(did);
    if (stored && !stored->empty()) {
      (void)config.saveP2PDeviceid(did, std::string());
      pushLog("清除自研p2p设备:" + did);
    }
  }
}

QCoro::Task<void> DeviceListPush::connectFirstAdd(std::string did) {
  ModelPtr model = services_.deviceModel(did);
  if (!model) {
    auto wait = core::sleepFor(std::chrono::seconds(5));
    co_await wait;
    model = services_.deviceModel(did);
  }
  if (!model || model->connectState.value() == DeviceConnectState::connected) co_return;
  for (int attempt = 0; attempt < device_list_push_cpp::kConnectTries; ++attempt) {
    KQLog::file("first add p2p connect count " + std::to_string(attempt), "P2P");
    auto connect = services_.connectDevice(model);
    co_await connect;
    if (model->connectState.value() == DeviceConnectState::connected) co_return;
    auto pause = core::sleepFor(std::chrono::seconds(2));
    co_await pause;
  }
}

}  // namespace model::push
