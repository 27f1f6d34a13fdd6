// Reading an NVR's heartbeat (the "heart" map of its keep-alive reply): its own
// network and, per channel index, the channel's add state and network. The text comes
// from the device; nothing here trusts its shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace widgets::nvr_heartbeat {

// An int as it is, another number truncated, a decimal text parsed; else none.
std::optional<int64_t> readInt(const nlohmann::json& value);

struct ChannelNetwork {
  std::optional<int64_t> netType;  // 0 wired, 1 Wi-Fi, 2 mobile data
  std::optional<int64_t> signal;
};

struct ChannelBeat {
  std::optional<int64_t> addState;  // 1 on line, 2 off line, 3 asleep
  ChannelNetwork network;
};

struct NvrBeat {
  std::optional<int64_t> signal;
  std::optional<int64_t> netType;
  std::optional<std::string> wifiName;
  std::optional<int64_t> timezone;
};

struct Heartbeat {
  NvrBeat nvr;
  bool hasChannels = false;  // "chninfo" present and not empty
  // Channel index → its map's reading, for the indexes below the count asked for.
  std::map<size_t, ChannelBeat> channels;
};

ChannelNetwork readChannelNetwork(const nlohmann::json& channel);
NvrBeat readNvrBeat(const nlohmann::json& heart);

// None when the text is no JSON object (or nests too deep) or its "chninfo" is present
// but not a map. Channels are looked up under the decimal text of each index below
// `channelCount`; an entry that is not a map is left out.
std::optional<Heartbeat> readHeartbeat(std::string_view text, size_t channelCount);

}  // namespace widgets::nvr_heartbeat
