// Loading the list: the fetch, the per-device pass, the channel models of NVRs, the
// order and the follow-ups. The store writes of a load reach the disk in one
// transaction at its end.
#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "core/clock.h"
#include "core/coro.h"
#include "core/json_util.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/wakeup_command.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/interface/i_user_provider.h"
#include "model/providers/device/device_bloc.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/device/restore_table.h"
#include "model/providers/device/status_write_batcher.h"
#include "model/providers/services/device_service_parts.h"
#include "model/records/device_auth_model.h"
#include "model/records/device_share_permission_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"

namespace model {

namespace device_load {

QCoro::Task<std::string> pushMask() {
  auto* client = core::tryFind<IClientProvider>();
  if (!client) co_return std::string();
  auto mask = client->getClientPushMask();
  std::string text = co_await mask;
  co_return text;
}

const std::shared_ptr<DeviceSharePermissionModel>& everyRight() {
  static const auto all = std::make_shared<DeviceSharePermissionModel>();
  return all;
}

Moment momentOf(const QDateTime& time) {
  return Moment(std::chrono::microseconds(time.toMSecsSinceEpoch() * 1000));
}

void removeModels(ModelList& list, const std::string& id) {
  std::erase_if(list, [&](const ModelPtr& model) { return model->id == id; });
}

void applyRole(DeviceModel& model, const std::string& role, const std::string& id) {
  if (role.size() >= 2 && role.front() == '{' && role.back() == '}') {
    const auto json = core::json::parseBounded(role, 32);
    if (json && json->is_object()) {
      if (auto auth = DeviceAuthModel::fromJson(*json)) model.authModel = std::make_shared<DeviceAuthModel>(*auth);
      return;
    }
    KQLog::file("ignore load device error: role is not a JSON map, role: " + role, "API");
    return;
  }
  if (role == "0" || role == "admin") {
    model.role.set(role);
    (void)stores::DeviceManager::getInstance().setDeviceRole(id, role);
  }
}

}  // namespace device_load

QCoro::Task<ModelList> DeviceProvider::loadDevices(bool flag, bool languageNoSupportAPC, bool v3) {
  auto self = core::guard(this);
  const bool useCache = flag;
  StatusWriteBatcher::Round round = statusWrites_->round();
  KQLog::file(std::string("load start v3: ") + (v3 ? "true" : "false") + ", useCache: " + (useCache ? "true" : "false"),
              "API");
  const std::string mask = co_await device_load::pushMask();
  CORE_GUARD_OR_RETURN(self, ModelList(deviceList()));
  if (!v3) v3 = mask == "RUVO";
  const bool shareCheck = mask == "RUVO" || mask == "RUVOPRO";

  auto fetch = deviceBloc().getDevice(useCache);
  const bool loaded = co_await fetch;
  CORE_GUARD_OR_RETURN(self, ModelList(deviceList()));
  const auto user = platform::UserManager::getInstance().currentUser();
  const std::string uid = user ? std::to_string(user->id) : std::string();
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  ModelList& list = deviceList();
  // With no list of this user applied yet, a failed fetch has nothing to show: an empty
  // list would pass for an account without devices, so the load fails instead.
  if (!loaded && !(user && deviceBloc().hasAppliedListFor(user->id))) {
    KQLog::file("error: the device list could not be loaded and no earlier list is at hand", "API");
    throw std::runtime_error("the device list could not be loaded");
  }

  if (loaded) {
    // A copy: devices added or deleted meanwhile do not disturb the walk.
    const stores::DeviceList::Entries entries = devices.getDeviceList();
    if (entries.empty()) {
      KQLog::file("list.length == 0", "API");
      list.clear();
    }
    // Every model whose device is no longer listed leaves the list.
    std::erase_if(list, [&](const ModelPtr& model) { return !devices.containsKey(model->id); });
    const Moment now = device_load::momentOf(core::Clock::instance().now());
    for (const auto& listed : entries) {
      const auto entry = std::dynamic_pointer_cast<DeviceInfo>(listed);
      if (!entry) continue;
      co_await loadOneDevice(entry, user, uid, mask, shareCheck, now);
      CORE_GUARD_OR_RETURN(self, ModelList(deviceList()));
    }
  }
  co_await newDeviceSort();
  CORE_GUARD_OR_RETURN(self, ModelList(deviceList()));
  if (languageNoSupportAPC)
    std::erase_if(list, [](const ModelPtr& model) {
      const auto local = model->isLocalDevice.value();
      return model->id.starts_with("APC") && local.has_value() && !*local;
    });
  if (auto* users = core::tryFind<IUserProvider>()) {
    if (!useCache) core::launch(users->fetchOperationCustomConfigData(), "fetchOperationCustomConfigData");
    TextList ids;
    for (const ModelPtr& model : list) ids.push_back(model->id);
    auto cleanup = users->cleanupPlayPageGuideRecords(ids);
    co_await cleanup;
    CORE_GUARD_OR_RETURN(self, ModelList(deviceList()));
  }
  core::launch(serviceParts().requestAiJoyStatus(list), "requestAiJoyStatus");
  KQLog::file(std::string("load end v3: ") + (v3 ? "true" : "false"), "API");
  co_return ModelList(list);
}

QCoro::Task<void> DeviceProvider::loadOneDevice(std::shared_ptr<DeviceInfo> entry,
                                                std::shared_ptr<platform::UserInfo> user, std::string uid,
                                                std::string mask, bool shareCheck, Moment now) {
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  ModelList& list = deviceList();
  const std::string id = entry->id();

  // a. share permission
  std::shared_ptr<DeviceSharePermissionModel> permission;
  if (shareCheck && user) {
    if (const auto stored = devices.getDeviceSharePermission(uid, id)) {
      if (auto read = DeviceSharePermissionModel::fromJson(*stored)) {
        permission = std::make_shared<DeviceSharePermissionModel>(*read);
        const std::string expires = permission->expiresAt.value_or("null");
        if (permission->hasInvalidExpiration()) KQLog::file("device share expiresAt invalid: " + id + ", " + expires, "API");
        if (permission->isExpiredAt(now)) {
          KQLog::file("device share expired: " + id + ", " + expires, "API");
          device_load::removeModels(list, id);
          co_return;
        }
      }
    }
  }
  // b. disabled flag
  if (user && entry->localDevice() != true)
    if (const auto disabled = devices.getDeviceDisabled(uid, id)) entry->setDisabled(*disabled);
  // c. the model
  const ModelPtr model = getOrCreateModel(entry);
  model->data = entry;
  model->isDeviceDisabled.set(entry->disabled());
  model->sharePermissionModel.set(permission ? permission : device_load::everyRight());
  model->simCardCcid.set(entry->iccId);
  model->simCardImei.set(entry->imei);
  // d. role
  device_load::applyRole(*model, entry->role, id);

  RestoreContext restore{*this, model, *entry, id, uid, devices};
  runRestoreRows(1, 5, restore);

  // f. connect, or watch the wake-up state
  const std::optional<bool> storedWake = devices.getAutoWakeUpFlag(id);
  if ((entry->autoWakeup() == true && model->onLineStatus.value() != DeviceOnLineState::poweroff) ||
      storedWake == true) {
    KQLog::file(std::string("item.autoWakeup: ") + (entry->autoWakeup() == true ? "true" : "false") +
                    " autoWakeup: " + (storedWake == true ? "true" : "false") + ", item.id: " + id,
                "API");
    core::launch(connectDevice(model), "connectDevice");
  } else {
    const auto session = entry->device();
    _wakeupStateListener(*session, session->wakeup().wakeupState());
    const auto listener = wakeupStateListener();
    session->removeListener(listener);
    session->addListener(listener);
    session->wakeup().requestWakeupStatus();
  }

  runRestoreRows(6, 45, restore);

  // h. auto wake-up defaults and record flags
  if (mask == "QARDELMOS") {
    model->isAutoWakeUp.set(true);
    if (!entry->cWakeup()) {
      entry->setCWakeup(true);
      entry->setAutoWakeup(true);
    }
  } else if (!uid.empty() && devices.getCWakeUpFlag(uid) == true && !entry->cWakeup()) {
    entry->setCWakeup(true);
    entry->setAutoWakeup(true);
  }
  model->isAutoWakeUp.set(entry->autoWakeup().value_or(false));
  model->isSetTopDevice.set(entry->topDevice);
  model->push.set(entry->push.value_or(true));
  if (model->push.value() == true && model->authModel && !model->authModel->alarmMsgAuth()) {
    if (auto* settings = core::tryFind<IDeviceSettingProvider>())
      core::launch(settings->updateDevice("0", id, "push", "0"), "updateDevice push");
    model->push.set(false);
  }
  model->offlinePush.set(entry->offlinePush);
  model->deviceType.set(entry->type());
  model->name.set(entry->name());
  model->isLocalDevice.set(entry->localDevice());

  runRestoreRows(46, 69, restore);
  core::launch(is4GDataFlowBindDevice(id), "is4GDataFlowBindDevice");
  runRestoreRows(70, 71, restore);

  // l. channel models of an NVR
  if (entry->type() == "NVR") {
    model->isNvrSupportRelay.set(devices.getNvrSupportRelay(id).value_or(false));
    model->isNvrSupportUiBase.set(devices.getNvrSupportUiBase(id).value_or(false));
    model->maxChns.set(devices.getNvrChns(id).value_or(10));
    model->maxDev.set(devices.getNvrMaxDev(id));
    const int64_t count = std::clamp<int64_t>(model->maxChns.value(), 0, kMaxNvrChannels);
    stores::DeviceList::ChannelModels fresh;
    for (int64_t channel = 0; channel < count; ++channel) {
      auto channelModel = std::make_shared<DeviceModel>(id + "_" + std::to_string(channel), entry);
      channelModel->currentChn = channel;
      channelModel->nvrId = channelModel->id;
      fresh.push_back(channelModel);
    }
    stores::DeviceList::ChannelModels stored;
    for (const auto& record : devices.getNvrListInfoList(id))
      if (auto channelModel = DeviceModel::nvrChnListFromJson(record)) {
        channelModel->data = entry;
        stored.push_back(channelModel);
      }
    devices.addDeviceModelMap(id, !stored.empty() && stored.size() == fresh.size() ? stored : fresh);
  }

  runRestoreRows(72, 122, restore);
}

}  // namespace model
