// The signed-in user's default folders for snapshots and the two caches of downloaded
// recordings: application data / user id / "Snapshots", "RecordPlayVideos" or
// "RecordCloudPlayVideos". The native player caches under the same two folders (it
// gets them with the user information), so the app's scans see what it cached. Until
// the user can move them elsewhere, these are the folders.
#pragma once

#include <QString>
#include <string_view>

#include "core/result.h"

namespace shell {

enum class AppStorageDirectoryType { snapshot, localVideoCache, cloudVideoCache };

class StorageFolders {
 public:
  // The folder's name under the user's folder.
  static QString folderName(AppStorageDirectoryType type);
  // The user's folder of the type, made when missing. Fails when the user id cannot be
  // a folder name, there is no application-data folder, or the folder cannot be made.
  static core::Result<QString> ensureDefault(AppStorageDirectoryType type, std::string_view userId);
  // Hands the two cache folders to the player's user information (AppGlobal).
  static void installVideoCacheResolver();
};

}  // namespace shell
