// Fuzz target of the NVR heartbeat reader: any bytes as the heartbeat text. A reading
// holds only channels below the count asked for, and only when "chninfo" has entries.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "widgets/device_list/nvr_heartbeat_reader.h"

std::vector<std::string> nvr_heartbeat_fuzz_seeds() {
  return {
      R"({"timezone":-28800,"nettype":1,"signal":80,"wifiname":"n","chninfo":{"0":{"addstate":1,"nettype":1,"signal":55}}})",
      R"({"nettype":"2","chninfo":{"0":{"addstate":"2"},"1":{"addstate":3.0,"nettype":2},"3":{"addstate":9},"x":{}}})",
      R"({"wifiname":7,"timezone":"x","chninfo":{}})",
      R"({"chninfo":[1,2]})",
  };
}

int nvr_heartbeat_fuzz_input(const uint8_t* data, size_t size) {
  constexpr size_t kChannels = 8;
  const auto beat =
      widgets::nvr_heartbeat::readHeartbeat(std::string_view(reinterpret_cast<const char*>(data), size), kChannels);
  if (!beat) return 0;
  if (!beat->hasChannels && !beat->channels.empty()) std::abort();
  for (const auto& [index, channel] : beat->channels) {
    if (index >= kChannels) std::abort();
    (void)channel;
  }
  return 0;
}

FuzzSmokePlan heartbeatSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(nvr_heartbeat_fuzz, heartbeatSmokePlan(nvr_heartbeat_fuzz_seeds()))
