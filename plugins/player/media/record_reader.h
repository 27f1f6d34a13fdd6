// Reads records (head, optional 8-byte timestamp, payload) from a byte source.
// Bytes that are not a record are skipped by searching for the next start code, so
// a damaged recording loses only its damaged records.
//
// Checked reading (recordings and downloads): a head is taken when its payload is
// followed by a start code or by the end of the data, or by other bytes when no
// start code lies inside the payload (garbage between records). A payload cut by
// the end of the data or holding a start code means the length is damage: the
// search resumes one byte after the head's start code, so one damaged length never
// swallows the records behind it. Recovery is linear in the data: a length the data
// cannot hold is refused before any read-ahead, the bytes read ahead stay in a buffer
// the search goes on in, and no byte is searched for a start code twice. A head without payload of type 0xFF
// (a time line's end marker) is taken as it is. Live streams read unchecked: the
// check would hold every frame back until the next one starts.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "media/byte_source.h"
#include "media/device_frame_head.h"

namespace media {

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

  // The next head (after the start-code search) and its timestamp; the payload is
  // left for ReadPayload or SkipPayload. False at the end of the data.
  [[nodiscard]] bool NextHead(RecordHead& out);
  // The payload of the head last returned. False when the data ended inside it.
  [[nodiscard]] bool ReadPayload(std::vector<uint8_t>& payload);
  [[nodiscard]] bool SkipPayload();

  // A whole record into the frame. False at the end of the data (a record cut
  // short by the end is dropped).
  [[nodiscard]] bool Next(app_source_frame& frame);

  // Bytes stepped over while searching for start codes.
  uint64_t skippedBytes() const { return skipped_; }
  // Bytes of the data taken by the reader so far (read ahead for a check excluded).
  uint64_t Position() const { return source_.Position() - (rescan_.size() - rescanAt_) - have_; }

 private:
  [[nodiscard]] bool FillWindow();
  void DropWindowFront(size_t n);
  // Reads from the bytes handed back for a new search first, then from the source.
  size_t ReadBytes(uint8_t* out, size_t n);
  // Reads the payload and what follows it into the buffer ahead; false (with the
  // bytes from the next start code on handed back) when the head's length is damage.
  [[nodiscard]] bool CheckFollowing(const DeviceFrameHead& head, const uint8_t* stamp);
  // Bytes read from the source but not yet taken.
  size_t Ahead() const;
  // Reads from the source until `n` bytes are ahead or the data ended; how many are.
  size_t EnsureAhead(size_t n);
  // Puts bytes back in front of those ahead.
  void HandBack(const uint8_t* bytes, size_t n);
  // Where the first start code after the head's own begins among the head, its
  // timestamp and the bytes ahead (`scanned` of them searched, codes ending by
  // `total`); `scanned` when there is none.
  size_t FirstCodeAfterHead(const uint8_t* stamp, size_t stamp_size, size_t scanned, size_t total) const;
  // Steps over the bytes ahead that cannot start a record.
  void SkipToCandidate();

  static constexpr size_t kSkipChunk = 64 * 1024;

  ByteSource& source_;
  Check check_;
  uint32_t maxPayload_;
  std::vector<uint8_t> rescan_;  // bytes to read again before the source's
  size_t rescanAt_ = 0;
  std::vector<uint8_t> checkedPayload_;  // the payload read by the check
  bool payloadRead_ = false;              // the pending payload is in checkedPayload_
  std::array<uint8_t, kFrameHeadSize> window_{};
  size_t have_ = 0;
  uint32_t pendingPayload_ = 0;
  bool payloadPending_ = false;
  uint64_t skipped_ = 0;
};

// Where a start code may begin in a 32-byte window that does not start with one:
// a whole code at positions 1..28, else a 0x55 in the last three positions (a code
// cut by the window's end). Returns the window size when there is none.
size_t FindStartCandidate(const uint8_t* window, size_t size);

}  // namespace media
