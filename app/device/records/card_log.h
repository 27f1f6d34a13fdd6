// The log lines of the card listings and the day index (apart, so that the fuzz
// targets run without the app logger). Names from the device are shown shortened and
// with control characters replaced.
#pragma once

#include <string>
#include <string_view>

namespace device {

inline constexpr std::string_view kTfFileErrorTag = "TF FILE ERROR";
inline constexpr std::string_view kTfLineErrorTag = "TF LINE ERROR";
inline constexpr std::string_view kCardApiTag = "API";

// A file-level line.
void logCardLine(std::string_view tag, const std::string& message);
// A device text fit for a log line: at most 80 characters, control bytes as "?".
std::string shownDeviceText(std::string_view text);

}  // namespace device
