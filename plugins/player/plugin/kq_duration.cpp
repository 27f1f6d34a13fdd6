#include "plugin/kq_duration.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "media/device_frame_head.h"
#include "plugin/file_attributes.h"

namespace player {

namespace {

bool HasKqExtension(const std::string& path) {
  if (path.size() <= 2) return false;
  std::string tail = path.substr(path.size() - 3);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".kq";
}

}  // namespace

std::optional<int32_t> ComputeKqFileDurationSeconds(const std::string& path) {
  if (!HasKqExtension(path)) return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) || ec) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;

  std::optional<uint32_t> first;
  uint32_t last = 0;
  uint8_t head[media::kFrameHeadSize];
  while (in.read(reinterpret_cast<char*>(head), sizeof head)) {
    if (media::ReadLe32(head) != media::kFrameStartCode) {
      in.seekg(1 - static_cast<std::streamoff>(sizeof head), std::ios::cur);  // one byte further
      continue;
    }
    const uint8_t type = head[4];
    if (media::IsTimedVideoType(type)) {
      const uint32_t time = media::ReadLe32(head + 8);
      if (!first) first = time;
      last = std::max(last, time);
    }
    std::streamoff skip = static_cast<std::streamoff>(media::ReadLe32(head + 16));
    if (head[22] == media::kTimeModePlayMs) skip += static_cast<std::streamoff>(media::kFrameTimestampSize);
    in.seekg(skip, std::ios::cur);
  }
  if (!first || last < *first) return std::nullopt;
  const int64_t seconds = std::max<int64_t>(1, (static_cast<int64_t>(last) - *first + 999) / 1000);
  const auto duration = static_cast<int32_t>(std::min<int64_t>(seconds, INT32_MAX));
  // Stored for the next reader; the computed value stands either way.
  (void)WriteFileAttribute(path, "duration", std::to_string(duration));
  return duration;
}

}  // namespace player
