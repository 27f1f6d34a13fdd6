/*
 * Keeps one device entry: its identity, the settings it exchanges as an info map, and the session
 * that talks to the device. The constructor creates the session through device(), so construction
 * fails when the kind or the password does not allow one. setInfo and setZLM7Info share the
 * readers for wake-up and common keys but derive push differently. When the map says nothing about
 * wake-up, setInfo starts an asynchronous lookup that may fill the flags later. Equality and hash
 * rest on id, kind, model and time, not on the settings.
 */
#include "model/view_model/device_info.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "logging/kq_log.h"
#include "platform/app_info.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace model {

namespace {

// The kinds device() accepts; an entry of another kind cannot be constructed.
constexpr std::array<std::string_view, 4> kSessionTypes = {"0", "IPC", "NVR", "KX47"};
// With setZLM7Info, these models default to no automatic wake-up when the map has no wake-up key.
constexpr std::array<std::string_view, 3> kSleepingModels = {"QRT3", "QRT8", "ZLM7"};
constexpr const char* kAlwaysWakeMask = "QARDELMOS";
constexpr const char* kNeverWakeMask = "KELVARO";

// Reads of the info map. A key whose value has another type than the map allows is
// skipped: one log line with the key's name (never its value), the field unchanged.
class InfoReader {
 public:
  // Only references are kept, so a reader must not outlive the map or the id; the methods here
  // create one per call.
  InfoReader(const nlohmann::json& info, const std::string& deviceId) : info_(info), deviceId_(deviceId) {}

  bool has(const char* key) const { return info_.is_object() && info_.contains(key); }
  // The value, or null for a missing key.
  const nlohmann::json& at(const char* key) const {
    // A shared null stands in for a missing key, so at() can return a reference and callers handle
    // missing and null alike. Where the two differ, they ask has() first.
    static const nlohmann::json null;
    if (!info_.is_object()) return null;
    auto it = info_.find(key);
    return it == info_.end() ? null : *it;
  }
  void skip(const char* key) const {
    KQLog::warn("device info " + deviceId_ + ": \"" + key + "\" has an unexpected type, skipped");
  }
  // Text or absent; anything else skipped.
  bool optionalText(const char* key, std::optional<std::string>& out) const {
    const auto& value = at(key);
    if (value.is_null()) {
      // A missing key also lands here, so reading a map without the key clears the field instead
      // of keeping its old value.
      out.reset();
    } else if (value.is_string()) {
      out = value.get<std::string>();
    } else {
      skip(key);
      return false;
    }
    return true;
  }

 private:
  const nlohmann::json& info_;
  const std::string& deviceId_;
};

std::string upper(std::string text) {
  // The unsigned char parameter matters: toupper is undefined for negative values, which a plain
  // char can hold for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// The text form of any value ("iccId", "imei" may come as numbers).
std::optional<std::string> textForm(const nlohmann::json& value) {
  if (value.is_null()) return std::nullopt;
  // dump() would put quotes around a text, so texts are taken directly; the number 8986 becomes
  // "8986".
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// "isAutoWakeUp" by kind: text "true", a boolean, a non-zero number; anything else true.
bool looseBool(const nlohmann::json& value) {
  // The comparison is exact, so "TRUE" and "1" both read as false.
  if (value.is_string()) return value.get<std::string>() == "true";
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  return true;
}

// A list of objects each with a text "key"; the first element keyed `key`.
std::optional<const nlohmann::json*> findPushEntry(const nlohmann::json& list, std::string_view key) {
  // There are three outcomes: no value for a malformed list, a null pointer for a well-formed list
  // without the key, and otherwise the entry. Callers must test both levels before they
  // dereference. The pointer leads into the list and is valid only as long as the list is.
  if (!list.is_array()) return std::nullopt;
  const nlohmann::json* found = nullptr;
  for (const auto& element : list) {
    // The loop goes on after a match so that a malformed later element still rejects the whole
    // list.
    if (!element.is_object() || !element.contains("key") || !element["key"].is_string()) return std::nullopt;
    if (!found && element["key"].get<std::string>() == key) found = &element;
  }
  return found;
}

}  // namespace

DeviceInfo::DeviceInfo(std::string id, std::optional<std::string> password, std::string type,
                       std::optional<std::string> model_, QDateTime time, std::optional<std::string> mode_,
                       std::string doubleCheck_, int connectType_, std::string did_, bool editPassword_,
                       std::string name)
    : did(std::move(did_)),
      model(std::move(model_)),
      mode(std::move(mode_)),
      editPassword(editPassword_),
      connectType(connectType_),
      doubleCheck(std::move(doubleCheck_)),
      id_(std::move(id)),
      type_(std::move(type)),
      time_(std::move(time)),
      _password(std::move(password)),
      name_(std::move(name)) {
  // Creates the session now; its exceptions leave the constructor, so the caller gets no entry. It
  // must run after the members are set, since it reads id, kind, model and password.
  device();
}

DeviceInfo::~DeviceInfo() = default;

std::shared_ptr<device::CameraDevice> DeviceInfo::device() {
  // The checks and options below apply only to the first creation; later changes to did,
  // connectType or editPassword do not reach an existing session through here.
  if (_device) return _device;
  if (std::find(kSessionTypes.begin(), kSessionTypes.end(), type_) == kSessionTypes.end()) {
    throw std::invalid_argument("no session for device kind \"" + type_ + "\"");
  }
  if (!_password) throw std::invalid_argument("no session without a device password");
  device::CameraDeviceOptions options;
  // An NVR is created under the model text "NVR" whatever its model field holds; for other kinds
  // an absent model becomes an empty text.
  options.clientId = did;
  options.connectType = connectType;
  options.editPassword = editPassword;
  _device =
      device::CameraDevice::create(id_, name_, *_password, type_ == "NVR" ? "NVR" : model.value_or(""), "1.0", options);
  return _device;
}

// Updates the entry and its session together, so that both hold the same password.
void DeviceInfo::setPassword(const std::string& password) {
  _password = password;
  device()->password = password;
}

void DeviceInfo::setLocalDevice(std::optional<bool> local) {
  _localDevice = local;
  // Both false and absent go on to clear the four values stored under this id.
  if (local == true) return;
  auto& devices = stores::DeviceManager::getInstance();
  // Best effort: a value the store cannot remove only outlives the entry's local state.
  (void)devices.setAutoWakeUpFlag(id_, std::nullopt);
  (void)devices.setDeviceName(id_, std::nullopt);
  (void)devices.setTopDeviceFlag(id_, std::nullopt);
  (void)devices.setTopDeviceFlagTime(id_, std::nullopt);
}

std::optional<device::SupportModeType> DeviceInfo::modeType() const {
  if (!mode) return std::nullopt;
  return device::SupportMode::getAddModeType(*mode);
}

// Builds the map in a fixed key order, with null for absent optionals. The keys are ones that
// setInfo reads back, so a change of a key or value form must be made in both.
nlohmann::ordered_json DeviceInfo::getInfo() const {
  auto orNull = [](const auto& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
  };
  const std::string upperId = upper(id_);
  // Used only while _autoWakeup is unset; the upper-cased id makes the prefix test ignore case, so
  // "rv12" gives true.
  const bool wakesByName = upperId.starts_with("RV") || upperId.starts_with("DRU");
  nlohmann::ordered_json info = nlohmann::ordered_json::object();
  info["topDevice"] = topDevice;
  info["topDeviceTime"] = topDeviceTime;
  info["autoWakeup"] = _autoWakeup ? *_autoWakeup : wakesByName;
  info["cWakeup"] = orNull(_cWakeup);
  info["iccId"] = orNull(iccId);
  // Written as text because setInfo compares with "1"; an unset push is written as "0", like
  // false.
  info["push"] = push == true ? "1" : "0";
  info["password"] = orNull(plainTextPassword);
  info["push_config"] = push_config;
  info["DT"] = orNull(DT);
  info["PT"] = orNull(PT);
  info["imei"] = orNull(imei);
  info["group_device"] = orNull(group_device);
  info["group_sort"] = group_sort ? nlohmann::ordered_json(*group_sort) : nlohmann::ordered_json(nullptr);
  return info;
}

// Takes the first source present: autoWakeup, then isAutoWakeUp, then a default that depends on
// the caller. An autoWakeup of the wrong type still counts as present, so the flag keeps its value
// and no default applies.
void DeviceInfo::readWakeUpKeys(const nlohmann::json& info, bool zlm7) {
  InfoReader read(info, id_);
  if (read.has("autoWakeup")) {
    const auto& value = read.at("autoWakeup");
    if (value.is_null()) {
      _autoWakeup = true;
    } else if (value.is_boolean()) {
      _autoWakeup = value.get<bool>();
    } else {
      read.skip("autoWakeup");
    }
  } else if (read.has("isAutoWakeUp")) {
    _autoWakeup = looseBool(read.at("isAutoWakeUp"));
  } else if (zlm7) {
    // For example, "QRT8" gives false, while an absent model gives true.
    const bool sleeps =
        std::find(kSleepingModels.begin(), kSleepingModels.end(), model.value_or("")) != kSleepingModels.end();
    _autoWakeup = !sleeps;
  } else {
    // Set before the lookup starts, so that this default cannot overwrite the lookup's result. It
    // stands if the lookup decides nothing.
    _autoWakeup = false;
    startWakeUpLookup();
  }
  if (read.has("cWakeup")) {
    const auto& value = read.at("cWakeup");
    if (value.is_null() || value.is_boolean()) {
      _cWakeup = value.is_null() ? std::nullopt : std::optional<bool>(value.get<bool>());
    } else {
      read.skip("cWakeup");
    }
  }
  // No has() test here: a missing key reads as null and sets topDevice to false, whereas a missing
  // topDeviceTime or cWakeup keeps the old value.
  const auto& top = read.at("topDevice");
  if (top.is_string()) {
    topDevice = top.get<std::string>() == "1";
  } else if (top.is_boolean() || top.is_null()) {
    topDevice = top.is_boolean() && top.get<bool>();
  } else {
    read.skip("topDevice");
  }
  if (read.has("topDeviceTime")) {
    const auto& time = read.at("topDeviceTime");
    if (time.is_number_integer()) {
      topDeviceTime = time.get<int64_t>();
    } else if (!time.is_null()) {
      read.skip("topDeviceTime");
    }
  }
}

// Missing keys clear their fields here, so the map must be complete, not a partial update.
void DeviceInfo::readCommonKeys(const nlohmann::json& info) {
  InfoReader read(info, id_);
  read.optionalText("DT", DT);
  read.optionalText("PT", PT);
  read.optionalText("group_device", group_device);
  const auto& sort = read.at("group_sort");
  if (sort.is_null()) {
    group_sort.reset();
  } else if (sort.is_array()) {
    group_sort = sort;
  } else {
    read.skip("group_sort");
  }
}

void DeviceInfo::setInfo(const nlohmann::json& info) {
  InfoReader read(info, id_);
  readWakeUpKeys(info, false);
  iccId = textForm(read.at("iccId"));
  imei = textForm(read.at("imei"));
  const auto& pushValue = read.at("push");
  // A missing or null push means on, and so does the text "1"; the text "0" means off.
  push = pushValue.is_null() || (pushValue.is_string() && pushValue.get<std::string>() == "1");
  const auto& password = read.at("password");
  if (password.is_null() || password.is_string()) {
    plainTextPassword = password.is_null() ? std::string() : password.get<std::string>();
  } else {
    read.skip("password");
  }
  const auto& config = read.at("push_config");
  // A null or missing list turns offlinePush off but leaves push_config as it was. A list without
  // an "offline" entry is stored and leaves offlinePush alone. An entry whose app value is not a
  // boolean, or is missing, makes the whole list be skipped.
  if (config.is_null()) {
    offlinePush = false;
  } else if (auto offline = findPushEntry(config, "offline");
             offline && (!*offline || (*offline)->value("app", nlohmann::json()).is_boolean())) {
    push_config = config;
    if (*offline) offlinePush = (**offline)["app"].get<bool>();
  } else {
    read.skip("push_config");
  }
  readCommonKeys(info);
}

// Differs from setInfo in that push comes from the "105" entry of push_config; the push key counts
// only when that list is missing or null, and then a missing push means off.
void DeviceInfo::setZLM7Info(const nlohmann::json& info) {
  InfoReader read(info, id_);
  readWakeUpKeys(info, true);
  read.optionalText("iccId", iccId);
  const auto& config = read.at("push_config");
  if (config.is_null()) {
    const auto& pushValue = read.at("push");
    push = pushValue.is_string() && pushValue.get<std::string>() == "1";
  } else if (auto entry = findPushEntry(config, "105");
             entry && (!*entry || (*entry)->value("app", nlohmann::json()).is_boolean() ||
                       (*entry)->value("app", nlohmann::json()).is_null())) {
    push_config = config;
    if (*entry) {
      const auto app = (*entry)->value("app", nlohmann::json());
      // A missing or null app value makes push unset rather than false; without a "105" entry push
      // keeps its value.
      push = app.is_null() ? std::nullopt : std::optional<bool>(app.get<bool>());
    }
  } else {
    read.skip("push_config");
  }
  readCommonKeys(info);
}

// Returns the lookup by reference, so it can be replaced, or emptied to switch it off. The
// built-in one tries the app's push mask first, then the signed-in user's stored flag; no value
// means undecided.
DeviceInfo::WakeUpLookup& DeviceInfo::wakeUpLookup() {
  static WakeUpLookup lookup = []() -> QCoro::Task<std::optional<bool>> {
    const auto appInfo = co_await platform::AppInfo::getAppInfo();
    // A failed app info read gives no mask, which equals neither constant, so the lookup goes on
    // to the user's flag.
    const auto mask = appInfo.ok() ? appInfo.value->pushMask : std::nullopt;
    if (mask == kAlwaysWakeMask) co_return true;
    if (mask == kNeverWakeMask) co_return false;
    const auto user = platform::UserManager::getInstance().currentUser();
    if (!user) co_return std::nullopt;
    // Only a stored true decides; a stored false ends as undecided, like no flag at all.
    if (stores::DeviceManager::getInstance().getCWakeUpFlag(std::to_string(user->id)) == true) co_return true;
    co_return std::nullopt;
  };
  return lookup;
}

void DeviceInfo::startWakeUpLookup() {
  // An entry that no shared owner holds is not in a device list: nothing to wait for.
  if (weak_from_this().expired() || !wakeUpLookup()) return;
  // Passes a weak pointer so that a waiting lookup does not keep a removed entry alive.
  core::launch(runWakeUpLookup(weak_from_this()), "device wake-up lookup");
}

QCoro::Task<void> DeviceInfo::runWakeUpLookup(std::weak_ptr<DeviceInfo> weak) {
  const auto wake = co_await wakeUpLookup()();
  // Locked only after the wait, then compared by address with the listed entry: if the device was
  // removed and added again under the same id, the old object is not written.
  const auto entry = weak.lock();
  // The entry may have left the device list (removed, or cleared at sign-out) meanwhile.
  if (!entry || !wake || stores::DeviceManager::getInstance().getDeviceInfo(entry->id_).get() != entry.get()) {
    co_return;
  }
  entry->_autoWakeup = *wake;
  entry->_cWakeup = *wake;
}

void DeviceInfo::removeSessionListeners() {
  // Uses _device directly, since device() would create a session just to clear its listeners.
  if (_device) _device->cleanListener();
}

namespace {

// The tear-down holds the session to its end: the entry (its last owner, at sign-out)
// may go while the steps wait.
QCoro::Task<void> tearDown(std::shared_ptr<device::CameraDevice> session) { co_await session->deviceDestroy(); }

}  // namespace

void DeviceInfo::destroySession() {
  // Starts the tear-down and returns without waiting for it; _device stays set, so device() goes
  // on returning the same session.
  if (_device) core::launch(tearDown(_device), "device session tear-down");
}

std::optional<int64_t> DeviceInfo::sessionHandle() const { return _device ? _device->clientPtr() : std::nullopt; }

std::string DeviceInfo::toString() const {
  return "DeviceInfo(" + id_ + ", " + type_ + ", " + model.value_or("") + ", " +
         time_.toString(Qt::ISODateWithMs).toStdString() + ")";
}

bool DeviceInfo::operator==(const DeviceInfo& other) const {
  // An absent model equals an empty one; hash() must use the same fields and the same replacement,
  // or equal entries could get different hashes.
  return id_ == other.id_ && type_ == other.type_ && model.value_or("") == other.model.value_or("") &&
         time_ == other.time_;
}

size_t DeviceInfo::hash() const {
  size_t seed = std::hash<std::string>()(id_);
  for (size_t part : {std::hash<std::string>()(type_), std::hash<std::string>()(model.value_or("")),
                      static_cast<size_t>(time_.toMSecsSinceEpoch())}) {
    // The shifts make the order of the parts count, so swapping the kind and model texts generally
    // changes the hash.
    seed ^= part + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  }
  return seed;
}

// Empty model and mode texts become absent values. The shared pointer is also what lets the
// entry's wake-up lookup run, as that needs a shared owner.
std::shared_ptr<stores::DeviceEntry> makeDeviceInfo(const stores::NewDeviceEntry& entry) {
  auto present = [](const std::string& text) { return text.empty() ? std::nullopt : std::optional<std::string>(text); };
  return std::make_shared<DeviceInfo>(entry.id, entry.password, entry.type, present(entry.model), entry.addTime,
                                      present(entry.mode), entry.doubleCheck, entry.connectType, entry.did,
                                      entry.needEditPassword, entry.name);
}

}  // namespace model
