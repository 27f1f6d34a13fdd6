// Fuzz target: record streams as they come from devices. Arbitrary bytes go
// through the start-code search and head parser, and each record found through the
// frame helpers and the play-time normalisation, read unchecked (live) and checked
// (downloads: a damaged length loses only its record).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_target.h"
#include "media/byte_source.h"
#include "media/device_frame_head.h"
#include "media/record_reader.h"
#include "p2p/frame_clock.h"

namespace {

void ReadStream(const uint8_t* data, size_t size, media::RecordReader::Check check) {
  media::MemoryByteSource source(data, size);
  media::RecordReader reader(source, check, 1u << 20);
  media::FrameClock clock([] { return uint64_t{1700000000000}; });
  app_source_frame frame;
  uint64_t payload = 0;
  while (reader.Next(frame)) {
    if (frame.payload.size() != frame.head.length) std::abort();
    payload += frame.payload.size();
    // A head survives writing and reading back unchanged.
    const auto bytes = media::FrameHeadBytes(frame.head);
    if (media::FrameHeadBytes(media::ParseFrameHead(bytes.data())) != bytes) std::abort();
    const int stream = app_source_frame_stream(&frame);
    if (stream < 0 || stream > 255 || app_source_frame_stream_masked(&frame) > 255) std::abort();
    app_source_frame_kind(&frame);
    clock.Normalise(frame);
    if (frame.head.timeMode != media::kTimeModePlayMs) std::abort();
  }
  if (payload > size) std::abort();
  if (reader.Position() > size) std::abort();
}

}  // namespace

// Both ways devices' bytes are read: live (unchecked) and downloads (checked).
int frame_head_fuzz_input(const uint8_t* data, size_t size) {
  ReadStream(data, size, media::RecordReader::Check::kNone);
  ReadStream(data, size, media::RecordReader::Check::kFollowingStart);
  return 0;
}

FuzzSmokePlan recordStreamSmokePlan();
CORVANE_FUZZ_TARGET(frame_head_fuzz, recordStreamSmokePlan())
