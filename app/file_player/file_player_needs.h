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

// The two questions before a file is deleted from disk.
enum class DeleteQuestion { confirmDelete, removeReadOnly };
struct DeleteAnswer {
  bool confirmed = false;  // closed with the confirming button
  bool boxTicked = false;  // its "until the app is closed" box
};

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
  // Asks one of the delete questions about a file (the file player's dialogs by default).
  std::function<QCoro::Task<DeleteAnswer>(DeleteQuestion question, QString path)> askDelete;
  // Where covers are kept: "file_player_record_covers" in the cache folder by default.
  QString coverFolder;
  // Ends the process (the shell's end by default).
  std::function<void(int code)> endProcess;
  QString executableFolder;  // the running executable's folder by default
  QString productName;       // the brand's product name by default
};

}  // namespace file_player
