// The per-user application-data folder on which every process kind builds its
// folders: the log folder "KQLog", the language-sync folder "LangSync" and the
// per-kind folders of the settings box.
#pragma once

#include <QString>

namespace shell {

class CrossPlatformPaths {
 public:
  // QStandardPaths::AppDataLocation (the native log plugin uses the same folder), or
  // with a non-empty `sub` that folder's child `sub`. `sub` must be one folder name;
  // anything else ("", ".", "..", a name with "/") gives the folder itself for "" and
  // an empty path otherwise. Nothing is created. Empty when the platform has no
  // application-data folder.
  static QString getAppDataPath(const QString& sub = {});
};

}  // namespace shell
