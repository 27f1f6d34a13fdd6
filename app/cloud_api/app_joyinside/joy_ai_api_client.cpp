#include "cloud_api/app_joyinside/joy_ai_api_client.h"

#include <QCoroTask>

#include "cloud_api/app_joyinside/joy_ai_logger.h"
#include "cloud_api/app_web_api/cloud_settings.h"
#include "cloud_api/http/http_client.h"

namespace cloud_api::joy {

namespace {

std::string requestLine(const http::RequestOptions& request) { return request.method + " " + request.path; }

void setBearer(http::RequestOptions& request, const std::string& token) {
  request.headers.erase("Authorization");
  if (!token.empty()) request.headers["Authorization"] = "Bearer " + token;
}

}  // namespace

JoyAiConfig JoyAiConfig::fromSettings(const CloudSettings& settings, bool debug) {
  JoyAiConfig config;
  config.accessKeyId = settings.joyAiAccessKeyId;
  config.accessKeySecret = settings.joyAiAccessKeySecret;
  config.baseUrl = settings.joyAiBaseUrl;
  config.authBaseUrl = settings.joyAiBaseUrl;
  config.webSocketBaseUrl = settings.joyAiWebSocketBaseUrl;
  config.vendorId = settings.joyAiVendorId;
  config.debug = debug;
  config.logErrors = debug;
  return config;
}

http::ClientSettings JoyAiConfig::clientSettings(const std::string& url) const {
  http::ClientSettings settings;
  settings.baseUrl = url;
  settings.connectTimeout = connectTimeout;
  settings.receiveTimeout = receiveTimeout;
  settings.headers = defaultHeaders;
  return settings;
}

JoyAiApiClient::JoyAiApiClient(const JoyAiConfig& config, AuthOperations auth)
    : auth_(std::move(auth)), logEnabled_(config.debug) {
  httpClient_ = std::make_shared<http::HttpClient>(config.clientSettings(config.baseUrl));
}

JoyAiApiClient::~JoyAiApiClient() = default;

JoyAiException JoyAiApiClient::failed(const http::HttpError& error, const http::RequestOptions& request) const {
  JoyAiException exception = JoyAiException::fromHttpError(error);
  JoyAiLogger::error(exception, logEnabled_, requestLine(request));
  return exception;
}

QCoro::Task<JoyAiReply<http::HttpResponse>> JoyAiApiClient::request(std::string path, http::Json body) {
  auto resolving = auth_.resolveCredentials();
  const CredentialsReply credentials = co_await std::move(resolving);
  if (!credentials.ok()) co_return credentials.error();
  http::RequestOptions request;
  request.method = "POST";
  request.path = std::move(path);
  request.data = std::move(body);
  setBearer(request, credentials.value().accessToken);
  auto client = httpClient_;
  http::RequestOptions sent = request;
  http::HttpResult result = co_await client->send(std::move(sent));
  if (result.ok()) co_return std::move(result.response());
  const http::HttpError& error = result.error();
  const bool retried = request.extra.value(kRetryMark, false);
  if (error.response && error.response->statusCode == 401 && !retried) co_return co_await recoverAndRetry(request);
  co_return failed(error, request);
}

QCoro::Task<JoyAiReply<http::HttpResponse>> JoyAiApiClient::recoverAndRetry(http::RequestOptions request) {
  auto relogin = auth_.login();
  const CredentialsReply fresh = co_await std::move(relogin);
  if (!fresh.ok()) {
    JoyAiException exception = fresh.error();
    if (!exception.cause) {
      // The new-token answer could not be used.
      co_await auth_.clear();
      co_return exception;
    }
    if (exception.statusCode() == 401) co_await auth_.clear();
    JoyAiLogger::error(exception, logEnabled_, requestLine(request));
    co_return exception;
  }
  request.extra[kRetryMark] = true;
  setBearer(request, fresh.value().accessToken);
  auto client = httpClient_;
  http::RequestOptions sent = request;
  http::HttpResult result = co_await client->send(std::move(sent));
  if (result.ok()) co_return std::move(result.response());
  JoyAiException exception = JoyAiException::fromHttpError(result.error());
  if (exception.statusCode() == 401) co_await auth_.clear();
  JoyAiLogger::error(exception, logEnabled_, requestLine(request));
  co_return exception;
}

}  // namespace cloud_api::joy
