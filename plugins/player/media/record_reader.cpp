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

size_t RecordReader::Ahead() const { return rescan_.size() - rescanAt_; }

size_t RecordReader::EnsureAhead(size_t n) {
  if (Ahead() >= n) return Ahead();
  // Bytes already taken are dropped once they are the larger part, so the buffer
  // costs no more than its bytes.
  if (rescanAt_ > 0 && rescanAt_ >= rescan_.size() / 2) {
    rescan_.erase(rescan_.begin(), rescan_.begin() + static_cast<std::ptrdiff_t>(rescanAt_));
    rescanAt_ = 0;
  }
  const size_t have = rescan_.size();
  // Room for the start code after a payload too, so that the check's second read
  // does not move a long read-ahead to a larger buffer.
  if (const size_t want = rescanAt_ + n + 4; rescan_.capacity() < want) {
    rescan_.reserve(std::max(want, 2 * rescan_.capacity()));
  }
  rescan_.resize(rescanAt_ + n);
  const size_t got = source_.Read(rescan_.data() + have, rescan_.size() - have);
  rescan_.resize(have + got);
  return Ahead();
}

void RecordReader::HandBack(const uint8_t* bytes, size_t n) {
  if (n == 0) return;
  if (rescanAt_ >= n) {
    rescanAt_ -= n;
    std::memcpy(rescan_.data() + rescanAt_, bytes, n);
    return;
  }
  rescan_.insert(rescan_.begin() + static_cast<std::ptrdiff_t>(rescanAt_), bytes, bytes + n);
}

size_t RecordReader::FirstCodeAfterHead(const uint8_t* stamp, size_t stamp_size, size_t scanned, size_t total) const {
  static constexpr uint8_t kCode[4] = {0x55, 0xAA, 0x15, 0xA8};
  const size_t before_payload = kFrameHeadSize + stamp_size;
  const uint8_t* ahead = rescan_.data() + rescanAt_;
  // The head and timestamp with the first bytes ahead, in one piece.
  std::array<uint8_t, kFrameHeadSize + kFrameTimestampSize + 3> front{};
  const size_t front_size = std::min(total, before_payload + 3);
  std::memcpy(front.data(), window_.data(), kFrameHeadSize);
  if (stamp_size > 0) std::memcpy(front.data() + kFrameHeadSize, stamp, stamp_size);
  if (front_size > before_payload) std::memcpy(front.data() + before_payload, ahead, front_size - before_payload);
  const size_t front_scanned = std::min(scanned, before_payload);
  for (size_t p = 1; p < front_scanned && p + 4 <= front_size;) {
    const void* hit = std::memchr(front.data() + p, kCode[0], front_scanned - p);
    if (hit == nullptr) break;
    p = static_cast<size_t>(static_cast<const uint8_t*>(hit) - front.data());
    if (p + 4 <= front_size && std::memcmp(front.data() + p, kCode, 4) == 0) return p;
    ++p;
  }
  for (size_t p = before_payload; p < scanned && p + 4 <= total;) {
    const void* hit = std::memchr(ahead + (p - before_payload), kCode[0], scanned - p);
    if (hit == nullptr) break;
    p = before_payload + static_cast<size_t>(static_cast<const uint8_t*>(hit) - ahead);
    if (p + 4 <= total && std::memcmp(ahead + (p - before_payload), kCode, 4) == 0) return p;
    ++p;
  }
  return scanned;
}

bool RecordReader::CheckFollowing(const DeviceFrameHead& head, const uint8_t* stamp) {
  static constexpr uint8_t kCode[4] = {0x55, 0xAA, 0x15, 0xA8};
  const size_t stamp_size = head.hasTimestamp() ? kFrameTimestampSize : 0;
  const size_t before_payload = kFrameHeadSize + stamp_size;
  const size_t length = head.length;
  // A damaged head hands back the bytes from the first start code after its own (the
  // bytes before it were searched once and hold none), so no byte is searched twice.
  auto damage = [&](size_t from) {
    if (from < kFrameHeadSize) HandBack(stamp, stamp_size);
    if (from < kFrameHeadSize) HandBack(window_.data() + from, kFrameHeadSize - from);
    else if (from < before_payload) HandBack(stamp + (from - kFrameHeadSize), before_payload - from);
    else rescanAt_ += from - before_payload;
    have_ = 0;
    skipped_ += from;
    return false;
  };
  // A search of `scanned` bytes without a code: the last three may still start one.
  auto after_search = [](size_t scanned) { return std::max<size_t>(1, scanned >= 3 ? scanned - 3 : 1); };
  // A length the data cannot hold is damage without reading ahead: only what is
  // already at hand is searched.
  if (const auto remaining = source_.Remaining(); length > Ahead() && remaining && length - Ahead() > *remaining) {
    const size_t total = before_payload + Ahead();
    const size_t found = FirstCodeAfterHead(stamp, stamp_size, total, total);
    return damage(found < total ? found : after_search(total));
  }
  const size_t got = std::min(EnsureAhead(length), length);
  // A stream whose next bytes have not come yet is not waited for: the head is
  // judged on what it holds (a download's newest record is not held back).
  const bool waiting = got == length && (Ahead() - length) + std::min<size_t>(source_.ReadyBytes(), 4) < 4;
  const size_t after = got == length && !waiting ? std::min<size_t>(EnsureAhead(length + 4) - length, 4) : 0;
  const uint8_t* payload = rescan_.data() + rescanAt_;
  // The end of the data, a whole start code, or the start of one cut by the end.
  const bool follows = got == length && !waiting && std::memcmp(payload + length, kCode, after) == 0;
  if (!follows) {
    const size_t end = before_payload + got;
    const size_t found = FirstCodeAfterHead(stamp, stamp_size, end, end + after);
    // Other bytes after a payload that swallowed no start code are garbage between
    // records: the record stands, the search steps over the garbage.
    if (found < end) return damage(found);
    if (got < length) return damage(after_search(end));  // cut by the end
  }
  checkedPayload_.assign(payload, payload + length);
  rescanAt_ += length;
  for (size_t i = 0; i < after; ++i) window_[i] = rescan_[rescanAt_ + i];
  rescanAt_ += after;
  if (rescanAt_ == rescan_.size()) {
    rescan_.clear();
    rescanAt_ = 0;
  }
  have_ = after;
  return true;
}

void RecordReader::SkipToCandidate() {
  // Read ahead what has come (never waiting for a stream), then step over everything
  // before the next 0x55 at memory speed.
  const size_t ready = std::min<size_t>(source_.ReadyBytes(), kSkipChunk);
  if (Ahead() < ready) (void)EnsureAhead(ready);
  if (Ahead() == 0) return;
  const uint8_t* ahead = rescan_.data() + rescanAt_;
  const void* hit = std::memchr(ahead, 0x55, Ahead());
  const size_t skip = hit == nullptr ? Ahead() : static_cast<size_t>(static_cast<const uint8_t*>(hit) - ahead);
  rescanAt_ += skip;
  skipped_ += skip;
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
      if (have_ == 0 && check_ == Check::kFollowingStart) SkipToCandidate();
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
        HandBack(stamp, got);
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
