// The receiver's signalling socket to one sender: a WebSocket to the sender's endpoint,
// the plain hello and helloAck that set up the LAN secure channel, then JSON maps sealed
// in envelopes both ways. Incoming frames are capped on the socket before they are
// buffered; the connection and the handshake each get 6 s, and a ping goes out every
// 20 s on core::Clock. UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QCoroTask>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/clock.h"
#include "core/subscription.h"
#include "page_share/page_share_completer.h"
#include "page_share/page_share_error.h"
#include "page_share/page_share_json.h"
#include "page_share/page_share_lan_crypto.h"
#include "page_share/page_share_lan_records.h"
#include "services/page_share_guest/page_share_guest_hello_ack.h"
#include "services/page_share_guest/page_share_guest_limits.h"

class QWebSocket;

namespace services {

// Frames longer than this many characters fail the socket.
inline constexpr qsizetype kPageShareGuestSignalMaxFrameChars = 131072;
// What the socket may buffer of one frame or message: the UTF-8 of the longest frame
// (three bytes a character at most; a surrogate pair is two characters in four bytes).
inline constexpr qint64 kPageShareGuestSignalMaxFrameBytes = 3 * kPageShareGuestSignalMaxFrameChars;
inline constexpr std::chrono::milliseconds kPageShareGuestPingInterval{20000};
// How long `close` waits for the sender's side of the closing handshake.
inline constexpr std::chrono::milliseconds kPageShareGuestCloseLimit{2000};

// The close codes and reasons the receiver uses.
inline constexpr int kPageShareGuestCloseNormal = 1000;
inline constexpr int kPageShareGuestCloseGoingAway = 1001;
inline constexpr int kPageShareGuestCloseProtocolError = 1002;
inline constexpr const char* kPageShareGuestHandshakeFailedReason = "page share handshake failed";
inline constexpr const char* kPageShareGuestListCompletedReason = "public list completed";
inline constexpr const char* kPageShareGuestJoinRejectedReason = "page share join rejected";
inline constexpr const char* kPageShareGuestJoinFailedReason = "page share join failed";
inline constexpr const char* kPageShareGuestConnectionReplacedReason = "page share media connection replaced";
inline constexpr const char* kPageShareGuestLeftReason = "receiver left page share";
inline constexpr const char* kPageShareGuestJoinCanceledReason = "receiver canceled page share join";
inline constexpr const char* kPageShareGuestSessionClosedReason = "page share session closed";

// The error texts of the socket.
inline constexpr const char* kPageShareGuestInvalidSignalMessage = "invalid page share signal message";
inline constexpr const char* kPageShareGuestHandshakeClosed = "page share handshake closed";
inline constexpr const char* kPageShareGuestConnectTimedOut = "page share connection timed out";
inline constexpr const char* kPageShareGuestConnectFailed = "page share connection failed";
inline constexpr const char* kPageShareGuestHandshakeTimedOut = "page share handshake timed out";

// What the socket reports to its one listener, in arrival order: decrypted maps, at most
// one error, then the end (after which nothing more comes).
struct PageShareGuestSignalListener {
  std::function<void(const page_share::Json&)> onMessage;
  std::function<void(const page_share::PageShareError&)> onError;
  std::function<void()> onDone;
};

class PageShareGuestSignalSocket : public QObject {
  Q_OBJECT

 public:
  using Result = page_share::PageShareResult<std::unique_ptr<PageShareGuestSignalSocket>>;

  // Opens the WebSocket to `endpoint.signalUri()` and runs the handshake; fails when the
  // connection or the handshake does not complete (the WebSocket is then closed, 1002
  // after a handshake fault).
  static QCoro::Task<Result> connect(page_share::PageShareLanEndpoint endpoint);

  ~PageShareGuestSignalSocket() override;
  PageShareGuestSignalSocket(const PageShareGuestSignalSocket&) = delete;
  PageShareGuestSignalSocket& operator=(const PageShareGuestSignalSocket&) = delete;

  // Seals `map` and sends it when the socket is open; otherwise drops it.
  void send(const page_share::OrderedJson& map);
  // Only the first call acts: closes the WebSocket with `code` and `reason`, ends the
  // listening and waits (at most 2 s) for the WebSocket to go.
  QCoro::Task<void> close(int code, QString reason);
  bool isOpen() const;

  // The one listener: what arrived before it is delivered at once. The handle ends the
  // listening; a second listener while one listens is refused (an inactive handle).
  core::Subscription listen(PageShareGuestSignalListener listener);

  const page_share::PageShareLanEndpoint& endpoint() const { return endpoint_; }

 private:
  using Event = std::variant<page_share::Json, page_share::PageShareError, std::monostate>;
  struct Handshake;

  PageShareGuestSignalSocket(page_share::PageShareLanEndpoint endpoint, QObject* parent = nullptr);

  void onText(const QString& text);
  void onBinary();
  void onEnded();
  void fail(page_share::PageShareError error);
  void deliver(Event event);
  void flushEvents();
  void scheduleFlush();
  void finishLater(page_share::PageShareCompleter<page_share::PageShareCheck> completer,
                   page_share::PageShareCheck check);
  void ping();

  page_share::PageShareLanEndpoint endpoint_;
  QWebSocket* socket_ = nullptr;
  std::shared_ptr<Handshake> handshake_;
  std::optional<page_share::PageShareLanSecureChannel> channel_;
  std::optional<PageShareGuestSignalListener> listener_;
  std::shared_ptr<bool> listenerToken_;
  std::deque<Event> pending_;
  bool streamEnded_ = false;  // the end is queued or delivered
  bool closed_ = false;
  bool readingEnded_ = false;  // a faulty frame came: nothing more is read
  bool flushScheduled_ = false;
  bool awaitingPong_ = false;
  core::TimerHandle pingTimer_;
};

}  // namespace services
