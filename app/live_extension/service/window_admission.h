// Admission of the windows' loopback connections: the listener on 127.0.0.1, the
// capped hello with its one-time token, the window's first scene and its
// "initialize". A part of the window service; UI thread only.
#pragma once

#include <QObject>
#include <QTcpServer>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "live_extension/service/window_closing.h"
#include "live_extension/service/window_scenes.h"
#include "live_extension/service/window_state_sync.h"
#include "live_extension/service/window_table.h"

namespace live_extension {

struct WindowAdmissionNeeds {
  WindowTable& windows;
  const pages::LiveExtensionContexts& contexts;
  WindowScenes& scenes;
  WindowStateSync& stateSync;
  WindowClosing& closing;
  std::function<QCoro::Task<bool>()> ensureRenderPipeServer;
  std::string pipeName;
  // Runs one command of an admitted window.
  std::function<QCoro::Task<Json>(ExtensionWindowPtr window, std::string command, Json arguments)> handleCommand;
  std::function<void()> refreshWindowSummaries;
  QObject* connectionOwner = nullptr;
  std::shared_ptr<bool> alive;
};

class WindowAdmission {
 public:
  static constexpr size_t kMaxHelloBytes = 512;
  static constexpr std::chrono::milliseconds kHelloWait{5000};

  explicit WindowAdmission(WindowAdmissionNeeds needs) : needs_(std::move(needs)) {}

  // Listens once; false when the port could not be opened.
  [[nodiscard]] bool ensureServer();
  // 0 before the first listen.
  int serverPort() const { return server_ ? server_->serverPort() : 0; }
  void closeServer() { server_.reset(); }

 private:
  QCoro::Task<void> acceptSocket(QTcpSocket* socket);

  WindowAdmissionNeeds needs_;
  std::unique_ptr<QTcpServer> server_;
};

}  // namespace live_extension
