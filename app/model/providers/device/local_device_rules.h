// The fixed parts of local access-point entries: the model code a local record makes,
// whether a stored password is in its encrypted form, which "LocalDevice" texts are a
// device's own, and the default auto-wake-up flag of a model.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace model::local_device {

// The firmware version text of the access-point doorbells.
inline constexpr std::string_view kDoorbellFirmware = "29.724.518";
// The add mode of local entries.
inline constexpr const char* kLocalMode = "18";
// The connect type of local entries.
inline constexpr int kLocalConnectType = 63;

// "ZLM7" for a record whose "sys_ver" holds the doorbell firmware or that has
// "haveDoorBell", else "QRT3".
std::string modelCodeOf(const std::map<std::string, std::string>& record);
// A stored password that is not empty, not the factory one, longer than 16
// characters, not only digits and without a letter strictly between "a" and "z".
bool looksEncrypted(const std::string& password, const std::string& factoryPassword);
// Without a stored flag: false for the models that sleep by default ("QRT3", "QRT8",
// "ZLM7"), true for any other.
bool defaultAutoWakeup(const std::string& modelCode);
// Whether a parsed record is the device's: its "realdeviceid" or "deviceid" equals the id.
bool isRecordOf(const std::map<std::string, std::string>& record, std::string_view deviceId);

}  // namespace model::local_device
