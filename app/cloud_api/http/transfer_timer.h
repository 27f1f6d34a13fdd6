// The connect, send and receive time-outs of one transfer, on the app Clock.
// Connecting lasts until the connection is up (TLS done, or the first body bytes
// sent); sending until the request is on the wire, restarted by every upload
// progress; receiving until the answer is complete, restarted by every arrival of
// data. A limit that passes aborts the reply and reports which one it was.
//
// Qt reports nothing between connecting and the first answer bytes for a plain-HTTP
// request without a body, so for those the connect limit runs until the answer
// starts (then the receive limit).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "cloud_api/http/http_types.h"

class QNetworkReply;

namespace cloud_api::http {

struct TransferLimits {
  std::optional<std::chrono::milliseconds> connect;
  std::optional<std::chrono::milliseconds> send;
  std::optional<std::chrono::milliseconds> receive;
};

class TransferTimer {
 public:
  using Expired = std::function<void(HttpError::Type type, std::chrono::milliseconds limit)>;
  TransferTimer(QNetworkReply* reply, TransferLimits limits, bool hasBody, Expired expired);
  ~TransferTimer();
  TransferTimer(const TransferTimer&) = delete;
  TransferTimer& operator=(const TransferTimer&) = delete;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace cloud_api::http
