// Fuzz target: record streams as they come from devices. Arbitrary bytes go
// through the start-code search and head parser, and each record found through the
// frame helpers and the play-time normalisation, read unchecked (live) and checked
// (downloads: a damaged length loses only its record), from memory, as a stream of
// unknown length arriving in pieces, and with a stop part-way.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_target.h"
#include "media/byte_source.h"
#include "media/device_frame_head.h"
#include "media/record_reader.h"
#include "p2p/frame_clock.h"

namespace {

// The bytes as a stream of unknown length that arrive in pieces (a download without a
// length): no remaining size, and only a varying part of what is left ready at a time.
class PiecemealSource : public media::ByteSource {
 public:
  PiecemealSource(const uint8_t* data, size_t size) : memory_(data, size), size_(size) {}
  size_t Read(uint8_t* out, size_t n) override { return memory_.Read(out, n); }
  uint64_t Position() const override { return memory_.Position(); }
  size_t ReadyBytes() override {
    const size_t left = size_ - static_cast<size_t>(memory_.Position());
    return std::min<size_t>(left, (memory_.Position() * 31 + 7) % 97);
  }

 private:
  media::MemoryByteSource memory_;
  size_t size_;
};

void ReadStream(media::ByteSource& source, size_t size, media::RecordReader::Check check, int stopAfter = -1) {
  media::RecordReader reader(source, check, 1u << 20);
  int asked = 0;
  if (stopAfter >= 0) reader.SetStopCheck([&asked, stopAfter] { return ++asked > stopAfter; });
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

// Both ways devices' bytes are read: live (unchecked) and downloads (checked), from
// memory, as a stream of unknown length that arrives in pieces, and stopped part-way.
int frame_head_fuzz_input(const uint8_t* data, size_t size) {
  for (const auto check : {media::RecordReader::Check::kNone, media::RecordReader::Check::kFollowingStart}) {
    media::MemoryByteSource memory(data, size);
    ReadStream(memory, size, check);
    PiecemealSource piecemeal(data, size);
    ReadStream(piecemeal, size, check);
    media::MemoryByteSource stopped(data, size);
    ReadStream(stopped, size, check, static_cast<int>(size % 13));
  }
  return 0;
}

FuzzSmokePlan recordStreamSmokePlan();
CORVANE_FUZZ_TARGET(frame_head_fuzz, recordStreamSmokePlan())
