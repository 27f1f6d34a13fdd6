// The system settings' storage folders: snapshots, the local and the cloud video cache
// (moved with their files or not, merged, returned to their default, opened) and the
// log folder (opened); their paths, moved flags and sizes. The mapping itself is the
// storage mapper's. UI thread only.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>
#include <string>

#include "pages/app_system_settings/app_system_settings_state.h"
#include "pages/app_system_settings/system_settings_environment.h"
#include "services/storage/storage_types.h"

namespace pages {

class StorageSettings : public QObject {
 public:
  using Type = services::AppStorageDirectoryType;

  StorageSettings(std::shared_ptr<AppSystemSettingsState> state, SystemSettingsEnvironment& environment);

  // Paths, moved flags and sizes; the sizes are listed on the thread pool.
  QCoro::Task<void> initDirectorySizes();
  QCoro::Task<void> setMappedDirectory(Type type);
  QCoro::Task<void> resetMappedDirectory(Type type);
  // Makes the folder usable, then opens its shown folder.
  void openDirectory(Type type);
  void openKqlogDirectory();

  // The type's working folder; "" (and the error logged) when it cannot be had.
  std::string workingDirectory(Type type);
  std::string kqlogDirectory();

 private:
  // The signed-in user's key when a folder may change now; otherwise none, with the
  // refusal shown (busy: nothing; a running cache task: its text; nobody signed in).
  std::optional<std::string> userForDirectoryChange(Type type, const char* failureLog);
  void openPath(const QString& path);
  void reportMoveFailure(const services::AppStorageFailure& failure);

  std::shared_ptr<AppSystemSettingsState> state_;
  SystemSettingsEnvironment& environment_;
};

}  // namespace pages
