// The two key-value stores of this process kind, both in the kind's folder: the
// settings box "RUVAppSettings" (window geometry, theme, layout and player options)
// and the preferences (language, the signed-in user, per-user values). Opened once by
// the start-up; UI thread only.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/kv_store.h"

namespace shell {

class AppStores {
 public:
  static constexpr const char* kSettingsBoxName = "RUVAppSettings";
  static constexpr const char* kSettingsBoxFile = "RUVAppSettings.sqlite";
  static constexpr const char* kPreferencesFile = "preferences.sqlite";

  // Creates `folder` (with its parents) and opens both stores there. A damaged store
  // file is moved aside and mended (core::KvStore::openRecovering; see recoveries()).
  // Throws std::runtime_error when the folder or a store cannot be opened.
  static void open(const QString& folder);

  // The store files open() found damaged and mended, for the notice to the user.
  struct Recovered {
    QString file;  // the store's file name ("preferences.sqlite")
    core::KvStore::Recovery recovery;
  };
  static const std::vector<Recovered>& recoveries();

  // Null until open() succeeded.
  static core::KvStore* settingsBox();
  static core::KvStore* preferences();

  // Closes both (tests, and the process's orderly end).
  static void close();
};

}  // namespace shell
