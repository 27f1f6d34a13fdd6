// The timeline part of an alarm message that stands for a cloud recording (AOV or
// unified cloud): created empty and filled field by field by whoever makes the message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/records/channel_times.h"

namespace model {

// The recording keys and per-channel milliseconds (recordNameKey, …) come from ChannelTimes.
class AovTimeLineModel : public ChannelTimes {
 public:
  std::string recordName;   // the start as a local date-time text
  int64_t recordTime = 0;   // start, seconds since the epoch
  int64_t recordAlarm = 0;  // 13 for cloud recording entries
  int64_t startTime = 0;    // seconds since the epoch
  int64_t endTime = 0;      // seconds since the epoch
  int64_t recordDuration = 0;
  int64_t frameInterval = 0;
  std::optional<int64_t> cycle;
  std::optional<std::string> channel, channel1, channel2, channel3;

  // "recordName:… recordTime:… recordAlarm:… recordStart:… recordEnd:… recordDuration:…
  // frameInterval:… recordNameKey:…" (none as "null").
  std::string toString() const;
};

}  // namespace model
