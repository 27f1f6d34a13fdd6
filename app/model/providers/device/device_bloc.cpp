// DeviceBloc: the fetch, the reconciliation with the listed entries and the
// preparation of each entry. Passwords go into entries and sessions only, never into a
// log line.
#include "model/providers/device/device_bloc.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "cloud_api/app_web_api/app_web_api.h"
#include "core/json_util.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/status_command.h"
#include "device/device_config.h"
#include "device/p2p_device/service_param_source.h"
#include "device/support_device/support_device_manager.h"
#include "device/wakeup/device_wakeup_server.h"
#include "logging/kq_log.h"
#include "model/providers/device/bloc_local_devices.h"
#include "model/providers/device/bloc_session_listeners.h"
#include "model/providers/device/device_bloc_editing.h"
#include "model/view_model/device_info.h"
#include "platform/user_manager.h"
#include "stores/accounts_manager.h"
#include "stores/config_manager.h"
#include "stores/date_text.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace model {

namespace device_bloc {

using Json = nlohmann::json;

// A cloud or pushed list is at most this deep; deeper texts are refused.
constexpr int kListDepth = 32;

std::optional<std::string> textAt(const Json& map, const char* key) {
  if (!map.is_object()) return std::nullopt;
  const auto found = map.find(key);
  if (found == map.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

bool lettersAndDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c); });
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

QCoro::Task<std::optional<std::string>> decrypt(std::string key, std::string text) {
  const device::DeviceKeyAnswer answer = co_await device::DeviceConfig::getInstance().decrypt(key, text);
  if (!answer.ok() || !answer.value) co_return std::nullopt;
  std::optional<std::string> plain = *answer.value;
  co_return plain;
}

// decrypt(first key), else decrypt(second key) when the first gives nothing usable.
QCoro::Task<std::optional<std::string>> decryptEither(std::string ownerText, std::string ownText, std::string text) {
  std::optional<std::string> plain = co_await decrypt(ownerText, text);
  if (!plain || !lettersAndDigits(*plain)) plain = co_await decrypt(ownText, text);
  co_return plain;
}

QCoro::Task<std::optional<std::string>> decryptOld(std::string userText, std::string accountPassword,
                                                  std::string text) {
  const device::DeviceConfig config = device::DeviceConfig::getInstance();
  const device::DeviceKeyAnswer key = co_await config.getDeviceKey(userText, accountPassword);
  if (!key.ok() || !key.value || !*key.value) co_return std::nullopt;
  const device::DeviceKeyAnswer answer = co_await config.decrypt_old(**key.value, text);
  if (!answer.ok() || !answer.value) co_return std::nullopt;
  std::optional<std::string> plain = *answer.value;
  co_return plain;
}

// The password of one list element, by the three enciphered forms and the plain one.
// Not usable when the element names an enciphered form but holds no password at all;
// unread when an enciphered form is there but gave no password (a number, a text that
// does not decipher).
struct PasswordOutcome {
  bool usable = true;
  std::string password;
  bool unread = false;
};

QCoro::Task<PasswordOutcome> elementPassword(Json info, std::string ownerText, std::string ownText,
                                            std::string accountPassword) {
  const std::optional<std::string> plainField = textAt(info, "password");
  std::optional<std::string> password;
  if (info.contains("securityPwd")) {
    const std::optional<std::string> text = textAt(info, "securityPwd") ? textAt(info, "securityPwd") : plainField;
    if (!text) co_return PasswordOutcome{false, {}};
    password = co_await decryptEither(ownerText, ownText, *text);
  } else if (info.contains("encryptionPwd")) {
    const std::optional<std::string> text =
        textAt(info, "encryptionPwd") ? textAt(info, "encryptionPwd") : plainField;
    if (!text) co_return PasswordOutcome{false, {}};
    password = co_await decryptOld(ownText, accountPassword, *text);
    if (!password) password = co_await decryptOld(ownerText, accountPassword, *text);
  } else if (const auto text = textAt(info, "security") ? textAt(info, "security") : plainField) {
    password = co_await decryptEither(ownerText, ownText, *text);
  }
  if ((!password || password->empty()) && plainField && *plainField != device::StatusCommand::factoryPassword())
    password = plainField;
  const bool enciphered = info.contains("securityPwd") || info.contains("encryptionPwd") || info.contains("security");
  co_return PasswordOutcome{true, password.value_or(""), enciphered && (!password || password->empty())};
}

}  // namespace device_bloc

using device_bloc::Json;
using device_bloc::textAt;

DeviceBloc::DeviceBloc()
    : local_(std::make_unique<BlocLocalDevices>(*this)),
      listeners_(std::make_unique<BlocSessionListeners>(*this)),
      editing_(std::make_unique<DeviceBlocEditing>(*this)) {}

DeviceBloc::~DeviceBloc() = default;

std::vector<TextMap>& DeviceBloc::localDevices() {
  static std::vector<TextMap> list;
  return list;
}

bool& DeviceBloc::localDevicesRead() {
  static bool read = false;
  return read;
}

QCoro::Task<bool> DeviceBloc::getDevice(bool useCache) {
  stores::DeviceList::Entries oldEntries = stores::DeviceManager::getInstance().getDeviceList();
  const std::shared_ptr<platform::UserInfo> user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return false;
  if (!user->userPassword) {
    for (const stores::User& remembered : stores::AccountsManager::instance().getUsers())
      if (device_bloc::upper(remembered._username) == device_bloc::upper(user->account)) {
        user->userPassword = remembered.password;
        break;
      }
  }
  const std::string uid = std::to_string(user->id);
  const std::string cacheText = useCache ? "true" : "false";
  const auto api = cloud_api::AppWebApi::getInstance();
  cloud_api::HttpAnswer answer;
  if (const auto early = early_.take(user->id)) {
    answer = co_await platform::SharedReply<cloud_api::HttpAnswer>::wait(early);
  } else {
    auto request = api->requestDevice(user->id, user->authKey, useCache);
    answer = co_await request;
  }
  if (answer.statusCode == 200 && answer.data.is_array()) {
    KQLog::file("device list:" + std::to_string(answer.data.size()) + ",useCache:" + cacheText + ", param:" + uid,
                "API");
    co_return co_await _dealRequestDeviceData(std::move(oldEntries), std::move(answer.data));
  }
  KQLog::file("statusCode " + std::to_string(answer.statusCode) + " ,useCache:" + cacheText + ", param:" + uid, "API");
  if (!useCache) {
    auto again = api->requestDevice(user->id, user->authKey, useCache);
    answer = co_await again;
    KQLog::file("statusCode " + std::to_string(answer.statusCode) + " ,useCache:" + cacheText + ", param:" + uid,
                "API");
    if (answer.statusCode == 200 && answer.data.is_array())
      co_return co_await _dealRequestDeviceData(std::move(oldEntries), std::move(answer.data));
  }
  const std::optional<std::string> pushed = stores::ConfigManager::getInstance().getMqttDeviceList(uid);
  if (!pushed) co_return false;
  std::optional<Json> list = core::json::parseBounded(*pushed, device_bloc::kListDepth);
  KQLog::file("device list:" + std::to_string(list && list->is_array() ? list->size() : 0) + ",useCache:" + cacheText +
                  ", param:mqtt",
              "MQTT");
  if (!list || !list->is_array() || list->empty()) co_return false;
  co_return co_await _dealRequestDeviceData(std::move(oldEntries), std::move(*list));
}

QCoro::Task<bool> DeviceBloc::_dealRequestDeviceData(stores::DeviceList::Entries oldEntries, nlohmann::json list) {
  const std::shared_ptr<platform::UserInfo> user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return false;
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  const std::string ownText = std::to_string(user->id);
  const std::string factory = device::StatusCommand::factoryPassword();
  auto removeOld = [&oldEntries](const DeviceInfo& entry) {
    const auto found = std::find_if(oldEntries.begin(), oldEntries.end(), [&](const auto& old) {
      const auto info = std::dynamic_pointer_cast<DeviceInfo>(old);
      return info && *info == entry;
    });
    if (found != oldEntries.end()) oldEntries.erase(found);
  };
  // An element this pass cannot use still names a device the account holds: its entry,
  // session and stored values stay as they were. Only devices the answer leaves out go.
  auto keepAsItWas = [&oldEntries](const std::string& id) {
    std::erase_if(oldEntries, [&id](const auto& old) { return old && old->id() == id; });
  };

  // The devices' P2P service parameters are asked for before the walk, one request per
  // id group: the connections the list starts find them, and the requests go out on the
  // sign-in's open connections instead of waiting behind the list's page being built.
  std::vector<std::string> ids;
  for (const Json& element : list)
    if (const auto did = textAt(element, "did"); did && *did != "SORTING") ids.push_back(*did);
  device::ServiceParamSource::instance().prefetch(ids);

  // Elements without an id that reads: any of them may be a device the account still
  // holds, so a list that could not be read whole removes no device.
  size_t unreadable = 0;
  for (const Json& element : list) {
    const std::optional<std::string> did = textAt(element, "did");
    const std::optional<std::string> type = textAt(element, "type");
    const std::optional<std::string> timeText = textAt(element, "time");
    std::optional<QDateTime> time = timeText ? stores::parseDateTimeText(*timeText) : std::nullopt;
    if (!did || did->empty() || !type || !time) {
      KQLog::file("device list element skipped (no usable did, type or time): " + did.value_or("?"), "API");
      if (did && !did->empty())
        keepAsItWas(*did);
      else
        ++unreadable;
      continue;
    }
    // Owner and the pinned add time of the signed-in owner; without "doubleCheck" the
    // signed-in user owns the device.
    std::string ownerText = ownText;
    std::string doubleCheck = ownText;
    if (const auto check = element.find("doubleCheck"); check != element.end() && !check->is_null()) {
      doubleCheck = check->is_string() ? check->get<std::string>() : check->dump();
      (void)devices.setDeviceDoubleCheck(*did, doubleCheck);
      int64_t owner = 0;
      const auto [end, error] = std::from_chars(doubleCheck.data(), doubleCheck.data() + doubleCheck.size(), owner);
      if (error != std::errc() || end != doubleCheck.data() + doubleCheck.size()) {
        KQLog::file("v2_show_error:" + *did + ", doubleCheck: " + doubleCheck, "API");
        ownerText = ownText;
      } else {
        ownerText = std::to_string(owner);
        if (owner == user->id) {
          if (const auto pinned = devices.getDeviceDoubleCheckAddTime(*did, ownerText)) {
            if (const auto pinnedTime = stores::parseDateTimeText(*pinned)) time = pinnedTime;
          } else {
            (void)devices.setDeviceDoubleCheckAddTime(*did, ownerText, *timeText);
          }
        }
      }
    }
    const bool fromDevice = element.value("fromDevice", Json(false)) == Json(true);
    const std::optional<std::string> deviceSecurity =
        fromDevice && *type != "NVR" ? textAt(element, "security") : std::nullopt;

    const auto infoIt = element.find("info");
    if (*did == "SORTING") continue;
    if (infoIt == element.end() || !infoIt->is_object()) {
      KQLog::file("device list element skipped (no info): " + *did, "API");
      keepAsItWas(*did);
      continue;
    }
    Json info = *infoIt;
    const Json payload = element.contains("payload") && element["payload"].is_object() ? element["payload"] : Json::object();
    const std::optional<std::string> model = textAt(info, "model") ? textAt(info, "model") : textAt(payload, "model");
    const std::optional<std::string> mode = textAt(info, "mode") ? textAt(info, "mode") : textAt(payload, "mode");
    const std::optional<std::string> name = textAt(info, "nickname") ? textAt(info, "nickname") : textAt(info, "name");

    const device_bloc::PasswordOutcome outcome =
        co_await device_bloc::elementPassword(info, ownerText, ownText, user->userPassword.value_or(""));
    if (!outcome.usable) {
      KQLog::file("device list element skipped (no password in any field): " + *did, "API");
      keepAsItWas(*did);
      continue;
    }
    std::string password = outcome.password;
    if (devices.getAutoWakeUpFlag(*did) == true) info["autoWakeup"] = true;
    // A password field that does not read leaves a listed device's password as it is.
    const auto held = outcome.unread ? devices.getDeviceInfoAs<DeviceInfo>(*did) : nullptr;
    if (held && held->password()) {
      KQLog::file("device list element's password could not be read, the stored one is kept: " + *did, "API");
      password = *held->password();
    }
    if (password.empty()) password = factory;
    if (deviceSecurity) password = (co_await device_bloc::decrypt(ownerText, *deviceSecurity)).value_or(password);
    if (*type == "NVR" && !password.starts_with("pswr")) {
      if (const auto security = textAt(element, "security")) {
        const std::optional<std::string> nvrPassword = co_await device_bloc::decrypt(ownerText, *security);
        if (nvrPassword && nvrPassword->starts_with("pswr")) password = *nvrPassword;
      }
    }

    stores::NewDeviceEntry fresh;
    fresh.id = *did;
    fresh.password = password.empty() ? factory : password;
    fresh.name = name.value_or("");
    fresh.type = *type;
    fresh.model = model.value_or("");
    fresh.mode = mode.value_or("");
    fresh.addTime = *time;
    fresh.doubleCheck = doubleCheck;
    fresh.info = info;
    const auto entry = std::dynamic_pointer_cast<DeviceInfo>(devices.addDevice(fresh));
    if (!entry) continue;
    entry->setDisabled(element.value("disabled", Json(false)) == Json(true));
    if (const auto role = textAt(element, "role")) {
      entry->role = *role;
      (void)devices.setDeviceRole(*did, *role);
    }
    removeOld(*entry);
    co_await _initDevice(user, entry, info);
  }

  // Local access-point devices.
  std::vector<std::string> uploaded;
  std::vector<TextMap>* locals = co_await _getLocalDeviceDataList();
  const std::vector<TextMap> records = *locals;
  for (const TextMap& record : records) {
    const std::shared_ptr<DeviceInfo> entry = co_await local_->_addLocalDevice(record);
    if (!entry) continue;
    if (co_await local_->_uploadLocalDevice(entry)) {
      entry->setLocalDevice(false);
      uploaded.push_back(entry->id());
    }
    removeOld(*entry);
  }
  for (const std::string& id : uploaded) co_await local_->_removeLocalDevice(id);

  // Devices no longer listed; none when the list could not be read whole.
  if (unreadable > 0) {
    KQLog::file("device list: " + std::to_string(unreadable) +
                    " elements could not be read, no device is removed this time",
                "API");
    oldEntries.clear();
  }
  for (const auto& old : oldEntries) {
    const std::string id = old->id();
    if (const auto removed = devices.removeDevice(id)) {
      (void)devices.setDeviceScanString(id);
      if (const auto plain = devices.getPlainTextPassword(id); plain && !plain->empty())
        (void)devices.savePlainTextPassword(id, std::string());
      removed->removeSessionListeners();
      removed->destroySession();
    }
    (void)devices.removePassword(id);
  }
  appliedFor_ = user->id;
  co_return true;
}

QCoro::Task<void> DeviceBloc::_initDevice(std::shared_ptr<platform::UserInfo> user, std::shared_ptr<DeviceInfo> entry,
                                          nlohmann::json info) {
  (void)device::SupportDeviceManager::getInstance().matchSupportDevice(entry->model.value_or(""), entry->modeType());
  if (entry->model == std::optional<std::string>("ZLM7"))
    entry->setZLM7Info(info);
  else
    entry->setInfo(info);
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  const std::string id = entry->id();
  if (entry->autoWakeup() == true) device::DeviceWakeUpServer::getInstance().saveAutoWakeup(id);
  if (entry->plainTextPassword && !entry->plainTextPassword->empty())
    (void)devices.savePlainTextPassword(id, *entry->plainTextPassword);
  listeners_->registerOn(*entry->device());

  const std::optional<std::string> pending = devices.getPassword(id);
  if (!pending) co_return;
  const std::string ownText = std::to_string(user->id);
  const std::optional<std::string> changed = co_await device_bloc::decrypt(ownText, *pending);
  if (!changed) co_return;
  if (changed == entry->password()) {
    (void)devices.removePassword(id);
    co_return;
  }
  entry->setPassword(*changed);
  const auto api = cloud_api::AppWebApi::getInstance();
  cloud_api::http::Json record = entry->getInfo();
  auto update = api->requestUpdateDevice(user->id, user->authKey, id, entry->name(), entry->model, entry->mode,
                                         *pending, &record);
  const cloud_api::HttpAnswer updated = co_await update;
  if (updated.statusCode != 200) co_return;
  auto refresh = api->requestDevice(user->id, user->authKey, false);
  const cloud_api::HttpAnswer fresh = co_await refresh;
  if (fresh.statusCode == 200 && !fresh.fromCache) (void)devices.removePassword(id);
}

QCoro::Task<std::vector<TextMap>*> DeviceBloc::_getLocalDeviceDataList() {
  if (!localDevicesRead()) {
    localDevicesRead() = true;
    auto& list = localDevices();
    list.clear();
    if (const auto texts = stores::Preferences::instance().get(stores::keys::localDevice))
      for (const std::string& text : *texts) list.push_back(getMap(text));
  }
  co_return &localDevices();
}

TextMap DeviceBloc::getMap(const std::string& text) { return readLocalDeviceText(text); }

}  // namespace model
