#include "p2p/file_unit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/file.h>
#include <sys/stat.h>

#include "media/media_log.h"

namespace media {

FILE* OpenRecordingFile(const std::string& path, uint64_t* size) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    SOURCE_LOG(error, "open file:%s error:%s", path.c_str(), std::strerror(errno));
    return nullptr;
  }
  struct stat status {};
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
    SOURCE_LOG(error, "open file:%s error:%s", path.c_str(), "not a regular file");
    std::fclose(file);
    return nullptr;
  }
  *size = static_cast<uint64_t>(status.st_size);
  // Held while the source reads: the replay cache's bound leaves a file in use alone.
  (void)::flock(fileno(file), LOCK_SH | LOCK_NB);
  return file;
}

std::unique_ptr<FileUnit> FileUnit::Create(const std::string& path) {
  uint64_t size = 0;
  FILE* file = OpenRecordingFile(path, &size);
  if (file == nullptr) return nullptr;
  return std::unique_ptr<FileUnit>(new FileUnit(file, size));
}

FileUnit::FileUnit(FILE* file, uint64_t size)
    : file_(file), size_(size), bytes_(file), reader_(bytes_, RecordReader::Check::kFollowingStart) {
  reader_.SetStopCheck([this] { return cancelled(); });
}

FileUnit::~FileUnit() { std::fclose(file_); }

std::unique_ptr<RecordStore> FileUnit::MakeStore(std::string*) { return RecordStore::InPlace(fileno(file_)); }

int32_t FileUnit::Progress() const { return progress_.load(); }

SourceUnit::Status FileUnit::Read(UnitRecord& out) {
  for (;;) {
    if (cancelled()) return aborted() ? Status::kBroken : Status::kIdle;
    RecordHead record;
    const uint64_t before = reader_.Position();
    if (!reader_.NextHead(record) || !reader_.SkipPayload()) {
      // The end, or a record cut short by it.
      progress_ = 100;
      return Status::kComplete;
    }
    progress_ = size_ > 0 ? static_cast<int32_t>(std::min<uint64_t>(100, reader_.Position() * 100 / size_)) : 100;
    if (!keySeen_) {
      if (!IsKeyFrameType(record.head.type)) continue;
      keySeen_ = true;
    }
    out.frame.head = record.head;
    out.frame.timeMs = record.timestamp;
    out.frame.payload.clear();
    out.payloadOffset = record.payloadOffset;
    out.wireBytes = reader_.Position() - before;
    return Status::kRecord;
  }
}

}  // namespace media
