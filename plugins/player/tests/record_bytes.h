// Builds records and recordings in the recording format for tests.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/device_frame_head.h"

namespace playertest {

using Bytes = std::vector<uint8_t>;

struct RecordSpec {
  uint8_t type = media::kFrameH264Key;
  uint32_t time = 0;
  Bytes payload = {1, 2, 3, 4};
  uint8_t timeMode = media::kTimeModePlayMs;
  uint64_t timestamp = 0;
  uint8_t streamTag = 0;
  uint8_t channel = 0;
  uint32_t frameNumber = 0;
};

inline app_source_frame FrameOf(const RecordSpec& spec) {
  app_source_frame frame;
  frame.head.type = spec.type;
  frame.head.time = spec.time;
  frame.head.timeMode = spec.timeMode;
  frame.head.streamTag = spec.streamTag;
  frame.head.channel = spec.channel;
  frame.head.frameNumber = spec.frameNumber;
  frame.head.length = static_cast<uint32_t>(spec.payload.size());
  frame.payload = spec.payload;
  frame.timeMs = spec.timestamp;
  return frame;
}

inline void Append(Bytes& out, const app_source_frame& frame) {
  const auto head = media::FrameHeadBytes(frame.head);
  out.insert(out.end(), head.begin(), head.end());
  if (frame.head.hasTimestamp()) {
    uint8_t stamp[8];
    media::WriteLe64(frame.timeMs, stamp);
    out.insert(out.end(), stamp, stamp + 8);
  }
  out.insert(out.end(), frame.payload.begin(), frame.payload.end());
}

inline Bytes RecordBytes(const RecordSpec& spec) {
  Bytes out;
  Append(out, FrameOf(spec));
  return out;
}

inline void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// What the crafted heads' lengths claim: a little past the end of the damage, an end
// among the heads behind them (heads overlapping each other's claims), or the most a
// record may hold (16 MiB) whatever follows.
enum class Claim { pastTheEnd, inside, largest };

// `bytes` of crafted damage: a head every 64 bytes (type 1, time 1) whose length claims
// more than follows it.
inline Bytes CraftedHeads(size_t bytes, Claim kind) {
  Bytes out;
  const size_t heads = bytes / 64;
  out.reserve(heads * 64);
  for (size_t i = 0; i < heads; ++i) {
    const size_t left = (heads - i) * 64;
    const size_t claim = kind == Claim::inside       ? (left > 132 ? left - 132 : 0)
                         : kind == Claim::pastTheEnd ? left + 4096
                                                     : 16u * 1024u * 1024u;
    media::DeviceFrameHead head;
    head.type = media::kFrameH264;
    head.time = 1;
    head.length = static_cast<uint32_t>(std::min<size_t>(claim, 16u * 1024u * 1024u));
    uint8_t raw[media::kFrameHeadSize];
    media::WriteFrameHead(head, raw);
    out.insert(out.end(), raw, raw + sizeof raw);
    out.resize(out.size() + 32, 0x22);
  }
  return out;
}

// About `bytes` of nothing but start codes, ended so that no head read across the end
// is a believable record.
inline Bytes BareStartCodes(size_t bytes) {
  Bytes out;
  out.reserve(bytes + 28);
  while (out.size() < bytes) out.insert(out.end(), {0x55, 0xAA, 0x15, 0xA8});
  out.resize(out.size() + 28, 0xFF);
  return out;
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "player_test_XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace playertest
