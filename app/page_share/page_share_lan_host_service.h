// The sender's network face for page share. While a share is active it listens on an
// ephemeral port of every IPv4 interface, admits LAN peers only, announces itself by
// mDNS, opens the secure channel of each WebSocket with the plain hello, and carries the
// sealed share protocol; when no share is active it withdraws and closes everything.
// Keep-in-step runs (start, stop, binding reconciliation) run one at a time; each
// connection's messages are handled one at a time in arrival order. UI thread only.
//
// "ping" is the host's own; "list", "join" and "leave" are its share desk's
// (page_share_lan_share_desk.h); the media signals, audio control, the media start of a
// bound viewer and the device-target pass are its media desk's
// (page_share_lan_media_desk.h). Any other type is refused as unsupported.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/subscription.h"
#include "page_share/page_share_lan_crypto.h"
#include "page_share/page_share_lan_host_environment.h"
#include "page_share/page_share_lan_password_guard.h"
#include "page_share/page_share_lan_rate_limiter.h"
#include "page_share/page_share_operation_queue.h"

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace page_share {

namespace mdns {
class MdnsAnnouncer;
}
class PageShareLanShareDesk;
class PageShareLanMediaDesk;

inline constexpr int kMaxLanConnections = 32;
inline constexpr std::chrono::milliseconds kLanHandshakeDeadline{6000};
inline constexpr std::chrono::milliseconds kLanStartRetryDelay{5000};
inline constexpr std::chrono::milliseconds kLanUnregisterLimit{5000};
inline constexpr std::chrono::milliseconds kLanKeepAliveInterval{20000};
inline constexpr std::chrono::milliseconds kLanDeviceTargetInterval{1000};
// A connection that is neither bound to a share nor waiting for approval this long after
// its upgrade (or after it last was) is closed 1008 "page share join timeout".
inline constexpr std::chrono::milliseconds kLanJoinDeadline{10000};
// Raw connections and connections not yet joined that one address may hold at once; more
// are dropped as they come.
inline constexpr int kMaxUnjoinedPerAddress = 4;
// What a connection may have waiting for its handler, before and after it joined; one
// more closes it 1008 "too many page share messages".
inline constexpr std::size_t kMaxQueuedMessagesBeforeJoin = 8;
inline constexpr std::size_t kMaxQueuedBytesBeforeJoin = 256 * 1024;
inline constexpr std::size_t kMaxQueuedMessagesJoined = 256;
inline constexpr std::size_t kMaxQueuedBytesJoined = 8 * 1024 * 1024;

// A connection authorised for one share (the token empty while its join waits).
struct PageShareSocketBinding {
  std::string sessionId;
  std::string receiverId;
  std::string accessToken;
};

// One opened message for a handler.
struct PageShareLanRequest {
  QWebSocket* connection = nullptr;
  std::string peerAddress;  // IPv4 dotted text for an IPv4 or IPv4-mapped peer
  std::string id;
  Json message;
};

class PageShareLanHostService : public QObject {
  Q_OBJECT

 public:
  using MessageHandler = std::function<QCoro::Task<PageShareCheck>(PageShareLanRequest)>;

  static PageShareLanHostService& instance();
  explicit PageShareLanHostService(PageShareLanHostEnvironment environment, QObject* parent = nullptr);
  ~PageShareLanHostService() override;

  // First call only: follows the sessions list and runs the first keep-in-step run.
  void initialize();
  // Queues one keep-in-step run; completes when it has run.
  QCoro::Task<void> scheduleSync();

  void setMessageHandler(const std::string& type, MessageHandler handler);
  // Runs every second while the host runs (the device-target pass).
  void setDeviceTargetPass(std::function<void()> pass) { deviceTargetPass_ = std::move(pass); }

  // For the handlers: seal and send (dropped for a closed or unsecured connection), the
  // rate limiter, and the binding of a connection that was authorised.
  void sendJson(QWebSocket* connection, const OrderedJson& object);
  bool allowRequest(const std::string& key, int limit) { return limiter_.allow(key, limit); }
  // Failed password checks per peer address (kept while the process runs).
  PageShareLanPasswordGuard& passwordGuard() { return passwordGuard_; }
  std::size_t rateKeyCount() const { return limiter_.keyCount(); }
  void replaceSocketBinding(QWebSocket* connection, PageShareSocketBinding binding);
  void removeSocketBinding(QWebSocket* connection) { socketBindings_.erase(connection); }
  // Starts the media of a newly bound connection (the media messages' part); nothing
  // until one is set.
  using MediaStart = std::function<QCoro::Task<void>(QWebSocket*, PageShareSocketBinding)>;
  void setMediaStart(MediaStart start) { mediaStart_ = std::move(start); }
  QCoro::Task<void> startMedia(QWebSocket* connection, PageShareSocketBinding binding);
  std::optional<PageShareSocketBinding> bindingOf(QWebSocket* connection) const;
  std::map<QWebSocket*, PageShareSocketBinding>& pendingSocketBindings() { return pendingSocketBindings_; }
  bool isConnected(QWebSocket* connection) const { return clients_.count(connection) != 0; }
  const std::map<QWebSocket*, PageShareSocketBinding>& socketBindings() const { return socketBindings_; }
  std::map<QWebSocket*, std::string>& lastDeviceTargetPayloads() { return lastDeviceTargetPayloads_; }

  // The bound port while running.
  std::optional<uint16_t> port() const;
  bool isRunning() const { return running_; }
  int connectionCount() const { return static_cast<int>(clients_.size()); }
  std::string announcedInstanceName() const;

 private:
  struct Connection;
  struct PendingRequest;

  QCoro::Task<PageShareCheck> syncWithSessions();
  QCoro::Task<PageShareCheck> startHostIfNeeded();
  QCoro::Task<void> stopHost();
  void scheduleRetryIfNeeded();
  QCoro::Task<void> reconcileSocketBindings();
  bool anyActiveShare() const;

  void acceptTcpConnections();
  void readRequestHead(QTcpSocket* socket);
  void answerAndClose(QTcpSocket* socket, int status);
  void admitWebSockets();
  void admit(QWebSocket* socket);
  bool isJoined(QWebSocket* connection) const;
  // Raw connections waiting for their head and connections not joined from `peer`.
  int unjoinedFrom(const std::string& peer) const;
  void closeUnjoinedPastDeadline();

  void queueSocketMessage(QWebSocket* connection, QString text);
  QCoro::Task<void> drainQueue(QWebSocket* connection);
  QCoro::Task<PageShareCheck> handleSocketMessage(QWebSocket* connection, QString text);
  PageShareCheck handleHandshake(Connection& connection, const std::string& text);
  void sendPlainJson(QWebSocket* connection, const OrderedJson& object);
  void cleanupSocket(QWebSocket* connection);
  QCoro::Task<void> releaseBinding(std::optional<PageShareSocketBinding> binding,
                                   std::optional<PageShareSocketBinding> pending);

  PageShareLanHostEnvironment environment_;
  std::map<QWebSocket*, std::unique_ptr<Connection>> clients_;
  std::map<QTcpSocket*, std::unique_ptr<PendingRequest>> pendingRequests_;
  std::map<QWebSocket*, PageShareSocketBinding> socketBindings_;
  std::map<QWebSocket*, PageShareSocketBinding> pendingSocketBindings_;
  std::map<QWebSocket*, std::string> lastDeviceTargetPayloads_;
  std::map<std::string, MessageHandler> messageHandlers_;
  std::function<void()> deviceTargetPass_;
  MediaStart mediaStart_;
  std::unique_ptr<PageShareLanShareDesk> shareDesk_;
  std::unique_ptr<PageShareLanMediaDesk> mediaDesk_;
  PageShareLanRateLimiter limiter_;
  PageShareLanPasswordGuard passwordGuard_;
  std::unique_ptr<QTcpServer> server_;
  std::unique_ptr<QWebSocketServer> upgrader_;
  std::shared_ptr<mdns::MdnsAnnouncer> announcer_;
  std::shared_ptr<const PageShareLanCryptoIdentity> identity_;
  core::TimerHandle retryTimer_;
  core::TimerHandle deviceTargetTimer_;
  core::TimerHandle joinSweepTimer_;
  core::Subscription sessionsSubscription_;
  PageShareOperationQueue operations_;
  bool running_ = false;
  bool initialized_ = false;
};

}  // namespace page_share
