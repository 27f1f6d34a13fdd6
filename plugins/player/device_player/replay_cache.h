// The bound of the replay cache (each of the two caches of record_folders.h on its
// own). A replay keeps what it loaded whole (a cloud recording, a card download or
// time line) in the cache and marks it "kept_by_replay"; once the marked files of a
// cache hold more bytes than the bound, the oldest of them (by the time they were
// written) go until the rest fits. Never removed: a file without the mark (a copy the
// user cached on purpose, a live recording; exports and snapshots live elsewhere), a
// file a reader has open (the readers of recordings and media files hold a shared
// lock on them for their life: replays, exports, the file player in its process), and
// the file just kept, so the bound is never below what one replay needs.
//
// The default bound is a tenth of the volume that holds the cache, at most 50 GiB.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace device_player {

inline constexpr const char* kKeptByReplayAttribute = "kept_by_replay";
inline constexpr uint64_t kMaxReplayCacheBound = uint64_t{50} << 30;

// A tenth of the size of the volume that holds `cache_root`, at most
// kMaxReplayCacheBound; 0 when the volume cannot be read.
uint64_t DefaultReplayCacheBound(const std::filesystem::path& cache_root);

struct ReplayCacheTrim {
  uint64_t keptBytes = 0;            // of the marked files left
  std::vector<std::string> removed;  // oldest first
};
// Removes the oldest marked files below `cache_root` (with their attribute folders and
// the folders left empty) until the marked files hold at most `bound` bytes; `just_kept`
// and files in use stay.
ReplayCacheTrim TrimReplayCache(const std::filesystem::path& cache_root, uint64_t bound, const std::string& just_kept);

// The replay kept `path` in the cache below `cache_root`: marked, then the cache
// trimmed to its default bound.
void KeepInReplayCache(const std::string& path, const std::filesystem::path& cache_root);

// The user cached `path` on purpose: its mark goes, so the bound never takes it.
void ClaimCachedFile(const std::string& path);

// A shared lock on a file for as long as the object lives, which keeps the bound away
// from it (no lock when the file cannot be opened).
class FileReadLock {
 public:
  explicit FileReadLock(const std::string& path);
  ~FileReadLock();
  FileReadLock(const FileReadLock&) = delete;
  FileReadLock& operator=(const FileReadLock&) = delete;

 private:
  int fd_;
};

}  // namespace device_player
