// Reads records (head, optional 8-byte timestamp, payload) from a byte source.
// Bytes that are not a record are skipped by searching for the next start code, so
// a damaged recording loses only its damaged records.
//
// Checked reading (recordings and downloads): a head is taken when its payload is
// followed by a start code or by the end of the data, or by other bytes when no
// start code lies inside the payload (garbage between records). A payload cut by
// the end of the data or holding a start code means the length is damage: the
// search resumes at the first start code after the head's own, so one damaged length
// never swallows the records behind it.
//
// Linear in the data, whatever the lengths claim: the reader takes the source's bytes
// into one buffer in pieces of what has come (never a buffer the size of a claim, filled
// with nothing), searches there, and reads no byte twice. A length longer than the data
// can still hold (the source's remaining size, or the end the reader already met) is
// damage before any read-ahead. Every loop asks the stop check, so an aborted source
// ends the read at once. A head without payload of type 0xFF (a time line's end marker)
// is taken as it is. Live streams read unchecked: the check would hold every frame back
// until the next one starts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "media/byte_source.h"
#include "media/device_frame_head.h"

namespace media {

// Bytes a read fills at once: growing the buffer leaves the new bytes as they are (a
// vector would write zeros over each piece before the source does), and what it holds
// moves to a larger room in one copy.
class ReadBuffer {
 public:
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  void resize(size_t n) {
    if (n > capacity_) Grow(n);
    size_ = n;
  }
  void clear() { size_ = 0; }
  // Drops the first `n` bytes.
  void DropFront(size_t n) {
    std::memmove(data_.get(), data_.get() + n, size_ - n);
    size_ -= n;
  }
  // Gives the room back.
  void Release() {
    data_.reset();
    size_ = capacity_ = 0;
  }

 private:
  void Grow(size_t n) {
    const size_t room = std::max(n, capacity_ * 2);
    auto fresh = std::make_unique_for_overwrite<uint8_t[]>(room);
    if (size_ > 0) std::memcpy(fresh.get(), data_.get(), size_);
    data_ = std::move(fresh);
    capacity_ = room;
  }

  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// A head whose length field is larger than this is taken for damage.
inline constexpr uint32_t kMaxRecordPayload = 16u * 1024u * 1024u;
// Frame type of the head that ends a time-line download (no payload).
inline constexpr uint8_t kFrameTimelineEnd = 0xFF;

struct RecordHead {
  DeviceFrameHead head;
  uint64_t timestamp = 0;      // the 8-byte time when the head's time mode is 0xFD
  uint64_t payloadOffset = 0;  // position of the payload in the byte source
};

class RecordReader {
 public:
  enum class Check { kNone, kFollowingStart };
  explicit RecordReader(ByteSource& source, Check check = Check::kNone, uint32_t max_payload = kMaxRecordPayload);

  // Asked in every loop of the reader; true ends the current read as the end of the
  // data does (an aborted or stopped source).
  void SetStopCheck(std::function<bool()> stopped) { stopped_ = std::move(stopped); }

  // The next head (after the start-code search) and its timestamp; the payload is
  // left for ReadPayload or SkipPayload. False at the end of the data.
  [[nodiscard]] bool NextHead(RecordHead& out);
  // The payload of the head last returned. False when the data ended inside it.
  [[nodiscard]] bool ReadPayload(std::vector<uint8_t>& payload);
  [[nodiscard]] bool SkipPayload();

  // A whole record into the frame. False at the end of the data (a record cut short
  // by the end is dropped).
  [[nodiscard]] bool Next(app_source_frame& frame);

  // Bytes stepped over while searching for start codes.
  uint64_t skippedBytes() const { return skipped_; }
  // Bytes of the data taken by the reader so far (bytes read ahead excluded).
  uint64_t Position() const { return sourceAt_ - Ahead(); }

 private:
  size_t Ahead() const { return buffer_.size() - at_; }
  const uint8_t* Front() const { return buffer_.data() + at_; }
  bool Stopped() const { return stopped_ && stopped_(); }
  // Notes where the source stands after a read or skip, and what it can still hold.
  void SourceMoved();
  // Reads from the source until `n` bytes are ahead, the data ended or the read was
  // stopped; how many are ahead.
  size_t EnsureAhead(size_t n) { return Ahead() >= n ? Ahead() : Fill(n); }
  size_t Fill(size_t n);
  // Drops the bytes taken once they are the larger part of the buffer.
  void Compact();
  // Steps over the bytes ahead that cannot start a record.
  void SkipToBelievableHead();
  // Where the first start code after the head's own begins, among the first `scanned`
  // bytes ahead (codes ending by `total`, none before `from`); `scanned` when none does.
  size_t FirstCodeAfterHead(size_t scanned, size_t total, size_t from = 1) const;
  enum class Checked { kTaken, kDamage, kStopped };
  // Takes the payload when the head's length holds; on damage the search resumed after
  // the head; a stopped read leaves the head for the next one.
  [[nodiscard]] Checked CheckFollowing(size_t length, size_t before_payload);
  // The head's length is damage: the search resumes `from` bytes after its start.
  Checked Damage(size_t from);
  // The four bytes that follow a claim of `whole` bytes from the head, looked at without
  // reading up to them (Peek), and in `count` how many there are (none past the end);
  // null when not looked at.
  const uint8_t* PeekFollowing(size_t whole, size_t& count);

  static constexpr size_t kReadChunk = 64 * 1024;   // read ahead when the source has it
  static constexpr size_t kMaxPiece = 1024 * 1024;  // the most one source read asks for
  // Looks ahead allowed: a few, then one per this many bytes read.
  static constexpr uint64_t kFreePeeks = 64;
  static constexpr uint64_t kBytesPerPeek = 4096;

  ByteSource& source_;
  Check check_;
  uint32_t maxPayload_;
  std::function<bool()> stopped_;
  ReadBuffer buffer_;  // bytes read from the source; those before at_ are taken
  size_t at_ = 0;
  uint64_t sourceAt_ = 0;                 // the source's position after the last read
  std::optional<uint64_t> sourceLeft_;   // and the bytes it could still hold then, when known
  bool ended_ = false;  // a read of this call came short: the data ends at the buffer's end
  std::vector<uint8_t> checkedPayload_;  // the payload taken by the check
  bool payloadRead_ = false;              // the pending payload is in checkedPayload_
  uint32_t pendingPayload_ = 0;
  bool payloadPending_ = false;
  uint64_t skipped_ = 0;
  uint64_t peeks_ = 0;
  uint64_t peekedAt_ = UINT64_MAX;  // the position the last look ahead was for
  uint8_t peeked_[4] = {};
  size_t peekedCount_ = 0;
};

}  // namespace media
