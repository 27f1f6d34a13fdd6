// The main window's end of one admitted live extension window: reads the window's
// command lines (after its hello), runs them strictly one after another through the
// command handler, writes one result line for each, and sends the window events in
// between. Owns its socket. UI thread only.
#pragma once

#include <QCoroTask>
#include <QTcpSocket>
#include <functional>
#include <memory>
#include <string>

#include "live_extension/link/live_extension_framing.h"
#include "live_extension/link/socket_line_reader.h"

namespace live_extension {

class LiveExtensionConnection : public std::enable_shared_from_this<LiveExtensionConnection> {
 public:
  // Answers a command's reply fields; an exception becomes an error result.
  using CommandHandler = std::function<QCoro::Task<Json>(std::string command, Json arguments)>;
  using ClosedHandler = std::function<void()>;

  // `reader` is positioned after the hello line; the socket is taken over.
  static std::shared_ptr<LiveExtensionConnection> create(int windowId, QTcpSocket* socket,
                                                         std::shared_ptr<SocketLineReader> reader,
                                                         CommandHandler onCommand, ClosedHandler onClosed);
  ~LiveExtensionConnection();

  int windowId() const { return windowId_; }
  bool isOpen() const { return isOpen_; }

  // Starts the command loop without waiting for it.
  void start();
  // {"type": type} and the fields; nothing once closed. A failed write closes.
  void sendEvent(const std::string& type, const Json& fields = Json::object());
  // Only the first call does anything: closed, the closed handler once, socket closed.
  void dispose();

 private:
  LiveExtensionConnection(int windowId, QTcpSocket* socket, std::shared_ptr<SocketLineReader> reader,
                          CommandHandler onCommand, ClosedHandler onClosed);
  QCoro::Task<void> readLoop();
  QCoro::Task<Json> runCommand(std::string command, Json arguments);

  int windowId_;
  QPointer<QTcpSocket> socket_;
  std::shared_ptr<SocketLineReader> reader_;
  CommandHandler onCommand_;
  ClosedHandler onClosed_;
  bool isOpen_ = true;
};

// {"type": "result", "requestId": id} and every field of the reply (a field of the
// same name replaces those two).
Json resultFrame(const std::string& requestId, const Json& reply);
// {"type": type} and the fields.
Json eventFrame(const std::string& type, const Json& fields);

}  // namespace live_extension
