// One transfer on the wire, run on the network thread (network_access.h): the reply,
// its redirects checked one by one, the body collected (decoded, held up to the
// client's limit, or written to the download file) and what came back. The steps the
// time-outs follow and the end go back to the thread that started it, in order.
#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "cloud_api/http/http_types.h"
#include "cloud_api/http/transfer_timer.h"

class QObject;

namespace cloud_api::http {

// What came back from the wire.
struct Exchange {
  bool answered = false;  // a status arrived and the answer is whole
  int status = 0;
  std::string statusMessage;
  HeaderList headers;
  std::string body;
  std::string realUri;
  bool redirected = false;
  HttpError::Type failure = HttpError::Type::ConnectionError;
  std::string message;
};

struct WireRequest {
  QUrl url;
  QNetworkRequest request;
  QByteArray method;
  QByteArray body;
  std::shared_ptr<const FormData> form;  // a multipart body instead of `body`
  bool credentials = false;              // carries the session's credentials
  std::filesystem::path savePath;        // non-empty: an accepted answer goes to this file
  ClientSettings settings;               // which statuses count, the size limit
};

class WireTransfer final : public std::enable_shared_from_this<WireTransfer> {
 public:
  using OnStep = std::function<void(TransferStep)>;
  using OnDone = std::function<void(Exchange)>;

  // Starts `request` on the network thread. `onStep` and `onDone` run on the calling
  // thread, which needs an event loop, until forget().
  static std::shared_ptr<WireTransfer> start(WireRequest request, OnStep onStep, OnDone onDone);
  ~WireTransfer();
  WireTransfer(const WireTransfer&) = delete;
  WireTransfer& operator=(const WireTransfer&) = delete;

  // Ends the transfer as failed, unless it already ended. Any thread.
  void abort();
  // No further calls to the callbacks. The calling thread only.
  void forget();

 private:
  struct Wire;
  WireTransfer(WireRequest request, OnStep onStep, OnDone onDone);
  void run();
  void report(TransferStep step);
  void finish(Exchange exchange);

  QObject* home_;  // on the calling thread: the callbacks run there
  OnStep onStep_;  // the calling thread only
  OnDone onDone_;
  std::unique_ptr<Wire> wire_;  // the network thread only
};

}  // namespace cloud_api::http
