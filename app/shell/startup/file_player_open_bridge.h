// The file-player open bridge: in "Ruvo Pro" there is one file-player process; later
// starts and files dropped on the main window hand their files to it over one
// loopback connection carrying one JSON line and a one-line answer ("ok" / "invalid").
//
// Paths in a request come from any local process: the server passes on only existing
// regular files with a supported extension, and closes connections that send nothing
// for kIdleTimeout or whose first line passes kMaxLineBytes. UI thread only.
#pragma once

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/subscription.h"
#include "shell/startup/file_launch_args.h"
#include "shell/startup/file_player_open_request.h"
#include "shell/startup/services/file_player_open_bridge.h"

class QTcpServer;
class QTcpSocket;

namespace engine {
class EventStream;
}

namespace shell {

class FilePlayerOpenBridge final : public IFilePlayerOpenBridge {
 public:
  static constexpr std::chrono::milliseconds kConnectTimeout{800};
  static constexpr std::chrono::milliseconds kReplyTimeout{800};
  static constexpr std::chrono::milliseconds kIdleTimeout{5000};
  static constexpr qsizetype kMaxLineBytes = 256 * 1024;
  static constexpr const char* kOpenedFileChannel = "app_file_opener_events";

  FilePlayerOpenBridge();
  ~FilePlayerOpenBridge() override;

  QCoro::Task<bool> sendRequest(const FilePlayerOpenRequest& request) override;
  QCoro::Task<void> startServer() override;
  QCoro::Task<void> stopServer() override;
  void listenToRequests(std::function<void()> onRequest) override;
  void startOpenedFileListener(ProcessKind kind, std::function<void()> bringToFront) override;

  // The accepted requests, in the order their lines arrived.
  core::Subscribers<FilePlayerOpenRequest>& requests() { return requests_; }
  void dispatchLocal(const FilePlayerOpenRequest& request) { requests_.notify(request); }
  bool isServing() const;

  // Starts the app's own executable detached with one "--open-file=" per path (entry
  // first, then the playlist's others). "Ruvo Pro" only.
  using Launcher = std::function<bool(const QStringList& arguments)>;
  static Launcher setLauncher(Launcher launcher);  // tests; empty restores the default
  static void launchFilePlayerProcess(const FileLaunchArgs& launch);

  // What the main window does with dropped files (tests call it directly).
  QCoro::Task<void> openInFilePlayer(QStringList paths);

 private:
  void serve(QTcpSocket* socket);
  void answer(QTcpSocket* socket, const QByteArray& line);

  std::unique_ptr<QTcpServer> server_;
  core::Subscribers<FilePlayerOpenRequest> requests_;
  std::vector<core::Subscription> listeners_;
  std::unique_ptr<engine::EventStream> opened_files_;
};

}  // namespace shell
