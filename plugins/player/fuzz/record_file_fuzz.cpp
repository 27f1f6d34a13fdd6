// Fuzz target: recording files. The bytes become a ".kq" file that the file reader,
// the track count and the duration scan all read to the end; reader and duration
// scan must take the same records.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "device_player/record_file_writer.h"
#include "fuzz_target.h"
#include "media/record_file_reader.h"
#include "plugin/kq_duration.h"

namespace {

const std::string& ScratchPath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("record_fuzz_" + std::to_string(getpid()) + ".kq")).string();
  return path;
}

}  // namespace

int record_file_fuzz_input(const uint8_t* data, size_t size) {
  const std::string& path = ScratchPath();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);

  app_source_file* reader = app_source_file_create(path.c_str());
  if (reader == nullptr) std::abort();
  app_source_frame frame;
  int progress = 0;
  int64_t consumed = 0;
  int frames = 0;
  // The duration as the reader's records give it: the scan must agree (both take a
  // head only when its payload swallowed no start code).
  bool timed = false;
  uint32_t first = 0;
  uint32_t last = 0;
  for (int result; (result = app_source_file_read(reader, &progress, &consumed, &frame)) >= 0;) {
    if (frame.payload.size() != frame.head.length) std::abort();
    if (media::IsTimedVideoType(frame.head.type)) {
      if (!timed) first = frame.head.time;
      timed = true;
      last = std::max(last, frame.head.time);
    }
    if (progress < 0 || progress > 100 || consumed < 0 || static_cast<uint64_t>(consumed) > size) std::abort();
    ++frames;
  }
  if (progress != 100) std::abort();
  app_source_file_destroy(reader);

  const int tracks = device_player::CountRecordingVideoStreams(path);
  if (tracks < 1 || tracks > 4) std::abort();
  const auto seconds = player::ComputeKqFileDurationSeconds(path);
  if (seconds && *seconds < 1) std::abort();
  const bool reader_has_duration = timed && last >= first;
  if (reader_has_duration != seconds.has_value()) std::abort();
  if (seconds && *seconds != static_cast<int32_t>(std::max<int64_t>(1, (int64_t{last} - first + 999) / 1000))) {
    std::abort();
  }
  std::filesystem::remove(path);
  return frames >= 0 ? 0 : 1;
}

FuzzSmokePlan recordStreamSmokePlan();
CORVANE_FUZZ_TARGET(record_file_fuzz, recordStreamSmokePlan())
