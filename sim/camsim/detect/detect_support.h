// What the detection families share: the capability flags of the fixture that decide
// whether a device knows a cmd, and reading request values.
#pragma once

#include <optional>
#include <string>

#include "trans_cmd_registry.h"

namespace camsim::detect {

// A status value of the device, none when it has none.
std::optional<std::string> statusValue(const Device& device, const std::string& name);
// A params value of the device, none when it has none.
std::optional<std::string> paramValue(const Device& device, const std::string& name);
// A setting of the "detect" object under families."trans_cmd_string.cgi" as a whole
// number (`fallback` when absent).
int detectSetting(const FamilyContext& ctx, const std::string& name, int fallback);
std::string detectSettingText(const FamilyContext& ctx, const std::string& name);

// A whole number of at most 11 characters (a plan word fits), kept as text.
bool isWholeNumber(const std::string& text);
// The text as an int; none when it is not a whole number or does not fit.
std::optional<int> smallNumber(const std::string& text);

// Refuses the request ("result=-1", true) when the device's capability flag for the
// cmd says it does not know it:
//   2127 support_humanDetect "1"; 2135 support_voiceTypedef "1";
//   2400 support_mode_AiDetect present; 2206 support_fire_smoke above 0.
bool refuseUnsupported(const FamilyContext& ctx, const std::string& cmd, TransCmdAnswer& answer);

// Wraps a handler so that it first refuses an unsupported device.
TransCmdHandler gated(std::string cmd, TransCmdHandler handler);

// Stores every listed request value that is present; false (and nothing stored, the
// answer "-1") when one of them is not a whole number.
bool storeNumbers(FamilyContext& ctx, const Request& request, const std::vector<std::string>& names,
                  TransCmdAnswer& answer, const std::string& scope = {});

}  // namespace camsim::detect
