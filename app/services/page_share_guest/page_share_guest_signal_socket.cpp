#include "services/page_share_guest/page_share_guest_signal_socket.h"

#include <QCoreApplication>
#include <QWebSocket>
#include <utility>

#include "core/coro.h"
#include "logging/kq_log.h"
#include "services/page_share_guest/page_share_guest_identity.h"

namespace services {


namespace {

constexpr size_t kHelloIdBytes = 9;

page_share::PageShareError signalError(const char* message) { return page_share::PageShareError::format(message); }

}  // namespace

// The state of one connection attempt, shared with the timers that may end it.
struct PageShareGuestSignalSocket::Handshake {
  std::string helloId;
  std::optional<page_share::PageShareLanClientHandshake> client;
  page_share::PageShareCompleter<page_share::PageShareCheck> opened;  // the WebSocket is open, or failed
  page_share::PageShareCompleter<page_share::PageShareCheck> done;    // the channel exists, or failed
};

PageShareGuestSignalSocket::PageShareGuestSignalSocket(page_share::PageShareLanEndpoint endpoint, QObject* parent)
    : QObject(parent), endpoint_(std::move(endpoint)), socket_(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this)) {
  // Set before the connection opens: a larger frame or message is refused as it comes,
  // before the socket buffers it (Qt closes with 1009).
  socket_->setMaxAllowedIncomingFrameSize(static_cast<quint64>(kPageShareGuestSignalMaxFrameBytes));
  socket_->setMaxAllowedIncomingMessageSize(static_cast<quint64>(kPageShareGuestSignalMaxFrameBytes));
  QObject::connect(socket_, &QWebSocket::textMessageReceived, this, &PageShareGuestSignalSocket::onText);
  QObject::connect(socket_, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray&) { onBinary(); });
  QObject::connect(socket_, &QWebSocket::disconnected, this, &PageShareGuestSignalSocket::onEnded);
  QObject::connect(socket_, &QWebSocket::pong, this, [this](quint64, const QByteArray&) { awaitingPong_ = false; });
  QObject::connect(socket_, &QWebSocket::connected, this, [this] {
    if (handshake_) finishLater(handshake_->opened, page_share::PageShareCheck::success());
  });
  QObject::connect(socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this](QAbstractSocket::SocketError) {
    if (handshake_) finishLater(handshake_->opened, page_share::PageShareCheck::failure(signalError(kPageShareGuestConnectFailed)));
  });
}

PageShareGuestSignalSocket::~PageShareGuestSignalSocket() {
  pingTimer_.cancel();
  if (socket_ != nullptr) {
    socket_->disconnect(this);
    socket_->abort();
  }
}

QCoro::Task<PageShareGuestSignalSocket::Result> PageShareGuestSignalSocket::connect(page_share::PageShareLanEndpoint endpoint) {
  std::unique_ptr<PageShareGuestSignalSocket> self(new PageShareGuestSignalSocket(std::move(endpoint)));
  auto handshake = std::make_shared<Handshake>();
  self->handshake_ = handshake;
  PageShareGuestSignalSocket* raw = self.get();

  // The WebSocket, at most 6 s.
  core::TimerHandle connectTimer =
      core::Clock::instance().singleShot(kPageShareGuestConnectLimit, raw, [raw, handshake] {
        raw->finishLater(handshake->opened, page_share::PageShareCheck::failure(signalError(kPageShareGuestConnectTimedOut)));
      });
  raw->socket_->open(raw->endpoint_.signalUri());
  const page_share::PageShareCheck opened = co_await handshake->opened.wait();
  connectTimer.cancel();
  if (!opened) {
    raw->handshake_.reset();
    raw->socket_->disconnect(raw);
    raw->socket_->abort();
    co_return Result::failureOf(opened);
  }

  // Keep-alive while the socket lives: a ping every 20 s; a ping still unanswered at the
  // next one means the sender is gone.
  raw->pingTimer_ = core::Clock::instance().repeating(kPageShareGuestPingInterval, raw, [raw] { raw->ping(); });

  auto client = page_share::PageShareLanClientHandshake::create();
  std::string helloId = createPageShareGuestToken(kHelloIdBytes);
  if (!client || helloId.empty()) {
    const page_share::PageShareError error =
        client ? page_share::PageShareError::state("page share random generator failed") : *client.error;
    const QString reason = QString::fromLatin1(kPageShareGuestHandshakeFailedReason);
    co_await raw->close(kPageShareGuestCloseProtocolError, reason);
    co_return Result::failure(error);
  }
  handshake->helloId = std::move(helloId);
  handshake->client.emplace(std::move(*client.value));

  page_share::OrderedJson hello;
  hello["v"] = 1;
  hello["type"] = "hello";
  hello["id"] = handshake->helloId;
  hello["clientKey"] = handshake->client->clientPublicKey();
  hello["clientNonce"] = handshake->client->clientNonce();
  raw->socket_->sendTextMessage(QString::fromStdString(hello.dump()));

  // The helloAck and the channel, at most 6 s.
  core::TimerHandle handshakeTimer =
      core::Clock::instance().singleShot(kPageShareGuestHandshakeLimit, raw, [raw, handshake] {
        raw->finishLater(handshake->done, page_share::PageShareCheck::failure(signalError(kPageShareGuestHandshakeTimedOut)));
      });
  const page_share::PageShareCheck done = co_await handshake->done.wait();
  handshakeTimer.cancel();
  raw->handshake_.reset();
  if (!done) {
    raw->listenerToken_.reset();
    raw->listener_.reset();
    const QString reason = QString::fromLatin1(kPageShareGuestHandshakeFailedReason);
    co_await raw->close(kPageShareGuestCloseProtocolError, reason);
    co_return Result::failureOf(done);
  }
  co_return Result::success(std::move(self));
}

bool PageShareGuestSignalSocket::isOpen() const {
  return !closed_ && socket_ != nullptr && socket_->state() == QAbstractSocket::ConnectedState;
}

void PageShareGuestSignalSocket::send(const page_share::OrderedJson& map) {
  if (!isOpen() || !channel_) return;
  page_share::PageShareResult<std::string> envelope = channel_->encryptJson(map);
  if (!envelope) {
    KQLog::warn("游客分页分享信令加密失败: " + envelope.error->describe());
    return;
  }
  socket_->sendTextMessage(QString::fromStdString(*envelope.value));
}

QCoro::Task<void> PageShareGuestSignalSocket::close(int code, QString reason) {
  if (closed_) co_return;
  closed_ = true;
  pingTimer_.cancel();
  auto self = core::guard(this);
  page_share::PageShareCompleter<bool> gone;
  if (socket_->state() != QAbstractSocket::UnconnectedState) {
    // The wait ends from the event loop, and by the time limit even when this socket is
    // dropped meanwhile (the guard below then ends the close).
    QObject::connect(socket_, &QWebSocket::disconnected, this, [gone] {
      QMetaObject::invokeMethod(QCoreApplication::instance(), [gone] { (void)gone.complete(true); },
                                Qt::QueuedConnection);
    });
    core::TimerHandle limit = core::Clock::instance().singleShot(kPageShareGuestCloseLimit, nullptr, [gone] {
      QMetaObject::invokeMethod(QCoreApplication::instance(), [gone] { (void)gone.complete(false); },
                                Qt::QueuedConnection);
    });
    socket_->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
    // The stream ends now: nothing that comes after the close is delivered.
    deliver(std::monostate{});
    const bool closedCleanly = co_await gone.wait();
    CORE_GUARD_OR_RETURN(self);
    limit.cancel();
    if (!closedCleanly) socket_->abort();
  } else {
    deliver(std::monostate{});
  }
}

core::Subscription PageShareGuestSignalSocket::listen(PageShareGuestSignalListener listener) {
  if (listener_) return core::Subscription();
  listener_ = std::move(listener);
  listenerToken_ = std::make_shared<bool>(true);
  std::weak_ptr<bool> token = listenerToken_;
  QPointer<PageShareGuestSignalSocket> self(this);
  scheduleFlush();
  return core::Subscription([self, token] {
    if (!self || token.expired()) return;
    self->listener_.reset();
    self->listenerToken_.reset();
    self->pending_.clear();
  });
}

void PageShareGuestSignalSocket::finishLater(page_share::PageShareCompleter<page_share::PageShareCheck> completer,
                                             page_share::PageShareCheck check) {
  // From the event loop: the waiting connect may destroy this object and its WebSocket,
  // which must not happen inside one of the WebSocket's own signals.
  QMetaObject::invokeMethod(
      this, [completer, check = std::move(check)] { (void)completer.complete(check); }, Qt::QueuedConnection);
}

void PageShareGuestSignalSocket::onText(const QString& text) {
  if (readingEnded_) return;
  if (text.size() > kPageShareGuestSignalMaxFrameChars) {
    fail(signalError(kPageShareGuestInvalidSignalMessage));
    return;
  }
  const std::string frame = text.toStdString();
  if (!channel_) {
    // Before the channel: the one plain helloAck.
    if (!handshake_ || !handshake_->client) return;
    page_share::PageShareResult<std::string> nonce = readPageShareGuestHelloAck(frame, handshake_->helloId, endpoint_.senderInstanceId);
    if (!nonce) {
      fail(*nonce.error);
      return;
    }
    auto channel = handshake_->client->createChannel(endpoint_.senderInstanceId, *nonce.value, endpoint_.serverPublicKey);
    if (!channel) {
      fail(*channel.error);
      return;
    }
    channel_.emplace(std::move(*channel.value));
    finishLater(handshake_->done, page_share::PageShareCheck::success());
    return;
  }
  if (closed_) return;
  page_share::PageShareResult<page_share::Json> opened = channel_->decryptJson(frame);
  if (!opened) {
    fail(*opened.error);
    return;
  }
  if (!opened.value->is_object()) {
    fail(signalError(kPageShareGuestInvalidSignalMessage));
    return;
  }
  deliver(std::move(*opened.value));
}

void PageShareGuestSignalSocket::onBinary() { fail(signalError(kPageShareGuestInvalidSignalMessage)); }

void PageShareGuestSignalSocket::fail(page_share::PageShareError error) {
  readingEnded_ = true;
  if (!channel_) {
    // Before the channel the error ends the handshake; connect closes with 1002.
    if (handshake_) finishLater(handshake_->done, page_share::PageShareCheck::failure(std::move(error)));
    return;
  }
  // Nothing after a faulty frame is read; the owner closes with its own code.
  deliver(std::move(error));
  deliver(std::monostate{});
}

void PageShareGuestSignalSocket::onEnded() {
  pingTimer_.cancel();
  if (!channel_) {
    if (handshake_) finishLater(handshake_->opened, page_share::PageShareCheck::failure(signalError(kPageShareGuestConnectFailed)));
    if (handshake_) finishLater(handshake_->done, page_share::PageShareCheck::failure(page_share::PageShareError::state(kPageShareGuestHandshakeClosed)));
    return;
  }
  deliver(std::monostate{});
}

void PageShareGuestSignalSocket::ping() {
  if (!isOpen()) return;
  if (awaitingPong_) {
    KQLog::warn("游客分页分享信令心跳无应答 endpoint=" + endpoint_.host + ":" + std::to_string(endpoint_.port));
    socket_->abort();
    return;
  }
  awaitingPong_ = true;
  socket_->ping();
}

void PageShareGuestSignalSocket::deliver(Event event) {
  if (streamEnded_) return;
  if (std::holds_alternative<std::monostate>(event)) streamEnded_ = true;
  pending_.push_back(std::move(event));
  scheduleFlush();
}

void PageShareGuestSignalSocket::scheduleFlush() {
  // Listeners are called from the event loop, never inside a WebSocket signal or the
  // caller's own call, so that they may close or drop this socket.
  if (flushScheduled_) return;
  flushScheduled_ = true;
  QMetaObject::invokeMethod(this, [this] {
    flushScheduled_ = false;
    flushEvents();
  }, Qt::QueuedConnection);
}

void PageShareGuestSignalSocket::flushEvents() {
  QPointer<PageShareGuestSignalSocket> self(this);
  while (self && listener_ && !pending_.empty()) {
    Event event = std::move(pending_.front());
    pending_.pop_front();
    // A copy: the call may end the listening or the socket.
    PageShareGuestSignalListener listener = *listener_;
    if (const page_share::Json* map = std::get_if<page_share::Json>(&event)) {
      if (listener.onMessage) listener.onMessage(*map);
    } else if (const page_share::PageShareError* error = std::get_if<page_share::PageShareError>(&event)) {
      if (listener.onError) listener.onError(*error);
    } else {
      if (self) {
        listener_.reset();
        listenerToken_.reset();
      }
      if (listener.onDone) listener.onDone();
      return;
    }
  }
}

}  // namespace services
