// Where each process kind keeps its settings box, its preferences and its log file.
#pragma once

#include <QString>
#include <string>

#include "shell/startup/process_kind.h"

namespace shell {

inline constexpr const char* kLogFolderName = "KQLog";

struct ProcessPlaces {
  QString folder;         // the kind's folder: settings box and preferences live here
  QString logFolder;      // the folder of the log file
  std::string logPrefix;  // the log file is logPrefix + start stamp + ".log"
};

// The places of `kind` under the app-data folder; `windowId` names the folder and log
// of a live extension window. Empty folders when there is no app-data folder.
ProcessPlaces placesFor(ProcessKind kind, int windowId = 0);

}  // namespace shell
