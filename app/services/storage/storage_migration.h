// Making way for the link at a storage folder's fixed path, on a pool thread: what
// stands there goes (a link as a link, empty folders bottom-up), is moved into the new
// folder when the user chose so (file by file, each folder of the same name in the
// target asked about: merge, skip or cancel), and what stays behind is kept under a
// backup name beside the fixed path. No file is ever deleted: a file written there
// after the plan was made (a snapshot) is moved or kept like the others.
//
// A move that is cancelled or fails part-way is undone (`rollBack`, also called by
// the mapper when the link cannot be made afterwards): every file, link and folder
// goes back where it stood, in the reverse order, so that after any ending each file
// is where the client looks. A file that cannot go back (logged) stays in the target.
#pragma once

#include <QDateTime>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "core/pool_task.h"
#include "services/storage/storage_types.h"

namespace services {

class StorageMigration {
 public:
  // Folder work runs here; merge questions and progress reach the UI through `ui`.
  // `backupStamp` is the local time of the switch, read on the UI thread (the app clock
  // belongs to it).
  StorageMigration(const core::AwaiterChannel& ui, AppStorageMergeHandler merge, AppStorageProgressHandler progress,
                   AppStorageDirectoryStats stats, std::string backupStamp);

  // Prepares the fixed path's folder for the link to `target`; a failure has undone
  // what it moved.
  Done<AppStorageFailure> prepareDefaultDirectoryForLink(const std::filesystem::path& fixedPath,
                                                         const std::filesystem::path& target, bool migrate);
  // Puts back what the preparation moved (the fixed path's folder again, its files in
  // it); false when something could not go back.
  bool rollBack();

  // ---- the parts, also on their own ----
  // Regular files and their bytes below `path`, links not followed; both 0 when `path`
  // is no real folder.
  static Outcome<AppStorageDirectoryStats, FileSystemError> directoryStats(const std::filesystem::path& path);
  // path + "_backup_" + the stamp (yyyyMMdd_HHmmss), "_" and 1, 2, ... when taken.
  static std::filesystem::path nextBackupPath(const std::filesystem::path& path, const std::string& stamp);
  // The stamp of a local time.
  static std::string backupStampOf(const QDateTime& localTime);
  // Not enough free space on another file system for `bytes`: the failure.
  static Done<AppStorageFailure> assertEnoughFreeSpace(const std::filesystem::path& source,
                                                       const std::filesystem::path& target, int64_t bytes);
  // Whether two paths lie on one file system (the device of their nearest existing
  // folders); unknown counts as different.
  static bool sameVolume(const std::filesystem::path& a, const std::filesystem::path& b);

 private:
  Done<AppStorageFailure> moveDirectoryContents(const std::filesystem::path& source, const std::filesystem::path& target);
  Done<AppStorageFailure> moveChildren(const std::filesystem::path& source, const std::filesystem::path& target);
  Done<AppStorageFailure> moveOneFile(const std::filesystem::path& source, const std::filesystem::path& target);
  AppStorageDirectoryMergeDecision askMerge(const AppStorageDirectoryMergeRequest& request) const;
  Done<AppStorageFailure> undoneOnFailure(Done<AppStorageFailure> result);

  // One step of the preparation, to undo: a file or link moved from `from` to `to`, a
  // folder made at `to` for the folder `from`, the fixed path's folder renamed to its
  // backup `to`, or removed once empty.
  struct Step {
    enum class Kind { file, link, folder, backup, removedEmpty } kind;
    std::filesystem::path from;
    std::filesystem::path to;
  };

  const core::AwaiterChannel& ui_;
  AppStorageMergeHandler merge_;
  AppStorageProgressHandler progress_;
  AppStorageDirectoryStats stats_;
  std::string backupStamp_;
  int64_t movedBytes_ = 0;
  int64_t movedFiles_ = 0;
  std::vector<Step> steps_;
};

}  // namespace services
