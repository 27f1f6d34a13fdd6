/*
 * Runs the sender's signalling endpoint: while a share is active it listens on a TCP port,
 * announces that port by mDNS and serves viewers over encrypted WebSocket messages. Changes of the
 * sessions list lead through scheduleSync to a start or a stop, one sync at a time. A peer passes
 * from raw socket to checked request head, upgrade and admit; its texts are then queued and
 * handled in order, the first as the handshake, later ones by the handler of their type. Sockets
 * key the shared maps, and code that has waited must look its socket up again before using it.
 */
#include "page_share/page_share_lan_host_service.h"

#include <QTcpServer>
#include <QTimer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>
#include <cctype>

#include "core/coro.h"
#include "core/timed_wait.h"
#include "logging/kq_log.h"
#include "page_share/mdns/mdns_announcer.h"
#include "page_share/mdns/page_share_mdns_names.h"
#include "page_share/page_share_lan_admission.h"
#include "page_share/page_share_completer.h"
#include "page_share/page_share_lan_messages.h"
#include "page_share/page_share_lan_media_desk.h"
#include "page_share/page_share_lan_share_desk.h"

namespace page_share {

namespace {

// Compared exactly with the path of the request head. The announcement publishes
// names::kServicePath, a separate constant, so a viewer that follows the announcement gets a 404
// unless both hold the same text.
constexpr const char* kServicePath = "/page-share/v1";
// Raw connections still sending their request head; more are dropped at once.
constexpr std::size_t kMaxPendingRequests = 64;
constexpr std::chrono::milliseconds kRegistrationLimit{10000};

// The text a rate-limit key and the logs use: IPv4 dotted text for IPv4 and mapped peers.
std::string peerText(const QHostAddress& address) {
  bool mapped = false;
  const quint32 v4 = address.toIPv4Address(&mapped);
  return (mapped ? QHostAddress(v4) : address).toString().toStdString();
}

std::string errorText(const PageShareCheck& check) { return check.errorMessage; }

// The responder's own host name: letters and digits of the sender id, lower case.
std::string mdnsHostName(const std::string& senderId) {
  std::string name = "corvane-share-";
  // At most 12 characters are looked at and the others are dropped, not replaced: Ab-9_xYz01Qr
  // adds ab9xyz01qr, ten characters. The cast to unsigned char is needed because isalnum is
  // undefined for negative values.
  for (char c : senderId.substr(0, 12)) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += static_cast<char>(std::tolower(c));
  }
  return name;
}

// How long a close waits for the peer's side of the closing handshake.
constexpr std::chrono::milliseconds kCloseWaitLimit{3000};

// Closes `socket` and waits until it is disconnected (or the wait's limit passed).
QCoro::Task<void> closeAndWait(QWebSocket* socket, QWebSocketProtocol::CloseCode code, QString reason) {
  QPointer<QWebSocket> held(socket);
  if (!held || held->state() == QAbstractSocket::UnconnectedState) co_return;
  // Completed by whichever comes first: the disconnect, the socket's destruction or the time
  // limit. The handlers are in place before close is called, so a disconnect raised inside close
  // is not missed.
  PageShareCompleter<bool> closed;
  // Receiver of both connections and of the timer, so deleting it after the wait removes whatever
  // has not fired. The host's own disconnect(this) in cleanupSocket leaves these connections
  // alone, because their receiver is this object. The socket itself may be gone after the wait and
  // is not touched again.
  auto* context = new QObject();
  QObject::connect(socket, &QWebSocket::disconnected, context, [closed] { closed.complete(true); });
  QObject::connect(socket, &QObject::destroyed, context, [closed] { closed.complete(true); });
  QTimer::singleShot(kCloseWaitLimit, context, [closed] { closed.complete(false); });
  socket->close(code, reason);
  co_await closed.wait();
  delete context;
}

// Gives the withdrawal a value, so that a time-limited wait can tell done (true) from timed out
// (empty). The shared pointer held by the coroutine keeps the announcer alive while the withdrawal
// runs, even though the host has dropped its own.
QCoro::Task<bool> withdrawAnnouncement(std::shared_ptr<mdns::MdnsAnnouncer> announcer) {
  co_await announcer->withdraw();
  co_return true;
}

}  // namespace

// State of one admitted WebSocket, owned by clients_ from admit until cleanupSocket. A reference
// to it is good only up to the next wait, since the socket may disconnect meanwhile and the record
// is then freed.
struct PageShareLanHostService::Connection {
  QWebSocket* socket = nullptr;
  std::string peer;
  // Empty until the handshake succeeds. While it is empty a text is read as a hello, afterwards as
  // an envelope.
  std::optional<PageShareLanSecureChannel> channel;
  core::TimerHandle handshakeTimer;
  core::TimerHandle keepAliveTimer;
  // Set with a ping and cleared by the pong; still set at the next tick, it means the peer is
  // gone.
  bool awaitingPong = false;
  std::deque<QString> queue;
  std::size_t queuedBytes = 0;  // of the texts in `queue`, as held (UTF-16)
  // True while a drainQueue runs for this socket. It keeps handling to one message at a time and
  // keeps the join sweep from closing a socket whose handler is still deciding.
  bool draining = false;
  bool closing = false;  // closed by the host: later messages are dropped
  // When it was last seen neither bound nor waiting for approval.
  std::chrono::milliseconds unjoinedSince{0};
};

// A raw connection whose request head is not complete yet. Erasing its entry from pendingRequests_
// settles which of three events deals with the socket: the deadline, a disconnect or the finished
// head. The others then find no entry and do nothing.
struct PageShareLanHostService::PendingRequest {
  QHostAddress peer;
  core::TimerHandle deadline;
};

// Created at the first call and never deleted, so its destructor does not run at process exit.
PageShareLanHostService& PageShareLanHostService::instance() {
  static PageShareLanHostService* host = new PageShareLanHostService(processPageShareLanHostEnvironment());
  return *host;
}

PageShareLanHostService::PageShareLanHostService(PageShareLanHostEnvironment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)) {
  // The handlers below capture the desks as raw pointers, which stay good because the host owns
  // the desks. A type registered here can be replaced later through setMessageHandler.
  shareDesk_ = std::make_unique<PageShareLanShareDesk>(*this, environment_);
  PageShareLanShareDesk* desk = shareDesk_.get();
  messageHandlers_["list"] = [desk](PageShareLanRequest request) { return desk->sendPublicList(std::move(request)); };
  messageHandlers_["join"] = [desk](PageShareLanRequest request) { return desk->handleJoin(std::move(request)); };
  messageHandlers_["leave"] = [desk](PageShareLanRequest request) { return desk->handleLeave(std::move(request)); };
  mediaDesk_ = std::make_unique<PageShareLanMediaDesk>(*this, environment_);
  PageShareLanMediaDesk* media = mediaDesk_.get();
  messageHandlers_["webrtcAnswer"] = [media](PageShareLanRequest request) {
    return media->handleAnswer(std::move(request));
  };
  messageHandlers_["webrtcCandidate"] = [media](PageShareLanRequest request) {
    return media->handleCandidate(std::move(request));
  };
  messageHandlers_["webrtcRenegotiationOffer"] = [media](PageShareLanRequest request) {
    return media->handleRenegotiationOffer(std::move(request));
  };
  messageHandlers_["audioControl"] = [media](PageShareLanRequest request) {
    return media->handleAudioControl(std::move(request));
  };
  mediaStart_ = [media](QWebSocket* connection, PageShareSocketBinding binding) {
    return media->startMediaPublisher(connection, std::move(binding));
  };
  // Started on a timer tick without being waited for; the timer callback itself returns at once.
  deviceTargetPass_ = [media] { core::launch(media->broadcastDeviceTargetUpdates(), "page share device targets"); };
}

QCoro::Task<void> PageShareLanHostService::startMedia(QWebSocket* connection, PageShareSocketBinding binding) {
  if (!mediaStart_) co_return;
  // A copy keeps the callable alive while its task is awaited, even if the member changes in the
  // meantime.
  MediaStart start = mediaStart_;
  auto starting = start(connection, std::move(binding));
  co_await std::move(starting);
}

// The host disconnects itself from a socket before aborting it. abort can raise disconnected at
// once, which would run cleanupSocket and erase entries of the map being walked. The sockets have
// no parent, so they are deleted explicitly.
PageShareLanHostService::~PageShareLanHostService() {
  retryTimer_.cancel();
  deviceTargetTimer_.cancel();
  joinSweepTimer_.cancel();
  for (auto& [socket, connection] : clients_) {
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
  }
  for (auto& [socket, pending] : pendingRequests_) {
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
  }
}

// Calls after the first do nothing. The sync launched here covers shares that are already active;
// the subscription covers later changes.
void PageShareLanHostService::initialize() {
  if (initialized_) return;
  initialized_ = true;
  sessionsSubscription_ = environment_.onSessionsChanged([this] { core::launch(scheduleSync(), "page share LAN sync"); });
  core::launch(scheduleSync(), "page share LAN sync");
}

// Takes effect with the next message of that type. A handler already running goes on from the copy
// handleSocketMessage made.
void PageShareLanHostService::setMessageHandler(const std::string& type, MessageHandler handler) {
  messageHandlers_[type] = std::move(handler);
}

// Empty while the mDNS announcement is still being made, although the socket already listens:
// running_ is set only after the announcement succeeded.
std::optional<uint16_t> PageShareLanHostService::port() const {
  if (!running_ || !server_) return std::nullopt;
  return server_->serverPort();
}

std::string PageShareLanHostService::announcedInstanceName() const {
  return announcer_ ? announcer_->instanceName() : std::string();
}

bool PageShareLanHostService::anyActiveShare() const {
  for (const PageShareSession& session : environment_.sessions()) {
    if (session.status == PageShareSessionStatus::active) return true;
  }
  return false;
}

// ---- keeping in step with the sessions

QCoro::Task<void> PageShareLanHostService::scheduleSync() {
  auto self = core::guard(this);
  // The turn is held until this coroutine ends, so a start and a stop requested close together do
  // not interleave. The sessions are read after the turn was given, so a sync that waited long
  // still sees the current list.
  PageShareOperationQueue::Turn turn = co_await operations_.enter();
  CORE_GUARD_OR_RETURN(self);
  PageShareCheck outcome = co_await syncWithSessions();
  CORE_GUARD_OR_RETURN(self);
  // The sessions may not change again for a long time, so a failed start needs a timer of its own
  // to be tried again.
  if (!outcome.ok()) {
    KQLog::error("同步分页分享局域网服务失败: " + errorText(outcome) + "\n");
    scheduleRetryIfNeeded();
  }
}

QCoro::Task<PageShareCheck> PageShareLanHostService::syncWithSessions() {
  auto self = core::guard(this);
  // Comes before the decision to stop, so that a viewer of an ended share is told sessionClosed
  // and not merely cut off when the host goes down.
  co_await reconcileSocketBindings();
  CORE_GUARD_OR_RETURN(self, PageShareCheck::success());
  if (anyActiveShare()) {
    PageShareCheck started = co_await startHostIfNeeded();
    co_return started;
  }
  co_await stopHost();
  co_return PageShareCheck::success();
}

void PageShareLanHostService::scheduleRetryIfNeeded() {
  // Nothing is scheduled without an active share, on a running host or with a retry already
  // waiting, so repeated failures do not pile up timers.
  if (!anyActiveShare() || running_ || retryTimer_.isActive()) return;
  retryTimer_ = core::Clock::instance().singleShot(kLanStartRetryDelay, this, [this] {
    // The spent handle is cleared before the sync, so that scheduleRetryIfNeeded can set a new
    // timer if this attempt fails as well.
    retryTimer_ = {};
    core::launch(scheduleSync(), "page share LAN retry");
  });
}

// Listens first and announces second, because the announcement carries the port the system picked.
// It runs inside the turn scheduleSync holds and returns success at once on a running host.
QCoro::Task<PageShareCheck> PageShareLanHostService::startHostIfNeeded() {
  if (running_) co_return PageShareCheck::success();
  auto self = core::guard(this);
  const auto identity = PageShareLanCryptoIdentity::instance();
  if (!identity.ok()) co_return PageShareCheck::failureOf(identity);
  identity_ = *identity.value;

  server_ = std::make_unique<QTcpServer>();
  // Port 0 lets the system choose a free port; serverPort gives the real one after listening has
  // begun.
  if (!server_->listen(QHostAddress::AnyIPv4, 0)) {
    // Read before the reset, which destroys the server and its error text.
    const std::string reason = server_->errorString().toStdString();
    server_.reset();
    co_return PageShareCheck::failure(PageShareError::state("page share LAN listen failed: " + reason));
  }
  connect(server_.get(), &QTcpServer::newConnection, this, &PageShareLanHostService::acceptTcpConnections);
  joinSweepTimer_ = core::Clock::instance().repeating(std::chrono::seconds(1), this,
                                                      [this] { closeUnjoinedPastDeadline(); });
  connect(server_.get(), &QTcpServer::acceptError, this, [](QAbstractSocket::SocketError) {
    KQLog::error("分页分享信令监听异常: accept failed\n");
  });
  // This server never listens itself. It gets sockets from readRequestHead through
  // handleConnection and only performs the WebSocket upgrade, so the path, address and connection
  // limit are checked beforehand.
  upgrader_ = std::make_unique<QWebSocketServer>(QStringLiteral("page-share"), QWebSocketServer::NonSecureMode);
  upgrader_->setHandshakeTimeout(static_cast<int>(kLanHandshakeDeadline.count()));
  connect(upgrader_.get(), &QWebSocketServer::newConnection, this, &PageShareLanHostService::admitWebSockets);
  connect(upgrader_.get(), &QWebSocketServer::serverError, this, [this](QWebSocketProtocol::CloseCode) {
    KQLog::warn("升级分页分享 WebSocket 失败: " + upgrader_->errorString().toStdString() + "\n");
  });

  const std::string senderId = identity_->senderId();
  const uint16_t port = server_->serverPort();
  namespace names = mdns;
  mdns::MdnsAnnouncement announcement{
      mdnsHostName(senderId),
      names::instanceNameFor(senderId),
      std::string(names::kServiceType),
      port,
      {{std::string(names::kTxtVersion), std::string(names::kProtocolVersion)},
       {std::string(names::kTxtSender), senderId},
       {std::string(names::kTxtKey), identity_->publicKeyEncoded()},
       {std::string(names::kTxtPath), std::string(names::kServicePath)}}};
  // The local pointer keeps the announcer alive during the wait should the host be destroyed
  // meanwhile; the guard after the wait then leaves without touching members.
  auto announcer = std::make_shared<mdns::MdnsAnnouncer>();
  announcer_ = announcer;
  PageShareCheck announced = co_await announcer->announce(std::move(announcement), kRegistrationLimit);
  CORE_GUARD_OR_RETURN(self, PageShareCheck::success());
  // A port nobody can discover is of no use, so the listener goes too. The retry listens anew and
  // may get another port.
  if (!announced.ok()) {
    announcer_.reset();
    upgrader_.reset();
    if (server_) server_->close();
    server_.reset();
    co_return announced;
  }
  running_ = true;
  retryTimer_.cancel();
  retryTimer_ = {};
  if (!deviceTargetTimer_.isActive()) {
    deviceTargetTimer_ = core::Clock::instance().repeating(kLanDeviceTargetInterval, this, [this] {
      if (deviceTargetPass_) deviceTargetPass_();
    });
  }
  KQLog::info("分页分享局域网服务已启动 port=" + std::to_string(port) + " sender=" + senderId);
  co_return PageShareCheck::success();
}

// Stops in an order that leads no viewer astray: timers, publishers, the mDNS name, open
// WebSockets, and last the listener. It is also reached by syncs on a host that never started,
// which end after the publishers were stopped.
QCoro::Task<void> PageShareLanHostService::stopHost() {
  auto self = core::guard(this);
  retryTimer_.cancel();
  retryTimer_ = {};
  deviceTargetTimer_.cancel();
  deviceTargetTimer_ = {};
  joinSweepTimer_.cancel();
  joinSweepTimer_ = {};
  lastDeviceTargetPayloads_.clear();
  co_await environment_.stopAllPublishers();
  CORE_GUARD_OR_RETURN(self);
  if (!server_ && !announcer_) co_return;
  running_ = false;
  // The member is emptied before the wait, so announcedInstanceName gives an empty text from here
  // on. An empty result means the limit passed; the stop goes on regardless.
  if (std::shared_ptr<mdns::MdnsAnnouncer> announcer = std::exchange(announcer_, nullptr)) {
    auto withdrawing = core::awaitAtMost(withdrawAnnouncement(announcer), kLanUnregisterLimit, "mDNS unregistration");
    std::optional<bool> withdrawn = co_await std::move(withdrawing);
    CORE_GUARD_OR_RETURN(self);
    if (!withdrawn) KQLog::warn("注销分页分享 mDNS 服务失败: timed out\n");
  }
  // A list of its own, because cleanupSocket erases from clients_ as sockets close. The sockets
  // are closed one after another with up to 3 seconds each, so four silent peers can take 12
  // seconds.
  std::vector<QWebSocket*> open;
  for (const auto& [socket, connection] : clients_) open.push_back(socket);
  for (QWebSocket* socket : open) {
    // The socket may have left during an earlier wait, and its pointer may then be stale. Until
    // this check it serves only as a map key.
    if (clients_.count(socket) == 0) continue;
    auto closing = closeAndWait(socket, QWebSocketProtocol::CloseCodeGoingAway, "page share host stopped");
    co_await std::move(closing);
    CORE_GUARD_OR_RETURN(self);
  }
  for (auto& [socket, pending] : pendingRequests_) {
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
  }
  pendingRequests_.clear();
  if (server_) server_->close();
  server_.reset();
  upgrader_.reset();
  limiter_.clear();
  KQLog::info("分页分享局域网服务已停止");
}

// Brings bound viewers in line with the sessions list: a binding that no longer holds is told so
// and closed, one that holds gets the session's present state. The state is sent on each sync,
// whether or not it changed.
QCoro::Task<void> PageShareLanHostService::reconcileSocketBindings() {
  auto self = core::guard(this);
  // A copy, since the waits below let sockets disconnect and change socketBindings_.
  const std::map<QWebSocket*, PageShareSocketBinding> snapshot = socketBindings_;
  for (const auto& [socket, binding] : snapshot) {
    // Read again for each binding because an earlier round may have waited. The session pointer
    // below points into this vector and must not outlive the round.
    const std::vector<PageShareSession> sessions = environment_.sessions();
    const PageShareSession* session = nullptr;
    for (const PageShareSession& candidate : sessions) {
      if (candidate.sessionId == binding.sessionId) session = &candidate;
    }
    // The binding ends when the session is gone, is not active or belongs to another receiver: a
    // socket bound as r1 is closed once the session names r2.
    if (session == nullptr || session->status != PageShareSessionStatus::active ||
        session->receiverId != binding.receiverId) {
      co_await environment_.stopPublisher(binding.sessionId);
      CORE_GUARD_OR_RETURN(self);
      OrderedJson closed;
      closed["v"] = 1;
      closed["type"] = "sessionClosed";
      closed["sessionId"] = binding.sessionId;
      sendJson(socket, closed);
      if (clients_.count(socket) != 0) {
        auto closing = closeAndWait(socket, QWebSocketProtocol::CloseCodeNormal, "page share authorization ended");
        co_await std::move(closing);
        CORE_GUARD_OR_RETURN(self);
      }
      continue;
    }
    OrderedJson updated;
    updated["v"] = 1;
    updated["type"] = "sessionUpdated";
    updated["sessionId"] = session->sessionId;
    updated["title"] = session->title;
    updated["permissions"] = session->permissions.toJson();
    updated["requiresPassword"] = session->requiresPassword;
    updated["isPublic"] = session->isPublic;
    updated["allowPersistentAuthorization"] = session->allowPersistentAuthorization;
    updated["layoutType"] = session->source.layoutType;
    OrderedJson targets = OrderedJson::array();
    for (const PageShareDeviceTarget& target : environment_.deviceTargets(*session)) targets.push_back(target.toJson());
    updated["deviceTargets"] = std::move(targets);
    // The field is sent in any case and stays null unless the connected receiver is the one this
    // socket is bound to, so one viewer's token does not reach another. The token is found by
    // client instance id, not by receiver id.
    OrderedJson token = nullptr;
    const std::optional<PageShareReceiverIdentity> receiver = environment_.connectedReceiver(session->sessionId);
    if (receiver && receiver->receiverId == binding.receiverId) {
      const std::map<std::string, std::string> tokens = environment_.persistentTokens(session->sessionId);
      if (auto found = tokens.find(receiver->clientInstanceId); found != tokens.end()) token = found->second;
    }
    updated["persistentAccessToken"] = std::move(token);
    sendJson(socket, updated);
  }
}

// ---- admission

void PageShareLanHostService::acceptTcpConnections() {
  // One newConnection signal can stand for several waiting connections, so the loop takes them
  // all.
  while (server_ && server_->hasPendingConnections()) {
    QTcpSocket* socket = server_->nextPendingConnection();
    if (socket == nullptr) break;
    // The server is the parent of its sockets and would delete them with itself. From here on the
    // host must delete them.
    socket->setParent(nullptr);
    // With 64 heads pending the 65th connection is dropped. The limit for an address counts its
    // pending heads and its admitted but unjoined sockets together, so upgrading does not free a
    // place.
    if (pendingRequests_.size() >= kMaxPendingRequests ||
        unjoinedFrom(peerText(socket->peerAddress())) >= kMaxUnjoinedPerAddress) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // Nothing past the head's cap is buffered before the request is read.
    socket->setReadBufferSize(static_cast<qint64>(kMaxHttpRequestHeadBytes));
    auto pending = std::make_unique<PendingRequest>();
    pending->peer = socket->peerAddress();
    pending->deadline = core::Clock::instance().singleShot(kLanHandshakeDeadline, this, [this, socket] {
      if (pendingRequests_.erase(socket) == 0) return;
      socket->disconnect(this);
      socket->abort();
      socket->deleteLater();
    });
    pendingRequests_[socket] = std::move(pending);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequestHead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      if (pendingRequests_.erase(socket) != 0) socket->deleteLater();
    });
    // Bytes that came before readyRead was connected raise no new signal, so they are looked at
    // here. This comes last because the call may already erase the entry.
    if (socket->bytesAvailable() > 0) readRequestHead(socket);
  }
}

// Runs on each arrival until the head is complete, then decides once: drop, refuse with a status
// or hand over to the upgrade.
void PageShareLanHostService::readRequestHead(QTcpSocket* socket) {
  auto found = pendingRequests_.find(socket);
  if (found == pendingRequests_.end()) return;
  // Peeked, not read: the upgrade reads the same bytes again.
  const HttpRequestHead head = readHttpRequestHead(socket->peek(static_cast<qint64>(kMaxHttpRequestHeadBytes)));
  if (head.state == HttpRequestHead::State::incomplete) return;
  // Copied before the erase below frees the record.
  const QHostAddress peer = found->second->peer;
  found->second->deadline.cancel();
  pendingRequests_.erase(found);
  // Later bytes belong to the upgrade or to a closing socket and must not come back here.
  socket->disconnect(this);
  if (head.state != HttpRequestHead::State::complete) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  // Checked after the head is complete, so that the peer can be given an HTTP answer.
  if (!isLanAddress(peer)) {
    answerAndClose(socket, 403);
    return;
  }
  // A full host answers 503 whatever the path; otherwise a wrong path or a request without an
  // upgrade gets 404.
  const bool full = clients_.size() >= static_cast<std::size_t>(kMaxLanConnections);
  if (head.path == kServicePath && head.webSocketUpgrade && !full && upgrader_) {
    // Zero means no limit. The cap was meant for the request head and would otherwise stay on the
    // socket for the whole WebSocket connection.
    socket->setReadBufferSize(0);
    upgrader_->handleConnection(socket);
    return;
  }
  answerAndClose(socket, full ? 503 : 404);
}

// disconnectFromHost sends the written bytes before it closes, which abort would not do. The
// socket deletes itself once disconnected, as no map holds it any more.
void PageShareLanHostService::answerAndClose(QTcpSocket* socket, int status) {
  socket->write(httpEmptyAnswer(status));
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  socket->disconnectFromHost();
}

void PageShareLanHostService::admitWebSockets() {
  while (upgrader_ && upgrader_->hasPendingConnections()) {
    QWebSocket* socket = upgrader_->nextPendingConnection();
    if (socket == nullptr) break;
    socket->setParent(nullptr);
    // Checked a second time because upgrades overlap: with one place left, two heads can pass
    // readRequestHead, and the second socket is dropped here.
    if (clients_.size() >= static_cast<std::size_t>(kMaxLanConnections)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    admit(socket);
  }
}

// Sets limits, timers and signal handlers, then enters the socket in clients_, from which the
// other methods take it as admitted.
void PageShareLanHostService::admit(QWebSocket* socket) {
  // Both limits are needed, since a large message can arrive as many small frames.
  socket->setMaxAllowedIncomingFrameSize(kMaxLanMessageBytes);
  socket->setMaxAllowedIncomingMessageSize(kMaxLanMessageBytes);
  auto connection = std::make_unique<Connection>();
  connection->socket = socket;
  connection->peer = peerText(socket->peerAddress());
  connection->unjoinedSince = core::Clock::instance().monotonic();
  connection->handshakeTimer = core::Clock::instance().singleShot(kLanHandshakeDeadline, this, [this, socket] {
    auto found = clients_.find(socket);
    if (found == clients_.end() || found->second->channel) return;
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated, "page share handshake timeout");
  });
  // Qt's WebSocket has no keep-alive of its own: a ping each interval, and a peer that
  // did not answer the last one is gone.
  connection->keepAliveTimer = core::Clock::instance().repeating(kLanKeepAliveInterval, this, [this, socket] {
    auto found = clients_.find(socket);
    if (found == clients_.end()) return;
    // A peer that falls silent is dropped at the second tick, between one and two intervals later.
    // abort is used because a closing handshake would wait for a peer that no longer answers.
    if (found->second->awaitingPong) {
      socket->abort();
      return;
    }
    found->second->awaitingPong = true;
    socket->ping();
  });
  connect(socket, &QWebSocket::pong, this, [this, socket](quint64, const QByteArray&) {
    if (auto found = clients_.find(socket); found != clients_.end()) found->second->awaitingPong = false;
  });
  connect(socket, &QWebSocket::textMessageReceived, this,
          [this, socket](const QString& text) { queueSocketMessage(socket, text); });
  // The protocol is text only, so a binary message ends the connection.
  connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray&) {
    if (clients_.count(socket) != 0) {
      socket->close(QWebSocketProtocol::CloseCodeTooMuchData, "invalid page share message");
    }
  });
  connect(socket, &QWebSocket::disconnected, this, [this, socket] { cleanupSocket(socket); });
  clients_[socket] = std::move(connection);
}

// ---- messages

void PageShareLanHostService::queueSocketMessage(QWebSocket* connection, QString text) {
  auto found = clients_.find(connection);
  if (found == clients_.end() || found->second->closing) return;
  Connection& record = *found->second;
  // A handler may wait long (a password check, the share service's queue): what a peer
  // sends meanwhile is held only up to a bound, far lower before it joined.
  const bool joined = isJoined(connection);
  // UTF-16 size: a text of 1000 code units counts 2000 bytes. drainQueue subtracts by the same
  // formula, and the two must match or the total drifts.
  const std::size_t bytes = static_cast<std::size_t>(text.size()) * sizeof(QChar);
  // The message being handled has already left the queue and is not counted, so one more than the
  // limit can be held in all.
  if (record.queue.size() + 1 > (joined ? kMaxQueuedMessagesJoined : kMaxQueuedMessagesBeforeJoin) ||
      record.queuedBytes + bytes > (joined ? kMaxQueuedBytesJoined : kMaxQueuedBytesBeforeJoin)) {
    KQLog::warn("分页分享信令积压过多，关闭连接 remote=" + record.peer + " queued=" + std::to_string(record.queue.size()));
    // A drainQueue still waiting on a handler finds the queue empty when it resumes, and ends.
    record.queue.clear();
    record.queuedBytes = 0;
    record.closing = true;
    connection->close(QWebSocketProtocol::CloseCodePolicyViolated, "too many page share messages");
    return;
  }
  record.queuedBytes += bytes;
  record.queue.push_back(std::move(text));
  // The running drainQueue will reach this message; starting a second one would let handlers of
  // one socket overlap.
  if (record.draining) return;
  record.draining = true;
  core::launch(drainQueue(connection), "page share LAN message");
}

// Handles the messages of one socket strictly in order, as the sequence numbers of the secure
// channel require. It looks the record up again after each wait and ends when the queue is empty,
// the socket is gone or a message fails.
QCoro::Task<void> PageShareLanHostService::drainQueue(QWebSocket* connection) {
  auto self = core::guard(this);
  while (true) {
    auto found = clients_.find(connection);
    if (found == clients_.end()) co_return;
    if (found->second->queue.empty()) {
      found->second->draining = false;
      co_return;
    }
    QString text = std::move(found->second->queue.front());
    found->second->queue.pop_front();
    found->second->queuedBytes -= static_cast<std::size_t>(text.size()) * sizeof(QChar);
    PageShareCheck handled = co_await handleSocketMessage(connection, std::move(text));
    CORE_GUARD_OR_RETURN(self);
    auto still = clients_.find(connection);
    if (still == clients_.end()) co_return;
    if (handled.ok()) continue;
    KQLog::warn("处理分页分享信令失败: " + errorText(handled) + "\n");
    still->second->queue.clear();
    still->second->queuedBytes = 0;
    still->second->draining = false;
    // Set before the close, so messages that arrive while the socket is closing are dropped.
    still->second->closing = true;
    // With a channel the peer first gets an encrypted error; before the handshake there is no key
    // to send one with.
    if (still->second->channel) {
      sendJson(connection, pageShareLanInvalidRequest());
      connection->close(QWebSocketProtocol::CloseCodeProtocolError, "invalid secure message");
    } else {
      connection->close(QWebSocketProtocol::CloseCodeProtocolError, "page share handshake rejected");
    }
    co_return;
  }
}

QCoro::Task<PageShareCheck> PageShareLanHostService::handleSocketMessage(QWebSocket* connection, QString text) {
  auto found = clients_.find(connection);
  if (found == clients_.end()) co_return PageShareCheck::success();
  // Used only before the wait on the handler, after which the record may be freed.
  Connection& record = *found->second;
  const std::string bytes = text.toStdString();
  // Measured in UTF-8 here. Success is returned although the socket is closed, because a failure
  // would make drainQueue close it again with another code.
  if (bytes.size() > kMaxLanMessageBytes) {
    connection->close(QWebSocketProtocol::CloseCodeTooMuchData, "invalid page share message");
    co_return PageShareCheck::success();
  }
  if (!record.channel) co_return handleHandshake(record, bytes);

  PageShareResult<Json> opened = record.channel->decryptJson(bytes);
  if (!opened.ok()) co_return PageShareCheck::failureOf(opened);
  PageShareResult<PageShareLanRequestHeader> header = readPageShareLanRequestHeader(*opened.value);
  if (!header.ok()) co_return PageShareCheck::failureOf(header);
  const std::string type = header.value->type;
  const std::string id = header.value->id;
  if (type == "ping") {
    sendJson(connection, pageShareLanPong(id));
    co_return PageShareCheck::success();
  }
  // The key is the address, so several connections from one peer share the allowance. Going over
  // it is answered and leaves the connection open, unlike an unknown type, which fails and closes
  // it.
  if (type == "list" && !limiter_.allow("list:" + record.peer, 30)) {
    sendJson(connection, pageShareLanRateLimited(id));
    co_return PageShareCheck::success();
  }
  auto handler = messageHandlers_.find(type);
  if (handler == messageHandlers_.end()) {
    co_return PageShareCheck::failure(PageShareError::format("unsupported page share message type"));
  }
  MessageHandler handle = handler->second;  // a handler may be replaced while it runs
  // The type and id were copied out above, so the decrypted object can be moved into the request.
  PageShareLanRequest request{connection, record.peer, id, std::move(*opened.value)};
  PageShareCheck handled = co_await handle(std::move(request));
  co_return handled;
}

// Answers the hello and sets up the channel without any wait, so the record reference stays good.
// A failure leaves the channel empty, and drainQueue then closes with the handshake reason.
PageShareCheck PageShareLanHostService::handleHandshake(Connection& connection, const std::string& text) {
  PageShareResult<PageShareLanHello> hello = readPageShareLanHello(text);
  if (!hello.ok()) return PageShareCheck::failureOf(hello);
  if (!identity_) return PageShareCheck::failure(PageShareError::state("page share identity is missing"));
  // A fresh nonce per connection enters the key derivation, so two connections with the same
  // client values still get different keys.
  PageShareResult<std::string> serverNonce = createPageShareLanHandshakeNonce();
  if (!serverNonce.ok()) return PageShareCheck::failureOf(serverNonce);
  PageShareResult<PageShareLanSecureChannel> channel =
      identity_->createServerChannel(hello.value->clientNonce, hello.value->clientKey, *serverNonce.value);
  if (!channel.ok()) return PageShareCheck::failureOf(channel);
  // Sent unencrypted, because the viewer needs this nonce to derive the keys. Later messages go
  // through sendJson.
  sendPlainJson(connection.socket, pageShareLanHelloAck(hello.value->id, identity_->senderId(), *serverNonce.value));
  connection.channel.emplace(std::move(*channel.value));
  connection.handshakeTimer.cancel();
  return PageShareCheck::success();
}

void PageShareLanHostService::sendPlainJson(QWebSocket* connection, const OrderedJson& object) {
  if (clients_.count(connection) == 0 || !connection->isValid()) return;
  connection->sendTextMessage(QString::fromStdString(object.dump()));
}

// Drops the message silently when the socket is gone, no longer valid or without a channel, or
// when encryption fails. Callers may therefore pass a socket that left during a wait.
void PageShareLanHostService::sendJson(QWebSocket* connection, const OrderedJson& object) {
  auto found = clients_.find(connection);
  if (found == clients_.end() || !connection->isValid() || !found->second->channel) return;
  PageShareResult<std::string> sealed = found->second->channel->encryptJson(object);
  if (!sealed.ok()) return;
  connection->sendTextMessage(QString::fromStdString(*sealed.value));
}

// ---- bindings and clean-up

bool PageShareLanHostService::isJoined(QWebSocket* connection) const {
  // A join waiting for approval counts as joined, so it gets the larger queue bounds and is not
  // closed by the join deadline.
  return socketBindings_.count(connection) != 0 || pendingSocketBindings_.count(connection) != 0;
}

// Two pending heads, one unjoined socket and one joined socket from the same address give 3.
// Sockets the host is already closing are left out.
int PageShareLanHostService::unjoinedFrom(const std::string& peer) const {
  int count = 0;
  for (const auto& [socket, pending] : pendingRequests_) {
    if (peerText(pending->peer) == peer) ++count;
  }
  for (const auto& [socket, connection] : clients_) {
    if (connection->peer == peer && !connection->closing && !isJoined(socket)) ++count;
  }
  return count;
}

void PageShareLanHostService::closeUnjoinedPastDeadline() {
  const std::chrono::milliseconds now = core::Clock::instance().monotonic();
  std::vector<QWebSocket*> late;
  for (const auto& [socket, connection] : clients_) {
    if (isJoined(socket)) {
      // Renewed on each sweep while joined, so a socket that loses its binding gets a new deadline
      // instead of being closed at once.
      connection->unjoinedSince = now;
    } else if (!connection->closing && !connection->draining && now - connection->unjoinedSince >= kLanJoinDeadline) {
      // A join being decided (its handler running) is waited for.
      late.push_back(socket);
    }
  }
  // Closed after the walk, since a close may lead to cleanupSocket and change clients_.
  for (QWebSocket* socket : late) {
    clients_.at(socket)->closing = true;
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated, "page share join timeout");
  }
}

// Keeps one socket per pair of session and receiver: when a viewer connects again, the older
// socket is told and closed. Another receiver's socket is left alone.
void PageShareLanHostService::replaceSocketBinding(QWebSocket* connection, PageShareSocketBinding binding) {
  std::vector<QWebSocket*> replaced;
  for (const auto& [socket, existing] : socketBindings_) {
    if (socket != connection && existing.sessionId == binding.sessionId && existing.receiverId == binding.receiverId) {
      replaced.push_back(socket);
    }
  }
  for (QWebSocket* socket : replaced) {
    // Erased before the close. Otherwise cleanupSocket would find the binding and release it,
    // stopping the publisher and disconnecting the receiver that the new socket now stands for.
    socketBindings_.erase(socket);
    OrderedJson message;
    message["v"] = 1;
    message["type"] = "sessionReplaced";
    message["id"] = "replace-" + std::to_string(core::Clock::instance().preciseNow().time_since_epoch().count());
    message["sessionId"] = binding.sessionId;
    sendJson(socket, message);
    if (clients_.count(socket) != 0) socket->close(QWebSocketProtocol::CloseCodeNormal, "page share connection replaced");
  }
  socketBindings_[connection] = std::move(binding);
}

// Returns a copy, which a caller may keep across a wait while the map changes.
std::optional<PageShareSocketBinding> PageShareLanHostService::bindingOf(QWebSocket* connection) const {
  auto found = socketBindings_.find(connection);
  if (found == socketBindings_.end()) return std::nullopt;
  return found->second;
}

// The one place where an admitted socket leaves the maps while the host lives. A second call for
// the same socket finds no record and returns.
void PageShareLanHostService::cleanupSocket(QWebSocket* connection) {
  auto found = clients_.find(connection);
  if (found == clients_.end()) return;
  found->second->handshakeTimer.cancel();
  found->second->keepAliveTimer.cancel();
  clients_.erase(found);
  lastDeviceTargetPayloads_.erase(connection);
  std::optional<PageShareSocketBinding> binding;
  if (auto bound = socketBindings_.find(connection); bound != socketBindings_.end()) {
    // Copied before the erase, because the release below runs on after both map entries are gone.
    binding = bound->second;
    socketBindings_.erase(bound);
  }
  std::optional<PageShareSocketBinding> pending;
  if (auto waiting = pendingSocketBindings_.find(connection); waiting != pendingSocketBindings_.end()) {
    pending = waiting->second;
    pendingSocketBindings_.erase(waiting);
  }
  connection->disconnect(this);
  // Deletion is deferred because this runs inside a signal of the same socket.
  connection->deleteLater();
  if (binding || pending) core::launch(releaseBinding(binding, pending), "page share LAN clean-up");
}

// Takes the bindings by value, as the socket and its entries no longer exist. A pending join is
// cancelled first; for a bound viewer the audio requests and the publisher end before the receiver
// is disconnected.
QCoro::Task<void> PageShareLanHostService::releaseBinding(std::optional<PageShareSocketBinding> binding,
                                                          std::optional<PageShareSocketBinding> pending) {
  PageShareLanHostEnvironment environment = environment_;  // the host may go while this waits
  if (pending) co_await environment.cancelPendingJoin(pending->receiverId, pending->sessionId);
  if (!binding) co_return;
  co_await environment.cancelPendingAudioRequests(binding->receiverId, binding->sessionId);
  co_await environment.stopPublisher(binding->sessionId);
  bool disconnected = co_await environment.disconnectReceiver(binding->sessionId, binding->receiverId);
  (void)disconnected;
}

}  // namespace page_share
