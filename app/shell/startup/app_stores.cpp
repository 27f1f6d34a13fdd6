#include "shell/startup/app_stores.h"

#include <QDir>
#include <stdexcept>

#include "core/kv_store.h"

namespace shell {
namespace {

struct Stores {
  std::unique_ptr<core::KvStore> settingsBox;
  std::unique_ptr<core::KvStore> preferences;
  std::vector<AppStores::Recovered> recoveries;
};

Stores& stores() {
  static Stores held;
  return held;
}

std::unique_ptr<core::KvStore> openStore(const QString& folder, const char* file,
                                         std::vector<AppStores::Recovered>& recoveries) {
  std::string error;
  std::optional<core::KvStore::Recovery> recovery;
  auto store =
      core::KvStore::openRecovering(QDir(folder).filePath(QLatin1String(file)).toStdString(), &recovery, &error);
  if (!store) throw std::runtime_error(std::string("cannot open ") + file + ": " + error);
  if (recovery) recoveries.push_back({QLatin1String(file), std::move(*recovery)});
  return store;
}

}  // namespace

void AppStores::open(const QString& folder) {
  if (folder.isEmpty() || !QDir().mkpath(folder))
    throw std::runtime_error("cannot create the folder " + folder.toStdString());
  std::vector<Recovered> recoveries;
  auto box = openStore(folder, kSettingsBoxFile, recoveries);
  auto preferences = openStore(folder, kPreferencesFile, recoveries);
  stores().settingsBox = std::move(box);
  stores().preferences = std::move(preferences);
  stores().recoveries = std::move(recoveries);
}

const std::vector<AppStores::Recovered>& AppStores::recoveries() { return stores().recoveries; }

core::KvStore* AppStores::settingsBox() { return stores().settingsBox.get(); }
core::KvStore* AppStores::preferences() { return stores().preferences.get(); }

void AppStores::close() {
  stores().settingsBox.reset();
  stores().preferences.reset();
  stores().recoveries.clear();
}

}  // namespace shell
