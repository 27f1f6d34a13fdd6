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

RecordReader::RecordReader(ByteSource& source, Check check, uint32_t max_payload)
    : source_(source), check_(check), maxPayload_(max_payload) {}

size_t RecordReader::ReadBytes(uint8_t* out, size_t n) {
  size_t taken = 0;
  if (rescanAt_ < rescan_.size()) {
    taken = std::min(n, rescan_.size() - rescanAt_);
    std::memcpy(out, rescan_.data() + rescanAt_, taken);
    rescanAt_ += taken;
    if (rescanAt_ == rescan_.size()) {
      rescan_.clear();
      rescanAt_ = 0;
    }
  }
  return taken < n ? taken + source_.Read(out + taken, n - taken) : taken;
}

bool RecordReader::CheckFollowing(const DeviceFrameHead& head, const uint8_t* stamp) {
  checkedPayload_.resize(head.length);
  const size_t got = head.length > 0 ? ReadBytes(checkedPayload_.data(), head.length) : 0;
  uint8_t next[4] = {};
  size_t after = 0;
  // A stream whose next bytes have not come yet is not waited for: the head is
  // judged on what it holds (a download's newest record is not held back).
  const bool waiting = (rescan_.size() - rescanAt_) + std::min<size_t>(source_.ReadyBytes(), 4) < 4;
  if (got == head.length && !waiting) after = ReadBytes(next, sizeof next);
  static constexpr uint8_t kCode[4] = {0x55, 0xAA, 0x15, 0xA8};
  // The end of the data, a whole start code, or the start of one cut by the end.
  const bool follows = got == head.length && !waiting &&
                      (after == 4 ? std::memcmp(next, kCode, 4) == 0 : std::memcmp(next, kCode, after) == 0);
  // Other bytes after a payload that swallowed no start code are garbage between
  // records: the record stands, the search steps over the garbage.
  // The bytes after the head's start code: head, timestamp, payload, what follows.
  const size_t stamp_size = head.hasTimestamp() ? kFrameTimestampSize : 0;
  const size_t before_payload = kFrameHeadSize + stamp_size;
  auto byte_at = [&](size_t i) {
    if (i < kFrameHeadSize) return window_[i];
    if (i < before_payload) return stamp[i - kFrameHeadSize];
    i -= before_payload;
    return i < got ? checkedPayload_[i] : next[i - got];
  };
  bool swallowed = false;
  const size_t end = before_payload + got;
  for (size_t p = 1; got == head.length && !follows && !swallowed && p < end && p + 4 <= end + after; ++p) {
    swallowed = byte_at(p) == kCode[0] && byte_at(p + 1) == kCode[1] && byte_at(p + 2) == kCode[2] &&
                byte_at(p + 3) == kCode[3];
  }
  if (follows || (got == head.length && !swallowed)) {
    std::memcpy(window_.data(), next, after);
    have_ = after;
    return true;
  }
  // Damage: every byte after the start code is searched again.
  std::vector<uint8_t> again;
  again.reserve(kFrameHeadSize - 1 + kFrameTimestampSize + got + after + rescan_.size() - rescanAt_);
  again.insert(again.end(), window_.begin() + 1, window_.end());
  if (head.hasTimestamp()) again.insert(again.end(), stamp, stamp + kFrameTimestampSize);
  again.insert(again.end(), checkedPayload_.begin(), checkedPayload_.begin() + static_cast<std::ptrdiff_t>(got));
  again.insert(again.end(), next, next + after);
  again.insert(again.end(), rescan_.begin() + static_cast<std::ptrdiff_t>(rescanAt_), rescan_.end());
  rescan_ = std::move(again);
  rescanAt_ = 0;
  have_ = 0;
  ++skipped_;
  return false;
}

bool RecordReader::FillWindow() {
  while (have_ < kFrameHeadSize) {
    const size_t got = ReadBytes(window_.data() + have_, kFrameHeadSize - have_);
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
    const bool checked = check_ == Check::kFollowingStart && !(head.type == kFrameTimelineEnd && head.length == 0);
    uint8_t stamp[kFrameTimestampSize] = {};
    have_ = 0;
    if (head.hasTimestamp()) {
      const size_t got = ReadBytes(stamp, sizeof stamp);
      if (got != sizeof stamp) {
        if (!checked) return false;
        // A cut record or a damaged head: search the bytes once more.
        have_ = kFrameHeadSize;
        rescan_.insert(rescan_.begin() + static_cast<std::ptrdiff_t>(rescanAt_), stamp, stamp + got);
        DropWindowFront(1);
        continue;
      }
    }
    const uint64_t payload_offset = Position();
    if (checked && !CheckFollowing(head, stamp)) continue;
    payloadRead_ = checked;
    out.head = head;
    out.timestamp = head.hasTimestamp() ? ReadLe64(stamp) : 0;
    out.payloadOffset = payload_offset;
    pendingPayload_ = head.length;
    payloadPending_ = true;
    return true;
  }
}

bool RecordReader::ReadPayload(std::vector<uint8_t>& payload) {
  const bool pending = payloadPending_;
  payloadPending_ = false;
  if (payloadRead_) {
    // Read by the check already.
    payloadRead_ = false;
    if (pending) {
      payload.swap(checkedPayload_);
    } else {
      payload.clear();
    }
    return true;
  }
  payload.resize(pending ? pendingPayload_ : 0);
  return payload.empty() || source_.Read(payload.data(), payload.size()) == payload.size();
}

bool RecordReader::SkipPayload() {
  const uint32_t n = payloadPending_ ? pendingPayload_ : 0;
  payloadPending_ = false;
  if (payloadRead_) {
    payloadRead_ = false;
    return true;
  }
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
