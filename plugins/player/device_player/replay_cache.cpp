/*
 * Keeps the marked files of a cache folder within a byte bound by deleting the oldest first. The
 * mark is a file attribute: `KeepInReplayCache` sets it and then trims, `ClaimCachedFile` takes it
 * away, and the walk ignores files without it. Readers and the trimming meet through `flock`: a
 * `FileReadLock` holds a shared lock, and a file is deleted only once an exclusive one is had.
 */
#include "device_player/replay_cache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "plugin/file_attributes.h"
#include "plugin/player_log.h"

namespace device_player {

namespace replay_cache {

namespace fs = std::filesystem;

struct Kept {
  fs::path path;
  uint64_t bytes = 0;
  fs::file_time_type written;
};

// The presence of the attribute decides; its value is not looked at.
bool IsKept(const fs::path& path) {
  std::string value;
  return player::ReadFileAttribute(path.string(), kKeptByReplayAttribute, value) == player::FileAttributeCode::ok;
}

// The marked files below the root; attribute folders, temporary ".part" files and other
// hidden names are no recordings.
std::vector<Kept> KeptFiles(const fs::path& root) {
  std::vector<Kept> kept;
  std::error_code ec;
  // The error code overloads do not throw: a folder that fails to open or advance ends the walk,
  // and the files found so far are returned.
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    if (name.starts_with(".")) {
      std::error_code probe;
      if (it->is_directory(probe)) it.disable_recursion_pending();
      continue;
    }
    std::error_code entry;
    // `is_regular_file` follows links, so links need their own test.
    if (!it->is_regular_file(entry) || it->is_symlink(entry) || name.ends_with(".part")) continue;
    if (!IsKept(path)) continue;
    const auto bytes = it->file_size(entry);
    const auto written = it->last_write_time(entry);
    if (!entry) kept.push_back({path, bytes, written});
  }
  return kept;
}

// Removes the file unless a reader holds its lock: true when it went.
bool RemoveUnlessInUse(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Does not wait: a shared lock held by a reader makes this fail at once and the file stays. The
  // descriptor is closed after the unlink, so the lock covers the removal.
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  const bool removed = free && ::unlink(path.c_str()) == 0;
  ::close(fd);
  if (!removed) return false;
  std::error_code ec;
  fs::remove_all(player::sidecar::FolderOf(path.string()), ec);
  return true;
}

// The folders that removals left empty, up to the root (which stays).
void RemoveEmptyParents(fs::path folder, const fs::path& root) {
  std::error_code ec;
  // Example: when the last file of root/a/b goes, b is removed, then a if b was all it held. An
  // error or a folder with contents ends the climb.
  while (folder != root && folder.has_parent_path() && fs::is_empty(folder, ec) && !ec) {
    if (!fs::remove(folder, ec) || ec) return;
    folder = folder.parent_path();
  }
}

}  // namespace replay_cache

using namespace replay_cache;

uint64_t DefaultReplayCacheBound(const fs::path& cache_root) {
  struct statvfs volume {};
  if (::statvfs(cache_root.c_str(), &volume) != 0) return 0;
  // `f_blocks` counts units of `f_frsize`. A 200 GiB volume gives 20 GiB; 1 TiB would give over
  // 102 GiB and is cut to 50.
  const uint64_t size = static_cast<uint64_t>(volume.f_blocks) * volume.f_frsize;
  return std::min(size / 10, kMaxReplayCacheBound);
}

ReplayCacheTrim TrimReplayCache(const fs::path& cache_root, uint64_t bound, const std::string& just_kept) {
  ReplayCacheTrim trim;
  std::vector<Kept> kept = KeptFiles(cache_root);
  for (const Kept& file : kept) trim.keptBytes += file.bytes;
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.written < b.written; });
  std::error_code ec;
  // Canonical forms are compared, so the kept file is recognised even when its path is spelled
  // differently.
  const fs::path keep = just_kept.empty() ? fs::path() : fs::weakly_canonical(just_kept, ec);
  // Example: files of 30, 30 and 20 with a bound of 50 total 80; the oldest goes, 50 is left and
  // the loop stops. A file that has to stay still counts, so newer ones go in its place.
  for (const Kept& file : kept) {
    if (trim.keptBytes <= bound) break;
    if (!keep.empty() && fs::weakly_canonical(file.path, ec) == keep) continue;
    if (!RemoveUnlessInUse(file.path)) continue;
    trim.keptBytes -= file.bytes;
    trim.removed.push_back(file.path.string());
    RemoveEmptyParents(file.path.parent_path(), cache_root);
  }
  return trim;
}

void KeepInReplayCache(const std::string& path, const fs::path& cache_root) {
  // Marked before trimming, so that its own bytes count towards the total.
  if (player::WriteFileAttribute(path, kKeptByReplayAttribute, "1") != player::FileAttributeCode::ok) {
    PLAYER_LOG(warn, "Replay cache: cannot mark %s, it stays out of the bound", path.c_str());
    return;
  }
  const uint64_t bound = DefaultReplayCacheBound(cache_root);
  // 0 means the volume could not be read. It must not reach `TrimReplayCache`, which would take it
  // as a real bound and remove every marked file it can.
  if (bound == 0) return;
  const ReplayCacheTrim trim = TrimReplayCache(cache_root, bound, path);
  for (const std::string& removed : trim.removed)
    PLAYER_LOG(warn, "Replay cache over %llu bytes, removed the oldest kept file %s",
               static_cast<unsigned long long>(bound), removed.c_str());
}

void ClaimCachedFile(const std::string& path) { (void)player::RemoveFileAttribute(path, kKeptByReplayAttribute); }

// `O_CLOEXEC` keeps the descriptor out of programs started later, which would otherwise hold the
// lock beyond this object's life.
FileReadLock::FileReadLock(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (fd_ >= 0) (void)::flock(fd_, LOCK_SH | LOCK_NB);
}

FileReadLock::~FileReadLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace device_player
