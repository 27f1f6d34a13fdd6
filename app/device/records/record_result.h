// The card-recording settings of a camera as "get_record.cgi" reports them. Every
// field is the reply's text or absent; the stream encoder settings the same reply
// carries stay in sourceData only.
#pragma once

#include <optional>
#include <string>

#include "device/command_result.h"
#include "device/reply_map.h"

namespace device {

struct RecordResult {
  std::optional<std::string> result;             // "0": the request succeeded
  std::optional<std::string> record_audio;       // "1": recordings include sound
  std::optional<std::string> record_timer;       // sent back unchanged by the schedule write
  std::optional<std::string> record_time_enable; // "1": all-day recording
  std::optional<std::string> sdtotal;            // card capacity, MB
  std::optional<std::string> sdfree;             // free space, MB
  // "1"/"2" usable, "3" file-system error, "4" formatting, "5" not mounted, else no card
  std::optional<std::string> record_sd_status;
  std::optional<std::string> record_smart_mode;  // "1": smart recording mode
  std::optional<ReplyMap> sourceData;

  // Fills the record from a reply that came (nothing for one that did not).
  void form(const CommandResult& reply);
  std::string toString() const;
};

}  // namespace device
