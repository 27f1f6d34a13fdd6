/*
 * Resolves the application-data folder or one child of it. A name such as ".." or "a/b" could lead
 * elsewhere, so it gives an empty path, which callers can test for.
 */
#include "shell/startup/cross_platform_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace shell {
namespace {

bool isSingleFolderName(const QString& name) {
  return name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/')) &&
         !name.contains(QChar(0));
}

}  // namespace

QString CrossPlatformPaths::getAppDataPath(const QString& sub) {
  const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (appData.isEmpty() || sub.isEmpty()) return appData;
  if (!isSingleFolderName(sub)) return {};
  return QDir(appData).filePath(sub);
}

}  // namespace shell
