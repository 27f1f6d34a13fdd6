#include "media/record_reader.h"

#include <algorithm>
#include <cstring>

namespace media {

size_t FindStartCandidate(const uint8_t* w, size_t size) {
  const size_t whole_last = size >= 4 ? size - 4 : 0;
  for (size_t p = 1; p <= whole_last; ++p) {
    if (ReadLe32(w + p) == kFrameStartCode) return p;
  }
  for (size_t p = std::max<size_t>(1, whole_last + 1); p < size; ++p) {
    if (w[p] == 0x55) return p;
  }
  return size;
}

RecordReader::RecordReader(ByteSource& source, uint32_t max_payload) : source_(source), maxPayload_(max_payload) {}

bool RecordReader::FillWindow() {
  while (have_ < kFrameHeadSize) {
    const size_t got = source_.Read(window_.data() + have_, kFrameHeadSize - have_);
    if (got == 0) return false;
    have_ += got;
  }
  return true;
}

void RecordReader::DropWindowFront(size_t n) {
  std::memmove(window_.data(), window_.data() + n, have_ - n);
  have_ -= n;
  skipped_ += n;
}

bool RecordReader::NextHead(RecordHead& out) {
  if (payloadPending_ && !SkipPayload()) return false;
  for (;;) {
    if (!FillWindow()) return false;
    if (ReadLe32(window_.data()) != kFrameStartCode) {
      DropWindowFront(FindStartCandidate(window_.data(), have_));
      continue;
    }
    const DeviceFrameHead head = ParseFrameHead(window_.data());
    if (head.length > maxPayload_) {
      // Not a believable record: look for the next code after this one.
      DropWindowFront(1);
      continue;
    }
    have_ = 0;
    out.head = head;
    out.timestamp = 0;
    if (head.hasTimestamp()) {
      uint8_t stamp[kFrameTimestampSize];
      if (source_.Read(stamp, sizeof stamp) != sizeof stamp) return false;
      out.timestamp = ReadLe64(stamp);
    }
    out.payloadOffset = source_.Position();
    pendingPayload_ = head.length;
    payloadPending_ = true;
    return true;
  }
}

bool RecordReader::ReadPayload(std::vector<uint8_t>& payload) {
  payload.resize(payloadPending_ ? pendingPayload_ : 0);
  payloadPending_ = false;
  return payload.empty() || source_.Read(payload.data(), payload.size()) == payload.size();
}

bool RecordReader::SkipPayload() {
  const uint32_t n = payloadPending_ ? pendingPayload_ : 0;
  payloadPending_ = false;
  return n == 0 || source_.Skip(n);
}

bool RecordReader::Next(app_source_frame& frame) {
  RecordHead record;
  if (!NextHead(record)) return false;
  if (!ReadPayload(frame.payload)) return false;
  frame.head = record.head;
  frame.timeMs = record.timestamp;
  frame.mark = 0;
  return true;
}

}  // namespace media
