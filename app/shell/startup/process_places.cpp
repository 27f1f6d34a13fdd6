/*
 * Looks up a fixed table row by process kind and turns it into the folder, log folder and log
 * prefix of that process. The table is indexed directly by the enum value, so its order is checked
 * at compile time.
 */
#include "shell/startup/process_places.h"

#include <QDir>
#include <array>

#include "shell/startup/cross_platform_paths.h"

namespace shell {
namespace {

struct PlacesRow {
  ProcessKind kind;
  const char* folder;     // under the app-data folder; "" is the app-data folder itself
  const char* logPrefix;  // a live extension window appends its id and "-"
  bool logInOwnFolder;    // else the log goes to the "KQLog" folder
};

constexpr std::array<PlacesRow, 5> kPlaces{{
    {ProcessKind::liveExtensionWindow, "live_extension_", "KQLogLiveExtension-", false},
    {ProcessKind::subWindow, "sub_window", "KQLogSub-", false},
    {ProcessKind::pageShareReceiver, "page_share_receiver", "KQLogPageShareReceiver-", true},
    {ProcessKind::filePlayer, "file_player", "KQLogFilePlayer-", true},
    {ProcessKind::mainWindow, "", "KQLog-", false},
}};

// Swapping two rows would silently give one kind the other's folder and log; this makes it a build
// error instead.
constexpr bool rowsInKindOrder() {
  for (size_t i = 0; i < kPlaces.size(); ++i) {
    if (static_cast<size_t>(kPlaces[i].kind) != i) return false;
  }
  return true;
}
static_assert(rowsInKindOrder(), "one row per kind, in the order of ProcessKind");

}  // namespace

ProcessPlaces placesFor(ProcessKind kind, int windowId) {
  const PlacesRow& row = kPlaces[static_cast<size_t>(kind)];
  QString folderName = QLatin1String(row.folder);
  std::string prefix = row.logPrefix;
  // Id 7 gives the folder "live_extension_7" and the prefix "KQLogLiveExtension-7-", which keeps
  // windows apart in the log folder they share. Other kinds ignore windowId.
  if (kind == ProcessKind::liveExtensionWindow) {
    folderName += QString::number(windowId);
    prefix += std::to_string(windowId) + "-";
  }
  ProcessPlaces places;
  places.folder = CrossPlatformPaths::getAppDataPath(folderName);
  places.logFolder =
      row.logInOwnFolder ? places.folder : CrossPlatformPaths::getAppDataPath(QLatin1String(kLogFolderName));
  places.logPrefix = std::move(prefix);
  return places;
}

}  // namespace shell
