/*
 * Passes file-open requests between processes over a loopback socket and spreads them to
 * subscribers inside the receiving one. The sending side writes one JSON line and waits for a
 * one-line answer; a false result tells its caller to carry on without a running player. The
 * serving side checks the owner of the connection, collects the first line, has it parsed, checks
 * the files on disk and then answers and notifies. Opened-file events from the platform channel
 * join the same flow: a file player notifies its own subscribers directly, while another process
 * of the file-player brand sends the files over or starts a new player.
 */
#include "shell/startup/file_player_open_bridge.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <coroutine>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/coro.h"
#include "core/json_util.h"
#include "engine/event_stream.h"
#include "logging/kq_log.h"
#include "platform/platform_messenger.h"
#include "shell/brand/app_global.h"
#include "shell/startup/console.h"
#include "shell/startup/process_kind_choice.h"
#include "shell/startup/socket_owner.h"

namespace shell {
namespace {

bool launchDetached(const QStringList& arguments) {
  return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
}

// One launcher for the whole process, shared by the static setter and launchFilePlayerProcess;
// while it is empty, the real detached start is used.
FilePlayerOpenBridge::Launcher& launcherSlot() {
  static FilePlayerOpenBridge::Launcher launcher;
  return launcher;
}

// Waits until `done` holds after a signal of the socket: true then; false on an error,
// a disconnect before it, or after `limitMs` on the current clock.
class SocketWait {
 public:
  SocketWait(QTcpSocket* socket, std::function<bool()> done, std::chrono::milliseconds limit) : state_(std::make_shared<State>()) {
    // The callbacks hold the state by shared pointer, not through the SocketWait, so it stays
    // alive while one of them runs even if resuming the coroutine destroys the SocketWait.
    auto state = state_;
    state->done = std::move(done);
    auto check = [state] {
      if (state->done()) state->finish(true);
    };
    // A disconnect tests the condition once more instead of failing outright, so a reply that is
    // already buffered when the peer closes can still count.
    state->connections = {
        QObject::connect(socket, &QTcpSocket::connected, socket, check),
        QObject::connect(socket, &QTcpSocket::readyRead, socket, check),
        QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [state] { state->finish(false); }),
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [state] { state->finish(state->done()); }),
        QObject::connect(socket, &QObject::destroyed, socket, [state] { state->finish(false); })};
    state->timer = core::Clock::instance().singleShot(limit, nullptr, [state] { state->finish(false); });
    // The condition may hold before a signal comes. Finishing here, with no waiter yet, makes
    // await_ready() true and the coroutine goes on without suspending.
    if (state->done()) state->finish(true);
  }
  bool await_ready() const noexcept { return state_->finished; }
  void await_suspend(std::coroutine_handle<> handle) noexcept { state_->waiter = handle; }
  bool await_resume() const noexcept { return state_->result; }

 private:
  struct State {
    std::function<bool()> done;
    bool finished = false;
    bool result = false;
    std::coroutine_handle<> waiter;
    core::TimerHandle timer;
    std::vector<QMetaObject::Connection> connections;
    void finish(bool ok) {
      // The first outcome wins; a signal or timeout that comes later changes nothing and cannot
      // resume the coroutine twice.
      if (finished) return;
      finished = true;
      result = ok;
      timer.cancel();
      for (auto& connection : connections) QObject::disconnect(connection);
      // The handle is cleared before resuming, and resuming is the last step, because the
      // coroutine may run to its end inside this call.
      if (waiter) std::exchange(waiter, {}).resume();
    }
  };
  std::shared_ptr<State> state_;
};

// Only files a player can open reach the stream: an existing regular file with a
// supported extension, as an absolute path.
std::optional<QString> openableFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists() || !info.isFile()) return std::nullopt;
  if (!isSupportedVideo(path) && !isSupportedPicture(path)) return std::nullopt;
  return info.absoluteFilePath();
}

// An unusable entry file rejects the whole request, while unusable playlist items are just
// dropped. A focus-only request names no files to check and passes as it is.
std::optional<FilePlayerOpenRequest> openableRequest(const FilePlayerOpenRequest& request) {
  if (request.focusOnly) return request;
  const auto entry = openableFile(request.entryFile);
  if (!entry) return std::nullopt;
  FilePlayerOpenRequest checked{*entry, {}, false};
  for (const QString& path : request.playlist)
    if (const auto file = openableFile(path)) checked.playlist << *file;
  return checked;
}

}  // namespace

FilePlayerOpenBridge::FilePlayerOpenBridge() = default;
FilePlayerOpenBridge::~FilePlayerOpenBridge() = default;

bool FilePlayerOpenBridge::isServing() const { return server_ && server_->isListening(); }

QCoro::Task<bool> FilePlayerOpenBridge::sendRequest(const FilePlayerOpenRequest& request) {
  // The caller's request may be a temporary: keep a copy in this frame before waiting.
  const QByteArray line = QByteArray::fromStdString(core::json::dump(toJson(request))) + '\n';
  // The waits below resume this frame from inside the socket's own signals, and the
  // frame's end would then delete the socket while it is still emitting: it goes from
  // the event loop instead.
  const auto later = [](QTcpSocket* socket) { socket->deleteLater(); };
  std::unique_ptr<QTcpSocket, decltype(later)> socket(new QTcpSocket, later);
  QTcpSocket* raw = socket.get();
  raw->connectToHost(QHostAddress::LocalHost, settings().port);
  SocketWait connected(raw, [raw] { return raw->state() == QAbstractSocket::ConnectedState; }, kConnectTimeout);
  if (!co_await connected) co_return false;
  raw->write(line);
  raw->flush();
  // The reply gets its own time limit, so a sender can wait up to 800 ms for the connection and
  // another 800 ms for the answer.
  SocketWait replied(raw, [raw] { return raw->canReadLine(); }, kReplyTimeout);
  const bool answered = co_await replied;
  const QByteArray answer = answered ? raw->readLine().trimmed() : QByteArray();
  raw->abort();
  // A timeout, a lost connection and an "invalid" answer all give false, so the caller cannot tell
  // a missing player from a refused request.
  co_return answer == "ok";
}

QCoro::Task<void> FilePlayerOpenBridge::startServer() {
  if (isServing()) co_return;
  auto server = std::make_unique<QTcpServer>();
  // A port that is already taken ends here with a warning and no exception; server_ stays empty
  // and the caller goes on without serving.
  if (!server->listen(QHostAddress::LocalHost, settings().port)) {
    KQLog::warn("file player bridge not listening: " + server->errorString().toStdString());
    co_return;
  }
  QTcpServer* raw = server.get();
  // One signal may stand for several waiting connections, hence the loop. The server is the
  // context object, so the handler goes away with it.
  QObject::connect(raw, &QTcpServer::newConnection, raw, [this, raw] {
    while (QTcpSocket* socket = raw->nextPendingConnection()) serve(socket);
  });
  server_ = std::move(server);
}

QCoro::Task<void> FilePlayerOpenBridge::stopServer() {
  // Sockets handed out by nextPendingConnection() are children of the server, so connections still
  // open are deleted with it.
  server_.reset();
  co_return;
}

void FilePlayerOpenBridge::serve(QTcpSocket* socket) {
  // Files of another local user are not ours to play: only this user's own programs
  // may hand the player files.
  const auto owner = loopbackPeerOwner(socket->peerPort(), socket->localPort());
  // This check comes before a handler for incoming data is connected, so nothing from a refused
  // connection is read or parsed.
  if (owner != uint32_t(::getuid())) {
    KQLog::warn("file player bridge: a connection of another user closed");
    socket->abort();
    socket->deleteLater();
    return;
  }
  QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  // A connection that sends no line in time is closed.
  core::Clock::instance().singleShot(kIdleTimeout, socket, [socket] { socket->abort(); socket->deleteLater(); });
  // TCP may deliver the line in pieces, so they gather here across readyRead signals until a
  // newline appears.
  auto buffer = std::make_shared<QByteArray>();
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
    *buffer += socket->readAll();
    const qsizetype end = buffer->indexOf('\n');
    if (end < 0) {
      // Without this limit a sender that leaves out the newline could grow the buffer until the
      // idle timeout.
      if (buffer->size() > kMaxLineBytes) {
        socket->abort();
        socket->deleteLater();
      }
      return;
    }
    // A single read can bring the newline along with too much text, so the length is checked
    // again: 262144 bytes before the newline pass, 262145 do not.
    if (end > kMaxLineBytes) {
      socket->abort();
      socket->deleteLater();
      return;
    }
    const QByteArray line = buffer->left(end);
    *buffer = QByteArray();
    QObject::disconnect(socket, &QTcpSocket::readyRead, socket, nullptr);  // only the first line counts
    answer(socket, line);
  });
}

void FilePlayerOpenBridge::answer(QTcpSocket* socket, const QByteArray& line) {
  const RequestLineVerdict verdict = readRequestLine(line);
  if (verdict.kind == RequestLineVerdict::Kind::close) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  // No answer: the sender closes, or the idle limit does.
  if (verdict.kind == RequestLineVerdict::Kind::noAnswer) return;
  // A well-formed request can still name files that are missing or unsupported; it then gets
  // "invalid", just as a malformed one does.
  const auto checked =
      verdict.kind == RequestLineVerdict::Kind::accepted ? openableRequest(verdict.request) : std::nullopt;
  // The answer goes out before the subscribers run, so slow handling of the files does not use up
  // the sender's reply time. disconnectFromHost() still sends what is pending before it closes.
  socket->write(checked ? "ok\n" : "invalid\n");
  socket->flush();
  socket->disconnectFromHost();
  // Subscribers get the checked copy with absolute paths, not the request as it was received.
  if (checked) requests_.notify(*checked);
}

void FilePlayerOpenBridge::listenToRequests(std::function<void()> onRequest) {
  // The subscription is stored in the bridge, so the callback stays registered without the caller
  // holding anything. Calling this again adds a further listener and replaces none.
  listeners_.push_back(requests_.listen([onRequest = std::move(onRequest)](const FilePlayerOpenRequest&) {
    if (onRequest) onRequest();
  }));
}

FilePlayerOpenBridge::Launcher FilePlayerOpenBridge::setLauncher(Launcher launcher) {
  // Returns the previous launcher so that a caller can put it back afterwards.
  return std::exchange(launcherSlot(), std::move(launcher));
}

void FilePlayerOpenBridge::launchFilePlayerProcess(const FileLaunchArgs& launch) {
  if (AppGlobal::packageInfo().appName != kFilePlayerBrand) return;
  // The playlist normally starts with the entry, so it is filtered: entry a with playlist a, b
  // gives "--open-file=a" and "--open-file=b".
  QStringList files{launch.entryFile};
  for (const QString& path : launch.playlist)
    if (!files.contains(path)) files << path;
  QStringList arguments;
  for (const QString& path : files) arguments << QStringLiteral("--open-file=") + path;
  const Launcher& launcher = launcherSlot();
  if (!(launcher ? launcher(arguments) : launchDetached(arguments)))
    consoleError(QStringLiteral("启动文件播放器进程失败: the process did not start"));
}

QCoro::Task<void> FilePlayerOpenBridge::openInFilePlayer(QStringList paths) {
  const auto launch = buildFileLaunchArgs(paths);
  if (!launch) co_return;
  // A QCoro task starts running at once, so the request is already serialised when this temporary
  // is destroyed at the end of the statement.
  auto send = sendRequest(FilePlayerOpenRequest{launch->entryFile, launch->playlist, false});
  const bool handed = co_await std::move(send);
  if (!handed) launchFilePlayerProcess(*launch);
}

void FilePlayerOpenBridge::startOpenedFileListener(ProcessKind kind, std::function<void()> bringToFront) {
  if (opened_files_) return;
  engine::BinaryMessenger* messenger = platform::platformMessenger();
  // Returning before opened_files_ is set lets a later call try again once there is a messenger.
  if (!messenger) return;
  opened_files_ = std::make_unique<engine::EventStream>(messenger, kOpenedFileChannel);
  opened_files_->Listen(
      engine::EncodableValue(),
      [this, kind, bringToFront = std::move(bringToFront)](const engine::EncodableValue& event) {
        // The event carries either one path or a list; other types, and list items that are not
        // text, add nothing.
        QStringList paths;
        if (const auto* text = event.GetIf<std::string>()) {
          paths = openedFilePaths(nlohmann::json(*text));
        } else if (const auto* list = event.GetIf<engine::EncodableList>()) {
          nlohmann::json items = nlohmann::json::array();
          for (const auto& item : *list)
            if (const auto* path = item.GetIf<std::string>()) items.push_back(*path);
          paths = openedFilePaths(items);
        }
        if (paths.isEmpty()) return;
        if (kind == ProcessKind::filePlayer) {
          // When none of the paths is playable, nothing is dispatched and the window is not
          // raised.
          if (const auto launch = buildFileLaunchArgs(paths)) {
            dispatchLocal(FilePlayerOpenRequest{launch->entryFile, launch->playlist, false});
            if (bringToFront) bringToFront();
          }
        } else if (AppGlobal::packageInfo().appName == kFilePlayerBrand) {
          core::launch(openInFilePlayer(paths), "open dropped files in the file player");
        }
      },
      [](const engine::MethodError&) {});
}

}  // namespace shell
