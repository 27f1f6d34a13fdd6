// What the storage folders ask the user: the folder chooser, the migration and merge
// questions, and opening a folder in the file manager. The process's form is the
// platform's folder dialog and the shared dialog cards; tests script their own.
#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "services/storage/storage_types.h"

namespace pages {

class IStorageDialogs {
 public:
  virtual ~IStorageDialogs() = default;
  // The chosen folder; none when the user chose nothing. `start` empty: no start folder.
  virtual QCoro::Task<std::optional<QString>> chooseFolder(QString start) = 0;
  // "迁移" true, "不迁移" false, "取消" none.
  virtual QCoro::Task<std::optional<bool>> askMigration(services::AppStorageDirectoryStats stats) = 0;
  // Closed without an answer: cancel.
  virtual QCoro::Task<services::AppStorageDirectoryMergeDecision> askMerge(
      services::AppStorageDirectoryMergeRequest request) = 0;
  // Opens the folder in the desktop's file manager; false when that failed.
  [[nodiscard]] virtual bool openFolder(const QString& path) = 0;

  static std::shared_ptr<IStorageDialogs> processDefault();
};

}  // namespace pages
