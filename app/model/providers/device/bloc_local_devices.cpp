/*
 * Turns a stored local record into a listed device entry, sends such an entry to the account, and
 * removes a device's records again. Making an entry joins three sources: the record gives the ids
 * and model, the catalogue the type and a default name, and the device store what was saved
 * earlier for that id. Removal has to shorten both the parsed records obtained from the bloc and
 * the stored texts, so that the two agree.
 */
#include "model/providers/device/bloc_local_devices.h"

#include <QLocale>

#include "core/clock.h"
#include "device/commands/status_command.h"
#include "device/device_config.h"
#include "device/support_device/support_device_manager.h"
#include "logging/kq_log.h"
#include "model/providers/device/bloc_session_listeners.h"
#include "model/providers/device/device_bloc_editing.h"
#include "model/providers/device/edit_support.h"
#include "model/providers/device/local_device_rules.h"
#include "model/view_model/device_info.h"
#include "platform/app_info.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace model {

namespace bloc_local_devices {

std::string valueOf(const TextMap& record, const char* key) {
  // A missing key reads as an empty text, so callers need only one test.
  const auto found = record.find(key);
  return found == record.end() ? std::string() : found->second;
}

// The catalogue's language for display names: the system's full tag when the app
// shows Chinese, else the system's language code.
std::string displayLanguage() {
  const QLocale system = QLocale::system();
  // QLocale() is the application's default locale and QLocale::system() the machine's. With the
  // app in English on a German system the result is "de".
  if (QLocale().language() == QLocale::Chinese) return system.bcp47Name().toStdString();
  return QLocale::languageToCode(system.language()).toStdString();
}

QCoro::Task<std::string> oemId() {
  const auto info = co_await platform::AppInfo::getAppInfo();
  // When the app information cannot be had, the id is empty and matches none of the variants
  // tested below.
  co_return info.ok() ? info.value->oemID.value_or("") : std::string();
}

bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace bloc_local_devices

using namespace bloc_local_devices;
using namespace edit_support;

QCoro::Task<std::shared_ptr<DeviceInfo>> BlocLocalDevices::_addLocalDevice(TextMap record) {
  const std::string id = valueOf(record, "realdeviceid");
  const std::string p2pId = valueOf(record, "deviceid");
  // Only "realdeviceid" is required, as the store's values are looked up by it; "deviceid" is just
  // passed on as the entry's did.
  if (id.empty()) co_return {};
  const std::string modelCode = local_device::modelCodeOf(record);
  const auto match = device::SupportDeviceManager::getInstance().matchSupportDevice(modelCode,
                                                                                    device::SupportModeType::NEW_SONIC);
  // A failed lookup and a model without a match end the same way, before anything is listed or
  // stored.
  if (!match.ok() || !*match.value) {
    KQLog::file("local device " + id + " skipped: model " + modelCode + " is not in the catalogue", "API");
    co_return {};
  }
  const device::SupportDevice& supported = **match.value;
  const std::string& factory = device::StatusCommand::factoryPassword();
  stores::DeviceManager& devices = store();

  // A name saved for this id wins over the catalogue's display name.
  std::string name = devices.getDeviceName(id).value_or("");
  if (name.empty()) name = supported.getDisplayName(displayLanguage());
  if (name.find("WiFi") != std::string::npos && co_await oemId() == "ZERMOF") name = "Wi-Fi" + name.substr(4);

  std::string password = devices.getPassword(id).value_or(factory);
  // A password stored as an empty text is treated like a missing one.
  if (password.empty()) password = factory;
  const auto user = platform::UserManager::getInstance().currentUser();
  const std::string userIdText = user ? std::to_string(user->id) : std::string();
  if (local_device::looksEncrypted(password, factory)) {
    const auto plain = co_await device::DeviceConfig::getInstance().decrypt(userIdText, password);
    // Decryption uses the current user's id, which is an empty text when nobody is signed in. If
    // it fails or yields nothing, the password stays as it was stored.
    if (plain.ok() && *plain.value && !(*plain.value)->empty()) password = **plain.value;
  }

  stores::NewDeviceEntry fresh;
  fresh.id = id;
  fresh.password = password;
  fresh.name = name;
  fresh.type = supported.deviceType().value_or("0");
  fresh.model = supported.deviceModel().value_or(modelCode);
  fresh.mode = local_device::kLocalMode;
  fresh.addTime = core::Clock::instance().now();
  fresh.doubleCheck = userIdText;
  fresh.did = p2pId;
  fresh.needEditPassword = false;
  fresh.connectType = local_device::kLocalConnectType;
  const auto entry = std::dynamic_pointer_cast<DeviceInfo>(devices.addDevice(fresh));
  // The cast gives null both when no entry came back and when it is of another type; the settings
  // below need a DeviceInfo.
  if (!entry) co_return {};
  entry->setLocalDevice(true);
  // Saved flags are put back on the new entry. Without them the wake-up setting follows the model,
  // the device is not on top, push is on and offline push is off.
  entry->setAutoWakeup(devices.getAutoWakeUpFlag(id).value_or(local_device::defaultAutoWakeup(modelCode)));
  entry->topDevice = devices.getTopDeviceFlag(id).value_or(false);
  entry->topDeviceTime = devices.getTopDeviceFlagTime(id).value_or(0);
  entry->push = devices.getDevicePush(id).value_or(true);
  entry->offlinePush = devices.getDevicePushOffline(id).value_or(false);

  (void)devices.getSupportCloud(id);
  // An entry may have no session yet, in which case no listeners are registered here.
  if (const auto session = entry->device()) bloc_.sessionListeners().registerLocalOn(*session);
  // Written only when absent, so making the entry again from the same record keeps the first add
  // time. A failed write is logged and the entry is still returned.
  if (!devices.getLocalDeviceAddTime(id) && !devices.setLocalDeviceAddTime(id, core::Clock::instance().now()))
    KQLog::file("local add time of " + id + " not stored", "API");
  co_return entry;
}

QCoro::Task<bool> BlocLocalDevices::_uploadLocalDevice(std::shared_ptr<DeviceInfo> entry) {
  if (!entry) co_return false;
  const std::optional<std::string> password = entry->password();
  // Without a password of its own the device is not offered to the account: a missing, factory or
  // blank one ends here, before the cloud call.
  if (!password || *password == device::StatusCommand::factoryPassword() || blank(*password)) co_return false;
  const std::string oem = co_await oemId();
  if (oem == "DRUVEN" || oem == "ZERMOF") entry->setAutoWakeup(true);
  const DeviceState result = co_await bloc_.editing().addDevice(entry->id(), entry->name(), entry->type(),
                                                                entry->model.value_or(""), local_device::kLocalMode,
                                                                *password);
  co_return result.isDone();
}

QCoro::Task<bool> BlocLocalDevices::_removeLocalDevice(std::string deviceId) {
  // The bloc hands out a pointer, so the erase below changes the list itself and not a copy. Null
  // means there is no list to search.
  std::vector<TextMap>* records = co_await bloc_._getLocalDeviceDataList();
  if (!records) co_return false;
  const auto before = records->size();
  std::erase_if(*records, [&](const TextMap& record) { return local_device::isRecordOf(record, deviceId); });
  // No match in the parsed list means nothing to remove, and the stored texts are left untouched.
  if (records->size() == before) co_return false;

  stores::DeviceManager& devices = store();
  auto texts = devices.preferences().get(stores::keys::localDevice).value_or(std::vector<std::string>{});
  // Each stored text is parsed and tested with the same rule as the records above, so both lists
  // lose the same devices.
  std::erase_if(texts, [&](const std::string& text) { return local_device::isRecordOf(DeviceBloc::getMap(text), deviceId); });
  const bool stored = devices.preferences().set(stores::keys::localDevice, texts);
  // The saved name and flags go only once the shortened list is stored. If that write fails, the
  // stored record remains and can still find them.
  if (stored) {
    const bool cleared = devices.setAutoWakeUpFlag(deviceId, std::nullopt) && devices.setTopDeviceFlag(deviceId, std::nullopt) &&
                         devices.setTopDeviceFlagTime(deviceId, std::nullopt) && devices.setDeviceName(deviceId, std::nullopt);
    if (!cleared) KQLog::file("local values of " + deviceId + " not all removed", "API");
  }
  if (!devices.setLocalDeviceAddTime(deviceId, std::nullopt)) KQLog::file("local add time of " + deviceId + " not removed", "API");
  // Reports the list write alone; values that could not be cleared are only logged.
  co_return stored;
}

}  // namespace model
