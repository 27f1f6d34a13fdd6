// The per-user application-data folder on which every process kind builds its
// folders: the log folder "KQLog", the language-sync folder "LangSync" and the
// per-kind folders of the settings box.
#pragma once

#include <QString>

namespace QCoro {
template <typename T>
class Task;
}

namespace shell {

class CrossPlatformPaths {
 public:
  // QStandardPaths::AppDataLocation (the native log plugin uses the same folder), or
  // with a non-empty `sub` that folder's child `sub`. `sub` must be one folder name;
  // anything else ("", ".", "..", a name with "/") gives the folder itself for "" and
  // an empty path otherwise. Nothing is created. Empty when the platform has no
  // application-data folder.
  static QString getAppDataPath(const QString& sub = {});

  // Shows an existing file selected in the file manager: the desktop's
  // org.freedesktop.FileManager1.ShowItems with the file's URI, else its folder
  // through the desktop's URL handler. Never a shell. False for an empty or missing
  // path, a missing folder, or when neither way works (ERROR "定位文件失败").
  static QCoro::Task<bool> revealFileInDirectory(QString path);
  // revealFileInDirectory; when that fails, ERROR "打开文件失败" and the snack message.
  static QCoro::Task<void> openSnapshotDirectory(QString path);
};

}  // namespace shell
