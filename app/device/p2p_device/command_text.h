// The texts around one command: the NVR channel marker at the end of a request,
// the NVR channel envelope of requests and replies, and the log form of a request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace device {

struct ChannelMarker {
  std::string command;          // the text before the marker (the whole text without one)
  std::optional<int> channel;   // none: the text names no channel
};

// A request addresses an NVR channel when it ends in "#" and a decimal channel
// number. Any other "#" is part of the command (a "#" inside a value is data).
// None when the number is too large for a channel.
std::optional<ChannelMarker> splitChannelMarker(std::string_view text);

// {"ipc_trans":{"chn":<channel>,"data":"<command>"}}, without spaces.
std::string wrapForChannel(std::string_view command, int channel);

struct ChannelReply {
  int cmd = 0;
  std::vector<uint8_t> data;
  int channel = -1;
};

// A reply with id 0 whose text is a JSON object with "ipc_trans" gives that
// member's "cmd", "chn" and "data", taken in this order until one is missing or of
// another type. Anything else comes back unchanged with channel -1.
ChannelReply unwrapChannelReply(int cmd, const std::vector<uint8_t>& data);

// The text as a log line may show it: the values of password, key, token and
// authentication parameters (name=value and JSON "name":"value") masked.
std::string redactForLog(std::string_view text);

}  // namespace device
