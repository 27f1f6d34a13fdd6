/*
 * Builds a user's folder path from the application-data folder, the user id and a fixed name per
 * type, and makes the folder on request. Failures come back as results with a code, except through
 * the video cache resolver, which reports them as an empty path.
 */
#include "shell/startup/storage_folders.h"

#include <QDir>

#include "shell/brand/app_global.h"
#include "shell/startup/cross_platform_paths.h"
#include "stores/key_parts.h"

namespace shell {

QString StorageFolders::folderName(AppStorageDirectoryType type) {
  switch (type) {
    case AppStorageDirectoryType::snapshot:
      return QStringLiteral("Snapshots");
    case AppStorageDirectoryType::localVideoCache:
      return QStringLiteral("RecordPlayVideos");
    case AppStorageDirectoryType::cloudVideoCache:
      return QStringLiteral("RecordCloudPlayVideos");
  }
  return {};
}

core::Result<QString> StorageFolders::ensureDefault(AppStorageDirectoryType type, std::string_view userId) {
  // Checked first because the id becomes a path segment below; a refused id creates nothing on
  // disk.
  if (!stores::isValidKeyPart(userId))
    return core::Result<QString>::failure("invalid_user", "the user id cannot name a folder");
  const QString appData = CrossPlatformPaths::getAppDataPath();
  if (appData.isEmpty()) return core::Result<QString>::failure("no_app_data", "no application-data folder");
  // With application data in "/data" and user "42", the snapshot type gives "/data/42/Snapshots".
  const QString folder =
      QDir::cleanPath(QDir(appData).filePath(QString::fromUtf8(userId.data(), static_cast<qsizetype>(userId.size())) +
                                             QLatin1Char('/') + folderName(type)));
  // mkpath also makes missing parents and succeeds when the folder exists, so repeated calls are
  // fine.
  if (!QDir().mkpath(folder)) return core::Result<QString>::failure("mkdir", "cannot make " + folder.toStdString());
  return core::Result<QString>::success(folder);
}

void StorageFolders::installVideoCacheResolver() {
  AppGlobal::setVideoCacheFolderResolver([](VideoCacheKind kind, const QString& userId) {
    const auto folder = ensureDefault(kind == VideoCacheKind::cloud ? AppStorageDirectoryType::cloudVideoCache
                                                                    : AppStorageDirectoryType::localVideoCache,
                                      userId.toStdString());
    return folder.ok() ? *folder.value : QString();
  });
}

}  // namespace shell
