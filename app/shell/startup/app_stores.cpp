#include "shell/startup/app_stores.h"

#include <QDir>
#include <stdexcept>

#include "cloud_api/app_web_api/preference_reader.h"
#include "cloud_api/app_web_client/client_preferences.h"
#include "core/kv_store.h"
#include "platform/user_manager.h"
#include "stores/preferences.h"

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

// The process-wide readers of the preferences that the start-up attached to `closing`
// let go of it.
void detachFrom(const core::KvStore* closing) {
  if (stores::Preferences::instance().store() == closing) stores::Preferences::instance().attach(nullptr);
  if (platform::UserManager::getInstance().preferences() == closing) platform::UserManager::getInstance().attach(nullptr);
  const auto* reader = dynamic_cast<const cloud_api::KvStorePreferenceReader*>(cloud_api::processPreferences().get());
  if (reader != nullptr && reader->store() == closing) cloud_api::setProcessPreferences(nullptr);
  const auto* client = dynamic_cast<const cloud_api::KvClientPreferences*>(cloud_api::processClientPreferences().get());
  if (client != nullptr && client->store() == closing) cloud_api::setProcessClientPreferences(nullptr);
}

}  // namespace

void AppStores::open(const QString& folder) {
  if (folder.isEmpty() || !QDir().mkpath(folder))
    throw std::runtime_error("cannot create the folder " + folder.toStdString());
  std::vector<Recovered> recoveries;
  auto box = openStore(folder, kSettingsBoxFile, recoveries);
  auto preferences = openStore(folder, kPreferencesFile, recoveries);
  // The stores open before (a test's earlier folder) are freed here, as by close().
  if (const core::KvStore* replaced = stores().preferences.get()) detachFrom(replaced);
  stores().settingsBox = std::move(box);
  stores().preferences = std::move(preferences);
  stores().recoveries = std::move(recoveries);
}

const std::vector<AppStores::Recovered>& AppStores::recoveries() { return stores().recoveries; }

core::KvStore* AppStores::settingsBox() { return stores().settingsBox.get(); }
core::KvStore* AppStores::preferences() { return stores().preferences.get(); }

void AppStores::close() {
  // A store update closes the stores while the client still runs (its pages are
  // disposed afterwards): a later use then finds no store instead of a freed one.
  if (const core::KvStore* closing = stores().preferences.get()) detachFrom(closing);
  stores().settingsBox.reset();
  stores().preferences.reset();
  stores().recoveries.clear();
}

}  // namespace shell
