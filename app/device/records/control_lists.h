// The lists of control replies a camera writes as counted, numbered statements: the
// networks of a Wi-Fi scan ("ap_number", "ap_ssid[i]", ...) and a pet feeder's
// do-not-disturb periods ("dnd_num", "dndI_days", "dndI_status"). A count the reply
// cannot hold is cut to the reply's size, and a list to what a device can report: a
// camera's scan lists a few dozen networks and a feeder keeps a handful of periods, so
// a reply claiming more keeps the first of them (logged), never a list as long as a
// reply of megabytes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device/reply_map.h"

namespace device {

// One network of a scan, as the camera wrote it.
struct WiFiInfo {
  std::optional<std::string> ssid;
  std::optional<std::string> mac;
  std::optional<std::string> security;  // sent back as "authtype"
  std::optional<std::string> dbm0;
  std::optional<std::string> dbm1;
  std::optional<std::string> mode;
  std::optional<std::string> channel;  // sent back as "channel"

  // "ssid:… mac:… security:… mode:… channel:… dbm0:… dbm1:…" for log lines.
  std::string toString() const;
};

// One do-not-disturb period: "id", "days" and "status", all texts.
struct FeederDndPlan {
  std::string id;
  std::string days;
  std::string status;
  bool operator==(const FeederDndPlan&) const = default;
};

// The most networks a scan list keeps, and the most do-not-disturb periods.
inline constexpr int kMaxScannedNetworks = 128;
inline constexpr int kMaxFeederDndPlans = 16;

// The scan reply as a list of at most kMaxScannedNetworks; none when "result" is not
// "0". A camera that sees no network gives one entry whose dbm0 is "-1".
std::optional<std::vector<WiFiInfo>> networksOf(const ReplyMap& map);

// The feeder's periods (numbers 0 to kMaxFeederDndPlans - 1); a numbered period with
// neither days nor status is skipped.
std::vector<FeederDndPlan> dndPlansOf(const ReplyMap& map);

}  // namespace device
