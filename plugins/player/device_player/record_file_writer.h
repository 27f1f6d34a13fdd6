// Live recording of one stream into ".kq" files: a file starts with a key frame of
// every channel it holds and is closed after its length limit; folders are
// <cache of device recordings>/<device id>/<date>.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "media/device_frame_head.h"

namespace device_player {

// The time of the recording's clock: seconds since 1970 (UTC).
using WallSeconds = std::function<int64_t()>;

class RecordFileWriter {
 public:
  static constexpr int32_t kDefaultLimitSeconds = 1800;

  // cache_dir: the folder of cached device recordings; files go to
  // <cache_dir>/<device id>/<day>/.
  explicit RecordFileWriter(std::filesystem::path cache_dir = {}, WallSeconds now = {});
  ~RecordFileWriter();
  RecordFileWriter(const RecordFileWriter&) = delete;
  RecordFileWriter& operator=(const RecordFileWriter&) = delete;

  void Write(const app_source_frame& frame, unsigned channel, const std::string& device_id);
  void Reset();
  void SetCacheDir(std::filesystem::path cache_dir) { cacheDir_ = std::move(cache_dir); }

  std::atomic<int32_t> enabled{0};
  std::atomic<int32_t> limitSeconds{kDefaultLimitSeconds};

  const std::string& path() const { return path_; }
  uint64_t startedChannels() const { return startedChannels_; }
  int64_t startTime() const { return startTime_; }

 private:
  void Open(const std::string& device_id);
  void Append(const app_source_frame& frame);
  void Close();

  std::filesystem::path cacheDir_;
  WallSeconds now_;
  std::string path_;
  uint64_t startedChannels_ = 0;
  int64_t startTime_ = 0;
  FILE* file_ = nullptr;
  // Failed creations in a row; logged on the first and every kOpenFailureLogEvery-th.
  uint32_t openFailures_ = 0;
  static constexpr uint32_t kOpenFailureLogEvery = 100;
};

// Local time as "%04d%02d%02d%02d%02d%02d" followed by the suffix.
std::string MakeRecordFileName(const std::string& suffix, int64_t unix_seconds);
std::string MakeRecordFileName(const std::string& suffix);
// Number of video tracks (1..4) among the first 512 records; 4 when unreadable.
int CountRecordingVideoStreams(const std::string& path);
// Throws std::out_of_range outside 0..31.
void CheckBitIndex(int32_t bit_index);

}  // namespace device_player
