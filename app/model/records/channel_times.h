// The recording keys and per-channel start and end (milliseconds since the epoch) of a
// cloud recording: channel 0 and the sensors 1 to 3 of multi-sensor devices. Shared by
// recording groups, their segments and message timelines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace model {

struct ChannelTimes {
  std::optional<int64_t> startMilliseconds, endMilliseconds;
  std::optional<int64_t> startSubMilliseconds, endSubMilliseconds;
  std::optional<int64_t> startSub2Milliseconds, endSub2Milliseconds;
  std::optional<int64_t> startSub3Milliseconds, endSub3Milliseconds;
  std::optional<std::string> recordNameKey, recordSubNameKey, recordSub2NameKey, recordSub3NameKey;

  ChannelTimes& channelTimes() { return *this; }
  const ChannelTimes& channelTimes() const { return *this; }
};

}  // namespace model
