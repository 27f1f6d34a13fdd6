/*
 * Clears a plain folder away from the path where a link is to be made, moving its contents to the
 * new target or keeping them under a backup name. prepareDefaultDirectoryForLink picks the way,
 * and moveChildren walks the tree, asking the UI thread before it merges folders of the same name.
 * Completed moves are recorded in steps_, which rollBack walks backwards when a later step fails
 * or the caller cannot make the link. An object serves one switch, since steps and progress counts
 * add up in it.
 */
#include "services/storage/storage_migration.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "logging/kq_log.h"
#include "services/files/file_moves.h"
#include "services/files/link_status.h"

namespace services {

namespace storage_migration {

namespace fs = std::filesystem;
using Result = Done<AppStorageFailure>;

Result failed(const FileSystemError& error) { return Result::failure(toDirectoryOperationException(error)); }
Result failed(const char* message, const fs::path& path, const std::error_code& error) {
  return failed(FileSystemError{message, path.string(), OsError{error.value(), error.message()}});
}

// The folder's entries, sorted by name so that moves go in a fixed order; links are
// entries of their own, never followed.
Outcome<std::vector<fs::path>, FileSystemError> entriesOf(const fs::path& folder) {
  // The full list is read before anything is moved, so the moves cannot disturb the iteration. An
  // error midway discards the partial list.
  std::error_code error;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) entries.push_back(it->path());
  if (error)
    return Outcome<std::vector<fs::path>, FileSystemError>::failure(
        FileSystemError{"cannot list the folder", folder.string(), OsError{error.value(), error.message()}});
  std::sort(entries.begin(), entries.end());
  return Outcome<std::vector<fs::path>, FileSystemError>::success(std::move(entries));
}

// Removes the folder when nothing is in it; false when it holds anything or stays.
bool removeIfEmpty(const fs::path& folder) {
  std::error_code error;
  // Must be given a folder, because fs::is_empty is also true for a file of zero bytes. A file
  // that arrives after the check still keeps the folder, as fs::remove refuses one that is not
  // empty.
  return fs::is_empty(folder, error) && !error && fs::remove(folder, error) && !error;
}

// Removes every folder below `folder` (and `folder`) that holds nothing but folders,
// bottom-up; files and links stay with the folders that hold them.
void removeEmptyFolders(const fs::path& folder) {
  const auto entries = entriesOf(folder);
  if (!entries) return;
  // With nested folders a/b/c and nothing else, c goes first, then b, then a. A file in b keeps
  // both b and a.
  for (const auto& entry : *entries.value)
    if (fs::is_directory(linkStatusOf(entry))) removeEmptyFolders(entry);
  (void)removeIfEmpty(folder);
}

// The device of the nearest existing folder on the way up from `path`.
std::optional<dev_t> deviceOf(fs::path path) {
  std::error_code error;
  path = fs::absolute(path, error);
  if (error) return std::nullopt;
  for (;;) {
    struct stat status {};
    // For "/mnt/disk/new/sub" with just "/mnt/disk" present, the answer is the device of
    // "/mnt/disk", where the new folders would be created.
    if (::stat(path.c_str(), &status) == 0) return status.st_dev;
    // The root is its own parent, which ends the climb.
    if (!path.has_parent_path() || path.parent_path() == path) return std::nullopt;
    path = path.parent_path();
  }
}

}  // namespace storage_migration

using namespace storage_migration;

// `stats` are the counts taken with the plan. They are not renewed here, so they may lag behind
// the folder's present contents.
StorageMigration::StorageMigration(const core::AwaiterChannel& ui, AppStorageMergeHandler merge,
                                   AppStorageProgressHandler progress, AppStorageDirectoryStats stats,
                                   std::string backupStamp)
    : ui_(ui), merge_(std::move(merge)), progress_(std::move(progress)), stats_(stats), backupStamp_(std::move(backupStamp)) {}

Outcome<AppStorageDirectoryStats, FileSystemError> StorageMigration::directoryStats(const fs::path& path) {
  using StatsResult = Outcome<AppStorageDirectoryStats, FileSystemError>;
  AppStorageDirectoryStats stats;
  // A missing path or a link counts as zero files and is not an error.
  if (!fs::is_directory(linkStatusOf(path))) return StatsResult::success(stats);
  std::error_code error;
  for (fs::recursive_directory_iterator it(path, fs::directory_options::none, error), end; !error && it != end;
       it.increment(error)) {
    // Kept apart from `error`, so one unreadable entry does not end the count. A file whose size
    // cannot be read is counted with no bytes.
    std::error_code entryError;
    // is_regular_file follows links, hence the second test: a link to a file would otherwise add
    // the size of a file that does not move.
    if (!it->is_regular_file(entryError) || it->is_symlink(entryError)) continue;
    ++stats.fileCount;
    const auto size = it->file_size(entryError);
    if (!entryError) stats.totalBytes += static_cast<int64_t>(size);
  }
  if (error)
    return StatsResult::failure(FileSystemError{"cannot list the folder", path.string(), OsError{error.value(), error.message()}});
  return StatsResult::success(stats);
}

// Seconds are the finest unit, so two stamps can be equal; nextBackupPath then tells the names
// apart.
std::string StorageMigration::backupStampOf(const QDateTime& localTime) {
  return localTime.toString(QStringLiteral("yyyyMMdd_HHmmss")).toStdString();
}

fs::path StorageMigration::nextBackupPath(const fs::path& path, const std::string& stamp) {
  const std::string base = path.string() + "_backup_" + stamp;
  fs::path candidate = base;
  // Tries the plain name, then "_1", "_2" and so on. The link's own status is asked, so a dangling
  // link counts as a taken name too.
  for (int counter = 1; fs::exists(linkStatusOf(candidate)); ++counter) candidate = base + "_" + std::to_string(counter);
  return candidate;
}

// An unknown device gives false, which makes assertEnoughFreeSpace measure the space instead of
// skipping the check.
bool StorageMigration::sameVolume(const fs::path& a, const fs::path& b) {
  const auto first = deviceOf(a);
  const auto second = deviceOf(b);
  return first && second && *first == *second;
}

Result StorageMigration::assertEnoughFreeSpace(const fs::path& source, const fs::path& target, int64_t bytes) {
  // Within one volume a move needs no room for a second copy.
  if (bytes <= 0 || sameVolume(source, target)) return Result::success();
  std::error_code error;
  const fs::space_info space = fs::space(target, error);
  if (error) return Result::success();  // unknown free space passes
  // The library reports unsigned numbers. Without the cap a value above INT64_MAX would turn
  // negative in the cast and look like a full disk.
  const auto available = static_cast<int64_t>(std::min<uintmax_t>(space.available, INT64_MAX));
  // An exact fit passes: 100 bytes needed and 100 available is enough, 99 is not.
  if (available < bytes) return Result::failure(AppStorageInsufficientSpaceException{bytes, available, target.string()});
  return Result::success();
}

// On success the fixed path is free for the link: it was missing, was a link, was empty, was
// emptied by the move, or was renamed to a backup.
Result StorageMigration::prepareDefaultDirectoryForLink(const fs::path& fixedPath, const fs::path& target, bool migrate) {
  std::error_code error;
  const fs::file_status status = linkStatusOf(fixedPath);
  if (fs::is_symlink(status)) {
    if (!fs::remove(fixedPath, error) || error) return failed("cannot remove the folder link", fixedPath, error);
    return Result::success();
  }
  if (!fs::exists(status)) return Result::success();
  if (!fs::is_directory(status)) return failed(FileSystemError{"fixed path is not a directory", fixedPath.string(), {}});

  // Folders only go; a file written since the plan was made stays and is handled below.
  if (stats_.fileCount == 0 && stats_.totalBytes == 0) removeEmptyFolders(fixedPath);
  if (!fs::exists(linkStatusOf(fixedPath)) || removeIfEmpty(fixedPath)) {
    // Recorded so that rollBack makes the folder again if the link cannot be created.
    steps_.push_back({Step::Kind::removedEmpty, fixedPath, {}});
    return Result::success();
  }

  if (migrate) {
    // Checked before the first move, so a refusal has nothing to undo.
    if (Result space = assertEnoughFreeSpace(fixedPath, target, stats_.totalBytes); !space) return space;
    if (Result moved = undoneOnFailure(moveDirectoryContents(fixedPath, target)); !moved) return moved;
    // The move leaves skipped folders and special files behind. If any remain, the fixed path
    // still exists and goes on to the backup below.
    removeEmptyFolders(fixedPath);
    if (!fs::exists(linkStatusOf(fixedPath))) {
      steps_.push_back({Step::Kind::removedEmpty, fixedPath, {}});
      return Result::success();
    }
  }
  const fs::path backup = nextBackupPath(fixedPath, backupStamp_);
  // The backup name lies in the same parent folder, so this is a plain rename and copies no files,
  // however large the folder is.
  fs::rename(fixedPath, backup, error);
  if (error) return undoneOnFailure(failed("cannot keep the folder under its backup name", fixedPath, error));
  steps_.push_back({Step::Kind::backup, fixedPath, backup});
  return Result::success();
}

// The operation has already run when its result arrives here. The caller gets the original
// failure; a rollback problem is just logged.
Result StorageMigration::undoneOnFailure(Result result) {
  if (!result) (void)rollBack();
  return result;
}

bool StorageMigration::rollBack() {
  bool complete = true;
  const auto report = [&](const char* what, const fs::path& path, const std::string& error) {
    KQLog::error(std::string("存储目录迁移回退失败: ") + what + " " + path.string() + ", err=" + error + "\n");
    complete = false;
  };
  // Backwards, because later steps build on earlier ones. The backup has to be renamed back while
  // the fixed path is free, and a folder made in the target can go only after its files have left.
  // A failing step is logged and the rest still run.
  for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
    std::error_code error;
    switch (step->kind) {
      case Step::Kind::backup:
        fs::rename(step->to, step->from, error);
        if (error) report("cannot rename the backup back", step->to, error.message());
        break;
      case Step::Kind::removedEmpty:
        fs::create_directories(step->from, error);
        if (error) report("cannot make the folder again", step->from, error.message());
        break;
      case Step::Kind::file: {
        // The source folder may have been removed once the move had emptied it.
        fs::create_directories(step->from.parent_path(), error);
        const auto back = moveFile(step->to, step->from, WhenTaken::fail);
        if (!back) report("cannot move the file back", step->to, back.error->text());
        break;
      }
      case Step::Kind::link: {
        const fs::path pointsTo = fs::read_symlink(step->to, error);
        if (!error) fs::create_symlink(pointsTo, step->from, error);
        if (!error) fs::remove(step->to, error);
        if (error) report("cannot move the link back", step->to, error.message());
        break;
      }
      case Step::Kind::folder:
        fs::create_directories(step->from, error);
        if (error) report("cannot make the folder again", step->from, error.message());
        (void)removeIfEmpty(step->to);  // made by the move: it goes when nothing else is in it
        break;
    }
  }
  // A second call then finds nothing to undo and returns true.
  steps_.clear();
  return complete;
}

Result StorageMigration::moveDirectoryContents(const fs::path& source, const fs::path& target) {
  std::error_code error;
  fs::create_directories(target, error);
  if (error) return failed("cannot create the folder", target, error);
  return moveChildren(source, target);
}

// Runs on the pool thread and waits for the UI thread's answer. Without a handler or an answer the
// result is cancel, so folders are not merged unasked.
AppStorageDirectoryMergeDecision StorageMigration::askMerge(const AppStorageDirectoryMergeRequest& request) const {
  if (!merge_) return AppStorageDirectoryMergeDecision::cancel;
  const AppStorageMergeHandler merge = merge_;
  const auto answer = ui_.ask<AppStorageDirectoryMergeDecision>([merge, request] { return merge(request); });
  return answer.value_or(AppStorageDirectoryMergeDecision::cancel);
}

Result StorageMigration::moveChildren(const fs::path& source, const fs::path& target) {
  const auto entries = entriesOf(source);
  if (!entries) return failed(*entries.error);
  for (const fs::path& entry : *entries.value) {
    const fs::path entryTarget = target / entry.filename();
    const fs::file_status status = linkStatusOf(entry);
    const fs::file_status there = linkStatusOf(entryTarget);
    std::error_code error;
    if (fs::exists(there)) {
      // Two folders can be merged; any other pair of the same name stops the move, so nothing in
      // the target is overwritten. A link to a folder does not count as a folder here.
      if (!(fs::is_directory(status) && fs::is_directory(there)))
        return failed(FileSystemError{"target path already contains same name", entryTarget.string(), {}});
      const auto decision =
          askMerge(AppStorageDirectoryMergeRequest{entry.filename().string(), entry.string(), entryTarget.string()});
      if (decision == AppStorageDirectoryMergeDecision::cancel)
        return Result::failure(AppStorageMigrationCancelledException{entry.string(), entryTarget.string()});
      // The folder stays in the source with all its contents and later goes into the backup.
      if (decision == AppStorageDirectoryMergeDecision::skip) continue;
      // The target's folder was there before, so no folder step is recorded and a rollback will
      // not try to remove it.
      if (Result merged = moveChildren(entry, entryTarget); !merged) return merged;
      (void)removeIfEmpty(entry);
      continue;
    }
    if (fs::is_regular_file(status)) {
      if (Result moved = moveOneFile(entry, entryTarget); !moved) return moved;
    } else if (fs::is_directory(status)) {
      fs::create_directory(entryTarget, error);
      if (error) return failed("cannot create the folder", entryTarget, error);
      // Recorded before its contents, so the backward rollback reaches the folder after the files
      // in it.
      steps_.push_back({Step::Kind::folder, entry, entryTarget});
      if (Result moved = moveChildren(entry, entryTarget); !moved) return moved;
      (void)removeIfEmpty(entry);
    } else if (fs::is_symlink(status)) {
      const fs::path pointsTo = fs::read_symlink(entry, error);
      // The new link is made before the old one goes, so a failure to make it leaves the old one
      // in place.
      if (!error) fs::create_symlink(pointsTo, entryTarget, error);
      if (!error) fs::remove(entry, error);
      if (error) return failed("cannot move the link", entry, error);
      steps_.push_back({Step::Kind::link, entry, entryTarget});
    }
    // Sockets, pipes and devices stay where they are (and with the backup).
  }
  return Result::success();
}

Result StorageMigration::moveOneFile(const fs::path& source, const fs::path& target) {
  std::error_code error;
  // Read before the move, as the source is gone afterwards. An unreadable size counts as 0 bytes
  // and does not stop the move.
  const auto length = fs::file_size(source, error);
  const int64_t bytes = error ? 0 : static_cast<int64_t>(length);
  fs::create_directories(target.parent_path(), error);
  if (error) return failed("cannot create the folder", target.parent_path(), error);
  if (auto moved = moveFile(source, target, WhenTaken::fail); !moved) return failed(*moved.error);
  // Recorded only after the move has succeeded, so a rollback does not touch a file that never
  // left.
  steps_.push_back({Step::Kind::file, source, target});
  movedBytes_ += bytes;
  ++movedFiles_;
  if (progress_) {
    // The totals date from the plan, so files written since can push the counts past them, such as
    // 11 of 10 files.
    const AppStorageMigrationProgress progress{movedBytes_, stats_.totalBytes, movedFiles_, stats_.fileCount};
    // Handler and numbers are copied into the call, because this thread goes on changing the
    // counters. No answer is needed, so the move does not ask for one.
    ui_.post([handler = progress_, progress] { handler(progress); });
  }
  return Result::success();
}

}  // namespace services
