// The add flow's fixed answers as data: what each classic-add result writes to the log
// and the result lists, why a connect failed, the cloud binding's messages, the masked
// holder name and the free default camera name.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/providers/device/add_device_rules.h"
#include "model/view_model/device_enums.h"

namespace pages::app_add_device {

// `text` without the blanks at its ends.
std::string trimmedText(const std::string& text);
// The translation of `key` as UTF-8, as the add log keeps its lines.
std::string trText(const char* key);

// One classic-add result: its log line and result entry (translation keys), whether
// it counts as a success, and whether the bind-success notice goes to the camera.
struct ClassicAddOutcome {
  const char* logKey;
  const char* entryKey;
  bool success;
  bool sendNotice;
};
// The row of `state`; hasUserError's texts are built by holderFailure.
const ClassicAddOutcome& classicAddOutcome(model::AddDeviceState state);

// The reason shown for a failed connect ("" for none and the states still under way).
std::string connectStatusToString(std::optional<model::DeviceConnectState> state);

// The cloud binding's failure text of `code`, as the add-code binding (`forAddCode`)
// or the wired binding shows it.
std::string cloudBindMessage(std::optional<int64_t> code, bool forAddCode);
// The add-code binding's codes that send the add on to the classic way.
bool fallsBackToClassicAdd(std::optional<int64_t> code);

// An 11-digit holder with its digits 4 to 7 as "****"; any other text unchanged.
std::string maskedHolder(const std::string& holder);
// The log line and the result entry of a device another user holds.
std::string holderFailureLine(const std::optional<std::string>& holder);
std::string holderFailureEntry(const std::optional<std::string>& holder);

// "网络摄像机" and the lowest two-digit number no name in `taken` has (99 when all are).
std::string freeCameraName(const std::set<std::string>& taken);

// One account device as the recorder name counts it: its type and name.
struct ListedDevice {
  std::string type;
  std::string name;
};
// "NVR 录像机" and two digits: one more than the account's recorders, and one more
// for every device already named the first candidate.
std::string freeRecorderName(const std::vector<ListedDevice>& devices);

// The direct recorder add's message of a result text ("" for any text not listed),
// and whether the result ends the binding poll.
std::string recorderResultMessage(const std::string& result);
bool endsRecorderPoll(const std::string& result);

}  // namespace pages::app_add_device
