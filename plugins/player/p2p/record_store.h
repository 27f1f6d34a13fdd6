// The records a media source has buffered, numbered by a sequence that never
// restarts. Payloads live in memory (live sources, bounded: the oldest go first),
// in a spool file (downloads: everything is kept for seeking and saving) or in the
// recording the source reads (file sources: only the offsets are kept).
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/device_frame_head.h"

namespace media {

struct StoredRecord {
  DeviceFrameHead head;
  uint64_t timeMs = 0;
  uint64_t offset = 0;  // payload position in the spool or source file
};

class RecordStore {
 public:
  // Memory payloads; keeps at most `max_bytes` of payload (at least one record).
  static std::unique_ptr<RecordStore> InMemory(size_t max_bytes);
  // Payloads appended to an unnamed temporary file; null (and `error`) when it
  // cannot be made.
  static std::unique_ptr<RecordStore> Spooled(std::string* error);
  // Payloads read from `fd` (not owned, kept open by the caller) at given offsets.
  static std::unique_ptr<RecordStore> InPlace(int fd);

  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // Appends a record whose payload is in memory (taken over by memory stores).
  // False on a write error.
  [[nodiscard]] bool Append(app_source_frame&& frame);
  // Appends a record whose payload is already in the source file (InPlace only).
  [[nodiscard]] bool AppendInPlace(const DeviceFrameHead& head, uint64_t time_ms, uint64_t payload_offset);

  uint64_t begin() const { return base_; }
  uint64_t end() const { return base_ + records_.size(); }
  const StoredRecord* At(uint64_t sequence) const;
  // Copies the record (head, time, payload) into the frame. False when it is gone
  // or its payload cannot be read.
  [[nodiscard]] bool Read(uint64_t sequence, app_source_frame& frame) const;
  // Drops every record; the sequence goes on from where it was.
  void Clear();
  // Writes every record (head with the start code and time mode 0xFD, the 8-byte
  // time, payload) into the file. False on a write error.
  [[nodiscard]] bool SaveAs(FILE* file) const;

 private:
  enum class Kind { kMemory, kSpool, kInPlace };
  RecordStore(Kind kind, int fd, bool owns_fd, size_t max_bytes);
  void Trim();

  Kind kind_;
  int fd_;
  bool ownsFd_;
  size_t maxBytes_;
  uint64_t spoolEnd_ = 0;
  size_t memoryBytes_ = 0;
  uint64_t base_ = 0;
  std::deque<StoredRecord> records_;
  std::deque<std::vector<uint8_t>> payloads_;  // kMemory only, parallel to records_
};

// Writes one record in the recording format: head, the 8-byte time when the head's
// time mode is 0xFD, payload. False on a short write.
[[nodiscard]] bool WriteRecord(FILE* file, const DeviceFrameHead& head, uint64_t time_ms, const uint8_t* payload, size_t size);

// An unnamed temporary file for spooling (read and write); -1 and `error` when it
// cannot be made.
int OpenSpoolFile(std::string* error);
// pwrite of all `size` bytes at `offset`; false on an error.
[[nodiscard]] bool PwriteAll(int fd, const uint8_t* data, size_t size, uint64_t offset);

}  // namespace media
