/*
 * Keeps records in a deque whose first element has sequence base_, with the payloads in memory, a
 * spool file or the source's own file. The append methods add at the end, Read rebuilds a frame
 * wherever its payload lies, and SaveAs writes the records out through Read and WriteRecord. Trim
 * and Clear raise base_ by what they drop, so a sequence number is not given twice.
 */
#include "p2p/record_store.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace media {

namespace {

// A result of 0 means the file ended before size bytes came, which counts as failure.
bool PreadAll(int fd, uint8_t* out, size_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t got = pread(fd, out, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    size -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

}  // namespace

bool PwriteAll(int fd, const uint8_t* data, size_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t put = pwrite(fd, data, size, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<size_t>(put);
    offset += static_cast<uint64_t>(put);
  }
  return true;
}

int OpenSpoolFile(std::string* error) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  const std::string dir = ec ? std::string("/tmp") : folder.string();
  int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // File systems without O_TMPFILE: a named file removed at once.
  std::string pattern = dir + "/kq_spool_XXXXXX";
  fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) {
    // The open descriptor keeps the data; the space is freed once it is closed.
    unlink(pattern.c_str());
    return fd;
  }
  if (error != nullptr) *error = std::strerror(errno);
  return -1;
}

bool WriteRecord(FILE* file, const DeviceFrameHead& head, uint64_t time_ms, const uint8_t* payload, size_t size) {
  const auto bytes = FrameHeadBytes(head);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) return false;
  if (head.hasTimestamp()) {
    uint8_t stamp[kFrameTimestampSize];
    WriteLe64(time_ms, stamp);
    if (std::fwrite(stamp, 1, sizeof stamp, file) != sizeof stamp) return false;
  }
  return size == 0 || std::fwrite(payload, 1, size, file) == size;
}

RecordStore::RecordStore(Kind kind, int fd, bool owns_fd, size_t max_bytes)
    : kind_(kind), fd_(fd), ownsFd_(owns_fd), maxBytes_(max_bytes) {}

RecordStore::~RecordStore() {
  if (ownsFd_ && fd_ >= 0) close(fd_);
}

std::unique_ptr<RecordStore> RecordStore::InMemory(size_t max_bytes) {
  return std::unique_ptr<RecordStore>(new RecordStore(Kind::kMemory, -1, false, max_bytes));
}

std::unique_ptr<RecordStore> RecordStore::Spooled(std::string* error) {
  const int fd = OpenSpoolFile(error);
  if (fd < 0) return nullptr;
  return std::unique_ptr<RecordStore>(new RecordStore(Kind::kSpool, fd, true, 0));
}

std::unique_ptr<RecordStore> RecordStore::InPlace(int fd) {
  return std::unique_ptr<RecordStore>(new RecordStore(Kind::kInPlace, fd, false, 0));
}

bool RecordStore::Append(app_source_frame&& frame) {
  StoredRecord record{frame.head, frame.timeMs, 0};
  // Read sizes file payloads by this length, so it must match the bytes stored.
  record.head.length = static_cast<uint32_t>(frame.payload.size());
  switch (kind_) {
    case Kind::kMemory:
      records_.push_back(record);
      memoryBytes_ += frame.payload.size();
      payloads_.push_back(std::move(frame.payload));
      Trim();
      return true;
    case Kind::kSpool:
      // spoolEnd_ moves on only after a whole write, so the next append overwrites what a failed
      // one left.
      if (!PwriteAll(fd_, frame.payload.data(), frame.payload.size(), spoolEnd_)) return false;
      record.offset = spoolEnd_;
      spoolEnd_ += frame.payload.size();
      records_.push_back(record);
      return true;
    case Kind::kInPlace:
      return false;
  }
  return false;
}

bool RecordStore::AppendInPlace(const DeviceFrameHead& head, uint64_t time_ms, uint64_t payload_offset) {
  if (kind_ != Kind::kInPlace) return false;
  records_.push_back(StoredRecord{head, time_ms, payload_offset});
  return true;
}

void RecordStore::Trim() {
  // With a limit of 100 and payloads of 60, 30 and 50, the sum of 140 drops to 80 after the first
  // goes. The last record stays even when it alone is over the limit.
  while (records_.size() > 1 && memoryBytes_ > maxBytes_) {
    memoryBytes_ -= payloads_.front().size();
    payloads_.pop_front();
    records_.pop_front();
    ++base_;
  }
}

// With base_ 10 and three records, 10 to 12 are found and 12 is element 2. The pointer holds until
// that record is trimmed or cleared.
const StoredRecord* RecordStore::At(uint64_t sequence) const {
  if (sequence < base_ || sequence >= end()) return nullptr;
  return &records_[static_cast<size_t>(sequence - base_)];
}

// On a failed payload read the frame already has the record's head and time.
bool RecordStore::Read(uint64_t sequence, app_source_frame& frame) const {
  const StoredRecord* record = At(sequence);
  if (record == nullptr) return false;
  frame.head = record->head;
  frame.timeMs = record->timeMs;
  if (kind_ == Kind::kMemory) {
    frame.payload = payloads_[static_cast<size_t>(sequence - base_)];
    return true;
  }
  frame.payload.resize(record->head.length);
  return PreadAll(fd_, frame.payload.data(), frame.payload.size(), record->offset);
}

void RecordStore::Clear() {
  // Must come before records_ is cleared, since end() counts its elements.
  base_ = end();
  records_.clear();
  payloads_.clear();
  memoryBytes_ = 0;
  if (kind_ == Kind::kSpool) {
    spoolEnd_ = 0;
    if (ftruncate(fd_, 0) != 0) {
      // Nothing to undo: later appends overwrite from the start.
    }
  }
}

bool RecordStore::SaveAs(FILE* file) const {
  app_source_frame frame;
  for (uint64_t seq = begin(); seq < end(); ++seq) {
    if (!Read(seq, frame)) return false;
    // Changes the copy, so the stored head keeps its own start code and time mode.
    frame.head.startCode = kFrameStartCode;
    frame.head.timeMode = kTimeModePlayMs;
    if (!WriteRecord(file, frame.head, frame.timeMs, frame.payload.data(), frame.payload.size())) return false;
  }
  return std::fflush(file) == 0;
}

}  // namespace media
