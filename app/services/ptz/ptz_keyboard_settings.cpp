/*
 * Reads, writes and resolves the PTZ key bindings. The kActions table ties each action to its
 * stored name and its profile field, and the profile methods loop over it instead of naming the
 * fields one by one. PtzKeyboardSettings moves profiles between the box and their JSON text, and
 * resolve prefers a device's entry to the global one. Reading never fails: fromStoredText replaces
 * what it cannot use with defaults.
 */
#include "services/ptz/ptz_keyboard_settings.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "core/kv_store.h"
#include "services/ptz/ptz_key_ids.h"

namespace services {

namespace ptz_keyboard_settings {

// A stored profile is a few dozen bytes; anything far larger is not one.
constexpr size_t kMaxStoredText = 4096;

// The member pointer lets one loop read or write the right field of any profile.
struct ActionRow {
  PtzKeyboardAction action;
  const char* name;
  int64_t PtzKeyboardProfile::*field;
  int64_t defaultKey;
};

// An action without a row here would be ignored by copyWith and missing from the stored text. The
// row order also decides which action actionForKeyId finds first.
constexpr std::array<ActionRow, 4> kActions{{
    {PtzKeyboardAction::up, "up", &PtzKeyboardProfile::upKeyId, kPtzKeyArrowUp},
    {PtzKeyboardAction::down, "down", &PtzKeyboardProfile::downKeyId, kPtzKeyArrowDown},
    {PtzKeyboardAction::left, "left", &PtzKeyboardProfile::leftKeyId, kPtzKeyArrowLeft},
    {PtzKeyboardAction::right, "right", &PtzKeyboardProfile::rightKeyId, kPtzKeyArrowRight},
}};

// A stored key: an integer, or a number with a fraction taken as its integer part;
// none for anything else and for numbers outside the key ids' range.
std::optional<int64_t> storedKeyId(const nlohmann::json& value) {
  // Negative or unknown integers pass here; fromStoredText filters them with isSupportedKeyId.
  if (value.is_number_integer()) return value.get<int64_t>();
  if (!value.is_number_float()) return std::nullopt;
  const double number = std::trunc(value.get<double>());
  // 2^53: every key id lies far below, and every integer below it is exact.
  constexpr double kExact = 9007199254740992.0;
  // Checked before the cast, because converting a double outside the target's range is undefined.
  if (!std::isfinite(number) || number < 0 || number > kExact) return std::nullopt;
  return static_cast<int64_t>(number);
}

}  // namespace ptz_keyboard_settings

using namespace ptz_keyboard_settings;

PtzKeyboardProfile::PtzKeyboardProfile()
    : upKeyId(kPtzKeyArrowUp), downKeyId(kPtzKeyArrowDown), leftKeyId(kPtzKeyArrowLeft), rightKeyId(kPtzKeyArrowRight) {}

PtzKeyboardProfile PtzKeyboardProfile::copyWith(std::optional<PtzKeyboardAction> action, std::optional<bool> enabled,
                                                std::optional<int64_t> keyId) const {
  PtzKeyboardProfile copy = *this;
  if (enabled) copy.enabled = *enabled;
  // The key is taken as given: whether it is supported or clashes with another action is a
  // separate question for isSupportedKeyId and hasDuplicateKeys.
  if (action && keyId) {
    for (const auto& row : kActions)
      if (row.action == *action) copy.*row.field = *keyId;
  }
  return copy;
}

std::optional<PtzKeyboardAction> PtzKeyboardProfile::actionForKeyId(int64_t keyId) const {
  for (const auto& row : kActions)
    if (this->*row.field == keyId) return row.action;
  return std::nullopt;
}

int64_t PtzKeyboardProfile::keyIdOf(PtzKeyboardAction action) const {
  for (const auto& row : kActions)
    if (row.action == action) return this->*row.field;
  // Zero is not a bindable id, so it cannot be mistaken for a key.
  return 0;
}

bool PtzKeyboardProfile::hasDuplicateKeys() const {
  std::set<int64_t> keys;
  for (const auto& row : kActions) keys.insert(this->*row.field);
  // The set swallows repeats: W, W, left, right leaves 3 entries against 4 actions.
  return keys.size() != kActions.size();
}

std::string PtzKeyboardProfile::toStoredText() const {
  nlohmann::ordered_json map{{"enabled", enabled}};
  for (const auto& row : kActions) map[row.name] = this->*row.field;
  return map.dump();
}

PtzKeyboardProfile PtzKeyboardProfile::fromStoredText(const std::string& text) {
  PtzKeyboardProfile profile;
  if (text.size() > kMaxStoredText) return profile;
  // With exceptions turned off, bad text gives a discarded value, which the next line turns into
  // the defaults.
  const auto map = nlohmann::json::parse(text, nullptr, false);
  if (map.is_discarded() || !map.is_object()) return profile;
  const auto enabled = map.find("enabled");
  // Only an explicit false disables the keys; a missing or non-boolean value counts as enabled.
  profile.enabled = enabled == map.end() || !enabled->is_boolean() || enabled->get<bool>();
  for (const auto& row : kActions) {
    const auto value = map.find(row.name);
    if (value == map.end()) continue;
    const std::optional<int64_t> keyId = storedKeyId(*value);
    // 119.0 becomes 119, which is 0x77, the letter W, and is kept; 5 matches no key, so the
    // default arrow stays.
    if (keyId && PtzKeyboardSettings::isSupportedKeyId(*keyId)) profile.*row.field = *keyId;
  }
  // Can also come from a partial profile: if only "up" is stored, with the down arrow's id, it
  // clashes with the default for down. All four keys are then reset, but the enabled flag
  // survives.
  if (profile.hasDuplicateKeys()) {
    PtzKeyboardProfile keys;
    keys.enabled = profile.enabled;
    return keys;
  }
  return profile;
}

bool PtzKeyboardSettings::hasDeviceProfile(const std::string& deviceId) const {
  return !deviceId.empty() && box_ != nullptr && box_->contains(kDevicePrefix + deviceId);
}

std::optional<PtzKeyboardProfile> PtzKeyboardSettings::deviceProfile(const std::string& deviceId) const {
  // This test also covers a null box and an empty id, so box_ can be used below. An entry that
  // exists but is unreadable gives the defaults, not the global profile.
  if (!hasDeviceProfile(deviceId)) return std::nullopt;
  return PtzKeyboardProfile::fromStoredText(box_->getString(kDevicePrefix + deviceId).value_or(std::string()));
}

PtzKeyboardProfile PtzKeyboardSettings::globalProfile() const {
  if (box_ == nullptr || !box_->contains(kGlobalKey)) return PtzKeyboardProfile::defaults();
  return PtzKeyboardProfile::fromStoredText(box_->getString(kGlobalKey).value_or(std::string()));
}

PtzKeyboardProfile PtzKeyboardSettings::resolve(const std::string& deviceId) const {
  return deviceProfile(deviceId).value_or(globalProfile());
}

bool PtzKeyboardSettings::save(const std::string& deviceId, const PtzKeyboardProfile& profile,
                               PtzKeyboardConfigScope scope) {
  if (box_ == nullptr) return false;
  const std::string text = profile.toStoredText();
  // Device scope without an id falls through to the global save.
  if (scope == PtzKeyboardConfigScope::device && !deviceId.empty()) {
    return box_->set(kDevicePrefix + deviceId, core::KvValue(text));
  }
  std::vector<core::KvStore::Change> changes{{kGlobalKey, core::KvValue(text)}};
  // Without this deletion, resolve would keep returning the device's old profile instead of the
  // one just saved. Both changes go in one setMany call.
  if (!deviceId.empty()) changes.emplace_back(kDevicePrefix + deviceId, std::nullopt);
  return box_->setMany(changes);
}

bool PtzKeyboardSettings::isSupportedKeyId(int64_t keyId) { return ptzQtKeyOf(keyId).has_value(); }

bool PtzKeyboardSettings::isSupportedKey(int qtKey) { return ptzLogicalKeyIdOf(qtKey).has_value(); }

std::string PtzKeyboardSettings::keyLabel(int64_t keyId) {
  switch (keyId) {
    case kPtzKeyArrowUp: return "↑";
    case kPtzKeyArrowDown: return "↓";
    case kPtzKeyArrowLeft: return "←";
    case kPtzKeyArrowRight: return "→";
    default: break;
  }
  // The arrows have returned above, so only letters are left: 0x77 - 0x61 = 22, and 'A' + 22 is
  // 'W'.
  if (isSupportedKeyId(keyId)) return std::string(1, static_cast<char>('A' + (keyId - 0x61)));
  return "?";
}

}  // namespace services
