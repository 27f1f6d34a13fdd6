// The window process's end of the link to its main window: connects to the main
// process's loopback port, says hello with its launch token, sends commands named
// "child-N" and hands every other message to the page, one after another in arrival
// order. Commands have no time-out here: each caller bounds its own wait. UI thread
// only.
#pragma once

#include <QCoroTask>
#include <QTcpSocket>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/result.h"
#include "live_extension/link/live_extension_framing.h"
#include "live_extension/link/socket_line_reader.h"
#include "platform/shared_reply.h"

namespace live_extension {

struct ChildLaunch {
  int port = 0;
  std::string token;
  int windowId = 0;
};

class LiveExtensionChildBridge {
 public:
  static constexpr std::chrono::milliseconds kConnectTimeout{10000};
  static constexpr const char* kDisconnected = "live extension bridge disconnected";
  static constexpr const char* kClosed = "live extension bridge closed";
  static constexpr const char* kNotConnected = "live extension bridge is not connected";

  struct Handlers {
    std::function<QCoro::Task<void>()> onDisconnect;
    std::function<QCoro::Task<void>(Json message)> onMessage;
    std::function<QCoro::Task<void>()> onShutdown;
  };

  LiveExtensionChildBridge();
  ~LiveExtensionChildBridge();

  void setLaunchArgs(ChildLaunch launch) { launch_ = std::move(launch); }
  const std::optional<ChildLaunch>& launchArgs() const { return launch_; }
  bool isConnected() const { return socket_ != nullptr; }

  // Connects within 10 s and says hello; the reason when it could not.
  QCoro::Task<core::Result<>> startChildBridge(Handlers handlers);
  // The whole result message of the command, or the bridge's failure.
  QCoro::Task<core::Result<Json>> sendChildCommand(std::string command, Json arguments = Json::object());
  QCoro::Task<void> closeChildBridge();
  // Fails every command still waiting with `error`.
  void failPendingChildResponses(const std::string& error);

 private:
  using Pending = platform::SharedReply<core::Result<Json>>;
  QCoro::Task<void> readChildMessages(std::shared_ptr<SocketLineReader> reader, QPointer<QTcpSocket> socket);
  void dropSocket();

  std::optional<ChildLaunch> launch_;
  Handlers handlers_;
  QTcpSocket* socket_ = nullptr;
  std::shared_ptr<SocketLineReader> reader_;
  int64_t childRequestSequence_ = 0;
  std::map<std::string, std::shared_ptr<Pending>> childResponses_;
  // Outlives the reader loop's waits: a loop that resumes after the bridge went stops.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace live_extension
