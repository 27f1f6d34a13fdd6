/*
 * Turns socket signals into awaitable lines. next() loops over what is already split, then over
 * bytes waiting in the socket, and suspends only when both are used up; any signal, the timer or
 * cancel() resumes it to look again. One coroutine at a time may wait, as there is a single waiter
 * slot. The connect helper uses the same pattern for one event.
 */
#include "live_extension/link/socket_line_reader.h"

#include <QHostAddress>

#include "core/clock.h"

namespace live_extension {
namespace {

// Bytes taken from the socket at once, and the socket's own buffer.
constexpr qint64 kChunkBytes = 64 * 1024;
// Once this much is unread, Qt stops taking more from the system, so a fast sender is held back
// instead of filling memory.
constexpr qint64 kSocketBufferBytes = 256 * 1024;

// UnknownSocketError is what a socket reports when no error was recorded, so it counts as a normal
// end here.
bool isOrderlyEnd(QAbstractSocket::SocketError error) {
  return error == QAbstractSocket::RemoteHostClosedError || error == QAbstractSocket::UnknownSocketError;
}

}  // namespace

std::shared_ptr<SocketLineReader> SocketLineReader::create(QTcpSocket* socket, size_t maxLineBytes) {
  return std::shared_ptr<SocketLineReader>(new SocketLineReader(socket, maxLineBytes));
}

SocketLineReader::SocketLineReader(QTcpSocket* socket, size_t maxLineBytes) : socket_(socket), splitter_(maxLineBytes) {
  if (!socket) return;
  socket->setReadBufferSize(kSocketBufferBytes);
  // The callbacks hold a plain `this`, which is why the destructor disconnects them. The destroyed
  // signal is included so that a wait does not outlast the socket.
  auto wakeUp = [this] { wake(); };
  connections_ = {QObject::connect(socket, &QTcpSocket::readyRead, socket, wakeUp),
                  QObject::connect(socket, &QTcpSocket::disconnected, socket, wakeUp),
                  QObject::connect(socket, &QTcpSocket::errorOccurred, socket, wakeUp),
                  QObject::connect(socket, &QObject::destroyed, socket, wakeUp)};
}

SocketLineReader::~SocketLineReader() {
  for (auto& connection : connections_) QObject::disconnect(connection);
}

void SocketLineReader::wake() {
  // The slot is emptied before resuming, because the coroutine may wait again and store a new
  // handle while resume() is still running.
  if (auto handle = std::exchange(waiter_, {})) handle.resume();
}

void SocketLineReader::cancel() {
  // Stays set, so later calls also report the end, even with lines still queued.
  cancelled_ = true;
  wake();
}

bool SocketLineReader::pull() {
  if (!socket_ || socket_->bytesAvailable() <= 0) return false;
  const QByteArray chunk = socket_->read(kChunkBytes);
  splitter_.feed(std::string_view(chunk.constData(), size_t(chunk.size())));
  return !chunk.isEmpty();
}

QCoro::Task<ReadLine> SocketLineReader::next(std::optional<std::chrono::milliseconds> limit) {
  auto self = shared_from_this();
  bool timedOut = false;
  core::TimerHandle timer;
  if (limit) timer = core::Clock::instance().singleShot(*limit, nullptr, [this, &timedOut] {
    timedOut = true;
    wake();
  });
  struct CancelOnExit {
    core::TimerHandle& timer;
    // The timer's callback writes to a local of this coroutine, so it must be cancelled on every
    // way out, before the frame is gone.
    ~CancelOnExit() { timer.cancel(); }
  } cancelOnExit{timer};
  while (true) {
    if (cancelled_) co_return ReadLine{ReadLine::Kind::end, {}};
    // Lines come before the error, so those that arrived intact ahead of a bad one are still
    // delivered.
    if (splitter_.hasLine()) co_return ReadLine{ReadLine::Kind::line, splitter_.takeLine()};
    if (!splitter_.error().empty()) co_return ReadLine{ReadLine::Kind::error, splitter_.error()};
    if (ended_) co_return ReadLine{ReadLine::Kind::end, {}};
    // Waiting bytes are read before the state is looked at, so data sent just before a disconnect
    // is not lost.
    if (pull()) continue;
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) {
      ended_ = true;
      if (socket_ && !isOrderlyEnd(socket_->error()))
        co_return ReadLine{ReadLine::Kind::error, socket_->errorString().toStdString()};
      // May queue a last line without a line end. If "a\nb" arrives and the peer closes, the calls
      // give "a", then "b", then the end.
      splitter_.finish();
      continue;
    }
    if (timedOut) co_return ReadLine{ReadLine::Kind::timeout, "no line in time"};
    co_await Wake{this};
    // Bytes that arrived together with the time-out get one more look. If they complete no line,
    // the check before the wait reports the time-out.
    if (timedOut && !splitter_.hasLine() && !(socket_ && socket_->bytesAvailable() > 0))
      co_return ReadLine{ReadLine::Kind::timeout, "no line in time"};
  }
}

// Waits for whichever comes first: connected, an error, the socket's destruction or the time
// limit. The outcome is then read from the socket's state, not from which event fired.
QCoro::Task<std::optional<std::string>> connectLoopback(QTcpSocket* socket, int port, std::chrono::milliseconds limit) {
  struct State {
    std::coroutine_handle<> waiter;
    bool done = false;
    void finish() {
      done = true;
      if (auto handle = std::exchange(waiter, {})) handle.resume();
    }
  };
  struct Await {
    State* state;
    // An event may fire inside connectToHost(), before anyone waits; the coroutine then goes on
    // without suspending.
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
    void await_resume() const noexcept {}
  };
  State state;
  QPointer<QTcpSocket> guard(socket);
  const std::vector<QMetaObject::Connection> connections = {
      QObject::connect(socket, &QTcpSocket::connected, socket, [&state] { state.finish(); }),
      QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [&state] { state.finish(); }),
      QObject::connect(socket, &QObject::destroyed, socket, [&state] { state.finish(); })};
  core::TimerHandle timer = core::Clock::instance().singleShot(limit, nullptr, [&state] { state.finish(); });
  socket->connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(port));
  co_await Await{&state};
  timer.cancel();
  // Must precede any use of `socket`, which would dangle if the socket was deleted during the
  // wait.
  if (!guard) co_return std::string("socket gone");
  // The callbacks refer to `state` in this frame, so they must be gone before the coroutine ends.
  for (const auto& connection : connections) QObject::disconnect(connection);
  if (socket->state() == QAbstractSocket::ConnectedState) co_return std::nullopt;
  // No recorded error means the timer ended the wait. The reason is taken before abort() stops the
  // attempt.
  const std::string reason = socket->error() == QAbstractSocket::UnknownSocketError ? std::string("connection timed out")
                                                                                     : socket->errorString().toStdString();
  socket->abort();
  co_return reason;
}

}  // namespace live_extension
