// What the start-up needs of the file-player open bridge (later work): handing files
// to a running file player over loopback, serving such requests in the file player,
// and the opened-file events of the process's window.
#pragma once

#include <QStringList>
#include <cstdint>
#include <functional>

#include "shell/startup/process_kind.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace shell {

// Where the bridge listens (file player) and connects (later starts).
struct FilePlayerBridgeSettings {
  static constexpr uint16_t kDefaultPort = 21461;
  uint16_t port = kDefaultPort;  // on 127.0.0.1
};

struct FilePlayerOpenRequest {
  QString entryFile;
  QStringList playlist;
  bool focusOnly = false;
};

class IFilePlayerOpenBridge {
 public:
  virtual ~IFilePlayerOpenBridge() = default;
  // True only when a running file player answered "ok".
  virtual QCoro::Task<bool> sendRequest(const FilePlayerOpenRequest& request) = 0;
  // Serves the requests of later starts (file-player process).
  virtual QCoro::Task<void> startServer() = 0;
  // Closes the listening socket (the file player's window closed, an update installs).
  virtual QCoro::Task<void> stopServer() = 0;
  // Calls `onRequest` for every accepted request (file-player process).
  virtual void listenToRequests(std::function<void()> onRequest) = 0;
  // Follows the files dropped on this process's window: the main window hands them
  // to the file player, the file player opens them and calls `bringToFront`.
  virtual void startOpenedFileListener(ProcessKind kind, std::function<void()> bringToFront) = 0;

  static FilePlayerBridgeSettings& settings();
};

}  // namespace shell
