// One day's binary timeline index of a memory card and its records: the read cursor,
// the files with their frame entries, and a download playlist entry.
//
// The index is a stream of records, little-endian and unsigned; the low two bits of a
// record's first byte give its kind. A file is a head (kind 0: type in bits 2-7,
// start time u32, entry count u16, frame interval u8), as many entry positions as the
// head counts (kind 1: time u32, frame number u16, group size u8; any other byte is a
// one-byte position without a frame), and a tail (kind 2: end time u32, frame count
// u16, one byte unread). Times are the device's wall clock read as UTC.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace device {

// A read cursor: `bytes` views `data` from the position the parse begins; `offset`
// counts the bytes of the view consumed so far. The bytes must outlive the cursor.
struct RecordTimeLineData {
  RecordTimeLineData(std::span<const uint8_t> data, size_t start);

  std::span<const uint8_t> data;
  std::span<const uint8_t> bytes;
  size_t offset = 0;
};

struct RecordTimeLineFrame {
  int64_t timestamp = 0;  // seconds, the device's clock read as UTC
  int frame_no = -1;
  int frame_gop = -1;
  std::string toString() const;
};

struct RecordTimeLineFile {
  std::string record_name;
  int64_t record_time = -1;  // start seconds as the head stores them
  int record_alarm = -1;     // type number of the head
  std::optional<int64_t> record_start;  // time of the first frame entry
  int64_t record_end = 0;               // time of the tail
  int64_t record_duration = -1;
  int frame_len = -1;       // the head's count, replaced by the tail's frame count
  int frame_interval = -1;  // seconds one group spans; 3 once any group holds 45 frames
  std::vector<RecordTimeLineFrame> frames;

  bool operator==(const RecordTimeLineFile& other) const { return record_name == other.record_name; }
  std::string toString() const;

  // One file from the cursor's view, or none. The cursor's offset tells how many
  // bytes were consumed, also when the parse failed (0 when not even the head's start
  // time could be read). Never throws.
  static std::optional<RecordTimeLineFile> fromData(RecordTimeLineData& data);
};

// One entry of a timeline download playlist.
struct RecordTimeLineDown {
  std::string name;  // the timeline file's record_name
  int start = 0;     // first frame number
  int end = 0;       // last frame number (the file's frame_len)
  // {"f": name, "s": start, "e": end}, in this order.
  nlohmann::ordered_json getData() const;
  std::string toString() const;
};

// A position of the day scan that gave no file: its cursor position.
using DayIndexFailure = std::function<void(const std::string& day, size_t position)>;

// Scans a day's index bytes into its files: a position that gives no file is reported
// and skipped by the bytes its parse consumed; a parse that consumed nothing ends the
// scan.
std::vector<RecordTimeLineFile> scanDayIndex(std::span<const uint8_t> bytes, const std::string& day,
                                             const DayIndexFailure& onFailure = nullptr);

}  // namespace device
