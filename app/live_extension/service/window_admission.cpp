#include "live_extension/service/window_admission.h"

#include <QPointer>
#include <QTcpSocket>

#include "core/coro.h"
#include "core/json_util.h"
#include "live_extension/link/live_extension_framing.h"
#include "live_extension/link/socket_line_reader.h"
#include "live_extension/service/window_ranges.h"
#include "logging/kq_log.h"

namespace live_extension {

namespace {

constexpr std::chrono::milliseconds kAdmissionPoll{10};
constexpr int kAdmissionPolls = 50;

}  // namespace

bool WindowAdmission::ensureServer() {
  if (server_) return true;
  auto server = std::make_unique<QTcpServer>();
  if (!server->listen(QHostAddress(QHostAddress::LocalHost), 0)) {
    KQLog::error("直播扩展窗口服务监听失败: " + server->errorString().toStdString());
    return false;
  }
  QTcpServer* raw = server.get();
  QObject::connect(raw, &QTcpServer::newConnection, needs_.connectionOwner, [this, raw] {
    while (QTcpSocket* socket = raw->nextPendingConnection()) {
      socket->setParent(nullptr);
      core::launch(acceptSocket(socket), "live extension admission");
    }
  });
  server_ = std::move(server);
  return true;
}

QCoro::Task<void> WindowAdmission::acceptSocket(QTcpSocket* socket) {
  const auto alive = needs_.alive;
  const QPointer<QTcpSocket> guard(socket);
  auto closeSocket = [guard] {
    if (!guard) return;
    guard->abort();
    guard->deleteLater();
  };
  auto reader = SocketLineReader::create(socket, kMaxHelloBytes);
  auto reading = reader->next(kHelloWait);
  const ReadLine first = co_await reading;
  if (!*alive || !guard) co_return closeSocket();
  if (first.kind != ReadLine::Kind::line) co_return closeSocket();
  const auto hello = decodeJson(first.text);
  if (!hello || core::json::stringOr(*hello, "type") != "hello") co_return closeSocket();
  const Json* tokenValue = core::json::member(*hello, "token");
  const Json* idValue = core::json::member(*hello, "windowId");
  const auto token = tokenValue ? core::json::toString(*tokenValue) : std::nullopt;
  const auto windowId = idValue ? core::json::exactInt(*idValue) : std::nullopt;
  if (!token || !windowId) co_return closeSocket();
  std::shared_ptr<PendingLaunch> pending;
  std::string pendingToken;
  for (const auto& [candidate, launch] : needs_.windows.pending) {
    if (tokensEqual(candidate, *token)) {
      pending = launch;
      pendingToken = candidate;
    }
  }
  if (!pending || pending->windowId != *windowId) co_return closeSocket();
  const ExtensionWindowPtr window = pending->window;
  try {
    for (int poll = 0; poll < kAdmissionPolls && !window->process; ++poll) {
      co_await core::sleepFor(kAdmissionPoll);
      if (!*alive) co_return;
    }
    if (!needs_.ensureRenderPipeServer) throw std::runtime_error("render pipe server initialization failed");
    auto ensuring = needs_.ensureRenderPipeServer();
    const bool pipe = co_await ensuring;
    if (!*alive) co_return;
    if (!pipe) throw std::runtime_error("render pipe server initialization failed");
    if (!needs_.contexts.isSafeExtensionContext(*window->context))
      throw std::runtime_error("unsafe extension range: base=" + std::to_string(window->context->basePosition()) +
                               ", max=" + std::to_string(kConfiguredMaxCells));
    auto registering = needs_.scenes.replaceRangeScene(window, 11, 0);
    const int64_t texture = co_await registering;
    if (!*alive) co_return;
    if (texture < 1) throw std::runtime_error("range scene registration failed");
    const auto still = needs_.windows.pending.find(pendingToken);
    if (!guard || still == needs_.windows.pending.end() || still->second != pending)
      throw std::runtime_error("the launch ended before its window was admitted");
    needs_.windows.pending.erase(still);
    reader->setMaxLineBytes(kMaxLineBytes);
    const std::weak_ptr<ExtensionWindow> weak = window;
    window->connection = LiveExtensionConnection::create(
        window->context->windowId(), socket, reader,
        [this, weak](std::string command, Json arguments) -> QCoro::Task<Json> {
          const ExtensionWindowPtr held = weak.lock();
          if (!held) co_return Json{{"success", false}, {"error", "window is closing"}};
          auto handling = needs_.handleCommand(held, std::move(command), std::move(arguments));
          co_return co_await handling;
        },
        [this, alive, weak] {
          if (const ExtensionWindowPtr held = weak.lock(); held && *alive) needs_.closing.onConnectionClosed(held);
        });
    window->admission = needs_.windows.nextAdmission++;
    needs_.windows.connections[window->context->windowId()] = window;
    needs_.refreshWindowSummaries();
    window->connection->start();
    Json initialize = needs_.stateSync.buildSnapshot(*window);
    initialize["pipeName"] = needs_.pipeName;
    initialize["sceneTextureId"] = texture;
    window->connection->sendEvent("initialize", initialize);
    if (window->connection->isOpen()) pending->ready->set(core::Result<ExtensionWindowPtr>::success(window));
  } catch (const std::exception& error) {
    closeSocket();
    KQLog::error(std::string("接入直播扩展窗口失败: ") + error.what());
  }
}

}  // namespace live_extension
