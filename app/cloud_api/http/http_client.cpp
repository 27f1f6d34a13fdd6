/*
 * Sends HTTP requests over Qt's network layer as coroutines and returns either a response or a
 * typed error. A request first gets the client's defaults, then passes the process-wide hooks and
 * the interceptors, where an interceptor may answer it without the network. After the cancel and
 * plain-HTTP checks, transfer runs the exchange and reports its outcome in an Exchange, which send
 * turns into a response or an error. During the transfer, the timer, the cancel token, the
 * redirect check and the size limits can each end it early, and the first recorded reason decides
 * the error.
 */
#include "cloud_api/http/http_client.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <cctype>

#include "cloud_api/http/body_codec.h"
#include "cloud_api/http/body_decoder.h"
#include "cloud_api/http/cancel_token.h"
#include "cloud_api/http/credential_mask.h"
#include "cloud_api/http/http_hooks.h"
#include "cloud_api/http/interceptor.h"
#include "cloud_api/http/multipart_body.h"
#include "cloud_api/http/network_access.h"
#include "cloud_api/http/redirect_rule.h"
#include "cloud_api/http/tls_config.h"
#include "cloud_api/http/transfer_timer.h"
#include "cloud_api/http/url_text.h"

namespace cloud_api::http {

namespace {

// Deferred deletion, because the coroutine resumes from the reply's own finished signal and may
// let go of the reply while that signal is still being delivered.
struct DeleteLater {
  void operator()(QObject* object) const {
    if (object) object->deleteLater();
  }
};

// What came back from the wire.
struct Exchange {
  bool answered = false;  // a status arrived
  int status = 0;
  std::string statusMessage;
  HeaderList headers;
  std::string body;
  std::string realUri;
  bool redirected = false;
  HttpError::Type failure = HttpError::Type::ConnectionError;
  std::string message;
};

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The JSON keys are case-sensitive but header names are not: a request with "content-type" must
// keep its value when the settings hold "Content-Type", or both would be set.
bool hasHeaderNoCase(const Json& headers, const std::string& name) {
  const std::string wanted = lower(name);
  for (const auto& [key, value] : headers.items())
    if (lower(key) == wanted) return true;
  return false;
}

// The client's settings under the request's own values.
void applySettings(RequestOptions& request, const ClientSettings& settings) {
  if (request.baseUrl.empty()) request.baseUrl = settings.baseUrl;
  if (!request.headers.is_object()) request.headers = Json::object();
  if (settings.headers.is_object()) {
    for (const auto& [key, value] : settings.headers.items())
      if (!hasHeaderNoCase(request.headers, key)) request.headers[key] = value;
  }
  if (!request.connectTimeout) request.connectTimeout = settings.connectTimeout;
  if (!request.sendTimeout) request.sendTimeout = settings.sendTimeout;
  if (!request.receiveTimeout) request.receiveTimeout = settings.receiveTimeout;
}

std::string timeoutMessage(HttpError::Type type, std::chrono::milliseconds span) {
  const std::string limit = std::to_string(span.count()) + " ms";
  switch (type) {
    case HttpError::Type::ConnectionTimeout:
      return "Connecting took longer than " + limit;
    case HttpError::Type::SendTimeout:
      return "Sending stalled for " + limit;
    case HttpError::Type::ReceiveTimeout:
      return "Receiving stalled for " + limit;
    default:
      // Reached for Cancel, whose span stays 0 and does not appear in the text.
      return "The request was cancelled";
  }
}

// Collects the values by lower-case name, in order of first appearance. Qt joins repeated
// Set-Cookie lines with a line break, so a value of a=1, line break, b=2 becomes two values under
// "set-cookie".
HeaderList headersOf(const QNetworkReply& reply) {
  HeaderList headers;
  for (const auto& [name, value] : reply.rawHeaderPairs()) {
    const std::string key = lower(name.toStdString());
    auto found = std::find_if(headers.begin(), headers.end(), [&](const auto& entry) { return entry.first == key; });
    if (found == headers.end()) found = headers.insert(headers.end(), {key, {}});
    for (const QByteArray& part : value.split('\n')) found->second.push_back(part.toStdString());
  }
  return headers;
}

// Content-Type and Accept-Encoding are filled in when the request does not name them, so a
// caller's own values win over those of the encoded body and the client.
QNetworkRequest makeNetworkRequest(const RequestOptions& request, const QUrl& url, const EncodedBody& body) {
  QNetworkRequest networkRequest(url);
  for (const auto& [name, value] : request.headers.items())
    networkRequest.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(headerText(value)));
  if (!body.contentType.empty() && !request.header("content-type"))
    networkRequest.setRawHeader("Content-Type", QByteArray::fromStdString(body.contentType));
  // Named here, so that answers are decoded by the client (body_decoder.h).
  if (!request.header("accept-encoding"))
    networkRequest.setRawHeader("Accept-Encoding", QByteArray::fromRawData(kAcceptedEncodings.data(),
                                                                           qsizetype(kAcceptedEncodings.size())));
  // Followed redirects are checked one by one (redirect_rule.h).
  networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, request.followRedirects
                                                                            ? QNetworkRequest::UserVerifiedRedirectPolicy
                                                                            : QNetworkRequest::ManualRedirectPolicy);
  if (url.scheme() == QLatin1String("https")) networkRequest.setSslConfiguration(requestSslConfiguration());
  return networkRequest;
}

// Failures of the transfer itself (as opposed to an HTTP status the server chose):
// after a status line they mean the answer was cut or could not be decoded.
bool isTransportFailure(QNetworkReply::NetworkError error) {
  // Relies on the numeric order of Qt's error enum, where the network and proxy errors come first.
  // A 404 is reported as ContentNotFoundError, which lies beyond that range, so it stays an
  // ordinary answer with a status.
  return (error > QNetworkReply::NoError && error <= QNetworkReply::UnknownProxyError) ||
         error == QNetworkReply::ContentReSendError || error == QNetworkReply::ProtocolUnknownError ||
         error == QNetworkReply::ProtocolFailure;
}

// Empty when the server declared no length, as with a chunked answer; the length check is then
// skipped.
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
  // These answers have no body, yet a HEAD answer may still declare the length a GET would have
  // had. Comparing it with the 0 bytes received would report a cut answer.
  const bool hasBody = method != "HEAD" && status != 204 && status != 304 && status >= 200;
  const auto length = contentLength(reply);
  // Content-Length counts encoded bytes, hence the comparison with the bytes before decoding. With
  // 1000 declared and 600 received, the message names 600 of 1000 bytes.
  if (hasBody && length && wireBytes != *length)
    return "The answer ended after " + std::to_string(wireBytes) + " of " + std::to_string(*length) + " bytes";
  // The decoder is unset when the reply was already closed before anything could be read.
  if (decoder && !decoder->finish()) return decoder->error();
  return {};
}

// Sends the request and waits for its end.
QCoro::Task<Exchange> transfer(std::shared_ptr<const RequestOptions> request, const ClientSettings& settings) {
  // The settings come by reference and are used after the suspension, so the caller must keep them
  // alive until the task ends; send does so by awaiting with its own copy.
  const auto accepts = [&settings](int status) { return settings.accepts(status); };
  Exchange exchange;
  const std::string address = request->uri();
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  // Refused before anything goes out: a relative path without a base URL has no host, and a file:
  // address has the wrong scheme. The address is masked because the message may end up in a log.
  if (!url.isValid() || url.host().isEmpty() || (url.scheme() != "http" && url.scheme() != "https")) {
    exchange.failure = HttpError::Type::Refused;
    exchange.message = "Not an HTTP address: " + maskUrl(address);
    co_return exchange;
  }
  const EncodedBody body = encodeBody(*request);
  const QNetworkRequest networkRequest = makeNetworkRequest(*request, url, body);
  const QByteArray method = QByteArray::fromStdString(request->method.empty() ? "GET" : request->method);

  std::unique_ptr<QNetworkReply, DeleteLater> reply;
  if (request->formData) {
    std::string error;
    auto multipart = makeMultipart(*request->formData, &error);
    if (!multipart) {
      exchange.failure = HttpError::Type::Refused;
      exchange.message = error;
      co_return exchange;
    }
    reply.reset(networkAccess().sendCustomRequest(networkRequest, method, multipart.get()));
    // Qt reads the multipart while sending but does not take ownership of it. As a child of the
    // reply it lives as long as the reply and is deleted with it.
    multipart.release()->setParent(reply.get());
  } else {
    reply.reset(networkAccess().sendCustomRequest(networkRequest, method, QByteArray::fromStdString(body.bytes)));
  }

  std::optional<HttpError::Type> stopReason;
  std::chrono::milliseconds stopLimit{0};
  std::string stopMessage;  // a refusal of ours that ended the transfer (no answer)
  // Aborted from the event loop: the abort finishes the reply, and with it this
  // coroutine, which must not happen inside a handler that still runs.
  const auto stop = [&](std::string message) {
    // The first reason stays: later chunks or a second refusal must not replace the message or
    // queue another abort.
    if (!stopMessage.empty() || stopReason) return;
    stopMessage = std::move(message);
    QMetaObject::invokeMethod(reply.get(), &QNetworkReply::abort, Qt::QueuedConnection);
  };
  // With the user-verified policy Qt waits for redirectAllowed before it follows a redirect, so a
  // refused target is not requested. The target is judged against the address first asked for,
  // together with whether the request carries session credentials.
  const bool credentials = carriesSessionCredentials(*request);
  QObject::connect(reply.get(), &QNetworkReply::redirected, reply.get(), [&](const QUrl& target) {
    std::string refusal = redirectRefusal(url, url.resolved(target), credentials);
    if (refusal.empty())
      Q_EMIT reply->redirectAllowed();
    else
      stop(std::move(refusal));
  });
  const bool hasBody = request->formData || !body.bytes.empty();
  TransferTimer timer(reply.get(), {request->connectTimeout, request->sendTimeout, request->receiveTimeout}, hasBody,
                      [&](HttpError::Type type, std::chrono::milliseconds span) {
                        // Recorded before the abort, which finishes the reply and can resume the
                        // coroutine at once; the code after the wait reads both values.
                        stopReason = type;
                        stopLimit = span;
                        reply->abort();
                      });
  core::Subscription cancelSubscription;
  if (request->cancelToken) {
    cancelSubscription = request->cancelToken->subscribe([&] {
      // A timeout that has already been recorded keeps its place as the reason.
      if (!stopReason) stopReason = HttpError::Type::Cancel;
      reply->abort();
    });
  }

  // Downloads: an accepted body goes to the file, anything else stays in memory, up
  // to the client's limit (counted after decoding).
  std::unique_ptr<QSaveFile> file;
  // Created with the first data, since Content-Encoding is known only once the headers have
  // arrived.
  std::optional<BodyDecoder> decoder;
  int64_t wireBytes = 0;  // of the body as it came, before decoding
  QByteArray received;
  bool fileFailed = false;
  const int64_t limit = settings.maxAnswerBytes;
  const std::string overLimit = "The answer is larger than " + std::to_string(limit) + " bytes";
  const std::optional<int64_t> fileLimit = request->maxDownloadBytes;
  const std::string overFileLimit = "The download is larger than " + std::to_string(fileLimit.value_or(0)) + " bytes";
  int64_t fileBytes = 0;
  // Takes decoded bytes, so a small compressed answer that expands past a limit is stopped too.
  // With a limit of 1000 and 900 bytes held, a piece of 100 is kept, while a piece of 200 is
  // dropped whole and ends the transfer.
  const BodyDecoder::Sink keep = [&](const char* data, size_t size) {
    if (file) {
      fileBytes += static_cast<int64_t>(size);
      if (fileLimit && fileBytes > *fileLimit) {
        stop(overFileLimit);
        return false;
      }
      if (file->write(data, qint64(size)) != qint64(size)) fileFailed = true;
    } else if (received.size() + qsizetype(size) > limit) {
      stop(overLimit);
      return false;
    } else {
      received.append(data, qsizetype(size));
    }
    return true;
  };
  const auto collect = [&] {
    // The abort that stop queues runs later, so readyRead may still fire in between; that data is
    // ignored.
    if (!stopMessage.empty() || stopReason) return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status chooses the destination, so this waits until one has arrived. The body of a 404
    // on a download stays in memory, where send can decode it into the error, and never touches
    // the target file.
    if (!request->savePath.empty() && !file && !fileFailed && status.isValid() && accepts(status.toInt())) {
      file = std::make_unique<QSaveFile>(QString::fromStdString(request->savePath.string()));
      if (!file->open(QIODevice::WriteOnly)) {
        fileFailed = true;
        file.reset();
      }
    }
    // An abort closes the reply, and the last call after the wait can meet it in that state.
    if (!reply->isOpen()) return;
    if (!decoder) decoder.emplace(reply->rawHeader("Content-Encoding").toStdString());
    // Ends an oversized answer on its declared length, before its body is read. An encoded answer
    // is left to the count in keep, because its declared length says nothing about the decoded
    // size; an undeclared length counts as 0 and passes here.
    if (!file && contentLength(*reply).value_or(0) > limit && reply->rawHeader("Content-Encoding").isEmpty())
      return stop(overLimit);
    if (file && fileLimit && contentLength(*reply).value_or(0) > *fileLimit &&
        reply->rawHeader("Content-Encoding").isEmpty())
      return stop(overFileLimit);
    const QByteArray chunk = reply->readAll();
    // Counted before decoding, to be compared with Content-Length at the end.
    wireBytes += chunk.size();
    if (decoder->feed(std::string_view(chunk.constData(), size_t(chunk.size())), keep) == BodyDecoder::Outcome::Failed)
      stop(decoder->error());
  };
  QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), collect);

  // A reply that has already finished would not emit the signal again, and the wait would never
  // end.
  if (!reply->isFinished()) co_await qCoro(reply.get(), &QNetworkReply::finished);
  // From here on a cancel must neither abort the finished reply nor set a reason for an exchange
  // that is already over.
  cancelSubscription.cancel();
  // Picks up what no readyRead has delivered. For an empty body that signal may not have fired at
  // all, and this call is then the one that opens the download file.
  collect();

  // Checked before the reply's own error: an abort also leaves an error on the reply, and a
  // timeout or cancel would otherwise be reported as a connection failure.
  if (stopReason) {
    // Discards the temporary file, so a file already at the save path keeps its content.
    if (file) file->cancelWriting();
    exchange.failure = *stopReason;
    exchange.message = timeoutMessage(*stopReason, stopLimit);
    co_return exchange;
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // No status, or an answer that did not arrive whole: no answer (a partial download
  // file is dropped).
  const bool transportFailed = !status.isValid() || isTransportFailure(reply->error());
  // The completeness check runs when neither a refusal nor a transport error explains the end, so
  // it cannot cover up the more exact reason.
  if (stopMessage.empty() && !transportFailed) stopMessage = incompleteBody(*reply, method, wireBytes, decoder);
  if (!stopMessage.empty() || transportFailed) {
    if (file) file->cancelWriting();
    exchange.failure = HttpError::Type::ConnectionError;
    // Qt's error text can quote the requested address, including its query, so it is masked.
    exchange.message = !stopMessage.empty() ? stopMessage : maskText(reply->errorString().toStdString());
    co_return exchange;
  }
  exchange.answered = true;
  exchange.status = status.toInt();
  exchange.statusMessage = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
  exchange.headers = headersOf(*reply);
  exchange.body = received.toStdString();
  exchange.realUri = reply->url().toString(QUrl::FullyEncoded).toStdString();
  exchange.redirected = reply->url() != url;
  // QSaveFile writes to a temporary file and puts it in place at commit, so a download cut midway
  // does not appear under the save path.
  if (file && (fileFailed || !file->commit())) {
    exchange.answered = false;
    exchange.failure = HttpError::Type::ConnectionError;
    exchange.message = "cannot write the downloaded file " + request->savePath.filename().string();
  }
  co_return exchange;
}

}  // namespace

HttpClient::HttpClient(ClientSettings settings) : settings_(std::move(settings)) {}
HttpClient::~HttpClient() = default;

void HttpClient::addInterceptor(std::shared_ptr<Interceptor> interceptor) {
  if (interceptor) interceptors_.push_back(std::move(interceptor));
}

// Failures come back as an HttpError value. Those found here or in transfer go through fail, so
// the interceptors and the error hooks see them before the caller.
QCoro::Task<HttpResult> HttpClient::send(RequestOptions options) {
  // Copied before the first suspension: the client may go while the request runs.
  const ClientSettings settings = settings_;
  const auto interceptors = interceptors_;
  applySettings(options, settings);

  // The process-wide hooks see every request before the client's interceptors, and
  // every answer and failure after them, just before the caller does.
  const auto fail = [&interceptors](HttpError error) -> HttpResult {
    for (const auto& interceptor : interceptors) interceptor->onError(error);
    runErrorHooks(error);
    return error;
  };

  runRequestHooks(options);
  for (const auto& interceptor : interceptors) {
    // An answer given here ends the request: later interceptors are not asked, nothing is sent,
    // and the response hooks run but no interceptor's onResponse.
    if (auto answer = interceptor->onRequest(options)) {
      if (!answer->request) answer->request = std::make_shared<const RequestOptions>(options);
      runResponseHooks(*answer);
      co_return HttpResult(std::move(*answer));
    }
  }

  // Checked after the hooks and interceptors, so a request cancelled by then never reaches the
  // network.
  if (options.cancelToken && options.cancelToken->isCancelled()) {
    co_return fail(HttpError{HttpError::Type::Cancel, "The request was cancelled", std::nullopt,
                             std::make_shared<const RequestOptions>(options)});
  }
  // Read-only from here on and shared by the transfer, the response and any error. The plain-HTTP
  // check below thus judges the request after the hooks and interceptors have run, including the
  // client's default headers.
  const auto request = std::make_shared<const RequestOptions>(options);
  if (std::string problem = plainHttpCredentialProblem(*request); !problem.empty())
    co_return fail(HttpError{HttpError::Type::Refused, std::move(problem), std::nullopt, request});

  const Exchange exchange = co_await transfer(request, settings);
  if (!exchange.answered) co_return fail(HttpError{exchange.failure, exchange.message, std::nullopt, request});

  HttpResponse response;
  response.statusCode = exchange.status;
  response.headers = exchange.headers;
  // An accepted download has its body in the file, so data stays null. A rejected status is
  // decoded even for a download, which lets the error carry the server's explanation.
  response.data = request->savePath.empty() || !settings.accepts(exchange.status)
                      ? decodeBody(exchange.body, response.header("content-type").value_or(""))
                      : Json();
  response.realUri = exchange.realUri;
  response.statusMessage = exchange.statusMessage;
  response.isRedirect = exchange.redirected;
  response.request = request;
  if (!settings.accepts(response.statusCode)) {
    // Built before the response is moved into the error.
    const std::string message = "The server answered status " + std::to_string(response.statusCode);
    co_return fail(HttpError{HttpError::Type::BadResponse, message, std::move(response), request});
  }
  for (const auto& interceptor : interceptors) interceptor->onResponse(response);
  runResponseHooks(response);
  co_return HttpResult(std::move(response));
}

// Like the three methods below, a plain function that fills in its own fields and returns the task
// of send. Its arguments overwrite the same fields in options; everything else there, such as
// headers, timeouts and the cancel token, is kept.
QCoro::Task<HttpResult> HttpClient::get(std::string path, Json query, RequestOptions options) {
  options.method = "GET";
  options.path = std::move(path);
  options.query = std::move(query);
  return send(std::move(options));
}

QCoro::Task<HttpResult> HttpClient::post(std::string path, Json data, RequestOptions options) {
  options.method = "POST";
  options.path = std::move(path);
  options.data = std::move(data);
  return send(std::move(options));
}

QCoro::Task<HttpResult> HttpClient::upload(std::string path, FormData form, RequestOptions options) {
  options.method = "POST";
  options.path = std::move(path);
  // The presence of a form makes transfer send a multipart body instead of the encoded data.
  options.formData = std::make_shared<const FormData>(std::move(form));
  return send(std::move(options));
}

QCoro::Task<HttpResult> HttpClient::download(std::string path, std::filesystem::path savePath, RequestOptions options) {
  options.method = "GET";
  options.path = std::move(path);
  // A non-empty save path is what sends an accepted body to disk; with an empty one this behaves
  // like a plain GET.
  options.savePath = std::move(savePath);
  return send(std::move(options));
}

}  // namespace cloud_api::http
