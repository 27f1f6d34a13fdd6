// The request shape of the plan, alarm and AI detection families: a
// "trans_cmd_string.cgi" text built with the CGI builder, written through the
// session's gate and matched by "cmd=N;" and "command=M;" (and, for some requests, a
// third part) in a 0x60D1 reply; and the ways these families read reply values.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "device/cgi_builder.h"
#include "device/p2p_device/command_condition.h"
#include "device/reply_map.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class CameraDevice;

namespace detect {

// cmd 2017 carries every timed plan: read with command 11 and the plan's type; the
// AI rule plans carry "mark=1".
inline constexpr int kPlanCmd = 2017;
inline constexpr int kPlanRead = 11;
inline constexpr int kAiPlanMark = 1;
inline constexpr size_t kPlanSlots = 21;
// cmd 2126 carries human framing, zoom and the human-detection sensitivity.
inline constexpr int kHumanCmd = 2126;

// "trans_cmd_string.cgi?cmd=N&command=M&", ready for further values.
CgiBuilder transCmd(int cmd, int command);

// A 0x60D1 reply whose text holds "cmd=N;", "command=M;" and, when given, `extra`.
ReplyFilter transReply(int cmd, int command, std::string extra = {});

// Writes the text (none: refused, nothing written) with `wait` as both the write
// time-out and the reply wait; the reply's map, or none.
QCoro::Task<std::optional<ReplyMap>> request(CameraDevice& device, std::optional<std::string> text,
                                             ReplyFilter filter,
                                             std::chrono::seconds wait = std::chrono::seconds(5));

// Whether "result" is "0".
bool resultZero(const ReplyMap& map);
// A write's success: "status" is "0", or else "result" is "0".
bool statusOrResultZero(const ReplyMap& map);
// A reply value as a whole number: a missing value counts as "0", one that is not a
// whole number gives 0 (and is logged under `record`).
int numberOrZero(const ReplyMap& map, std::string_view name, std::string_view record);
// A reply value as a whole number when the reply carries it; none when absent or not
// a whole number (`bad` set when present but unreadable).
std::optional<int> carriedNumber(const ReplyMap& map, std::string_view name, bool* bad = nullptr);

// Drops the "&" the builder ends a text with (settings whose value ends the text).
std::optional<std::string> withoutTrailingAmp(std::optional<std::string> text);

}  // namespace detect
}  // namespace device
