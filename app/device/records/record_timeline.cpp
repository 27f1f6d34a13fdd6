#include "device/records/record_timeline.h"

#include <nlohmann/json.hpp>

#include "device/records/record_time.h"
#include "device/records/record_types.h"

namespace device {
namespace {

constexpr int kKindHead = 0;
constexpr int kKindFrame = 1;
constexpr int kKindTail = 2;
constexpr int kLongGroup = 45;
constexpr int kLongGroupInterval = 3;

int kindOf(uint8_t byte) { return byte & 0x3; }

// Little-endian reads that fail beyond the end of the view.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool has(size_t at, size_t width) const { return at <= bytes_.size() && width <= bytes_.size() - at; }
  uint8_t u8(size_t at) const { return bytes_[at]; }
  uint16_t u16(size_t at) const { return static_cast<uint16_t>(bytes_[at] | bytes_[at + 1] << 8); }
  uint32_t u32(size_t at) const {
    return static_cast<uint32_t>(bytes_[at]) | static_cast<uint32_t>(bytes_[at + 1]) << 8 |
           static_cast<uint32_t>(bytes_[at + 2]) << 16 | static_cast<uint32_t>(bytes_[at + 3]) << 24;
  }

 private:
  std::span<const uint8_t> bytes_;
};

}  // namespace

RecordTimeLineData::RecordTimeLineData(std::span<const uint8_t> all, size_t start)
    : data(all), bytes(all.subspan(std::min(start, all.size()))) {}

std::optional<RecordTimeLineFile> RecordTimeLineFile::fromData(RecordTimeLineData& cursor) {
  const Reader in(cursor.bytes);
  size_t& consumed = cursor.offset;
  consumed = 0;
  if (!in.has(0, 1)) return std::nullopt;
  const uint8_t head = in.u8(0);
  if (kindOf(head) != kKindHead) {
    consumed = 1;
    return std::nullopt;
  }
  RecordTimeLineFile file;
  file.record_alarm = head >> 2;
  if (!in.has(1, 4)) return std::nullopt;
  file.record_time = in.u32(1);
  consumed = 5;
  file.record_name = dateTimeString(civilFromUtcSeconds(file.record_time)) + "_" +
                     std::string(recordTypeCode(file.record_alarm)) + ".mp4";
  if (!in.has(5, 2)) return std::nullopt;
  file.frame_len = in.u16(5);
  consumed = 7;
  if (!in.has(7, 1)) return std::nullopt;
  file.frame_interval = in.u8(7);
  consumed = 8;

  size_t p = 8;
  for (int entry = 0; entry < file.frame_len; ++entry) {
    if (!in.has(p, 1)) return std::nullopt;
    const uint8_t kind = static_cast<uint8_t>(kindOf(in.u8(p)));
    consumed = p + 1;
    if (kind != kKindFrame) {
      p += 1;  // a position without a frame
      continue;
    }
    RecordTimeLineFrame frame;
    if (!in.has(p + 1, 4)) return std::nullopt;
    frame.timestamp = in.u32(p + 1);
    consumed = p + 5;
    if (!in.has(p + 5, 2)) return std::nullopt;
    frame.frame_no = in.u16(p + 5);
    consumed = p + 7;
    if (!in.has(p + 7, 1)) return std::nullopt;
    frame.frame_gop = in.u8(p + 7);
    consumed = p + 8;
    if (!file.record_start) file.record_start = frame.timestamp;
    if (frame.frame_gop == kLongGroup) file.frame_interval = kLongGroupInterval;
    file.frames.push_back(frame);
    p += 8;
  }

  if (!in.has(p, 1)) return std::nullopt;
  const int tailKind = kindOf(in.u8(p));
  consumed = p + 1;
  if (tailKind != kKindTail) return std::nullopt;
  if (!in.has(p + 1, 4)) return std::nullopt;
  file.record_end = in.u32(p + 1);
  consumed = p + 5;
  if (!file.record_start) return std::nullopt;  // a file without frames
  file.record_duration = file.record_end - *file.record_start;
  if (!in.has(p + 5, 2)) return std::nullopt;
  file.frame_len = in.u16(p + 5);
  consumed = p + 7;
  if (!in.has(p + 7, 1)) return std::nullopt;
  consumed = p + 8;
  return file;
}

std::vector<RecordTimeLineFile> scanDayIndex(std::span<const uint8_t> bytes, const std::string& day,
                                             const DayIndexFailure& onFailure) {
  std::vector<RecordTimeLineFile> files;
  size_t cursor = 0;
  while (cursor < bytes.size()) {
    RecordTimeLineData view(bytes, cursor);
    auto file = RecordTimeLineFile::fromData(view);
    if (file) {
      files.push_back(std::move(*file));
    } else {
      if (onFailure) onFailure(day, cursor);
      if (view.offset == 0) break;
    }
    cursor += view.offset;
  }
  return files;
}

nlohmann::ordered_json RecordTimeLineDown::getData() const {
  nlohmann::ordered_json entry;
  entry["f"] = name;
  entry["s"] = start;
  entry["e"] = end;
  return entry;
}

std::string RecordTimeLineDown::toString() const {
  return "RecordTimeLineDown{name: " + name + ", start: " + std::to_string(start) + ", end: " + std::to_string(end) +
         "}";
}

std::string RecordTimeLineFrame::toString() const {
  return "RecordTimeLineFrame{timestamp: " + dateTimeString(civilFromUtcSeconds(timestamp)) +
         ", frame_no: " + std::to_string(frame_no) + ", frame_gop: " + std::to_string(frame_gop) + "}";
}

std::string RecordTimeLineFile::toString() const {
  std::string text = "RecordTimeLineFile{record_name: " + record_name + ", record_time: " + std::to_string(record_time) +
                     ", record_alarm: " + std::to_string(record_alarm) + ", record_start: " +
                     (record_start ? dateTimeString(civilFromUtcSeconds(*record_start)) : std::string("null")) +
                     ", record_end: " + dateTimeString(civilFromUtcSeconds(record_end)) +
                     ", record_duration: " + std::to_string(record_duration) +
                     ", frame_len: " + std::to_string(frame_len) +
                     ", frame_interval: " + std::to_string(frame_interval) + ", frames: [";
  for (size_t i = 0; i < frames.size(); ++i) text += (i ? ", " : "") + frames[i].toString();
  return text + "]}";
}

}  // namespace device
