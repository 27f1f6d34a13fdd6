// The notice to the user when a store file of this process kind was found damaged at
// start and mended (AppStores::recoveries): what was kept, what was lost, and where
// the damaged file was kept. Shown without waiting (once the process's window has
// painted its first frame), translated from the system locale.
#pragma once

#include <QString>

#include "shell/startup/app_stores.h"

namespace shell {

QString damagedStoreMessage(const AppStores::Recovered& recovered);

// One notice per mended store; nothing when there was none. UI thread only.
void announceRecoveredStores();

}  // namespace shell
