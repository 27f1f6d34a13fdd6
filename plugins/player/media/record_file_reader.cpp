/*
 * Hands out a recording's records one per call, through a record reader on top of a byte source
 * over a stdio file. Create builds that chain from the file up, and destroy takes it down in
 * reverse. Between them, each read advances the shared position and reports progress from it.
 */
#include "media/record_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

#include "media/media_log.h"
#include "media/byte_source.h"
#include "media/record_reader.h"

struct app_source_file {
  FILE* file = nullptr;
  uint64_t size = 0;
  std::unique_ptr<media::StdioByteSource> bytes;
  std::unique_ptr<media::RecordReader> reader;
  bool keySeen = false;
};

app_source_file* app_source_file_create(const char* path) {
  if (path == nullptr) return nullptr;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    SOURCE_LOG(error, "open file:%s error:%s", path, std::strerror(errno));
    return nullptr;
  }
  auto* unit = new app_source_file;
  unit->file = file;
  struct stat status {};
  if (fstat(fileno(file), &status) == 0) unit->size = static_cast<uint64_t>(status.st_size);
  unit->bytes = std::make_unique<media::StdioByteSource>(file);
  unit->reader = std::make_unique<media::RecordReader>(*unit->bytes, media::RecordReader::Check::kFollowingStart);
  return unit;
}

int app_source_file_read(app_source_file* unit, int* progress, int64_t* consumed, app_source_frame* frame) {
  auto report = [&](int percent) {
    if (progress != nullptr) *progress = percent;
    if (consumed != nullptr && unit != nullptr) *consumed = static_cast<int64_t>(unit->reader->Position());
  };
  if (unit == nullptr || frame == nullptr || !unit->reader->Next(*frame)) {
    report(100);
    return -1;
  }
  const uint64_t at = unit->reader->Position();
  // With 50 of 200 bytes taken this gives 25; the cap covers a file that grew after its size was
  // noted.
  report(unit->size > 0 ? static_cast<int>(std::min<uint64_t>(100, at * 100 / unit->size)) : 100);
  if (!unit->keySeen) {
    // The record is already consumed and in the frame, so the next call moves on to the one after
    // it.
    if (!media::IsKeyFrameType(frame->head.type)) return 0;
    unit->keySeen = true;
  }
  return 1;
}

void app_source_file_destroy(app_source_file* unit) {
  if (unit == nullptr) return;
  // The reader keeps a reference to the byte source, so it goes first.
  unit->reader.reset();
  unit->bytes.reset();
  if (unit->file != nullptr) std::fclose(unit->file);
  delete unit;
}
