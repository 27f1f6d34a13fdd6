/*
 * Serves one window: a loop reads a line, runs the command it holds, writes the result and only
 * then reads the next. Events are written from outside the loop, also while a command is running.
 * The end of the loop, a failed event write and an outside caller all close through dispose(),
 * which acts once. The object must be owned by a shared pointer, since the loop and the closing
 * both take a reference to keep it alive.
 */
#include "live_extension/link/live_extension_connection.h"

#include "core/coro.h"
#include "core/json_util.h"
#include "logging/kq_log.h"

namespace live_extension {
namespace {

// Fields win over the base, and anything but an object leaves the base as it is. A reply
// {"success": false} to "child-2" becomes type "result", requestId "child-2" and success false.
Json merged(Json base, const Json& fields) {
  if (fields.is_object())
    for (const auto& [key, value] : fields.items()) base[key] = value;
  return base;
}

}  // namespace

Json resultFrame(const std::string& requestId, const Json& reply) {
  return merged(Json{{"type", "result"}, {"requestId", requestId}}, reply);
}

Json eventFrame(const std::string& type, const Json& fields) { return merged(Json{{"type", type}}, fields); }

std::shared_ptr<LiveExtensionConnection> LiveExtensionConnection::create(int windowId, QTcpSocket* socket,
                                                                         std::shared_ptr<SocketLineReader> reader,
                                                                         CommandHandler onCommand, ClosedHandler onClosed) {
  // The constructor is private, so std::make_shared cannot reach it. This is the way to get an
  // object on which shared_from_this() works.
  return std::shared_ptr<LiveExtensionConnection>(
      new LiveExtensionConnection(windowId, socket, std::move(reader), std::move(onCommand), std::move(onClosed)));
}

LiveExtensionConnection::LiveExtensionConnection(int windowId, QTcpSocket* socket, std::shared_ptr<SocketLineReader> reader,
                                                 CommandHandler onCommand, ClosedHandler onClosed)
    : windowId_(windowId),
      socket_(socket),
      reader_(std::move(reader)),
      onCommand_(std::move(onCommand)),
      onClosed_(std::move(onClosed)) {}

// The running loop holds a reference, so this runs only when no loop is active. The closed handler
// is not called from here; that is left to dispose().
LiveExtensionConnection::~LiveExtensionConnection() {
  if (reader_) reader_->cancel();
  if (socket_) {
    socket_->abort();
    socket_->deleteLater();
  }
}

// Call it once: the reader holds a single waiter, so two loops could not wait on it.
void LiveExtensionConnection::start() { core::launch(readLoop(), "live extension command loop"); }

QCoro::Task<void> LiveExtensionConnection::readLoop() {
  // Keeps the object alive across the waits, even if its owner lets go of it meanwhile.
  auto self = shared_from_this();
  while (isOpen_) {
    const ReadLine read = co_await reader_->next();
    if (read.kind == ReadLine::Kind::error) {
      if (isOpen_) KQLog::error("读取直播扩展窗口命令失败: " + read.text);
      break;
    }
    if (read.kind != ReadLine::Kind::line) break;
    const auto message = decodeJson(read.text);
    // Lines that are not commands are skipped without an answer, and the link stays open.
    if (!message || core::json::stringOr(*message, "type") != "command") continue;
    const Json* requestId = core::json::member(*message, "requestId");
    const Json* arguments = core::json::member(*message, "arguments");
    // A command without a usable id still runs, and its result carries an empty requestId.
    std::string id = requestId ? core::json::toString(*requestId).value_or("") : std::string();
    // Named values, not temporaries, go into the awaited call (GCC 12 destroys some
    // temporaries of a co_await expression twice).
    std::string command = core::json::stringOr(*message, "command");
    Json commandArguments = arguments && arguments->is_object() ? *arguments : Json::object();
    Json reply = co_await runCommand(std::move(command), std::move(commandArguments));
    // The link may have been closed while the command ran; its reply is then dropped.
    if (!isOpen_) break;
    if (!socket_ || !writeJson(*socket_, resultFrame(id, reply))) break;
  }
  dispose();
}

QCoro::Task<Json> LiveExtensionConnection::runCommand(std::string command, Json arguments) {
  try {
    // The name is copied rather than moved, because the log line below needs it if the handler
    // throws.
    Json reply = co_await onCommand_(command, std::move(arguments));
    // A reply that is not an object becomes an empty one, so the window still gets a result line
    // with its type and id.
    co_return reply.is_object() ? reply : Json::object();
  } catch (const std::exception& error) {
    KQLog::error("执行直播扩展窗口命令失败: " + command + ", " + error.what());
    co_return Json{{"success", false}, {"error", error.what()}};
  }
}

void LiveExtensionConnection::sendEvent(const std::string& type, const Json& fields) {
  if (!isOpen_) return;
  if (socket_ && writeJson(*socket_, eventFrame(type, fields))) return;
  // Taken before dispose() closes the socket, so the log names the failure of this write.
  const std::string reason = socket_ ? socket_->errorString().toStdString() : std::string("socket gone");
  KQLog::warn("发送直播扩展窗口事件失败 type=" + type + " window=" + std::to_string(windowId_) + ": " + reason);
  dispose();
}

void LiveExtensionConnection::dispose() {
  if (!isOpen_) return;
  // Cleared before anything else runs: the closed handler and the woken loop may call back in
  // here, and must return at the check above.
  isOpen_ = false;
  // The closed handler may drop the owner's last reference; this one keeps the members valid to
  // the end of the function.
  auto self = shared_from_this();
  if (onClosed_) std::exchange(onClosed_, {})();
  reader_->cancel();
  if (socket_) {
    // Passes on what it can of the lines still queued, such as a last result, which abort() would
    // throw away.
    socket_->flush();
    socket_->disconnectFromHost();
    socket_->deleteLater();
  }
}

}  // namespace live_extension
