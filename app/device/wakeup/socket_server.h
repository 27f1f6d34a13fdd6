// One connection to a wake-up server (a master or a node): a TCP connection that is
// opened when something is to be sent, closes itself after more than 5 seconds
// without input and carries length-framed messages. Its connects, sends and closes
// run strictly one after another through one queue, so a connect always finishes
// before the bytes queued behind it are written. Time comes from core::Clock.
#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "core/clock.h"
#include "device/wakeup/wakeup_frame.h"

class QTcpSocket;

namespace device {

struct SocketEvent {
  enum class Kind { Connect, Send, Close };
  Kind kind;
  std::string reason;  // for diagnostics
  std::string bytes;   // Send only
};

class SocketServer : public QObject {
 public:
  static constexpr std::chrono::seconds kConnectTimeout{5};
  static constexpr std::chrono::seconds kIdleCheckInterval{5};
  static constexpr int kIdleLimitSeconds = 5;

  // Starts the idle check and queues a connect at once.
  SocketServer(std::string ip, int port, SocketData::DataListener listener);
  ~SocketServer() override;

  // One whole frame: queues a connect first when no socket exists.
  void send(std::string frame);
  // Stops the idle check and the queue and closes the socket for good.
  void close();

  const std::string& ip() const { return ip_; }
  int port() const { return port_; }
  bool isConnected() const;

 private:
  void enqueue(SocketEvent::Kind kind, std::string reason, std::string bytes = {});
  void pump();
  void startConnect();
  void finishConnect(bool ok, const std::string& error);
  void write(const std::string& bytes);
  void closeSocket();
  void onReadyRead();
  void onSocketError();
  void idleCheck();
  void touch();

  std::string ip_;
  int port_;
  SocketData::DataListener listener_;
  std::deque<SocketEvent> queue_;
  QPointer<QTcpSocket> socket_;
  bool connecting_ = false;  // a connect is in flight: the queue waits for it
  bool pumping_ = false;
  bool closed_ = false;
  uint64_t connectSerial_ = 0;
  core::TimerHandle connectTimer_;
  core::TimerHandle idleTimer_;
  std::chrono::milliseconds lastInput_{};
  SocketData buffer_;
};

// Keeps `held` alive until the event loop's next turn, so that an object whose
// callback is running (a connection delivering a message) is not destroyed under it.
void releaseLater(std::shared_ptr<void> held);

}  // namespace device
