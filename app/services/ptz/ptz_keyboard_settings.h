// The PTZ key bindings: one profile for all devices ("PtzKeyboardProfileGlobal") and
// optional profiles per device ("PtzKeyboardProfileDevice_" + id) in the settings box,
// each stored as the JSON text of {"enabled": bool, "up", "down", "left", "right": key id}.
// A stored profile is read leniently: anything unreadable falls back to the defaults
// (enabled, the four arrows) field by field, and two equal keys give the default keys.
// A key stored as a number with a fraction (119.0) is read as that number's integer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace core {
class KvStore;
}

namespace services {

enum class PtzKeyboardConfigScope { global, device };
enum class PtzKeyboardAction { up, down, left, right };

struct PtzKeyboardProfile {
  bool enabled = true;
  int64_t upKeyId;
  int64_t downKeyId;
  int64_t leftKeyId;
  int64_t rightKeyId;

  PtzKeyboardProfile();
  static PtzKeyboardProfile defaults() { return {}; }

  // A copy with `enabled` replaced when given, and the key of `action` when both
  // `action` and `keyId` are given.
  PtzKeyboardProfile copyWith(std::optional<PtzKeyboardAction> action = std::nullopt,
                              std::optional<bool> enabled = std::nullopt,
                              std::optional<int64_t> keyId = std::nullopt) const;
  // The first of up, down, left, right bound to the key; none when none is.
  std::optional<PtzKeyboardAction> actionForKeyId(int64_t keyId) const;
  bool hasDuplicateKeys() const;
  int64_t keyIdOf(PtzKeyboardAction action) const;

  // The stored form, and the lenient read of it.
  std::string toStoredText() const;
  static PtzKeyboardProfile fromStoredText(const std::string& text);

  bool operator==(const PtzKeyboardProfile&) const = default;
};

class PtzKeyboardSettings {
 public:
  static constexpr const char* kGlobalKey = "PtzKeyboardProfileGlobal";
  static constexpr const char* kDevicePrefix = "PtzKeyboardProfileDevice_";

  // `settingsBox` null: the box is not open (defaults, nothing stored).
  explicit PtzKeyboardSettings(core::KvStore* settingsBox) : box_(settingsBox) {}

  bool hasDeviceProfile(const std::string& deviceId) const;
  std::optional<PtzKeyboardProfile> deviceProfile(const std::string& deviceId) const;
  PtzKeyboardProfile globalProfile() const;
  // The device's own profile, else the global one.
  PtzKeyboardProfile resolve(const std::string& deviceId) const;
  // Scope `device` with an id: the device's own profile. Otherwise the global one,
  // and a device's own profile is deleted. False when the box is not open or the
  // write did not reach the disk.
  [[nodiscard]] bool save(const std::string& deviceId, const PtzKeyboardProfile& profile,
                          PtzKeyboardConfigScope scope);

  // One of the 26 letters or the four arrows: a stored key id, or a Qt key (`Qt::Key`).
  static bool isSupportedKeyId(int64_t keyId);
  static bool isSupportedKey(int qtKey);
  // "↑", "↓", "←", "→", the upper-case letter, else "?".
  static std::string keyLabel(int64_t keyId);

 private:
  core::KvStore* box_;
};

}  // namespace services
