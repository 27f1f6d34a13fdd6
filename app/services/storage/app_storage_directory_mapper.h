// The three storage folders of a user (snapshots, the local and the cloud video cache)
// keep their fixed paths under the application-data folder: app data / user id /
// "Snapshots", "RecordPlayVideos", "RecordCloudPlayVideos". A folder the user moves
// elsewhere is reached through a symbolic link at the fixed path, so its users (the
// native player included) never see the mapping. The chosen folder is kept in the
// preference "app_storage_directory_link_" + user id + "_" + the type's key word.
//
// Linux form of the directory junction: a symbolic link to a folder, made and removed
// with std::filesystem (no command shell); one volume is one file-system device;
// paths are compared exactly (Linux paths are case-sensitive) and, where the same
// folder is meant, with their links resolved. Folder work of a switch (listing,
// copying) runs on the thread pool; the preferences are read and written on the UI
// thread.
#pragma once

#include <QCoroTask>
#include <optional>
#include <string>
#include <variant>

#include "services/storage/storage_types.h"

namespace services {

class AppStorageDirectoryMapper {
 public:
  // The fixed path; nothing is created. Empty without an application-data folder or
  // for a user key that is not a decimal user id.
  static std::string defaultPath(AppStorageDirectoryType type, const std::string& userKey);
  static std::optional<std::string> customTargetPath(AppStorageDirectoryType type, const std::string& userKey);

  // The fixed path made usable: a mapping whose folder is gone is dropped, a link
  // deleted outside is made again, a plain folder that took the link's place is kept
  // (and the stored folder dropped). Cheap enough for every write.
  static Outcome<std::string, FileSystemError> ensureDirectory(AppStorageDirectoryType type, const std::string& userKey);
  // After ensureDirectory: whether a folder is stored, and the path to show.
  static Outcome<bool, FileSystemError> isCustom(AppStorageDirectoryType type, const std::string& userKey);
  static Outcome<std::string, FileSystemError> displayPath(AppStorageDirectoryType type, const std::string& userKey);

  // Checks a chosen folder (not overlapping the fixed path, writable, not the other
  // video cache's) and reports what a switch would move.
  static QCoro::Task<StorageOutcome<AppStorageDirectorySwitchPlan>> buildSwitchPlan(AppStorageDirectoryType type,
                                                                                   std::string userKey,
                                                                                   std::string chosenDirectory);
  // Maps the folder onto the chosen one, moving its files along when `migrate`.
  static QCoro::Task<StorageOutcome<std::monostate>> setCustomDirectory(AppStorageDirectoryType type, std::string userKey,
                                                                       std::string chosenDirectory, bool migrate,
                                                                       AppStorageMergeHandler onMerge,
                                                                       AppStorageProgressHandler onProgress);
  // A plain folder at the fixed path again; the files in the former folder stay there.
  static QCoro::Task<StorageOutcome<std::monostate>> resetToDefault(AppStorageDirectoryType type, std::string userKey);

  // Gives the player's user information (AppGlobal) the fixed paths of a user's two video
  // caches, made usable by ensureDirectory.
  static void installVideoCacheFolderResolver();
};

}  // namespace services
