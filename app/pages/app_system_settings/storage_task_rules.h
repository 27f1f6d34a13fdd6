// When a storage folder must not move (a cache or export task uses it) and what the
// rest of the app is told after it moved. The playback controllers and the device list
// are reached through the locator; one that is not registered counts as idle.
#pragma once

#include <QCoroTask>
#include <QString>

#include "services/storage/storage_types.h"

namespace pages::system_settings {

bool isStorageTaskRunning(services::AppStorageDirectoryType type);
// The toast of the refusal ("" for snapshots, which are never refused).
QString storageTaskRefusalText(services::AppStorageDirectoryType type);
// The device list forgets its remembered record folder of the kind; the playback
// controller of the kind resolves its folder again.
QCoro::Task<void> syncStorageDirectoryChange(services::AppStorageDirectoryType type);

}  // namespace pages::system_settings
