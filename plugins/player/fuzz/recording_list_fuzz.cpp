// Fuzz target: the recording-list reader. The bytes become up to four recordings read
// as one list: byte 0 the count (1..4), byte 1 which recordings cannot be opened (high
// nibble) or end with a failed transfer (low nibble), then a 16-bit length for every
// recording but the last, then their bytes. The reader must hand out whole records,
// start each recording at a key frame, never move a recording's frames before the
// end of the recordings read before it, and end broken exactly when a recording failed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz_target.h"
#include "p2p/recording_list_reader.h"

namespace {

class MemoryEntry : public media::ListEntry {
 public:
  MemoryEntry(const uint8_t* data, size_t size, bool fails) : bytes_(data, size), size_(size), fails_(fails) {}
  media::ByteSource& bytes() override { return bytes_; }
  std::optional<uint64_t> size() const override { return size_; }
  bool failed() const override { return fails_; }

 private:
  media::MemoryByteSource bytes_;
  uint64_t size_;
  bool fails_;
};

struct Piece {
  const uint8_t* data;
  size_t size;
};

}  // namespace

int recording_list_fuzz_input(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t count = 1 + data[0] % 4;
  const uint8_t unopenable = data[1] >> 4;
  const uint8_t failing = data[1] & 0x0F;
  size_t at = 2;
  std::vector<size_t> lengths;
  for (size_t i = 0; i + 1 < count; ++i) {
    if (at + 2 > size) return 0;
    lengths.push_back(static_cast<size_t>(data[at]) | static_cast<size_t>(data[at + 1]) << 8);
    at += 2;
  }
  std::vector<Piece> pieces;
  for (size_t i = 0; i < count; ++i) {
    const size_t length = i + 1 < count ? std::min(lengths[i], size - at) : size - at;
    pieces.push_back({data + at, length});
    at += length;
  }

  size_t opened = 0;
  media::RecordingListReader reader(
      count,
      [&](size_t index) -> std::unique_ptr<media::ListEntry> {
        if (index != opened++ || index >= count) std::abort();  // in order, each once
        if (unopenable & (1u << index)) return nullptr;
        return std::make_unique<MemoryEntry>(pieces[index].data, pieces[index].size, (failing >> index) & 1u);
      },
      [] { return uint64_t{1700000000000}; });

  size_t entry = 0;
  bool keyExpected = true;
  uint64_t earlierEnd = 0;  // end of the frames of the recordings before `entry`
  uint64_t lineEnd = 0;
  uint64_t wire = 0;
  int32_t progress = 0;
  media::RecordingListReader::Result result;
  media::UnitRecord record;
  while ((result = reader.Next(record)) == media::RecordingListReader::Result::kRecord) {
    const app_source_frame& frame = record.frame;
    if (reader.current() != entry) {
      if (reader.current() < entry) std::abort();
      entry = reader.current();
      earlierEnd = lineEnd;
      keyExpected = true;
    }
    if (keyExpected && !media::IsKeyFrameType(frame.head.type)) std::abort();
    keyExpected = false;
    if (frame.payload.size() != frame.head.length || record.payloadOffset) std::abort();
    if (frame.head.timeMode != media::kTimeModePlayMs || frame.head.startCode != media::kFrameStartCode) std::abort();
    if (frame.head.time < earlierEnd) std::abort();
    lineEnd = std::min<uint64_t>(std::max<uint64_t>(lineEnd, uint64_t{frame.head.time} + frame.head.milliseconds),
                                 UINT32_MAX);
    wire += record.wireBytes;
    if (reader.Progress() < progress || reader.Progress() > 100) std::abort();
    progress = reader.Progress();
  }
  if (wire > size) std::abort();
  // Broken exactly at the first recording that could not be opened or failed.
  size_t firstBad = count;
  for (size_t i = 0; i < count; ++i) {
    if (((unopenable | failing) >> i) & 1u) {
      firstBad = i;
      break;
    }
  }
  const bool broken = result == media::RecordingListReader::Result::kBroken;
  if (broken != (firstBad < count)) std::abort();
  if (opened != std::min(count, firstBad + 1)) std::abort();
  if (!broken && reader.Progress() != 100) std::abort();
  if (reader.Next(record) != result) std::abort();  // stays ended
  return 0;
}

FuzzSmokePlan recordingListSmokePlan();
CORVANE_FUZZ_TARGET(recording_list_fuzz, recordingListSmokePlan())
