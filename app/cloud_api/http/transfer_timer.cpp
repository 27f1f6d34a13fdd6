/*
 * Keeps one clock timer running for a reply and moves it through connecting, sending and receiving
 * as the reply's signals arrive. The constructor ties the signals to State and starts the connect
 * limit; the handlers call enter(), which replaces the running timer with the limit of the phase
 * named. Expiry, the finished signal and the destructor lead to Done, which no later signal can
 * leave.
 */
#include "cloud_api/http/transfer_timer.h"

#include <QNetworkReply>
#include <vector>

#include "core/clock.h"

namespace cloud_api::http {

enum class Phase { Connect, Send, Receive, Done };

struct TransferTimer::State {
  QNetworkReply* reply;
  TransferLimits limits;
  bool hasBody;
  Expired expired;
  Phase phase = Phase::Connect;
  core::TimerHandle timer;
  std::vector<QMetaObject::Connection> connections;

  // Starts the limit of `next` afresh (also when it is the current phase).
  void enter(Phase next) {
    if (phase == Phase::Done) return;
    phase = next;
    // Cancelled before the new limit is looked up, so a phase without a limit does not inherit the
    // timer of the phase before.
    timer.cancel();
    std::optional<std::chrono::milliseconds> limit;
    HttpError::Type type = HttpError::Type::ConnectionTimeout;
    switch (phase) {
      case Phase::Connect:
        limit = limits.connect;
        break;
      case Phase::Send:
        limit = limits.send, type = HttpError::Type::SendTimeout;
        break;
      case Phase::Receive:
        limit = limits.receive, type = HttpError::Type::ReceiveTimeout;
        break;
      case Phase::Done:
        return;
    }
    if (!limit || limit->count() <= 0) return;
    const std::chrono::milliseconds span = *limit;
    timer = core::Clock::instance().singleShot(span, reply, [this, type, span] {
      if (phase == Phase::Done) return;
      // Done is set before the callback runs: if the callback aborts the reply, the finished
      // signal arrives in a closed state and nothing is reported twice.
      phase = Phase::Done;
      expired(type, span);
    });
  }
  void stop() {
    phase = Phase::Done;
    timer.cancel();
  }
};

TransferTimer::TransferTimer(QNetworkReply* reply, TransferLimits limits, bool hasBody, Expired expired)
    : state_(std::make_shared<State>(State{reply, limits, hasBody, std::move(expired)})) {
  // The handlers hold a bare pointer, so the destructor has to disconnect them before State is
  // freed.
  State* state = state_.get();
  auto& connections = state->connections;
  // Connections end with the reply or with this timer (see the destructor).
  connections.push_back(QObject::connect(reply, &QNetworkReply::encrypted, reply, [state] {
    // Without a body the request is on its way as soon as TLS is up.
    if (state->phase == Phase::Connect) state->enter(state->hasBody ? Phase::Send : Phase::Receive);
  }));
  connections.push_back(QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [state](qint64 sent, qint64) {
    if (sent > 0 && (state->phase == Phase::Connect || state->phase == Phase::Send)) state->enter(Phase::Send);
  }));
  connections.push_back(QObject::connect(reply, &QNetworkReply::requestSent, reply, [state] {
    if (state->phase == Phase::Connect || state->phase == Phase::Send) state->enter(Phase::Receive);
  }));
  // Restarting on each arrival makes the limit bound a silence, not the whole download: with 10 s,
  // data every 8 s never expires.
  const auto received = [state] {
    if (state->phase != Phase::Done) state->enter(Phase::Receive);
  };
  connections.push_back(QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, received));
  connections.push_back(QObject::connect(reply, &QNetworkReply::readyRead, reply, received));
  connections.push_back(QObject::connect(reply, &QNetworkReply::downloadProgress, reply, received));
  connections.push_back(QObject::connect(reply, &QNetworkReply::finished, reply, [state] { state->stop(); }));
  state->enter(Phase::Connect);
}

TransferTimer::~TransferTimer() {
  state_->stop();
  for (const auto& connection : state_->connections) QObject::disconnect(connection);
}

}  // namespace cloud_api::http
