// One recording file of a memory-card listing, read from a listing reply, and the
// check of card file names before they go into command texts and cache paths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "device/records/record_time.h"
#include "device/records/record_timeline.h"
#include "device/reply_map.h"

namespace device {

// The longest card file name taken from a device.
inline constexpr size_t kMaxCardNameLength = 128;
// The shortest: fourteen digits of the start time.
inline constexpr size_t kMinCardNameLength = 14;

// A name of letters, digits, "_", "-" and "." only, without "..", of 1 to
// kMaxCardNameLength characters.
bool isSafeCardName(std::string_view name);

struct RecordFile {
  std::string record_name;
  int record_alarm = 0;          // type number from the name
  int64_t record_size = 0;       // bytes, as the device reports them
  int64_t record_cache_size = 0; // bytes already held in the local cache
  CivilTime record_time;         // start time from the name (else the time of parsing), local clock
  bool record_head = false;
  std::optional<RecordTimeLineFile> lineFile;  // the day-index entry of the same name
  int startTime = -1;
  int endTime = -1;
  int recordEvent = -1;  // event number of a live recording (type 21)

  // Equal when the names are.
  bool operator==(const RecordFile& other) const { return record_name == other.record_name; }
  std::string toString() const;

  // File `index` of a listing reply: the paged keys ("record_name0[i]",
  // "record_size0[i]") or, for a date-directory listing, "record_name[i]" and
  // "record_size[i]"; "record_event[i]" for a live recording. A failure ("format")
  // names the value that cannot be read: a missing name or one shorter than fourteen
  // characters, a size or event number that is not a whole number. `parsedAt` (the
  // local time now) is the start time of a name whose digits do not read.
  static core::Result<RecordFile> fromData(int index, bool head, const ReplyMap& reply, bool isTypeSearch,
                                           const CivilTime& parsedAt);
};

}  // namespace device
