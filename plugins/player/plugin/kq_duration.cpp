/*
 * Derives a recording's length by walking its record heads, keeping the first video time and the
 * largest one, and turning the difference into seconds. The result is then written as a file
 * attribute, whose failure does not affect the return value.
 */
#include "plugin/kq_duration.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <cstdio>

#include "media/path_component.h"
#include "media/byte_source.h"
#include "media/device_frame_head.h"
#include "media/record_reader.h"
#include "plugin/file_attributes.h"

namespace player {

std::optional<int32_t> ComputeKqFileDurationSeconds(const std::string& path) {
  if (!media::HasKqSuffix(path)) return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) || ec) return std::nullopt;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  // An optional, because 0 is a valid first time. The inner block destroys the reader and byte
  // source before the file they use is closed.
  std::optional<uint32_t> first;
  uint32_t last = 0;
  {
    // The same reading as the players': a damaged record is stepped over alone.
    media::StdioByteSource bytes(file);
    media::RecordReader reader(bytes, media::RecordReader::Check::kFollowingStart);
    media::RecordHead record;
    while (reader.NextHead(record)) {
      if (media::IsTimedVideoType(record.head.type)) {
        if (!first) first = record.head.time;
        last = std::max(last, record.head.time);
      }
    }
  }
  std::fclose(file);
  if (!first || last < *first) return std::nullopt;
  // Rounds up: times 1000 and 3500 differ by 2500, and (2500 + 999) / 1000 is 3. A single video
  // record differs by 0, gives 0 and is raised to 1. The 64-bit type keeps the added 999 from
  // overflowing.
  const int64_t seconds = std::max<int64_t>(1, (static_cast<int64_t>(last) - *first + 999) / 1000);
  const auto duration = static_cast<int32_t>(std::min<int64_t>(seconds, INT32_MAX));
  // Stored for the next reader; the computed value stands either way.
  (void)WriteFileAttribute(path, "duration", std::to_string(duration));
  return duration;
}

}  // namespace player
