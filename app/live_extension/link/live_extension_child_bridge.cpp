/*
 * Runs the window side of the link as coroutines over one socket. Starting connects, sends the
 * hello and launches a read loop; the loop pairs each result with its waiting command by request
 * id and passes other messages to the handlers. The launch arguments must be set before starting,
 * and commands are refused until the reader exists. Any wait can end after the link was closed or
 * the object destroyed, so code that resumes checks the shared flag first and only then the
 * members.
 */
#include "live_extension/link/live_extension_child_bridge.h"

#include "core/coro.h"
#include "core/json_util.h"
#include "logging/kq_log.h"

namespace live_extension {

LiveExtensionChildBridge::LiveExtensionChildBridge() = default;

// The flag is cleared first because failing the replies and cancelling the reader can resume
// coroutines, which read it before they touch a member.
LiveExtensionChildBridge::~LiveExtensionChildBridge() {
  *alive_ = false;
  failPendingChildResponses(kClosed);
  dropSocket();
}

void LiveExtensionChildBridge::dropSocket() {
  // Both members are emptied before their objects are used: cancel() resumes a waiting read loop
  // at once, and that loop must no longer find its reader here.
  if (reader_) std::exchange(reader_, {})->cancel();
  if (QTcpSocket* socket = std::exchange(socket_, nullptr)) {
    socket->abort();
    socket->deleteLater();
  }
}

QCoro::Task<core::Result<>> LiveExtensionChildBridge::startChildBridge(Handlers handlers) {
  if (!launch_) co_return core::Result<>::failure("bridge", "live extension launch arguments missing");
  // The socket is stored before the connection is up, so a second start during the connect wait is
  // refused as well.
  if (socket_) co_return core::Result<>::failure("bridge", "live extension bridge already started");
  // A copy in the coroutine's own frame stays readable even if the bridge is destroyed during the
  // wait.
  const std::shared_ptr<bool> alive = alive_;
  auto* socket = new QTcpSocket;
  socket_ = socket;
  const QPointer<QTcpSocket> guard(socket);
  const auto failure = co_await connectLoopback(socket, launch_->port, kConnectTimeout);
  if (!*alive) co_return core::Result<>::failure("bridge", kClosed);
  // Closing during the wait empties `socket_`, and a new start may have filled it again. This
  // attempt then gives up without touching the newer socket.
  if (socket_ != socket || !guard) co_return core::Result<>::failure("bridge", kClosed);
  if (failure) {
    dropSocket();
    co_return core::Result<>::failure("bridge", *failure);
  }
  handlers_ = std::move(handlers);
  reader_ = SocketLineReader::create(socket);
  if (!writeJson(*socket, Json{{"type", "hello"}, {"token", launch_->token}, {"windowId", launch_->windowId}})) {
    // Read before the socket is dropped, while its error is still the one from the write.
    const std::string reason = socket->errorString().toStdString();
    dropSocket();
    co_return core::Result<>::failure("bridge", reason);
  }
  core::launch(readChildMessages(reader_, guard), "live extension bridge reader");
  co_return core::Result<>::success();
}

QCoro::Task<void> LiveExtensionChildBridge::readChildMessages(std::shared_ptr<SocketLineReader> reader,
                                                              QPointer<QTcpSocket> socket) {
  const std::shared_ptr<bool> alive = alive_;
  while (true) {
    const ReadLine read = co_await reader->next();
    if (!*alive) co_return;
    if (read.kind == ReadLine::Kind::error) KQLog::error("直播扩展窗口控制通道断开: " + read.text);
    if (read.kind != ReadLine::Kind::line) break;
    const auto message = decodeJson(read.text);
    if (!message) continue;
    const std::string type = core::json::stringOr(*message, "type");
    if (type == "result") {
      const Json* id = core::json::member(*message, "requestId");
      const auto text = id ? core::json::toString(*id) : std::nullopt;
      if (!text) continue;
      const auto it = childResponses_.find(*text);
      // The entry is erased on the first answer, so a second result for "child-3" finds nothing
      // and is ignored.
      if (it == childResponses_.end()) continue;
      const auto pending = it->second;
      // Erased before the reply is set, because the waiting caller may go on to send another
      // command and change the map.
      childResponses_.erase(it);
      pending->set(core::Result<Json>::success(*message));
      if (!*alive) co_return;
      continue;
    }
    if (type == "shutdown") {
      // Leaving the loop after this handler still runs the clean-up below, so a shutdown is
      // followed by the disconnect handler.
      if (handlers_.onShutdown) co_await handlers_.onShutdown();
      if (!*alive) co_return;
      break;
    }
    if (handlers_.onMessage) {
      // The next line is read only when this handler has finished. A handler that awaits a
      // command's result here would hold up the very loop that delivers it.
      Json handed = *message;
      co_await handlers_.onMessage(std::move(handed));
    }
    if (!*alive) co_return;
  }
  // Only the loop whose reader is still the current one cleans up. After a close or a restart the
  // members are no longer its own.
  if (reader_ == reader) {
    reader_.reset();
    socket_ = nullptr;
    failPendingChildResponses(kDisconnected);
    if (socket) {
      socket->abort();
      socket->deleteLater();
    }
  }
  if (handlers_.onDisconnect && *alive) co_await handlers_.onDisconnect();
}

QCoro::Task<core::Result<Json>> LiveExtensionChildBridge::sendChildCommand(std::string command, Json arguments) {
  if (!socket_ || !reader_) co_return core::Result<Json>::failure("bridge", kNotConnected);
  // The counter is raised first, so the ids run "child-1", "child-2" and so on, and are not reused
  // after a reconnect.
  const std::string id = "child-" + std::to_string(++childRequestSequence_);
  auto pending = std::make_shared<Pending>();
  // Registered before the write, so the entry is there whenever the answer is read.
  childResponses_[id] = pending;
  const Json frame{{"type", "command"}, {"requestId", id}, {"command", command},
                   {"arguments", arguments.is_object() ? arguments : Json::object()}};
  if (!writeJson(*socket_, frame)) {
    // Without this the entry would stay in the map until the link ends, though no answer can come.
    childResponses_.erase(id);
    co_return core::Result<Json>::failure("bridge", socket_->errorString().toStdString());
  }
  auto waiting = Pending::wait(pending);
  co_return co_await waiting;
}

// The members are emptied first, so a second call finds nothing to close. Cancelling the reader
// comes last: it resumes the read loop, which then calls the disconnect handler.
QCoro::Task<void> LiveExtensionChildBridge::closeChildBridge() {
  auto reader = std::exchange(reader_, {});
  QTcpSocket* socket = std::exchange(socket_, nullptr);
  failPendingChildResponses(kClosed);
  if (socket) {
    socket->abort();
    socket->deleteLater();
  }
  if (reader) reader->cancel();
  co_return;
}

void LiveExtensionChildBridge::failPendingChildResponses(const std::string& error) {
  // The map is moved out before any reply is set, so a caller that resumes and sends again adds to
  // a fresh map and does not disturb this iteration.
  auto pending = std::move(childResponses_);
  childResponses_.clear();
  for (auto& [id, reply] : pending) reply->set(core::Result<Json>::failure("bridge", error));
}

}  // namespace live_extension
