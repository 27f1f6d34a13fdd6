// Fuzz target: media files read by a media-file source. The bytes become a local
// file that the demuxing unit reads to its end while writing a cache; every frame it
// hands out must carry a consistent head (video tracks by tag and channel, payload
// length, ADTS heads on sound), and an unfinished cache leaves no file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_target.h"
#include "p2p/demux_unit.h"

namespace {

const std::string& ScratchPath(const char* suffix) {
  static const std::string base =
      (std::filesystem::temp_directory_path() / ("demux_fuzz_" + std::to_string(getpid()))).string();
  static const std::string media = base + ".mp4";
  static const std::string cache = base + "-cache.mp4";
  return std::string(suffix) == "cache" ? cache : media;
}

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

int demux_fuzz_input(const uint8_t* data, size_t size) {
  const std::string& path = ScratchPath("media");
  const std::string& cache = ScratchPath("cache");
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
  std::remove(cache.c_str());

  auto unit = media::DemuxUnit::Create({path}, cache, media::HttpsFetchOptions{});
  if (!unit) return 0;
  const int tracks = unit->VideoTrackCount();
  Check(tracks >= 0 && tracks <= media::kMaxTracks);
  unit->SetTrackCount(size > 0 ? 1 + data[0] % 3 : 1);
  for (int records = 0; records < 5000; ++records) {
    media::UnitRecord record;
    const media::SourceUnit::Status status = unit->Read(record);
    if (status != media::SourceUnit::Status::kRecord) {
      Check(status == media::SourceUnit::Status::kComplete || status == media::SourceUnit::Status::kBroken);
      if (status == media::SourceUnit::Status::kBroken) Check(!std::filesystem::exists(cache));
      break;
    }
    const app_source_frame& frame = record.frame;
    Check(!record.payloadOffset);
    Check(frame.head.timeMode == media::kTimeModePlayMs);
    if (media::IsVideoType(frame.head.type)) {
      Check(frame.head.streamTag >= 131 && frame.head.streamTag < 131 + media::kMaxTracks);
      Check(frame.head.channel == frame.head.streamTag - 131);
      Check(frame.head.rate <= 120);
    } else {
      Check(frame.head.type == media::kFrameAac);
      Check(frame.payload.size() >= 7 && frame.payload[0] == 0xFF && (frame.payload[1] & 0xF6) == 0xF0);
      Check(frame.head.rate > 0);
    }
  }
  unit.reset();
  Check(!std::filesystem::exists(cache + ".part"));
  std::remove(cache.c_str());
  return 0;
}

FuzzSmokePlan demuxSmokePlan();
CORVANE_FUZZ_TARGET(demux_fuzz, demuxSmokePlan())
