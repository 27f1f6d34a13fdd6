#include "cloud_api/http/http_client.h"

#include <QCoroTask>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QUrl>
#include <algorithm>
#include <cctype>

#include "cloud_api/http/body_codec.h"
#include "cloud_api/http/cancel_token.h"
#include "cloud_api/http/credential_mask.h"
#include "cloud_api/http/http_hooks.h"
#include "cloud_api/http/interceptor.h"
#include "cloud_api/http/redirect_rule.h"
#include "cloud_api/http/tls_config.h"
#include "cloud_api/http/transfer_timer.h"
#include "cloud_api/http/url_text.h"
#include "cloud_api/http/wire_transfer.h"
#include "platform/shared_reply.h"

namespace cloud_api::http {

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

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
      return "The request was cancelled";
  }
}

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

// Sends the request and waits for its end. The transfer runs on the network thread;
// its time-outs and its cancel run here.
QCoro::Task<Exchange> transfer(std::shared_ptr<const RequestOptions> request, const ClientSettings& settings) {
  Exchange exchange;
  const std::string address = request->uri();
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || (url.scheme() != "http" && url.scheme() != "https")) {
    exchange.failure = HttpError::Type::Refused;
    exchange.message = "Not an HTTP address: " + maskUrl(address);
    co_return exchange;
  }
  const EncodedBody body = encodeBody(*request);
  WireRequest wire{.url = url,
                   .request = makeNetworkRequest(*request, url, body),
                   .method = QByteArray::fromStdString(request->method.empty() ? "GET" : request->method),
                   .body = QByteArray::fromStdString(body.bytes),
                   .form = request->formData,
                   .credentials = carriesSessionCredentials(*request),
                   .savePath = request->savePath,
                   .settings = settings};
  const bool hasBody = request->formData || !body.bytes.empty();

  std::optional<HttpError::Type> stopReason;
  std::chrono::milliseconds stopLimit{0};
  std::shared_ptr<WireTransfer> flight;
  QObject timerContext;
  TransferTimer timer(&timerContext, {request->connectTimeout, request->sendTimeout, request->receiveTimeout}, hasBody,
                      [&](HttpError::Type type, std::chrono::milliseconds span) {
                        stopReason = type;
                        stopLimit = span;
                        flight->abort();
                      });
  const auto ended = std::make_shared<platform::SharedReply<Exchange>>();
  flight = WireTransfer::start(
      std::move(wire), [&timer](TransferStep step) { timer.step(step); },
      [ended](Exchange answer) { ended->set(std::move(answer)); });
  // A caller that goes first ends the transfer and hears no more of it.
  const auto leave = qScopeGuard([&flight, &ended] {
    flight->forget();
    if (!ended->ready()) flight->abort();
  });
  core::Subscription cancelSubscription;
  if (request->cancelToken) {
    cancelSubscription = request->cancelToken->subscribe([&] {
      if (!stopReason) stopReason = HttpError::Type::Cancel;
      flight->abort();
    });
  }

  exchange = co_await platform::SharedReply<Exchange>::wait(ended);
  cancelSubscription.cancel();
  // A time-out or a cancel that stopped the transfer names its end; an answer that
  // arrived whole meanwhile still counts.
  if (stopReason && !exchange.answered) {
    exchange.failure = *stopReason;
    exchange.message = timeoutMessage(*stopReason, stopLimit);
  }
  co_return exchange;
}

}  // namespace

HttpClient::HttpClient(ClientSettings settings) : settings_(std::move(settings)) {}
HttpClient::~HttpClient() = default;

void HttpClient::addInterceptor(std::shared_ptr<Interceptor> interceptor) {
  if (interceptor) interceptors_.push_back(std::move(interceptor));
}

QCoro::Task<HttpResult> HttpClient::send(RequestOptions options) {
  // Copied before the first suspension: the client may go while the request runs.
  const ClientSettings settings = settings_;
  const auto interceptors = interceptors_;
  applySettings(options, settings);

  const auto fail = [&interceptors](HttpError error) -> HttpResult {
    runErrorHooks(error);
    for (const auto& interceptor : interceptors) interceptor->onError(error);
    return error;
  };

  for (const auto& interceptor : interceptors)
    if (auto answer = interceptor->onRequest(options)) co_return HttpResult(std::move(*answer));

  if (options.cancelToken && options.cancelToken->isCancelled()) {
    co_return fail(HttpError{HttpError::Type::Cancel, "The request was cancelled", std::nullopt,
                             std::make_shared<const RequestOptions>(options)});
  }
  runRequestHooks(options);
  const auto request = std::make_shared<const RequestOptions>(options);
  if (std::string problem = plainHttpCredentialProblem(*request); !problem.empty())
    co_return fail(HttpError{HttpError::Type::Refused, std::move(problem), std::nullopt, request});

  const Exchange exchange = co_await transfer(request, settings);
  if (!exchange.answered) co_return fail(HttpError{exchange.failure, exchange.message, std::nullopt, request});

  HttpResponse response;
  response.statusCode = exchange.status;
  response.headers = exchange.headers;
  response.data = request->savePath.empty() || !settings.accepts(exchange.status)
                      ? decodeBody(exchange.body, response.header("content-type").value_or(""))
                      : Json();
  response.realUri = exchange.realUri;
  response.statusMessage = exchange.statusMessage;
  response.isRedirect = exchange.redirected;
  response.request = request;
  if (!settings.accepts(response.statusCode)) {
    const std::string message = "The server answered status " + std::to_string(response.statusCode);
    co_return fail(HttpError{HttpError::Type::BadResponse, message, std::move(response), request});
  }
  runResponseHooks(response);
  for (const auto& interceptor : interceptors) interceptor->onResponse(response);
  co_return HttpResult(std::move(response));
}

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
  options.formData = std::make_shared<const FormData>(std::move(form));
  return send(std::move(options));
}

QCoro::Task<HttpResult> HttpClient::download(std::string path, std::filesystem::path savePath, RequestOptions options) {
  options.method = "GET";
  options.path = std::move(path);
  options.savePath = std::move(savePath);
  return send(std::move(options));
}

}  // namespace cloud_api::http
