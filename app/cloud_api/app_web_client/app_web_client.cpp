#include "cloud_api/app_web_client/app_web_client.h"

#include <QCoroTask>
#include <QDebug>
#include <QRandomGenerator>
#include <QUrl>
#include <algorithm>
#include <cctype>

#include "cloud_api/app_web_client/app_client_info.h"
#include "cloud_api/app_web_client/app_log_interceptor.h"
#include "cloud_api/app_web_client/client_preferences.h"
#include "cloud_api/http/http_client.h"
#include "cloud_api/http/response_cache.h"
#include "cloud_api/http/tls_config.h"
#include "core/clock.h"
#include "core/coro.h"
#include "logging/kq_log.h"
#include "model/interface/i_language_provider.h"
#include "platform/shared_reply.h"

namespace cloud_api {

namespace {

std::shared_ptr<AppWebClient>& clientInstanceSlot() {
  static std::shared_ptr<AppWebClient> instance;
  return instance;
}

std::optional<AppWebClientEnvironment>& clientEnvironmentSlot() {
  static std::optional<AppWebClientEnvironment> environment;
  return environment;
}

AppWebClientEnvironment clientProcessEnvironment() {
  if (!clientEnvironmentSlot()) clientEnvironmentSlot() = AppWebClientEnvironment::processDefaults();
  return *clientEnvironmentSlot();
}

struct KeyPair {
  std::string accessKey;
  std::string secretKey;
};

// The key pair of the app variant named by the push mask.
KeyPair keyPairOf(const CloudSettings& settings, const std::string& pushMask) {
  struct Variant {
    const char* mask;
    std::string CloudSettings::*accessKey;
    std::string CloudSettings::*secretKey;
  };
  static const Variant kVariants[] = {
      {"KELVARO", &CloudSettings::kelvaroAccessKey, &CloudSettings::kelvaroSecretKey},
      {"KZRTQM", &CloudSettings::kzrtqmAccessKey, &CloudSettings::kzrtqmSecretKey},
      {"QUBRAN", &CloudSettings::qubranAccessKey, &CloudSettings::qubranSecretKey},
  };
  for (const auto& variant : kVariants)
    if (pushMask == variant.mask) return {settings.*variant.accessKey, settings.*variant.secretKey};
  return {settings.accountAccessKey, settings.accountSecretKey};
}

}  // namespace

// ---- instance management ----

std::shared_ptr<AppWebClient> AppWebClient::_instance() {
  auto& instance = clientInstanceSlot();
  if (!instance) {
    instance = create(clientProcessEnvironment());
    core::launch(instance->_internal(), "AppWebClient _internal");
  }
  return instance;
}

QCoro::Task<bool> AppWebClient::reInit() {
  auto fresh = create(clientProcessEnvironment());
  clientInstanceSlot() = fresh;
  core::launch(fresh->_internal(), "AppWebClient _internal");
  co_await fresh->ready();
  co_return true;
}

void AppWebClient::setEnvironment(AppWebClientEnvironment environment) {
  clientEnvironmentSlot() = std::move(environment);
}

void AppWebClient::resetInstance() { clientInstanceSlot().reset(); }

std::shared_ptr<AppWebClient> AppWebClient::create(AppWebClientEnvironment environment) {
  return std::shared_ptr<AppWebClient>(new AppWebClient(std::move(environment)));
}

AppWebClient::AppWebClient(AppWebClientEnvironment environment)
    : env_(std::move(environment)), ready_(std::make_shared<platform::SharedReply<bool>>()) {
  _baseUrl = env_.settings.accountGatewayUrlOfRegion("1");
  const KeyPair pair = keyPairOf(env_.settings, "");
  _accessKey = pair.accessKey;
  _secretKey = pair.secretKey;
}

AppWebClient::~AppWebClient() = default;

QCoro::Task<void> AppWebClient::_internal() {
  auto self = shared_from_this();
  if (!env_.settings.extraCaFile.empty()) {
    std::string error;
    if (!http::setExtraCaFile(env_.settings.extraCaFile, &error)) KQLog::warn(error, "APP");
  }
  if (env_.appInfo) {
    const auto info = co_await env_.appInfo();
    if (info.ok()) {
      vlog = info.value->vlog.value_or("") == "1";
      isDebug = info.value->isDebug.value_or("") == "1";
      const KeyPair pair = keyPairOf(env_.settings, info.value->pushMask.value_or(""));
      _accessKey = pair.accessKey;
      _secretKey = pair.secretKey;
    }
  }
  const auto region = co_await _getRegionByCode();
  if (vlog) KQLog::file("app_web_client region code:" + region.value_or("null"), "APP");
  if (region) _baseUrl = env_.settings.accountGatewayUrlOfRegion(*region);
  if (isDebug) _baseUrl = env_.settings.accountDevUrl();

  http::ClientSettings settings =
      http::ClientSettings::withTimeouts(_baseUrl, std::chrono::milliseconds(defaultConnectTimeout));
  httpClient_ = std::make_shared<http::HttpClient>(std::move(settings));
  // The cache layer answers nothing: no request of this client carries cache options.
  http::ResponseCacheConfig cache;
  cache.diskStore = false;
  _cacheManager = std::make_shared<http::ResponseCache>(std::move(cache));
  httpClient_->addInterceptor(_cacheManager);
  httpClient_->addInterceptor(std::make_shared<AppLogInterceptor>(AppLogInterceptor::Switches{}, &_logPrint));
  if (isDebug) {
    httpClient_->addInterceptor(std::make_shared<AppLogInterceptor>(
        AppLogInterceptor::Switches{true, true, true, true, true, false}, &_logPrint));
  }
  ready_->set(true);
}

QCoro::Task<void> AppWebClient::ready() {
  auto self = shared_from_this();
  co_await platform::SharedReply<bool>::wait(ready_);
}

// ---- preferences and header values ----

std::shared_ptr<ClientPreferences> AppWebClient::preferences() const {
  return env_.preferences ? env_.preferences : processClientPreferences();
}

QCoro::Task<std::optional<std::string>> AppWebClient::_getRegionByCode(const std::string&) {
  const auto store = preferences();
  std::optional<std::string> region = store ? store->getString("userid_region") : std::nullopt;
  // The code becomes part of a host name: anything but digits is not a region.
  if (region && !isRegionCode(*region)) region.reset();
  co_return region;
}

QCoro::Task<std::optional<std::string>> AppWebClient::_getUserSelectedCountryCode() {
  const auto store = preferences();
  co_return store ? store->getString("UserSelectedCountryCode") : std::nullopt;
}

QCoro::Task<std::optional<int64_t>> AppWebClient::_getLocalTimeOffsetSeconds() {
  const auto store = preferences();
  co_return store ? store->getInt(kPrefLocalTimeOffset) : std::nullopt;
}

std::string AppWebClient::_getWebLanguage() const {
  return env_.uiLocale ? model::webLanguageFor(env_.uiLocale()) : model::ILanguageProvider::getWebLanguage();
}

std::string AppWebClient::safeHeaderValue(const std::optional<std::string>& value, const std::string& fallback) {
  return cloud_api::safeHeaderValue(value, fallback);
}

QCoro::Task<http::RequestOptions> AppWebClient::_requestOptions(std::optional<std::string> uid,
                                                                std::optional<std::string> token) {
  auto self = shared_from_this();
  platform::AppInfo info;
  if (env_.appInfo) {
    const auto answer = co_await env_.appInfo();
    if (answer.ok()) info = *answer.value;
  }
  const auto country = co_await _getUserSelectedCountryCode();
  const std::string language = _getWebLanguage();
  AppClientInfo& client = AppClientInfo::_instance();
  const std::string uuid = client.getClientUUID(preferences().get());
  std::optional<std::string> zone;
  if (env_.localTimeZone) {
    const auto answer = co_await env_.localTimeZone();
    if (answer.ok()) zone = *answer.value;
  }
  std::string oaid = env_.advertisingId ? env_.advertisingId().value_or("") : std::string();
  if (oaid == "ooxx") oaid.clear();

  http::RequestOptions options;
  http::Json& headers = options.headers;
  const auto put = [&headers](const char* name, const std::optional<std::string>& value) {
    if (value) headers[name] = *value;
  };
  put("client_version", info.version);
  put("client_mark", info.pushMask);
  put("client_number", info.buildNumber);
  headers["client_uuid"] = uuid;
  headers["client_Model"] = client.getClientModel();
  headers["client_name"] = QUrl::toPercentEncoding(QString::fromStdString(client.getClientName())).toStdString();
  put("oemid", info.oemID);
  headers["client_type"] = 3;
  put("country_code", country);
  headers["language"] = language;
  put("zone", zone);
  headers["oaid"] = oaid;
  headers["content-type"] = "application/json";
  if (uid) {
    headers["uid"] = *uid;
    put("token", token);
  } else {
    const int64_t offset = (co_await _getLocalTimeOffsetSeconds()).value_or(0);
    const int ran = static_cast<int>(QRandomGenerator::system()->bounded(1000000));
    headers.update(anonymousSignature(_accessKey, _secretKey, core::Clock::instance().nowMsSinceEpoch(), offset, ran));
  }
  co_return options;
}

QCoro::Task<void> AppWebClient::_appendOsHeaders(http::RequestOptions& options) {
  std::optional<SystemInfo> info = env_.systemInfo ? env_.systemInfo() : std::nullopt;
  if (!info) KQLog::file("append os headers failed: no system information", "APP");
  appendOsHeaders(options.headers, info, env_.localHostName ? env_.localHostName() : std::string());
  co_return;
}

// ---- sending and errors ----

QCoro::Task<HttpAnswer> AppWebClient::sendOn(std::shared_ptr<http::HttpClient> client, http::RequestOptions options) {
  http::HttpResult result = co_await client->send(std::move(options));
  if (result.ok()) co_return std::move(result.response());
  co_return _errorResponse(result.error());
}

HttpAnswer AppWebClient::_errorResponse(const http::HttpError& error) {
  if (error.response) return *error.response;
  HttpAnswer answer;
  answer.request = error.request;
  if (error.type == http::HttpError::Type::Cancel) {
    answer.statusCode = 0;
  } else {
    answer.statusCode = -1;
    answer.data = error.message;
  }
  return answer;
}

void AppWebClient::_logPrint(const std::string& text) { qDebug().noquote() << QString::fromStdString(text); }

}  // namespace cloud_api
