#include "cloud_api/app_web_api/app_web_api.h"

#include <QCoroTask>
#include <QDebug>
#include <algorithm>
#include <cctype>

#include "cloud_api/app_web_api/app_web_api_config.h"
#include "cloud_api/app_web_api/client_info.h"
#include "cloud_api/app_web_api/preference_reader.h"
#include "cloud_api/app_web_client/app_log_interceptor.h"
#include "cloud_api/http/cache_options.h"
#include "cloud_api/http/credential_mask.h"
#include "cloud_api/http/http_client.h"
#include "cloud_api/http/response_cache.h"
#include "cloud_api/http/tls_config.h"
#include "core/coro.h"
#include "core/secret_protector.h"
#include "logging/kq_log.h"
#include "platform/shared_reply.h"
#include "platform/user_info.h"

namespace cloud_api {

namespace {

constexpr std::chrono::milliseconds kMainTimeout{30000};
constexpr std::chrono::milliseconds kOneCallTimeout{60000};
constexpr const char* kDefaultCountryCode = "156";

std::shared_ptr<AppWebApi>& instanceSlot() {
  static std::shared_ptr<AppWebApi> instance;
  return instance;
}

std::optional<AppWebApiEnvironment>& environmentSlot() {
  static std::optional<AppWebApiEnvironment> environment;
  return environment;
}

AppWebApiEnvironment processEnvironment() {
  if (!environmentSlot()) environmentSlot() = AppWebApiEnvironment::processDefaults();
  return *environmentSlot();
}

bool endsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// ---- instance management ----

std::shared_ptr<AppWebApi> AppWebApi::getInstance() {
  auto& instance = instanceSlot();
  if (!instance) {
    instance = create(processEnvironment());
    core::launch(instance->initialise(), "AppWebApi initialise");
  }
  return instance;
}

QCoro::Task<bool> AppWebApi::reInit() {
  const AppWebApiEnvironment environment = processEnvironment();
  bool carryListener = false;
  if (environment.appInfo) {
    const auto info = co_await environment.appInfo();
    carryListener = info.ok() && info.value->pushMask.value_or("") == "MERKO";
  }
  const std::shared_ptr<AppWebApi> old = instanceSlot();
  auto fresh = create(environment);
  instanceSlot() = fresh;
  core::launch(fresh->initialise(), "AppWebApi initialise");
  if (carryListener && old) old->_listeners.moveFirstTo(fresh->_listeners);
  co_await fresh->ready();
  co_return true;
}

void AppWebApi::setEnvironment(AppWebApiEnvironment environment) { environmentSlot() = std::move(environment); }

void AppWebApi::resetInstance() { instanceSlot().reset(); }

std::shared_ptr<AppWebApi> AppWebApi::create(AppWebApiEnvironment environment) {
  return std::shared_ptr<AppWebApi>(new AppWebApi(std::move(environment)));
}

AppWebApi::AppWebApi(AppWebApiEnvironment environment)
    : env_(std::move(environment)), ready_(std::make_shared<platform::SharedReply<bool>>()) {
  _baseUrl = env_.settings.defaultMainUrl();
  _cloudSiteUrl = env_.settings.gatewayUrlOfRegion("1");
}

AppWebApi::~AppWebApi() = default;

// ---- initialisation, regions and clients ----

QCoro::Task<void> AppWebApi::initialise() {
  auto self = shared_from_this();
  if (!env_.settings.extraCaFile.empty()) {
    std::string error;
    if (!http::setExtraCaFile(env_.settings.extraCaFile, &error)) KQLog::warn(error, "API");
  }
  if (env_.appInfo) {
    const auto info = co_await env_.appInfo();
    if (info.ok()) {
      vlog_ = info.value->vlog.value_or("") == "1";
      isDebug_ = info.value->isDebug.value_or("") == "1";
    }
  }
  const auto region = co_await getRegionByCode();
  setUpRegion(region);
  ready_->set(true);
}

QCoro::Task<void> AppWebApi::ready() {
  auto self = shared_from_this();
  co_await platform::SharedReply<bool>::wait(ready_);
}

void AppWebApi::setUpRegion(const std::optional<std::string>& region) {
  KQLog::file("API 分区默认URL：" + region.value_or("null"), "API");
  if (region && !region->empty()) {
    _baseUrl = env_.settings.mainUrlOfRegion(*region);
    _cloudSiteUrl = env_.settings.gatewayUrlOfRegion(*region);
  }
  if (isDebug_) {
    // The development host is contacted only when it is configured.
    if (const std::string dev = env_.settings.devUrl(); !dev.empty())
      _baseUrl = dev;
    else
      KQLog::file("API development host not configured, using " + _baseUrl, "API");
  }
  _baseOptions = http::ClientSettings::withTimeouts(_baseUrl, kMainTimeout);
  auto main = makeClient(_baseOptions);
  _httpClient = main.client;
  _cacheManager = main.cache;
  AppWebApiConfig::getInstance();
}

AppWebApi::ClientWithCache AppWebApi::makeClient(http::ClientSettings settings) {
  http::ResponseCacheConfig config;
  config.databaseFile = env_.settings.cacheDatabaseFile();
  config.protector = env_.cacheProtector ? env_.cacheProtector : core::SecretProtector::instance();
  ClientWithCache made{std::make_shared<http::HttpClient>(std::move(settings)),
                       std::make_shared<http::ResponseCache>(std::move(config))};
  made.client->addInterceptor(made.cache);
  if (!env_.releaseBuild) {
    made.client->addInterceptor(
        std::make_shared<AppLogInterceptor>(AppLogInterceptor::Switches{}, &AppWebApi::logPrint));
  }
  return made;
}

std::shared_ptr<http::HttpClient> AppWebApi::_getClientWithBaseUrl(const std::string& baseUrl) {
  if (_httpClient && baseUrl == _httpClient->settings().baseUrl) return _httpClient;
  const auto found = _httpClientsByBaseUrl.find(baseUrl);
  if (found != _httpClientsByBaseUrl.end()) return found->second.client;
  auto settings = http::ClientSettings::withTimeouts(baseUrl, kMainTimeout);
  settings.validateStatus = http::ClientSettings::acceptEveryStatus;
  auto made = makeClient(std::move(settings));
  _httpClientsByBaseUrl.emplace(baseUrl, made);
  return made.client;
}

QCoro::Task<http::ClientSettings> AppWebApi::_requestBaseOptions() {
  co_return http::ClientSettings::withTimeouts(_baseUrl, kOneCallTimeout);
}

QCoro::Task<http::ClientSettings> AppWebApi::_requestHttpBindOptions(bool debug) {
  // The LAN test server is contacted only when it is configured.
  const std::string lan = env_.settings.lanTestUrl();
  co_return http::ClientSettings::withTimeouts(debug && !lan.empty() ? lan : _cloudSiteUrl, kOneCallTimeout);
}

QCoro::Task<void> AppWebApi::clearCache() {
  auto self = shared_from_this();
  co_await ready();
  if (_cacheManager) _cacheManager->clearAll();
  for (auto& [url, entry] : _httpClientsByBaseUrl) entry.cache->clearMemory();
}

void AppWebApi::addCacheOptions(http::RequestOptions& options, bool forceRefresh, std::optional<std::string> primaryKey,
                                std::optional<std::string> subKey) const {
  http::CacheOptions cache;
  cache.maxAgeMs = http::daysToMs(_cacheMaxAge);
  cache.forceRefresh = forceRefresh;
  cache.primaryKey = std::move(primaryKey);
  cache.subKey = std::move(subKey);
  http::setCacheOptions(options.extra, cache);
}

// ---- preferences ----

std::shared_ptr<const PreferenceReader> AppWebApi::preferences() const {
  return env_.preferences ? env_.preferences : processPreferences();
}

QCoro::Task<std::optional<std::string>> AppWebApi::getRegionByCode(const std::string&) {
  const auto reader = preferences();
  std::optional<std::string> region = reader ? reader->getString(kPrefUserRegion) : std::nullopt;
  // The code becomes part of a host name: anything but digits is not a region.
  if (region && !region->empty() && !isRegionCode(*region)) {
    KQLog::warn("API ignoring a stored region code that is not a number", "API");
    region.reset();
  }
  co_return region;
}

QCoro::Task<std::optional<std::string>> AppWebApi::getUserSelectedCountryCode() {
  const auto reader = preferences();
  co_return reader ? reader->getString(kPrefUserSelectedCountry) : std::nullopt;
}

QCoro::Task<HttpAnswer> AppWebApi::queryRegionCodePrefer(const std::string& countryCode) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  options.method = "GET";
  options.path = "https://" + env_.settings.regionServicePreferredHost + "/area/query";
  options.query = {{"code", countryCode}};
  co_return co_await send(_httpClient, std::move(options), false);
}

QCoro::Task<HttpAnswer> AppWebApi::queryRegionCode(const std::string& countryCode) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  options.method = "GET";
  options.path = "https://" + env_.settings.regionServiceBackupHost + "/area/query";
  options.query = {{"code", countryCode}};
  co_return co_await send(_httpClient, std::move(options), false);
}

// ---- common headers, sending and errors ----

QCoro::Task<http::RequestOptions> AppWebApi::_requestOptions(std::optional<http::RequestOptions> given) {
  auto self = shared_from_this();
  co_await ready();
  http::RequestOptions options = given ? std::move(*given) : http::RequestOptions{};
  if (!options.headers.is_object()) options.headers = http::Json::object();
  (void)ClientInfo::getInstance();
  platform::AppInfo info;
  if (env_.appInfo) {
    const auto answer = co_await env_.appInfo();
    if (answer.ok()) info = *answer.value;
  }
  const auto country = co_await getUserSelectedCountryCode();
  auto& headers = options.headers;
  headers["client_version"] = info.version.value_or("");
  headers["client_mark"] = info.pushMask.value_or("");
  headers["client_number"] = info.buildNumber.value_or("");
  headers["oemid"] = info.oemID.value_or("");
  headers["client_type"] = 3;
  headers["country_code"] = country.value_or(kDefaultCountryCode);
  try {
    const auto user = env_.currentUser ? env_.currentUser() : nullptr;
    if (user && !user->authKey.empty()) {
      headers["uid"] = std::to_string(user->id);
      headers["token"] = user->authKey;
    }
  } catch (const std::exception& error) {
    KQLog::file(std::string("userInfo error ") + error.what(), "ERROR");
  }
  co_return options;
}

QCoro::Task<HttpAnswer> AppWebApi::send(std::shared_ptr<http::HttpClient> client, http::RequestOptions options,
                                        bool checkAuthError) {
  auto self = shared_from_this();
  if (!client) co_return localFailure("the HTTP client is not ready", options);
  // Every cloud request has a time-out: a single-use client without its own takes the
  // one-call time-out, so a server that never answers cannot hold its caller for good.
  const http::ClientSettings& limits = client->settings();
  if (!limits.connectTimeout && !options.connectTimeout) options.connectTimeout = kOneCallTimeout;
  if (!limits.sendTimeout && !options.sendTimeout) options.sendTimeout = kOneCallTimeout;
  if (!limits.receiveTimeout && !options.receiveTimeout) options.receiveTimeout = kOneCallTimeout;
  http::HttpResult result = co_await client->send(std::move(options));
  if (result.ok()) co_return std::move(result.response());
  co_return _errorResponse(result.error(), checkAuthError);
}

HttpAnswer AppWebApi::localFailure(const std::string& message, const http::RequestOptions& request) const {
  HttpAnswer answer;
  answer.statusCode = kNoAnswerStatus;
  answer.data = message;
  answer.request = std::make_shared<const http::RequestOptions>(request);
  return answer;
}

HttpAnswer AppWebApi::_errorResponse(const http::HttpError& error, bool checkAuthError) {
  if (!error.response) {
    HttpAnswer answer;
    answer.request = error.request;
    if (error.type == http::HttpError::Type::Cancel) {
      answer.statusCode = 0;
    } else {
      answer.statusCode = kNoAnswerStatus;
      answer.data = error.message;
    }
    return answer;
  }
  const HttpAnswer& response = *error.response;
  const int status = response.statusCode;
  const auto logExpiry = [&] {
    KQLog::file("Error: login from a different location: " + std::to_string(status) +
                    " realUri:" + http::maskUrl(response.realUri) + "  data:" + http::maskedBodyText(response.data) +
                    "  statusMessage:" + response.statusMessage,
                "API接口");
  };
  if (status == 601 && response.realUri == env_.settings.defaultMainUrl() + "/S043") {
    logExpiry();
    HttpAnswer answer;
    answer.statusCode = 0;
    answer.request = response.request;
    return answer;
  }
  if ((status != 401 && status != 601) || !checkAuthError) return response;
  logExpiry();
  if (status == 401 && (endsWith(response.realUri, "login/tel") || endsWith(response.realUri, "login/email")))
    return response;
  notifyListeners();
  return response;
}

void AppWebApi::notifyListeners() { _listeners.notify("", "", ""); }

void AppWebApi::addListener(QObject* owner, SessionExpiryListener listener) {
  if (listener) _listeners.listen(owner, std::move(listener));
}

core::Subscription AppWebApi::addListener(SessionExpiryListener listener) {
  if (!listener) return {};
  return _listeners.listen(std::move(listener));
}

void AppWebApi::logPrint(const std::string& text) { qDebug().noquote() << QString::fromStdString(text); }

}  // namespace cloud_api
