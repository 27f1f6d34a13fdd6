// Reading the JSON replies of an NVR: whether a reply is the one a command waits for,
// the heart reply, and the device information with its capability flags. Outside
// bytes throughout: depth is checked before parsing, and nothing here throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json_util.h"

namespace device {

using core::json::OrderedJson;

inline constexpr int kNvrReplyMaxDepth = 64;

// The text as a JSON object, or none (not JSON, nested too deep, not an object).
std::optional<OrderedJson> parseNvrObject(std::string_view text);

// Whether the text is a JSON object holding `key`.
bool nvrReplyHolds(std::string_view text, std::string_view key);

// The member `key` of an object when it is there and not null.
const OrderedJson* nvrMember(const OrderedJson& object, std::string_view key);

// The text form of a value: a string as it is, a number in decimal, anything else as
// compact JSON; none for null.
std::optional<std::string> nvrTextOf(const OrderedJson& value);

// A whole number, or a text holding exactly one in decimal; none for anything else.
std::optional<int64_t> nvrWholeNumber(const OrderedJson& value);

// At most 160 characters of a text for a log line, "..." added when cut.
std::string nvrLogExcerpt(std::string_view text);

struct HeartReading {
  // The "heart" object, its "timezone" rewritten as an NVR zone code when usable.
  std::optional<OrderedJson> heart;
  std::optional<int> zoneCode;
  // Why the text was ignored, for the log ("ignore non-json response: ..."); empty
  // when it was read or was empty.
  std::string ignored;
};

// A heart reply's text (decoded as UTF-8).
HeartReading readHeartReply(std::string_view text);

// The NVR's device information, as the "devinfo" reply sets it.
struct NvrDevInfo {
  std::optional<std::string> hardVersion;
  std::optional<std::string> softVersion;
  std::optional<std::string> devType;
  bool isNvrSupportUiBase = false;
  bool isNvrSupportRelay = false;
  bool isNvrSupportFormat = false;
  bool isNvrSupportRecmode = false;
  bool isNvrSupportApLink = false;
  bool isNvrSupportWifi = false;
  bool isNvrSupportMic = true;
  bool isNvrSupportComm = false;
  bool isNvrSupportChnPush = false;
  bool isNvrSupportMobile = false;
  bool isNvrSupportNewPb = false;
  bool isNvrSupportTimeSet = false;
  bool isNvrSupportApLink5G = false;
  std::string vsim = "0";
  std::string iccid;
  std::string imei;
  std::string operator_;  // "mobile_operator"
  std::optional<int64_t> signal;
};

// Fills `info` from a "devinfo" object. A flag is true only for the number 1 (an
// absent "support_mic" counts as 1). A value of the wrong type leaves only its own
// field as it was; the names of such fields are returned for the log.
std::string readNvrDevInfo(const OrderedJson& devinfo, NvrDevInfo& info);

}  // namespace device
