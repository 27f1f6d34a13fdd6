/*
 * Asks one sender for its public shares and hands the outcome to a waiting coroutine. The socket's
 * signals drive a run object through three stages: connecting, the plain hello and its ack, then
 * one sealed request and its sealed reply. Whether the secure channel exists yet decides how an
 * incoming text is read. The stages take turns on one timer, and success, errors and timeouts all
 * leave through the same exit, which answers once and frees the run.
 */
#include "services/page_share_guest/page_share_guest_list_query.h"

#include <QWebSocket>
#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/timed_wait.h"
#include "page_share/page_share_lan_crypto.h"
#include "services/page_share_guest/page_share_guest_identity.h"
#include "services/page_share_guest/page_share_guest_hello_ack.h"
#include "services/page_share_guest/page_share_guest_public_list.h"

namespace services {

namespace {

using ListReply = core::detail::TimedReply<PageShareGuestPublicListAnswer>;

PageShareGuestPublicListAnswer failed(std::string code, std::string message) {
  return PageShareGuestPublicListAnswer::failure(std::move(code), std::move(message));
}

// One query's connection; it deletes itself once it has answered.
class ListQueryRun final : public QObject {
 public:
  ListQueryRun(page_share::PageShareLanEndpoint endpoint, std::shared_ptr<ListReply> reply)
      : endpoint_(std::move(endpoint)), reply_(std::move(reply)) {
    // A frame far above the receiver's limit is refused before Qt buffers it whole.
    socket_.setMaxAllowedIncomingMessageSize(static_cast<quint64>(kPageShareGuestMaxFrameCharacters) * 4);
    // Qt's limits count bytes while `received` counts UTF-16 units; a unit takes at most 3 bytes
    // in UTF-8, so a text at the character limit still gets through to the exact check there.
    socket_.setMaxAllowedIncomingFrameSize(static_cast<quint64>(kPageShareGuestMaxFrameCharacters) * 4);
    connect(&socket_, &QWebSocket::connected, this, [this] { sendHello(); });
    connect(&socket_, &QWebSocket::textMessageReceived, this, [this](const QString& text) { received(text); });
    connect(&socket_, &QWebSocket::binaryMessageReceived, this,
            [this] { finish(failed("formatError", "invalid page share signal message")); });
    // The channel exists only after a valid ack, so the text tells a drop before that point from a
    // later one.
    connect(&socket_, &QWebSocket::disconnected, this, [this] {
      finish(failed("closed", channel_ ? "page share connection closed" : "page share handshake closed"));
    });
    connect(&socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this] { finish(failed("connectFailed", socket_.errorString().toStdString())); });
  }

  void start() {
    armTimer(kPageShareGuestConnectLimit, "page share connection timed out");
    socket_.open(endpoint_.signalUri());
  }

 private:
  // Replaces the running limit, so one stage is timed at a time; with 6000, 6000 and 5000 ms, a
  // query that is slow in each stage can last about 17 s.
  void armTimer(std::chrono::milliseconds limit, std::string message) {
    timer_.cancel();
    timer_ = core::Clock::instance().singleShot(limit, this, [this, message = std::move(message)] {
      finish(failed("timeout", message));
    });
  }

  void sendHello() {
    auto handshake = page_share::PageShareLanClientHandshake::create();
    if (!handshake.ok()) return finish(failed(handshake.errorCode, handshake.errorMessage));
    handshake_.emplace(std::move(*handshake.value));
    helloId_ = createPageShareGuestToken(9);
    armTimer(kPageShareGuestHandshakeLimit, "page share handshake timed out");
    const page_share::OrderedJson hello{{"v", 1},
                            {"type", "hello"},
                            {"id", helloId_},
                            {"clientKey", handshake_->clientPublicKey()},
                            {"clientNonce", handshake_->clientNonce()}};
    socket_.sendTextMessage(QString::fromStdString(hello.dump()));
  }

  void received(const QString& text) {
    if (finished_) return;
    if (text.size() > kPageShareGuestMaxFrameCharacters)
      return finish(failed("formatError", "invalid page share signal message"));
    const std::string bytes = text.toStdString();
    if (!channel_) return openChannel(bytes);
    // The first sealed message ends the query whichever way it goes. Once decrypted it counts as
    // success, even when the list read from it is empty.
    auto opened = channel_->decryptJson(bytes);
    if (!opened.ok()) return finish(failed(opened.errorCode, opened.errorMessage));
    finish(PageShareGuestPublicListAnswer::success(readPageShareGuestPublicList(*opened.value, listId_, endpoint_)));
  }

  void openChannel(const std::string& bytes) {
    if (!handshake_) return finish(failed("formatError", "invalid page share handshake response"));
    const auto nonce = readPageShareGuestHelloAck(bytes, helloId_, endpoint_.senderInstanceId);
    if (!nonce.ok()) return finish(failed(nonce.errorCode, nonce.errorMessage));
    // The ack supplies only the nonce; the instance id and the server key come from the endpoint
    // the caller gave.
    auto channel = handshake_->createChannel(endpoint_.senderInstanceId, *nonce.value, endpoint_.serverPublicKey);
    if (!channel.ok()) return finish(failed(channel.errorCode, channel.errorMessage));
    channel_.emplace(std::move(*channel.value));
    listId_ = createPageShareGuestToken(9);
    auto sealed = channel_->encryptJson(page_share::OrderedJson{{"v", 1}, {"type", "list"}, {"id", listId_}});
    if (!sealed.ok()) return finish(failed(sealed.errorCode, sealed.errorMessage));
    armTimer(kPageShareGuestFirstMessageLimit, "page share public list timed out");
    socket_.sendTextMessage(QString::fromStdString(*sealed.value));
  }

  // The first outcome wins: closing the socket can raise further signals, and the flag and the cut
  // connections keep them from answering a second time.
  void finish(PageShareGuestPublicListAnswer answer) {
    if (finished_) return;
    finished_ = true;
    timer_.cancel();
    disconnect(&socket_, nullptr, this, nullptr);
    if (socket_.state() != QAbstractSocket::UnconnectedState) {
      if (channel_)
        socket_.close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("public list completed"));
      else
        socket_.close(QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("page share handshake failed"));
    }
    reply_->finish(std::move(answer));
    // Deletion waits for the event loop because this can run inside a signal of `socket_`, which a
    // direct delete would destroy while it is still emitting.
    deleteLater();
  }

  page_share::PageShareLanEndpoint endpoint_;
  std::shared_ptr<ListReply> reply_;
  QWebSocket socket_;
  core::TimerHandle timer_;
  std::optional<page_share::PageShareLanClientHandshake> handshake_;
  std::optional<page_share::PageShareLanSecureChannel> channel_;
  std::string helloId_;
  std::string listId_;
  bool finished_ = false;
};

}  // namespace

QCoro::Task<PageShareGuestPublicListAnswer> queryPageShareGuestPublicList(page_share::PageShareLanEndpoint endpoint) {
  auto reply = std::make_shared<ListReply>();
  // No parent owns the run; `finish` frees it, and the limit armed in `start` gets it there even
  // if the socket stays silent.
  auto* run = new ListQueryRun(std::move(endpoint), reply);
  run->start();
  // The awaiter has a plain pointer, so the local `reply` has to live across the await; the run
  // holds its own share for answering.
  std::optional<PageShareGuestPublicListAnswer> answer = co_await ListReply::Awaiter{reply.get()};
  if (!answer) co_return failed("closed", "page share public list ended");
  co_return *answer;
}

}  // namespace services
