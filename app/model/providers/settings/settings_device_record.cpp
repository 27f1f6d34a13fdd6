// DeviceSettingProvider: the device record in the cloud, push configuration, reboot,
// names, the list order, activation time, role and the new AI service.
#include <algorithm>

#include "cloud_api/app_web_api/app_web_api.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "device/commands/camera_command.h"
#include "device/commands/detect/ai_command.h"
#include "device/commands/detect/ai_detect_v2.h"
#include "device/device_config.h"
#include "device/nvr/wakeup_command_nvr.h"
#include "device/wakeup/device_wakeup_server.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/setting_call.h"
#include "model/records/device_sort_model.h"
#include "platform/user_manager.h"

namespace model {

namespace settings_device_record {

constexpr const char* kDoorbellModel = "ZLM7";

int64_t nowMs() { return core::Clock::instance().nowMsSinceEpoch(); }

bool isDoorbell(const DeviceInfo& info, const DeviceModel& model) {
  return info.model == kDoorbellModel || model.modelType.value() == kDoorbellModel ||
         model.haveDoorBell.value() == "1";
}

void registerWakeup(const std::string& id, bool on) {
  auto& server = device::DeviceWakeUpServer::getInstance();
  if (on) server.saveAutoWakeup(id);
  else server.removeAutoWakeup(id);
}

void notifyDeviceList() {
  if (auto* devices = core::Locator::global().tryFind<IDeviceProvider>()) devices->notifyListeners();
}

// Step 2 of updateDeviceInfo: the changed field from the model into the entry.
void copyField(const std::string& key, DeviceModel& model, DeviceInfo& info, const ModelPtr& held) {
  auto& store = settings::deviceStore();
  if (key == "autoWakeup") {
    info.setAutoWakeup(model.isAutoWakeUp.value());
    info.setCWakeup(model.isAutoWakeUp.value());
  } else if (key == "topDevice") {
    info.topDevice = model.isSetTopDevice.value().value_or(false);
    info.topDeviceTime = info.topDevice ? nowMs() : 0;
  } else if (key == "name") {
    info.setName(model.name.value());
    const auto stored = store.getAutoWakeUpFlag(model.id);
    if (stored && stored != info.autoWakeup()) info.setAutoWakeup(stored);
    if (model.simCardImei.value()) info.imei = model.simCardImei.value();
    if (nameRecordSendsToDevice(model))
      if (auto ref = settings::deviceOf(model))
        if (auto* camera = ref->session->layer<device::CameraCommand>())
          core::launch(camera->setDeviceName(model.name.value()), "setDeviceName");
  } else if (key == "push") {
    info.push = model.push.value();
  } else if (key == "pushoffline") {
    info.offlinePush = model.offlinePush.value().value_or(false);
  } else if (key == "iccId") {
    if (model.simCardCcid.value()) info.iccId = model.simCardCcid.value();
  } else if (key == "imei") {
    if (model.simCardImei.value()) info.imei = model.simCardImei.value();
  } else if (key == "password") {
    info.plainTextPassword = model.plainTextPassword.value();
  } else if (key == "push_config") {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& entry : model.pushConfig)
      if (entry) list.push_back(nlohmann::json::parse(entry->toJson().dump()));
    info.push_config = list;
  } else if (key == "add_newdev") {
    info.setName(model.name.value());
    info.push = true;
    info.setAutoWakeup(false);
  } else if (key == "group_device") {
    info.group_device.reset();
  } else if (key == "group_sort") {
    info.group_sort.reset();
  }
  (void)held;
}

// Step 6: a device found on the LAN keeps the change locally too.
void persistLocally(const std::string& key, const DeviceInfo& info) {
  auto& store = settings::deviceStore();
  const std::string id = info.id();
  if (key == "autoWakeup") {
    const bool on = info.autoWakeup().value_or(false);
    (void)store.setAutoWakeUpFlag(id, on);
    registerWakeup(id, on);
  } else if (key == "topDevice") {
    (void)store.setTopDeviceFlag(id, info.topDevice);
    (void)store.setTopDeviceFlagTime(id, info.topDevice ? nowMs() : 0);
    notifyDeviceList();
  } else if (key == "name") {
    (void)store.setDeviceName(id, info.name());
  } else if (key == "push") {
    (void)store.setValue(id, stores::keys::push, info.push);
  } else if (key == "pushoffline") {
    (void)store.setValue(id, stores::keys::pushOffline, info.offlinePush);
  }
}

// Step 11: a refused update undoes the two switches.
void undoSwitch(const std::string& key, DeviceModel& model, DeviceInfo& info, int64_t rememberedTime) {
  if (key == "autoWakeup") {
    model.isAutoWakeUp.set(!model.isAutoWakeUp.value().value_or(false));
    info.setAutoWakeup(!info.autoWakeup().value_or(false));
  } else if (key == "topDevice") {
    model.isSetTopDevice.set(!model.isSetTopDevice.value().value_or(false));
    info.topDevice = !info.topDevice;
    info.topDeviceTime = info.topDevice ? rememberedTime : 0;
  }
}

// The info map for a log line: without "password" (nor any other secret of the entry).
std::string loggableInfo(cloud_api::http::Json info) {
  if (info.is_object())
    for (const char* secret : {"password", "securityPwd", "security"}) info.erase(secret);
  return info.dump();
}

std::shared_ptr<PushConfigModel> pushEntry(const std::string& key, bool app) {
  auto entry = std::make_shared<PushConfigModel>();
  entry->key = key;
  entry->app = app;
  entry->app_beep = "";
  entry->channelId = "";
  entry->plname = "";
  return entry;
}

}  // namespace settings_device_record

using namespace settings_device_record;

std::vector<std::string> DeviceSettingProvider::getPushKey() { return {"105", "106", "107", "108"}; }

std::vector<std::shared_ptr<PushConfigModel>> DeviceSettingProvider::setPushConfig(
    std::vector<std::shared_ptr<PushConfigModel>>& list, bool app) {
  for (const std::string& key : getPushKey()) {
    auto found = std::find_if(list.begin(), list.end(), [&key](const auto& entry) { return entry && entry->key == key; });
    if (found == list.end()) {
      list.push_back(pushEntry(key, app));
      continue;
    }
    auto rebuilt = std::make_shared<PushConfigModel>(**found);
    rebuilt->app = app;
    rebuilt->app_beep = "";
    rebuilt->plname = "";
    rebuilt->channelId = "";
    *found = rebuilt;
  }
  auto fallback = std::find_if(list.begin(), list.end(), [](const auto& entry) { return entry && entry->key == "default"; });
  if (fallback != list.end()) {
    auto rebuilt = std::make_shared<PushConfigModel>(**fallback);
    rebuilt->app_beep = "temp.wav";
    rebuilt->channelId = "default";
    rebuilt->plname = "default";
    *fallback = rebuilt;
  }
  return list;
}

QCoro::Task<bool> DeviceSettingProvider::do_updateDeviceInfo(ModelPtr model, std::string item) {
  auto ref = settings::deviceOf(*model);
  if (!ref) co_return false;
  std::shared_ptr<DeviceInfo> info = ref->info;
  const int64_t rememberedTime = info->topDeviceTime;
  copyField(item, *model, *info, model);
  info->DT = model->DT.value();
  info->PT = model->PT.value();
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) {
    undoSwitch(item, *model, *info, rememberedTime);
    co_return false;
  }
  const std::string userId = std::to_string(user->id);
  if (settings::deviceStore().getCWakeUpFlag(userId).value_or(false) && !info->cWakeup()) {
    info->setCWakeup(true);
    info->setAutoWakeup(true);
  }
  const std::string keyText = !info->doubleCheck.empty() && info->doubleCheck != userId ? info->doubleCheck : userId;
  const device::DeviceKeyAnswer encrypted =
      co_await device::DeviceConfig::getInstance().encrypt(keyText, info->password().value_or(""));
  const std::string security = encrypted.ok() ? encrypted.value->value_or("") : std::string();
  if (info->localDevice().value_or(false)) persistLocally(item, *info);
  if (isDoorbell(*info, *model)) {
    setPushConfig(model->pushConfig, info->push.value_or(false));
    const bool hasChannelOne = std::any_of(model->pushConfig.begin(), model->pushConfig.end(),
                                           [](const auto& entry) { return entry && entry->key == "1"; });
    if (!hasChannelOne) {
      auto one = std::make_shared<PushConfigModel>();
      one->key = "1";
      one->app = true;
      model->pushConfig.push_back(one);
    }
    nlohmann::json list = nlohmann::json::array();
    for (const auto& entry : model->pushConfig)
      if (entry) list.push_back(nlohmann::json::parse(entry->toJson().dump()));
    info->push_config = list;
  }
  cloud_api::http::Json infoMap = info->getInfo();
  auto api = cloud_api::AppWebApi::getInstance();
  const cloud_api::HttpAnswer answer = co_await api->requestUpdateDevice(
      user->id, user->authKey, model->id, info->name(), info->model.value_or(""), info->mode.value_or(""), security,
      &infoMap);
  KQLog::file(" 更新设备信息：info：" + loggableInfo(infoMap), "API");
  KQLog::file(model->id + " updateDeviceInfo key:" + item + " name:" + info->name() +
                  " statusCode:" + std::to_string(answer.statusCode),
              "API");
  if (answer.statusCode != 200) {
    undoSwitch(item, *model, *info, rememberedTime);
    co_return false;
  }
  if (item == "autoWakeup") {
    const bool on = info->autoWakeup().value_or(false);
    (void)settings::deviceStore().setAutoWakeUpFlag(model->id, on);
    registerWakeup(model->id, on);
  } else if (item == "topDevice") {
    notifyDeviceList();
  }
  const cloud_api::HttpAnswer list = co_await api->requestDevice(user->id, user->authKey, false);
  co_return list.statusCode == 200 && !list.fromCache;
}

QCoro::Task<bool> DeviceSettingProvider::updateDeviceCloud(std::string deviceId) {
  auto info = settings::deviceStore().getDeviceInfo(deviceId);
  auto entry = std::dynamic_pointer_cast<DeviceInfo>(info);
  if (!entry) co_return false;
  KQLog::file(deviceId + "  set_update_push_user.cgi", "API");
  std::shared_ptr<device::CameraDevice> session = entry->device();
  if (!session) co_return false;
  session->isRemoteClose = settings::deviceStore().getDeviceRemotePowerClose(deviceId).value_or(false);
  (void)co_await session->connect();
  auto* camera = session->layer<device::CameraCommand>();
  const bool ok = camera ? co_await camera->updatePushUser() : false;
  KQLog::file("id:" + deviceId + "  set_update_push_user.cgi " + std::to_string(static_cast<int>(session->connectState())) +
                  " 3result:" + (ok ? "true" : "false"),
              "P2P");
  co_return ok;
}

QCoro::Task<bool> DeviceSettingProvider::updateDevice(std::string a, std::string b, std::string c, std::string d) {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return false;
  auto api = cloud_api::AppWebApi::getInstance();
  const cloud_api::HttpAnswer answer = co_await api->updateDevice(user->authKey, std::to_string(user->id), b, a, c, d);
  co_return answer.statusCode == 200;
}

QCoro::Task<bool> DeviceSettingProvider::do_rebootDevice(ModelPtr model) {
  auto ref = settings::deviceOf(*model);
  if (!ref) co_return false;
  auto session = ref->session;
  bool ok = false;
  if (ref->isNvr()) {
    auto* nvr = session->layer<device::WakeupCommandnvr>();
    if (!nvr) co_return false;
    ok = co_await nvr->rebootBynvr();
  } else {
    auto* camera = session->layer<device::CameraCommand>();
    if (!camera) co_return false;
    ok = co_await camera->reboot();
  }
  KQLog::file(model->id + " 重启 result:" + (ok ? "true" : "false") + ", " + ref->info->type() + ", " + model->id,
              "API");
  if (!ok || ref->isNvrChannel()) co_return ok;
  std::weak_ptr<DeviceModel> weak = model;
  core::Clock::instance().singleShot(kRebootDisconnectDelay, nullptr, [weak, session] {
    core::launch(session->disconnect(), "disconnect after reboot");
    if (auto held = weak.lock()) held->connectState.set(DeviceConnectState::disconnect);
  });
  co_return ok;
}

QCoro::Task<bool> DeviceSettingProvider::do_changeDeviceName(ModelPtr model, std::string name) {
  auto ref = settings::deviceOf(*model);
  if (!ref) co_return false;
  auto* camera = ref->session->layer<device::CameraCommand>();
  if (!camera) co_return false;
  auto session = ref->session;
  co_return co_await camera->setDeviceName(name);
}

QCoro::Task<bool> DeviceSettingProvider::do_updateIpcName(ModelPtr model, int64_t a, Json value) {
  auto ref = settings::deviceOf(*model);
  if (!ref || !ref->isNvrType()) co_return false;
  auto* nvr = ref->session->layer<device::WakeupCommandnvr>();
  if (!nvr) co_return false;
  const std::string name = value.is_string() ? value.get<std::string>() : std::string();
  auto session = ref->session;
  const bool ok = co_await nvr->updateIpcName(static_cast<int>(a), name);
  KQLog::file(model->id + " 重置NVR 通道设备的名称", "API");
  co_return ok;
}

QCoro::Task<IDeviceSettingProvider::SortList> DeviceSettingProvider::getDeviceSortModelList(std::string userId) {
  co_return loadDeviceSort(settings::deviceStore(), userId);
}

QCoro::Task<bool> DeviceSettingProvider::setDeviceSortModelList(std::string userId, SortList order) {
  (void)storeDeviceSort(settings::deviceStore(), userId, order);  // an empty list stores nothing
  co_return true;
}

QCoro::Task<bool> DeviceSettingProvider::do_getActivationTime(ModelPtr model) {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return false;
  auto api = cloud_api::AppWebApi::getInstance();
  const cloud_api::HttpAnswer answer = co_await api->requestDevicePublic(user->id, user->authKey, model->id);
  const Json data = answer.data.is_object() && answer.data.contains("data") ? answer.data["data"] : answer.data;
  KQLog::file(model->id + " 激活时间1 response:" + std::to_string(answer.statusCode) + " data:" + data.dump(), "API");
  if (answer.statusCode != 200) co_return false;
  std::optional<std::string> activation;
  if (data.is_object() && data.contains("activation_time") && data["activation_time"].is_string())
    activation = data["activation_time"].get<std::string>();
  model->activation.set(activation);
  co_return true;
}

QCoro::Task<std::string> DeviceSettingProvider::do_getDeviceRole(ModelPtr model) {
  const std::string role = settings::deviceStore().getDeviceRole(model->id).value_or("0");
  co_return role == "0" ? std::string("0") : std::string("admin");
}

QCoro::Task<bool> DeviceSettingProvider::do_checkNewAIServiceSupport(ModelPtr model) {
  auto ref = settings::deviceOf(*model);
  if (!ref) co_return false;
  auto* ai = ref->session->layer<device::AICommand>();
  if (!ai || !ai->aiDetectV2) co_return false;
  auto session = ref->session;
  const bool read = co_await ai->aiDetectV2->checkNewAIServiceSupport();
  if (!read) co_return false;
  ai = session->layer<device::AICommand>();
  if (!ai || !ai->aiDetectV2 || !ai->aiDetectV2->supportAIDetection) co_return false;
  model->supportAIDetection.set(true);
  (void)settings::deviceStore().setSupportAiDetection(model->id, true);
  co_return true;
}

}  // namespace model
