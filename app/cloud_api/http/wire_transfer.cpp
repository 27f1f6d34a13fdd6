#include "cloud_api/http/wire_transfer.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <algorithm>
#include <optional>
#include <utility>

#include "cloud_api/http/body_decoder.h"
#include "cloud_api/http/credential_mask.h"
#include "cloud_api/http/multipart_body.h"
#include "cloud_api/http/network_access.h"
#include "cloud_api/http/redirect_rule.h"

namespace cloud_api::http {

namespace {

HeaderList headersOf(const QNetworkReply& reply) {
  HeaderList headers;
  for (const auto& [name, value] : reply.rawHeaderPairs()) {
    const std::string key = name.toLower().toStdString();
    auto found = std::find_if(headers.begin(), headers.end(), [&](const auto& entry) { return entry.first == key; });
    if (found == headers.end()) found = headers.insert(headers.end(), {key, {}});
    for (const QByteArray& part : value.split('\n')) found->second.push_back(part.toStdString());
  }
  return headers;
}

// Failures of the transfer itself (as opposed to an HTTP status the server chose):
// after a status line they mean the answer was cut or could not be decoded. An abort
// is one of them.
bool isTransportFailure(QNetworkReply::NetworkError error) {
  return (error > QNetworkReply::NoError && error <= QNetworkReply::UnknownProxyError) ||
         error == QNetworkReply::ContentReSendError || error == QNetworkReply::ProtocolUnknownError ||
         error == QNetworkReply::ProtocolFailure;
}

std::optional<int64_t> contentLength(const QNetworkReply& reply) {
  const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
  if (!length.isValid()) return std::nullopt;
  return length.toLongLong();
}

// Why the body that arrived is not the whole answer, or empty. The network layer
// reports a connection closed early only for some statuses, so the length is
// checked here.
std::string incompleteBody(const QNetworkReply& reply, const QByteArray& method, int64_t wireBytes,
                           std::optional<BodyDecoder>& decoder) {
  const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const bool hasBody = method != "HEAD" && status != 204 && status != 304 && status >= 200;
  const auto length = contentLength(reply);
  if (hasBody && length && wireBytes != *length)
    return "The answer ended after " + std::to_string(wireBytes) + " of " + std::to_string(*length) + " bytes";
  if (decoder && !decoder->finish()) return decoder->error();
  return {};
}

}  // namespace

// What the transfer holds on the network thread.
struct WireTransfer::Wire {
  WireRequest request;
  QPointer<QNetworkReply> reply;
  std::string stopMessage;  // a refusal of ours that ended the transfer (no answer)
  // Downloads: an accepted body goes to the file, anything else stays in memory, up to
  // the client's limit (counted after decoding).
  std::unique_ptr<QSaveFile> file;
  bool fileFailed = false;
  std::optional<BodyDecoder> decoder;
  int64_t wireBytes = 0;  // of the body as it came, before decoding
  QByteArray received;

  // Aborted from the event loop: the abort finishes the reply, which must not happen
  // inside a handler of the reply that still runs.
  void stop(std::string message) {
    if (!stopMessage.empty()) return;
    stopMessage = std::move(message);
    QMetaObject::invokeMethod(reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
  }

  void collect() {
    if (!stopMessage.empty() || !reply) return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!request.savePath.empty() && !file && !fileFailed && status.isValid() &&
        request.settings.accepts(status.toInt())) {
      file = std::make_unique<QSaveFile>(QString::fromStdString(request.savePath.string()));
      if (!file->open(QIODevice::WriteOnly)) {
        fileFailed = true;
        file.reset();
      }
    }
    if (!reply->isOpen()) return;
    if (!decoder) decoder.emplace(reply->rawHeader("Content-Encoding").toStdString());
    const int64_t limit = request.settings.maxAnswerBytes;
    const std::string overLimit = "The answer is larger than " + std::to_string(limit) + " bytes";
    if (!file && contentLength(*reply).value_or(0) > limit && reply->rawHeader("Content-Encoding").isEmpty())
      return stop(overLimit);
    const QByteArray chunk = reply->readAll();
    wireBytes += chunk.size();
    const BodyDecoder::Sink keep = [&](const char* data, size_t size) {
      if (file) {
        if (file->write(data, qint64(size)) != qint64(size)) fileFailed = true;
      } else if (received.size() + qsizetype(size) > limit) {
        stop(overLimit);
        return false;
      } else {
        received.append(data, qsizetype(size));
      }
      return true;
    };
    if (decoder->feed(std::string_view(chunk.constData(), size_t(chunk.size())), keep) == BodyDecoder::Outcome::Failed)
      stop(decoder->error());
  }

  // After the reply finished.
  Exchange exchange() {
    collect();
    Exchange exchange;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status, or an answer that did not arrive whole: no answer (a partial download
    // file is dropped).
    const bool transportFailed = !status.isValid() || isTransportFailure(reply->error());
    if (stopMessage.empty() && !transportFailed) stopMessage = incompleteBody(*reply, request.method, wireBytes, decoder);
    if (!stopMessage.empty() || transportFailed) {
      if (file) file->cancelWriting();
      exchange.failure = HttpError::Type::ConnectionError;
      exchange.message = !stopMessage.empty() ? stopMessage : maskText(reply->errorString().toStdString());
      return exchange;
    }
    exchange.answered = true;
    exchange.status = status.toInt();
    exchange.statusMessage = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
    exchange.headers = headersOf(*reply);
    exchange.body = received.toStdString();
    exchange.realUri = reply->url().toString(QUrl::FullyEncoded).toStdString();
    exchange.redirected = reply->url() != request.url;
    if (file && (fileFailed || !file->commit())) {
      exchange.answered = false;
      exchange.failure = HttpError::Type::ConnectionError;
      exchange.message = "cannot write the downloaded file " + request.savePath.filename().string();
    }
    return exchange;
  }
};

WireTransfer::WireTransfer(WireRequest request, OnStep onStep, OnDone onDone)
    : home_(new QObject), onStep_(std::move(onStep)), onDone_(std::move(onDone)), wire_(std::make_unique<Wire>()) {
  wire_->request = std::move(request);
}

WireTransfer::~WireTransfer() { home_->deleteLater(); }

std::shared_ptr<WireTransfer> WireTransfer::start(WireRequest request, OnStep onStep, OnDone onDone) {
  std::shared_ptr<WireTransfer> transfer(new WireTransfer(std::move(request), std::move(onStep), std::move(onDone)));
  onNetworkThread([transfer] { transfer->run(); });
  return transfer;
}

void WireTransfer::abort() {
  onNetworkThread([self = shared_from_this()] {
    if (QNetworkReply* reply = self->wire_->reply) reply->abort();
  });
}

void WireTransfer::forget() {
  onStep_ = nullptr;
  onDone_ = nullptr;
}

void WireTransfer::report(TransferStep step) {
  QMetaObject::invokeMethod(
      home_, [self = shared_from_this(), step] { if (self->onStep_) self->onStep_(step); }, Qt::QueuedConnection);
}

void WireTransfer::finish(Exchange exchange) {
  QMetaObject::invokeMethod(
      home_,
      [self = shared_from_this(), exchange = std::move(exchange)]() mutable {
        if (self->onDone_) std::exchange(self->onDone_, nullptr)(std::move(exchange));
      },
      Qt::QueuedConnection);
}

void WireTransfer::run() {
  Wire& wire = *wire_;
  const WireRequest& request = wire.request;
  QNetworkReply* reply = nullptr;
  if (request.form) {
    std::string error;
    auto multipart = makeMultipart(*request.form, &error);
    if (!multipart) return finish(Exchange{.failure = HttpError::Type::Refused, .message = error});
    reply = networkAccess().sendCustomRequest(request.request, request.method, multipart.get());
    multipart.release()->setParent(reply);
  } else {
    reply = networkAccess().sendCustomRequest(request.request, request.method, request.body);
  }
  wire.reply = reply;
  QObject::connect(reply, &QNetworkReply::redirected, reply, [this](const QUrl& target) {
    Wire& wire = *wire_;
    const QUrl& from = wire.request.url;
    std::string refusal = redirectRefusal(from, from.resolved(target), wire.request.credentials);
    if (refusal.empty())
      Q_EMIT wire.reply->redirectAllowed();
    else
      wire.stop(std::move(refusal));
  });
  QObject::connect(reply, &QNetworkReply::encrypted, reply, [this] { report(TransferStep::encrypted); });
  QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [this](qint64 sent, qint64) {
    if (sent > 0) report(TransferStep::uploaded);
  });
  QObject::connect(reply, &QNetworkReply::requestSent, reply, [this] { report(TransferStep::requestSent); });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this] { report(TransferStep::received); });
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [this] { report(TransferStep::received); });
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] {
    report(TransferStep::received);
    wire_->collect();
  });
  // The reply keeps this transfer until it ends.
  QObject::connect(reply, &QNetworkReply::finished, reply, [self = shared_from_this()] {
    Wire& wire = *self->wire_;
    if (!wire.reply) return;  // a reply finished before it was watched also signals it
    Exchange exchange = wire.exchange();
    wire.reply->deleteLater();
    wire.reply = nullptr;
    self->report(TransferStep::finished);
    self->finish(std::move(exchange));
  });
  if (reply->isFinished()) QMetaObject::invokeMethod(reply, &QNetworkReply::finished, Qt::QueuedConnection);
}

}  // namespace cloud_api::http
