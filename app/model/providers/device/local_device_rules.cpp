/*
 * Derives a device's model code, identity and default settings from its text record and codes,
 * using pure functions that keep no state.
 */
#include "model/providers/device/local_device_rules.h"

#include <algorithm>

namespace model::local_device {

namespace local_device_rules_impl {

// The pointer refers into the record and is valid only while that record lives unchanged.
const std::string* valueOf(const std::map<std::string, std::string>& record, const char* key) {
  const auto found = record.find(key);
  return found == record.end() ? nullptr : &found->second;
}

}  // namespace local_device_rules_impl

using namespace local_device_rules_impl;

std::string modelCodeOf(const std::map<std::string, std::string>& record) {
  const std::string* version = valueOf(record, "sys_ver");
  // The mere presence of "haveDoorBell" is enough, whatever its value.
  const bool doorbell = (version && version->find(kDoorbellFirmware) != std::string::npos) ||
                        valueOf(record, "haveDoorBell") != nullptr;
  return doorbell ? "ZLM7" : "QRT3";
}

bool looksEncrypted(const std::string& password, const std::string& factoryPassword) {
  // Sixteen characters or fewer never count as encrypted.
  if (password.empty() || password == factoryPassword || password.size() <= 16) return false;
  const bool digitsOnly = std::all_of(password.begin(), password.end(), [](char c) { return c >= '0' && c <= '9'; });
  // The bounds are exclusive: b to y rule encryption out, a and z do not.
  const bool innerLowerCase = std::any_of(password.begin(), password.end(), [](char c) { return c > 'a' && c < 'z'; });
  return !digitsOnly && !innerLowerCase;
}

bool defaultAutoWakeup(const std::string& modelCode) {
  // A code not listed here gets true.
  return modelCode != "QRT3" && modelCode != "QRT8" && modelCode != "ZLM7";
}

bool isRecordOf(const std::map<std::string, std::string>& record, std::string_view deviceId) {
  const std::string* real = valueOf(record, "realdeviceid");
  const std::string* p2p = valueOf(record, "deviceid");
  // Either id is enough, and a missing one simply does not match.
  return (real && *real == deviceId) || (p2p && *p2p == deviceId);
}

}  // namespace model::local_device
