// The records of the storage-folder mapping: the three folders, the plan of a switch,
// the migration's progress and merge questions, and the failures callers turn into
// their own messages (each with the text form log lines carry).
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "services/files/file_system_error.h"
#include "services/outcome.h"

namespace services {

enum class AppStorageDirectoryType { snapshot, localVideoCache, cloudVideoCache };

struct AppStorageDirectoryTypeRow {
  AppStorageDirectoryType type;
  const char* name;        // the value's name
  const char* folderName;  // under the user's folder
  const char* keyWord;     // in the preference key
};
inline constexpr AppStorageDirectoryTypeRow kAppStorageDirectoryTypes[] = {
    {AppStorageDirectoryType::snapshot, "snapshot", "Snapshots", "snapshot"},
    {AppStorageDirectoryType::localVideoCache, "localVideoCache", "RecordPlayVideos", "local_video_cache"},
    {AppStorageDirectoryType::cloudVideoCache, "cloudVideoCache", "RecordCloudPlayVideos", "cloud_video_cache"},
};
const AppStorageDirectoryTypeRow& rowOf(AppStorageDirectoryType type);
// "AppStorageDirectoryType." and the value's name.
std::string toString(AppStorageDirectoryType type);

enum class AppStorageDirectoryFailureReason { notFound, permissionDenied, inUse, nameConflict, unknown };
// "AppStorageDirectoryFailureReason." and the value's name.
std::string toString(AppStorageDirectoryFailureReason reason);

struct AppStorageDirectoryStats {
  int64_t fileCount = 0;
  int64_t totalBytes = 0;
  bool operator==(const AppStorageDirectoryStats&) const = default;
};

struct AppStorageDirectorySwitchPlan {
  std::string fixedPath;
  std::string targetPath;  // absolute
  bool hasActiveMapping = false;
  AppStorageDirectoryStats defaultDirectoryStats;  // both 0 while a mapping is active

  // Files (or bytes) at the fixed path that the user may move along.
  bool needsMigrationChoice() const {
    return !hasActiveMapping && (defaultDirectoryStats.fileCount > 0 || defaultDirectoryStats.totalBytes > 0);
  }
};

struct AppStorageMigrationProgress {
  int64_t movedBytes = 0;
  int64_t totalBytes = 0;
  int64_t movedFiles = 0;
  int64_t totalFiles = 0;
  bool operator==(const AppStorageMigrationProgress&) const = default;
};

// A folder being moved meets a folder of the same name in the target.
struct AppStorageDirectoryMergeRequest {
  std::string directoryName;
  std::string sourcePath;
  std::string targetPath;
};
enum class AppStorageDirectoryMergeDecision { merge, skip, cancel };

using AppStorageMergeHandler =
    std::function<QCoro::Task<AppStorageDirectoryMergeDecision>(AppStorageDirectoryMergeRequest request)>;
using AppStorageProgressHandler = std::function<void(const AppStorageMigrationProgress& progress)>;

// ---- failures ----

struct AppStorageDirectoryOperationException {
  AppStorageDirectoryFailureReason reason = AppStorageDirectoryFailureReason::unknown;
  std::string path;  // empty when unknown
  FileSystemError cause;
  std::string text() const;
};

struct AppStorageDirectoryConflictException {
  AppStorageDirectoryType type;
  AppStorageDirectoryType conflictType;
  std::string targetPath;
  std::string text() const;
};

struct AppStorageInsufficientSpaceException {
  int64_t requiredBytes = 0;
  int64_t availableBytes = 0;
  std::string targetPath;
  std::string text() const;
};

struct AppStorageMigrationCancelledException {
  std::string sourcePath;
  std::string targetPath;
  std::string text() const;
};

using AppStorageFailure = std::variant<AppStorageDirectoryOperationException, AppStorageDirectoryConflictException,
                                       AppStorageInsufficientSpaceException, AppStorageMigrationCancelledException>;
std::string textOf(const AppStorageFailure& failure);

template <typename T>
using StorageOutcome = Outcome<T, AppStorageFailure>;

// The reason of a file-system failure: by errno first (ENOENT, EACCES and EPERM,
// EBUSY and ETXTBSY, EEXIST and ENOTEMPTY), then by the words of its messages.
AppStorageDirectoryFailureReason classifyDirectoryFailure(const FileSystemError& error);
AppStorageDirectoryOperationException toDirectoryOperationException(const FileSystemError& error);

}  // namespace services
