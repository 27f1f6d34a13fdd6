// What a record cache task is given, and the rules by which it measures its
// progress: NVR time lines by their device time stamps, cloud downloads by their
// percentage (with the stall watch), other downloads by the bytes received.
#pragma once

#include <cstdint>
#include <string>

#include "p2p/app_source.h"

namespace device_player {

inline constexpr int32_t kLocalCacheScope = 0;
inline constexpr int32_t kCloudCacheScope = 1;
// A cloud download that reports neither a new percentage nor new bytes this long fails.
inline constexpr int64_t kCacheStallMs = 60000;
// The NVR time stamp of a finished time line.
inline constexpr uint32_t kNvrFinishedStamp = 0x0FFFFFFF;

struct CacheTaskPlan {
  bool alreadyCached = false;  // the cache file exists complete: only the export runs
  std::string recordName;
  std::string cachePath;
  // Time lines and NVR streams record into this file, renamed to `cachePath` once
  // complete; empty for the other sources.
  std::string writingPath;
  int32_t scope = kLocalCacheScope;
  uint64_t taskId = 0;
  bool exportWanted = false;
  std::string exportPath;
  bool cloud = false;
  bool ownSource = false;  // made for the task (destroyed by it); else the running replay's
  app_source_ptr source;
  int32_t eventValue = 0;
  int32_t recordType = 0;
  int64_t recordSize = 0;  // type 3: the expected duration in time-stamp units; else bytes (0 unknown)
  std::string extension;
  std::string folder;
};

// Progress of an NVR time line: the first stamp seen is the start; the elapsed part
// of `duration`, 0..100. The finished stamp is 100.
class NvrCacheProgress {
 public:
  int32_t Update(uint32_t stamp, int64_t duration);
  int64_t start() const { return start_; }

 private:
  int64_t start_ = -1;
};

// The stall watch of a cloud download: a pass with the same percentage and no new
// bytes lets the clock run; any change restarts it.
class CacheStallWatch {
 public:
  explicit CacheStallWatch(int64_t now_ms) : since_(now_ms) {}
  enum class Verdict { kStalled, kUnchanged, kProgressed };
  Verdict Update(int32_t progress, int32_t received_bytes, int64_t now_ms);

 private:
  int64_t since_;
  int32_t last_ = -1;
};

// Progress of a download of known size: the running total of received bytes in
// percent (truncated, not limited above).
class ByteCacheProgress {
 public:
  int32_t Add(int32_t received_bytes, int64_t size);

 private:
  uint32_t total_ = 0;
};

}  // namespace device_player
