// What the file player's controller takes from its process: the native player, the
// window, the settings box, the open bridge's requests and the platform's dialogs and
// file manager. Left empty, each is the process's own; tests give their own.
#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/subscription.h"
#include "shell/startup/services/file_player_open_bridge.h"

namespace core {
class KvStore;
}
namespace player_binding {
class AppPlayerDesktop;
}
namespace shell {
class StartupWindow;
}

namespace file_player {

struct FilePlayerNeeds {
  player_binding::AppPlayerDesktop* player = nullptr;
  shell::StartupWindow* window = nullptr;
  core::KvStore* settingsBox = nullptr;
  core::Subscribers<shell::FilePlayerOpenRequest>* openRequests = nullptr;
  std::function<QCoro::Task<void>()> stopOpenBridge;
  // Several files to open (the "video" group of extensions); empty when cancelled.
  std::function<QStringList(const QString& title, const QStringList& extensions)> pickFiles;
  // One folder; empty when cancelled.
  std::function<QString(const QString& title)> pickFolder;
  std::function<QCoro::Task<bool>(QString path)> revealFile;
  // Ends the process (the shell's end by default).
  std::function<void(int code)> endProcess;
  QString executableFolder;  // the running executable's folder by default
  QString productName;       // the brand's product name by default
};

}  // namespace file_player
