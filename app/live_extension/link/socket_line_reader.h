// Lines read from a loopback socket on demand: bytes are taken from the socket only
// while a reader waits for a line, so a peer that sends faster than its lines are
// handled fills the socket's bounded buffer and then waits (TCP holds it back).
// UI thread only; the socket is deleted by its owner with deleteLater.
#pragma once

#include <QPointer>
#include <QTcpSocket>
#include <QCoroTask>
#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "live_extension/link/live_extension_framing.h"

namespace live_extension {

struct ReadLine {
  enum class Kind { line, end, error, timeout };
  Kind kind = Kind::end;
  std::string text;  // the line, or the error's reason
};

class SocketLineReader : public std::enable_shared_from_this<SocketLineReader> {
 public:
  static std::shared_ptr<SocketLineReader> create(QTcpSocket* socket, size_t maxLineBytes = kMaxLineBytes);
  ~SocketLineReader();

  void setMaxLineBytes(size_t maxLineBytes) { splitter_.setMaxLineBytes(maxLineBytes); }
  // The next line; `limit` bounds the wait on core::Clock. One caller at a time.
  QCoro::Task<ReadLine> next(std::optional<std::chrono::milliseconds> limit = std::nullopt);
  // Ends a waiting and every later `next` with the end of the stream.
  void cancel();

 private:
  explicit SocketLineReader(QTcpSocket* socket, size_t maxLineBytes);
  struct Wake {
    SocketLineReader* reader;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { reader->waiter_ = handle; }
    void await_resume() const noexcept {}
  };
  void wake();
  // Takes what the socket holds; false when nothing was there.
  bool pull();

  QPointer<QTcpSocket> socket_;
  LineSplitter splitter_;
  std::vector<QMetaObject::Connection> connections_;
  std::coroutine_handle<> waiter_;
  bool ended_ = false;
  bool cancelled_ = false;
};

// Connects to 127.0.0.1:port within `limit` on core::Clock; the reason on failure.
QCoro::Task<std::optional<std::string>> connectLoopback(QTcpSocket* socket, int port, std::chrono::milliseconds limit);

}  // namespace live_extension
