// The refresh request (refreshDataReq) built from the user's version counters, and
// the counter names of the reply categories. Counters live under uid + "_" + name
// (ConfigManager; 1 when absent).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model::push {

struct RefreshRequest {
  std::vector<uint8_t> bytes;
  std::string text;  // the message's readable text, for the log
};

// Reads the counters in the order the cloud expects and encodes the request; on the
// test broker the device list asks from version 4.
RefreshRequest buildRefreshRequest(const std::string& uid, int appType, bool testBroker);

// The counter a reply category writes ("ota" -> "ota_version_mqtt"); none for a
// category without one.
std::optional<std::string_view> counterOfCategory(std::string_view name);

}  // namespace model::push
