// The two key-value stores of this process kind, both in the kind's folder: the
// settings box "RUVAppSettings" (window geometry, theme, layout and player options)
// and the preferences (language, the signed-in user, per-user values). Opened once by
// the start-up; UI thread only.
#pragma once

#include <QString>
#include <memory>

namespace core {
class KvStore;
}

namespace shell {

class AppStores {
 public:
  static constexpr const char* kSettingsBoxName = "RUVAppSettings";
  static constexpr const char* kSettingsBoxFile = "RUVAppSettings.sqlite";
  static constexpr const char* kPreferencesFile = "preferences.sqlite";

  // Creates `folder` (with its parents) and opens both stores there. Throws
  // std::runtime_error when the folder or a store cannot be opened.
  static void open(const QString& folder);

  // Null until open() succeeded.
  static core::KvStore* settingsBox();
  static core::KvStore* preferences();

  // Closes both (tests, and the process's orderly end).
  static void close();
};

}  // namespace shell
