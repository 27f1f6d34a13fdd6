// A recording file read by a file source: the records are indexed where they lie
// in the file (no copy), from the first key frame on.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "media/byte_source.h"
#include "media/record_reader.h"
#include "p2p/source_unit.h"

namespace media {

// Opens a recording read-only: null (and a log line) when it cannot be opened or is
// not a regular file; else the file (the caller closes it) and its size.
FILE* OpenRecordingFile(const std::string& path, uint64_t* size);

class FileUnit : public SourceUnit {
 public:
  // Null (and a log line) when the file cannot be opened.
  static std::unique_ptr<FileUnit> Create(const std::string& path);
  ~FileUnit() override;

  Status Read(UnitRecord& out) override;
  int32_t Progress() const override;
  std::unique_ptr<RecordStore> MakeStore(std::string* error) override;

 private:
  FileUnit(FILE* file, uint64_t size);

  FILE* file_;
  uint64_t size_;
  StdioByteSource bytes_;
  RecordReader reader_;
  bool keySeen_ = false;
  std::atomic<int32_t> progress_{0};
};

}  // namespace media
