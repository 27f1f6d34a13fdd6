#include "media/record_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace media {
namespace {

constexpr uint8_t kCode[4] = {0x55, 0xAA, 0x15, 0xA8};
// Where the head's fields sit (device_frame_head.h).
constexpr size_t kFrameTypeOffset = 4;
constexpr size_t kFrameLengthOffset = 16;
constexpr size_t kFrameTimeModeOffset = 22;

// Whether the `n` bytes (at most four) are a start code or the start of one.
bool StartsCode(const uint8_t* bytes, size_t n) {
  return n >= 4 ? ReadLe32(bytes) == kFrameStartCode : std::memcmp(bytes, kCode, n) == 0;
}

// A search of `scanned` bytes without a code: the last three may still start one.
size_t AfterSearch(size_t scanned) { return std::max<size_t>(1, scanned >= 3 ? scanned - 3 : 1); }

}  // namespace

RecordReader::RecordReader(ByteSource& source, Check check, uint32_t max_payload)
    : source_(source), check_(check), maxPayload_(max_payload) {
  SourceMoved();
}

void RecordReader::SourceMoved() {
  sourceAt_ = source_.Position();
  sourceLeft_ = source_.Remaining();
}

void RecordReader::Compact() {
  if (at_ == buffer_.size()) {
    // A long read-ahead's room is given back once it is all taken.
    if (buffer_.capacity() > 4 * kMaxPiece) {
      buffer_.Release();
    } else {
      buffer_.clear();
    }
    at_ = 0;
    return;
  }
  if (at_ >= kReadChunk && at_ >= buffer_.size() / 2) {
    buffer_.DropFront(at_);
    at_ = 0;
  }
}

size_t RecordReader::Fill(size_t n) {
  while (Ahead() < n && !ended_) {
    if (Stopped()) {
      ended_ = true;
      break;
    }
    Compact();
    // What is missing, or more when more has come (never waiting for it), in pieces of
    // what one read can fill: the buffer never grows by bytes that did not come.
    const size_t missing = n - Ahead();
    const size_t ready = std::min<size_t>(source_.ReadyBytes(), kReadChunk);
    const size_t piece = std::min(std::max(missing, ready), kMaxPiece);
    const size_t had = buffer_.size();
    buffer_.resize(had + piece);
    const size_t got = source_.Read(buffer_.data() + had, piece);
    buffer_.resize(had + got);
    SourceMoved();
    if (got < piece) ended_ = true;  // the end of the data, or a stopped source
  }
  return Ahead();
}

void RecordReader::SkipToBelievableHead() {
  // Everything before the next start code whose head may be a record is stepped over:
  // bytes that start no code, and codes whose length claims more than a record holds.
  // Dense damage (codes packed close together) is looked at byte by byte, sparse damage
  // searched at memory speed.
  const uint8_t* bytes = Front();
  const size_t ahead = Ahead();
  size_t p = 0;
  while (p + 4 <= ahead) {
    if (ReadLe32(bytes + p) == kFrameStartCode) {
      if (p + kFrameHeadSize > ahead || ReadLe32(bytes + p + kFrameLengthOffset) <= maxPayload_) break;
      p += 4;  // none of the code's other bytes begins one
      continue;
    }
    size_t next = p + 1;
    while (next < ahead && next < p + 8 && bytes[next] != kCode[0]) ++next;
    if (next < ahead && bytes[next] != kCode[0]) {
      const void* hit = std::memchr(bytes + next, kCode[0], ahead - next);
      next = hit == nullptr ? ahead : static_cast<size_t>(static_cast<const uint8_t*>(hit) - bytes);
    }
    p = next;
  }
  // Fewer bytes than a code's at hand stay: they may start one.
  at_ += p;
  skipped_ += p;
}

size_t RecordReader::FirstCodeAfterHead(size_t scanned, size_t total, size_t from) const {
  const uint8_t* bytes = Front();
  for (size_t p = std::max<size_t>(from, 1); p < scanned && p + 4 <= total;) {
    const void* hit = std::memchr(bytes + p, kCode[0], scanned - p);
    if (hit == nullptr) break;
    p = static_cast<size_t>(static_cast<const uint8_t*>(hit) - bytes);
    if (p + 4 <= total && std::memcmp(bytes + p, kCode, 4) == 0) return p;
    ++p;
  }
  return scanned;
}

const uint8_t* RecordReader::PeekFollowing(size_t whole, size_t& count) {
  // The last answer serves claims that end at the same place (heads overlapping one
  // claim); a source asked far more often than its bytes warrant (claims ending all
  // over) is read ahead instead.
  const uint64_t at = Position() + whole;
  if (at != peekedAt_) {
    if (peeks_ > kFreePeeks + sourceAt_ / kBytesPerPeek) return nullptr;
    ++peeks_;
    const std::optional<size_t> got = source_.Peek(whole - Ahead(), peeked_, sizeof peeked_);
    if (!got) {
      peeks_ = UINT64_MAX / 2;  // the source cannot look ahead
      return nullptr;
    }
    peekedAt_ = at;
    peekedCount_ = *got;
  }
  count = peekedCount_;
  return peeked_;
}

RecordReader::Checked RecordReader::Damage(size_t from) {
  at_ += from;
  skipped_ += from;
  return Checked::kDamage;
}

RecordReader::Checked RecordReader::CheckFollowing(size_t length, size_t before_payload) {
  const size_t whole = before_payload + length;
  // A length the data cannot hold is damage without reading ahead: only what is
  // already at hand is searched.
  if (whole > Ahead()) {
    const std::optional<uint64_t> left = ended_ ? std::optional<uint64_t>(0) : sourceLeft_;
    if (left && whole - Ahead() > *left) {
      const size_t total = Ahead();
      const size_t found = FirstCodeAfterHead(total, total);
      return Damage(found < total ? found : AfterSearch(total));
    }
  }
  // A source that can look ahead (a file) tells what follows the claim without the
  // bytes up to it: a payload not followed by a start code that holds one is damage
  // once the bytes up to that code are read, not the whole claim.
  size_t searched = 1;  // no start code begins before this
  if (whole > Ahead()) {
    size_t peeked = 0;
    const uint8_t* next = PeekFollowing(whole, peeked);
    if (next != nullptr && peeked > 0 && !StartsCode(next, peeked)) {
      // What is at hand first, then a piece more at a time.
      for (size_t at_hand = Ahead();;) {
        const size_t found = FirstCodeAfterHead(at_hand, at_hand, searched);
        if (found < at_hand) return Damage(found);
        if (at_hand >= 3) searched = std::max(searched, at_hand - 3);
        const size_t more = std::min(EnsureAhead(std::min(whole, at_hand + kReadChunk)), whole);
        if (more == at_hand) break;  // all of the payload at hand, or no more came: judged below
        at_hand = more;
      }
    }
  }
  const size_t got = std::min(EnsureAhead(whole), whole) - before_payload;
  // A read stopped in the middle is no end of the data: the head waits for the next read.
  if (got < length && Stopped()) return Checked::kStopped;
  // A stream whose next bytes have not come yet is not waited for: the head is judged
  // on what it holds (a download's newest record is not held back).
  const size_t beyond = got == length ? Ahead() - whole : 0;
  const bool waiting = got == length && beyond < 4 && beyond + std::min<size_t>(source_.ReadyBytes(), 4) < 4;
  const size_t after = got == length && !waiting ? std::min<size_t>(EnsureAhead(whole + 4) - whole, 4) : 0;
  if (got == length && !waiting && after < 4 && Stopped()) return Checked::kStopped;
  // The end of the data, a whole start code, or the start of one cut by the end.
  const bool follows = got == length && !waiting && (after == 0 || StartsCode(Front() + whole, after));
  if (!follows) {
    const size_t end = before_payload + got;
    const size_t found = FirstCodeAfterHead(end, end + after, searched);
    // Other bytes after a payload that swallowed no start code are garbage between
    // records: the record stands, the search steps over the garbage.
    if (found < end) return Damage(found);
    if (got < length) return Damage(AfterSearch(end));  // cut by the end
  }
  checkedPayload_.assign(Front() + before_payload, Front() + whole);
  return Checked::kTaken;  // the head and payload stay ahead until the head is read
}

bool RecordReader::NextHead(RecordHead& out) {
  if (payloadPending_ && !SkipPayload()) return false;
  ended_ = false;
  for (;;) {
    if (Stopped() || EnsureAhead(kFrameHeadSize) < kFrameHeadSize) return false;
    if (ReadLe32(Front()) != kFrameStartCode || ReadLe32(Front() + kFrameLengthOffset) > maxPayload_) {
      SkipToBelievableHead();
      continue;  // judged (or more bytes read) on the next turn
    }
    // The fields the check needs; the whole head is read once the record is taken.
    const uint32_t length = ReadLe32(Front() + kFrameLengthOffset);
    const bool stamped = Front()[kFrameTimeModeOffset] == kTimeModePlayMs;
    const bool checked =
        check_ == Check::kFollowingStart && !(Front()[kFrameTypeOffset] == kFrameTimelineEnd && length == 0);
    const size_t before_payload = kFrameHeadSize + (stamped ? kFrameTimestampSize : 0);
    if (EnsureAhead(before_payload) < before_payload) {
      if (!checked || Stopped()) return false;
      // A cut record or a damaged head: search the bytes once more.
      (void)Damage(1);
      continue;
    }
    if (checked) {
      const Checked verdict = CheckFollowing(length, before_payload);
      if (verdict == Checked::kStopped) return false;
      if (verdict == Checked::kDamage) continue;
    }
    const DeviceFrameHead head = ParseFrameHead(Front());
    const uint64_t timestamp = stamped ? ReadLe64(Front() + kFrameHeadSize) : 0;
    at_ += before_payload;
    if (checked) at_ += length;  // the check took the payload
    out.payloadOffset = Position() - (checked ? length : 0);
    payloadRead_ = checked;
    out.head = head;
    out.timestamp = timestamp;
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
  const size_t length = pending ? pendingPayload_ : 0;
  payload.resize(length);
  const size_t held = std::min(length, Ahead());
  if (held > 0) std::memcpy(payload.data(), Front(), held);
  at_ += held;
  if (held == length) return true;
  const bool whole = source_.Read(payload.data() + held, length - held) == length - held;
  SourceMoved();
  return whole;
}

bool RecordReader::SkipPayload() {
  const size_t length = payloadPending_ ? pendingPayload_ : 0;
  payloadPending_ = false;
  if (payloadRead_) {
    payloadRead_ = false;
    return true;
  }
  const size_t held = std::min(length, Ahead());
  at_ += held;
  if (held == length) return true;
  const bool whole = source_.Skip(length - held);
  SourceMoved();
  return whole;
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
