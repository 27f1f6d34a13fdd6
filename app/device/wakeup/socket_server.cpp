/*
 * Turns every connect, send and close into an event that pump() takes from the queue in order. A
 * connect in flight halts the pump until finishConnect() starts it again. Incoming bytes bypass
 * the queue: they go through buffer_, which hands complete messages to the listener. A null
 * socket_ means there is no connection, and the next send() then queues a connect ahead of its
 * frame.
 */
#include "device/wakeup/socket_server.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <vector>

#include "logging/kq_log.h"

namespace device {

SocketServer::SocketServer(std::string ip, int port, SocketData::DataListener listener)
    : ip_(std::move(ip)), port_(port), listener_(std::move(listener)) {
  touch();
  idleTimer_ = core::Clock::instance().repeating(kIdleCheckInterval, this, [this] { idleCheck(); });
  enqueue(SocketEvent::Kind::Connect, "connect init");
}

SocketServer::~SocketServer() { close(); }

// The socket exists from the start of a connect, so its presence alone does not mean it is
// connected.
bool SocketServer::isConnected() const { return socket_ && !connecting_; }

// While a connect is in flight socket_ is already set, so the frame simply waits behind it and no
// second connect is queued.
void SocketServer::send(std::string frame) {
  if (closed_) return;
  if (!socket_) enqueue(SocketEvent::Kind::Connect, "send connect");
  enqueue(SocketEvent::Kind::Send, "send", std::move(frame));
}

void SocketServer::close() {
  if (closed_) return;
  // Set first, so that enqueue() refuses new events and a running pump() stops after its current
  // one.
  closed_ = true;
  idleTimer_.cancel();
  connectTimer_.cancel();
  queue_.clear();
  connecting_ = false;
  closeSocket();
  buffer_.clear();
}

void SocketServer::enqueue(SocketEvent::Kind kind, std::string reason, std::string bytes) {
  if (closed_) return;
  queue_.push_back({kind, std::move(reason), std::move(bytes)});
  pump();
}

void SocketServer::pump() {
  // Handlers can queue events themselves, for example when a write raises a socket error; nesting
  // would run those ahead of their turn.
  if (pumping_) return;  // the running pass picks the new event up
  pumping_ = true;
  while (!closed_ && !connecting_ && !queue_.empty()) {
    SocketEvent event = std::move(queue_.front());
    queue_.pop_front();
    switch (event.kind) {
      case SocketEvent::Kind::Connect:
        if (!socket_) startConnect();
        break;
      case SocketEvent::Kind::Send:
        if (socket_) write(event.bytes);  // without a socket the bytes are dropped
        break;
      case SocketEvent::Kind::Close:
        closeSocket();
        break;
    }
  }
  pumping_ = false;
}

void SocketServer::startConnect() {
  touch();
  buffer_.clear();
  auto* socket = new QTcpSocket(this);
  socket_ = socket;
  connecting_ = true;
  // Every start and every close raises the serial, which voids callbacks of earlier attempts:
  // attempt 1 times out, its close makes 2, the next attempt is 3, and anything still holding 1 is
  // ignored.
  const uint64_t serial = ++connectSerial_;
  connect(socket, &QTcpSocket::connected, this, [this, serial] {
    if (serial == connectSerial_ && connecting_) finishConnect(true, {});
  });
  // Qt also reports a peer that hangs up as an error, so this is how a remote close gets queued.
  connect(socket, &QTcpSocket::errorOccurred, this, [this, serial, socket] {
    if (serial != connectSerial_ || socket != socket_) return;
    if (connecting_)
      finishConnect(false, socket->errorString().toStdString());
    else
      onSocketError();
  });
  connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
    if (socket == socket_) onReadyRead();
  });
  connectTimer_ = core::Clock::instance().singleShot(kConnectTimeout, this, [this, serial] {
    if (serial == connectSerial_ && connecting_) finishConnect(false, "connect time-out");
  });
  socket->connectToHost(QString::fromStdString(ip_), static_cast<quint16>(port_));
}

void SocketServer::finishConnect(bool ok, const std::string& error) {
  connectTimer_.cancel();
  connecting_ = false;
  if (ok) {
    KQLog::debug("Connected to server: " + ip_ + ":" + std::to_string(port_), "WAKE");
    touch();
    buffer_.clear();
  } else {
    KQLog::debug("Error connecting to server: " + error, "WAKE");
    closeSocket();  // the socket stays absent: what was queued behind the connect is dropped
    queue_.push_back({SocketEvent::Kind::Close, "connectServer Error " + error, {}});
  }
  // Resumes the events that waited for the connect; called from within a running pump, it returns
  // and that pass carries on.
  pump();
}

void SocketServer::write(const std::string& bytes) {
  const qint64 written = socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
  if (written == static_cast<qint64>(bytes.size())) {
    // Out now, not when the event loop next comes round: a busy UI thread (a page being
    // built) would otherwise hold a wake-up or status query back for its whole turn.
    socket_->flush();
    return;
  }
  // After a failed or short write the whole frame is sent again on a new connection, so the peer
  // never gets the rest of a frame without its start.
  const std::string error = socket_->errorString().toStdString();
  queue_.push_back({SocketEvent::Kind::Close, "send Error " + error, {}});
  queue_.push_back({SocketEvent::Kind::Connect, "send Error reConnect", {}});
  queue_.push_back({SocketEvent::Kind::Send, "send Error reSend", bytes});
}

void SocketServer::closeSocket() {
  if (!socket_) return;
  QTcpSocket* socket = socket_;
  // Cleared and disconnected before abort(), so signals raised by the abort do not come back here.
  // Deletion is deferred because a signal of this very socket may be running.
  socket_ = nullptr;
  ++connectSerial_;
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
}

void SocketServer::onReadyRead() {
  const QByteArray bytes = socket_->readAll();
  if (bytes.isEmpty()) return;
  touch();
  const bool ok = buffer_.push(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), listener_);
  // A listener called by push() may have closed this connection, and then there is nothing left to
  // report.
  if (!ok && !closed_) {
    KQLog::file(ip_ + ":" + std::to_string(port_) + " error:frame over " + std::to_string(kMaxFrameBytes) + " bytes",
                "WAKE");
    enqueue(SocketEvent::Kind::Close, "readServer Error frame too large");
  }
}

void SocketServer::onSocketError() {
  const std::string error = socket_ ? socket_->errorString().toStdString() : std::string();
  enqueue(SocketEvent::Kind::Close, "readServer Error " + error);
}

void SocketServer::idleCheck() {
  // Only input and connecting move lastInput_, sending does not. The duration is cut to whole
  // seconds, so 5999 ms counts as 5 and stays open while 6000 ms closes. With a check every 5
  // seconds, a connection quiet since 0 survives the check at 5 and closes at 10.
  const auto quiet = core::Clock::instance().monotonic() - lastInput_;
  if (std::chrono::duration_cast<std::chrono::seconds>(quiet).count() > kIdleLimitSeconds)
    enqueue(SocketEvent::Kind::Close, "close timeout");
}

namespace {

// Objects waiting for the next turn. Left alone at exit: destroying them while the
// application object goes would post events under its own lock.
std::vector<std::shared_ptr<void>>& retired() {
  static auto* list = new std::vector<std::shared_ptr<void>>;
  return *list;
}

}  // namespace

void releaseLater(std::shared_ptr<void> held) {
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application there is no next turn, so the object is released on return.
  if (!held || !app) return;
  retired().push_back(std::move(held));
  if (retired().size() > 1) return;  // a release is already queued
  QMetaObject::invokeMethod(
      app,
      [] {
        // Emptied before the objects die, so a destructor that calls releaseLater() starts a new
        // batch with its own queued call.
        auto due = std::move(retired());
        retired().clear();
      },
      Qt::QueuedConnection);
}

void SocketServer::touch() { lastInput_ = core::Clock::instance().monotonic(); }

}  // namespace device
