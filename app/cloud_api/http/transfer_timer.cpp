#include "cloud_api/http/transfer_timer.h"

#include "core/clock.h"

namespace cloud_api::http {

enum class Phase { Connect, Send, Receive, Done };

struct TransferTimer::State {
  QObject* context;
  TransferLimits limits;
  bool hasBody;
  Expired expired;
  Phase phase = Phase::Connect;
  core::TimerHandle timer;

  // Starts the limit of `next` afresh (also when it is the current phase).
  void enter(Phase next) {
    if (phase == Phase::Done) return;
    phase = next;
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
    timer = core::Clock::instance().singleShot(span, context, [this, type, span] {
      if (phase == Phase::Done) return;
      phase = Phase::Done;
      expired(type, span);
    });
  }
  void stop() {
    phase = Phase::Done;
    timer.cancel();
  }
};

TransferTimer::TransferTimer(QObject* context, TransferLimits limits, bool hasBody, Expired expired)
    : state_(std::make_unique<State>(State{context, limits, hasBody, std::move(expired)})) {
  state_->enter(Phase::Connect);
}

TransferTimer::~TransferTimer() { state_->stop(); }

void TransferTimer::step(TransferStep step) {
  State& state = *state_;
  switch (step) {
    case TransferStep::encrypted:
      // Without a body the request is on its way as soon as TLS is up.
      if (state.phase == Phase::Connect) state.enter(state.hasBody ? Phase::Send : Phase::Receive);
      break;
    case TransferStep::uploaded:
      if (state.phase == Phase::Connect || state.phase == Phase::Send) state.enter(Phase::Send);
      break;
    case TransferStep::requestSent:
      if (state.phase == Phase::Connect || state.phase == Phase::Send) state.enter(Phase::Receive);
      break;
    case TransferStep::received:
      if (state.phase != Phase::Done) state.enter(Phase::Receive);
      break;
    case TransferStep::finished:
      state.stop();
      break;
  }
}

}  // namespace cloud_api::http
