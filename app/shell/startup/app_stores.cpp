#include "shell/startup/app_stores.h"

#include <QDir>
#include <stdexcept>

#include "core/kv_store.h"

namespace shell {
namespace {

struct Stores {
  std::unique_ptr<core::KvStore> settingsBox;
  std::unique_ptr<core::KvStore> preferences;
};

Stores& stores() {
  static Stores held;
  return held;
}

std::unique_ptr<core::KvStore> openStore(const QString& folder, const char* file) {
  std::string error;
  auto store = core::KvStore::open(QDir(folder).filePath(QLatin1String(file)).toStdString(), &error);
  if (!store) throw std::runtime_error(std::string("cannot open ") + file + ": " + error);
  return store;
}

}  // namespace

void AppStores::open(const QString& folder) {
  if (folder.isEmpty() || !QDir().mkpath(folder))
    throw std::runtime_error("cannot create the folder " + folder.toStdString());
  auto box = openStore(folder, kSettingsBoxFile);
  auto preferences = openStore(folder, kPreferencesFile);
  stores().settingsBox = std::move(box);
  stores().preferences = std::move(preferences);
}

core::KvStore* AppStores::settingsBox() { return stores().settingsBox.get(); }
core::KvStore* AppStores::preferences() { return stores().preferences.get(); }

void AppStores::close() {
  stores().settingsBox.reset();
  stores().preferences.reset();
}

}  // namespace shell
