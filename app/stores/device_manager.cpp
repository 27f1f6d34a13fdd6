/*
 * Gives typed access to the values kept per device, per user, per user and device, and for the
 * whole account, all through one Preferences object. Each method chooses the key row and the order
 * of its key parts, and some convert between the stored form and a richer type, such as
 * milliseconds and QDateTime or text and JSON. JSON that cannot be read counts as absent, so a
 * damaged value never reaches the caller. The hooks installed here are what the clearing
 * operations call to reach messages and pets.
 */
#include "stores/device_manager.h"

#include <nlohmann/json.hpp>

#include "core/json_util.h"
#include "logging/kq_log.h"
#include "stores/key_parts.h"

namespace stores {

DeviceManager& DeviceManager::getInstance() {
  static DeviceManager manager;
  return manager;
}

// The store is borrowed, not owned, and must outlive the manager.
DeviceManager::DeviceManager(Preferences& preferences) : preferences_(&preferences) {}

// Replaces each missing hook with an instance of its interface class, so that after this call the
// operations can use the hooks without a null check. A caller may therefore fill in only the hooks
// it needs.
void DeviceManager::setHooks(StoreHooks hooks) {
  if (!hooks.messages) hooks.messages = std::make_shared<IMessageStoreHooks>();
  if (!hooks.pets) hooks.pets = std::make_shared<IPetStoreHooks>();
  if (!hooks.downloader) hooks.downloader = std::make_shared<IStartPageDownloader>();
  hooks_ = std::move(hooks);
}

// ---- per-device values with a special form ----

std::optional<QDateTime> DeviceManager::getLocalDeviceAddTime(std::string_view did) {
  const auto ms = value(did, keys::localDeviceAddTime);
  if (!ms) return std::nullopt;
  return QDateTime::fromMSecsSinceEpoch(*ms);
}

bool DeviceManager::setLocalDeviceAddTime(std::string_view did, const std::optional<QDateTime>& time) {
  // An invalid time is refused and the stored one stays; passing none is the way to remove it.
  if (time && !time->isValid()) return false;
  return setValue(did, keys::localDeviceAddTime,
                  time ? std::optional<int64_t>(time->toMSecsSinceEpoch()) : std::nullopt);
}

std::optional<std::string> DeviceManager::getDeviceDoubleCheckAddTime(std::string_view did, std::string_view owner) {
  return preferences_->get(keys::deviceAddTime, did, owner);
}

bool DeviceManager::setDeviceDoubleCheckAddTime(std::string_view did, std::string_view owner,
                                                const std::string& time) {
  // The full key is worked out before anything is deleted. If the device and owner form no valid
  // key, the method stops here and the other owners' times stay.
  const auto key = preferences_->storedKey(keys::deviceAddTime.spec(), did, owner);
  if (!key) return false;
  // Only the current owner's add time is kept: the others go in the same transaction
  // as the new one, so a refused write loses neither.
  Batch batch(*preferences_);
  // Device id plus the row's own text is the part shared by the keys of all owners of this device,
  // so the search finds each of them.
  const std::string prefix = std::string(did) + std::string(keys::deviceAddTime.spec().text);
  for (const auto& stored : preferences_->keysWithPrefix(prefix)) {
    // Writing none removes the key. If times are held for owners A and B and B is being set, A's
    // key goes and B's is skipped, to be overwritten below.
    if (stored != *key) (void)preferences_->writeRaw(stored, std::nullopt);
  }
  // The commit is reached only when the new time was accepted.
  return preferences_->set(keys::deviceAddTime, did, owner, time) && batch.commit();
}

// An empty device id or card number answers false without a look-up, and so does a card with
// nothing stored. A caller that gets false cannot tell these cases from a stored false.
bool DeviceManager::getCacheSimCardUnknowGeneral(std::string_view did, std::string_view iccid) {
  if (did.empty() || iccid.empty()) return false;
  return preferences_->get(keys::simCardUnknowGeneral, did, iccid).value_or(false);
}

bool DeviceManager::setCacheSimCardUnknowGeneral(std::string_view did, std::string_view iccid,
                                                 std::optional<bool> unknown) {
  return preferences_->set(keys::simCardUnknowGeneral, did, iccid, unknown);
}

std::optional<std::string> DeviceManager::getcacheSimCardOrganization(std::string_view did, std::string_view iccid) {
  return preferences_->get(keys::simCardOrganization, did, iccid);
}

bool DeviceManager::setcacheSimCardOrganization(std::string_view did, std::string_view iccid,
                                                const std::optional<std::string>& v) {
  return preferences_->set(keys::simCardOrganization, did, iccid, v);
}

std::optional<std::string> DeviceManager::getJoyInsideAgentJsonValue(std::string_view did, std::string_view botId) {
  return preferences_->get(keys::joyInsideAgentJson, did, botId);
}

bool DeviceManager::setJoyInsideAgentJsonValue(std::string_view did, std::string_view botId,
                                               const std::optional<std::string>& v) {
  return preferences_->set(keys::joyInsideAgentJson, did, botId, v);
}

// The plan is kept as text, so the default is the text "0" and not a number.
std::string DeviceManager::getUserSelectDetectionPlan(std::string_view did) {
  return preferences_->get(keys::userDetectionPlan, did).value_or("0");
}

bool DeviceManager::setUserSelectDetectionPlan(std::string_view did, const std::string& plan) {
  return preferences_->set(keys::userDetectionPlan, did, plan);
}

// Keyed by device type, so all devices of one type share the value. Absent and stored empty text
// both come back as an empty string.
std::string DeviceManager::getDeviceLanguageValue(std::string_view deviceType) {
  return preferences_->get(keys::deviceLanguage, deviceType).value_or("");
}

bool DeviceManager::setDeviceLanguageValue(std::string_view deviceType, const std::optional<std::string>& value) {
  return preferences_->set(keys::deviceLanguage, deviceType, value);
}

// ---- account-wide values ----

std::optional<std::string> DeviceManager::getRegionByCode(std::string_view) {
  // The argument is unnamed because it plays no part: one region is held for the whole account,
  // and every code gets the same answer.
  return preferences_->get(keys::userIdRegion);
}

bool DeviceManager::setRegionByCode(const std::optional<std::string>& regionCode) {
  return preferences_->set(keys::userIdRegion, regionCode);
}

std::optional<std::string> DeviceManager::getUserSelectedCountryCode() {
  return preferences_->get(keys::userSelectedCountryCode);
}

bool DeviceManager::setUserSelectedCountryCode(const std::optional<std::string>& countryCode) {
  return preferences_->set(keys::userSelectedCountryCode, countryCode);
}

bool DeviceManager::setUserSelectedCity() { return preferences_->set(keys::userSelectedCity, std::string()); }

// Stores false for the signed-in user. With nobody signed in, nothing is written and the result is
// false.
bool DeviceManager::setHomeDeleteLunBo() {
  const auto uid = preferences_->currentUserId();
  return uid && preferences_->set(keys::homeDeleteLunBo, *uid, false);
}

// ---- per-user values ----

std::optional<bool> DeviceManager::getCWakeUpFlag(std::string_view uid) { return preferences_->get(keys::cWakeUp, uid); }

// Can only switch the flag on, so a reader sees either true or none unless the key is written
// elsewhere.
bool DeviceManager::setCWakeUpFlag(std::string_view uid) { return preferences_->set(keys::cWakeUp, uid, true); }

// Sets the user-wide choice, which getNameWaterMark() consults only when the device has no setting
// of its own.
bool DeviceManager::setNameWaterMark(std::string_view uid, std::optional<bool> show) {
  return preferences_->set(keys::nameWaterMark, uid, show);
}

bool DeviceManager::setTrackingStrShow(std::string_view uid, std::optional<bool> show) {
  return preferences_->set(keys::trackingStrShow, uid, show);
}

std::optional<std::vector<std::string>> DeviceManager::getDeviceSort(std::string_view uid) {
  return preferences_->get(keys::deviceSort, uid);
}

bool DeviceManager::setDeviceSort(std::string_view uid, const std::optional<std::vector<std::string>>& sort) {
  return preferences_->set(keys::deviceSort, uid, sort);
}

// None is passed through instead of a default, so the caller can tell a user who never chose from
// one who chose false.
std::optional<bool> DeviceManager::getFirmwareUpdateMode(std::string_view uid) {
  return preferences_->get(keys::firmwareUpdateMode, uid);
}

bool DeviceManager::setFirmwareUpdateMode(std::string_view uid, std::optional<bool> mode) {
  return preferences_->set(keys::firmwareUpdateMode, uid, mode);
}

// ---- per user and device ----

std::optional<bool> DeviceManager::getDeviceDisabled(std::string_view uid, std::string_view did) {
  return preferences_->get(keys::deviceDisabled, uid, did);
}

bool DeviceManager::setDeviceDisabled(std::string_view uid, std::string_view did, std::optional<bool> disabled) {
  return preferences_->set(keys::deviceDisabled, uid, did, disabled);
}

// Returns the map only when the stored text parses to a JSON object. Nothing stored is the normal
// case and is not logged; unreadable text is logged and then also reported as none.
std::optional<nlohmann::json> DeviceManager::getDeviceSharePermission(std::string_view uid, std::string_view did) {
  const auto stored = preferences_->get(keys::sharePermissions, uid, did);
  if (!stored) return std::nullopt;
  std::string error;
  auto json = core::json::parse(*stored, &error);
  // An array or a number parses without an error, so the message is set by hand to send it down
  // the same path as a parse failure.
  if (json && !json->is_object()) error = "not a JSON object";
  if (!error.empty() || !json) {
    KQLog::info("device share permission cache error: " + std::string(did) + ", " + error);
    return std::nullopt;
  }
  return json;
}

bool DeviceManager::setDeviceSharePermission(std::string_view uid, std::string_view did,
                                             const std::optional<nlohmann::json>& map) {
  // The reader accepts objects only, so anything else is refused before it is stored. A JSON null
  // is refused too, unlike none, which removes the value.
  if (map && !map->is_object()) return false;
  return preferences_->set(keys::sharePermissions, uid, did,
                           map ? std::optional<std::string>(core::json::dump(*map)) : std::nullopt);
}

// Takes the device first, but the key wants the user first. Once the device's setting is gone,
// getNameWaterMark() falls back to the user's choice.
bool DeviceManager::removeNameWaterMark(std::string_view did, std::string_view uid) {
  return preferences_->remove(keys::deviceNameWaterMark, uid, did);
}

int64_t DeviceManager::getDeviceCardFeedType(std::string_view uid, std::string_view did) {
  return preferences_->get(keys::deviceCardFeedType, uid, did).value_or(0);
}

std::optional<std::string> DeviceManager::getDeviceEatingChartSelectPet(std::string_view uid, std::string_view did) {
  return preferences_->get(keys::eatingChartSelectPet, uid, did);
}

bool DeviceManager::removeScaleOffsetModel(std::string_view uid, std::string_view did) {
  // This row takes one key part, which is joined by hand below, so each half must be checked on
  // its own. An empty user id would otherwise give "_" plus the device id, which is no longer
  // empty and would hide the missing half.
  if (!isValidKeyPart(uid) || !isValidKeyPart(did)) return false;
  return preferences_->remove(keys::scaleOffset, std::string(uid) + "_" + std::string(did));
}

// ---- stored NVR channel lists ----

std::vector<nlohmann::json> DeviceManager::getNvrListInfoList(std::string_view nvrId) {
  std::vector<nlohmann::json> channels;
  // value_or() returns the vector by value, so the loop itself keeps it alive. A reference into
  // the temporary optional would dangle. An NVR with nothing stored gives an empty list.
  for (const auto& text : preferences_->get(keys::nvrListInfoList, nvrId).value_or(std::vector<std::string>{})) {
    // One unreadable channel does not cost the others.
    auto json = core::json::parse(text);
    // Dropped channels close up the list, so a position in the result need not match the stored
    // one: if the second of three is unreadable, the third comes back at index 1.
    if (json && json->is_object()) channels.push_back(std::move(*json));
  }
  return channels;
}

// All channels are checked and turned into text before the single write, so one that is not an
// object refuses the whole list and leaves the stored one as it was.
bool DeviceManager::saveNvrListInfoList(std::string_view nvrId, const std::vector<nlohmann::json>& channels) {
  std::vector<std::string> texts;
  texts.reserve(channels.size());
  for (const auto& channel : channels) {
    if (!channel.is_object()) return false;
    texts.push_back(core::json::dump(channel));
  }
  return preferences_->set(keys::nvrListInfoList, nvrId, texts);
}

}  // namespace stores
