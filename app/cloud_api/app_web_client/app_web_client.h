// The process-wide client of the maker's account and configuration API: the account
// endpoints on the gateway of the account's region (one shared HTTP client, 30 s
// time-outs), the configuration and voucher endpoints on the configuration host of
// the region (a new HTTP client per request), the common client headers with the
// anonymous signature or the user's "uid" and "token", and failures turned into
// answers (0 cancelled, -1 no answer, else the server's answer unchanged: this client
// calls no session-expiry listener), and the AI-box sub-client (ai_box.cpp) with its own
// token. Everything runs on the UI thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_client/app_web_client_environment.h"
#include "cloud_api/http/http_types.h"

namespace cloud_api {

namespace http {
class HttpClient;
class ResponseCache;
}  // namespace http

class AppWebClient : public std::enable_shared_from_this<AppWebClient> {
 public:
  static constexpr int64_t defaultConnectTimeout = 30000;
  static constexpr int64_t defaultReceiveTimeout = 30000;

  // The process-wide instance: the first call creates it and starts _internal.
  static std::shared_ptr<AppWebClient> _instance();
  // A fresh instance replaces the static one; completes (true) once its shared client
  // is built.
  static QCoro::Task<bool> reInit();
  // The environment of instances made from now on (default: the process's services).
  static void setEnvironment(AppWebClientEnvironment environment);
  static void resetInstance();
  // An instance of its own (tests); _internal() must follow.
  static std::shared_ptr<AppWebClient> create(AppWebClientEnvironment environment);
  ~AppWebClient();
  AppWebClient(const AppWebClient&) = delete;
  AppWebClient& operator=(const AppWebClient&) = delete;

  // Reads the app information and the region, then builds the shared client.
  QCoro::Task<void> _internal();
  // Completes once the shared client exists.
  QCoro::Task<void> ready();

  const std::string& baseUrl() const { return _baseUrl; }
  bool debug() const { return isDebug; }
  std::shared_ptr<http::HttpClient> sharedClient() const { return httpClient_; }

  // Options with the common header set; with a uid "uid" and "token", without one the
  // anonymous signature.
  QCoro::Task<http::RequestOptions> _requestOptions(std::optional<std::string> uid = std::nullopt,
                                                    std::optional<std::string> token = std::nullopt);
  QCoro::Task<void> _appendOsHeaders(http::RequestOptions& options);
  static std::string safeHeaderValue(const std::optional<std::string>& value, const std::string& fallback = "unknown");
  QCoro::Task<std::optional<int64_t>> _getLocalTimeOffsetSeconds();
  std::string _getWebLanguage() const;
  QCoro::Task<std::optional<std::string>> _getUserSelectedCountryCode();
  QCoro::Task<std::optional<std::string>> _getRegionByCode(const std::string& unused = {});
  static HttpAnswer _errorResponse(const http::HttpError& error);
  // One line on the developer console (not the app log).
  static void _logPrint(const std::string& text);

  // Account endpoints (gateway).
  QCoro::Task<HttpAnswer> loginTextOfId(std::string oemId, std::string text, bool skipName = false);
  QCoro::Task<HttpAnswer> delQuery(std::string userId);
  QCoro::Task<HttpAnswer> loginCommon(std::string password, std::string userId);
  QCoro::Task<HttpAnswer> accountLoginIsolation(std::string authKey, std::string userId);
  QCoro::Task<HttpAnswer> showForId(std::string authKey, std::string userId);
  QCoro::Task<HttpAnswer> loginAuto(std::string authKey, std::string language, std::string userId);
  QCoro::Task<HttpAnswer> logout(std::string authKey, std::string userId);
  QCoro::Task<HttpAnswer> passwordUpdate(std::string newPassword, std::string oldPassword, std::string authKey,
                                         std::string userId);
  QCoro::Task<HttpAnswer> requestUserName(int64_t userId, std::string authKey, std::string realname);
  QCoro::Task<HttpAnswer> requestUploadHead(int64_t userId, std::string authKey);

  // Configuration and voucher endpoints (configuration host of the region). A tag is
  // the "hashTag" of the configuration the caller holds.
  QCoro::Task<HttpAnswer> requestUserSystemConfig(std::string userId, std::string authKey);
  QCoro::Task<HttpAnswer> requestUserCustomConfig(std::string userId, std::string authKey,
                                                  std::optional<std::string> tag,
                                                  std::optional<http::Json> labelMark = std::nullopt,
                                                  std::optional<http::Json> userLabel = std::nullopt);
  QCoro::Task<HttpAnswer> requestDeviceCustomConfig(std::string userId, std::string authKey,
                                                    std::optional<std::string> tag, http::Json targetList);
  QCoro::Task<HttpAnswer> requestDeviceVas(std::string userId, std::string authKey, std::optional<std::string> tag,
                                           http::Json targetList);
  QCoro::Task<HttpAnswer> requestAdUserConfig(std::string userId, std::string authKey, http::Json deviceList,
                                              std::optional<std::string> tag);
  QCoro::Task<HttpAnswer> requestAdExperimentsEvaluate(std::string userId, std::string authKey,
                                                       std::optional<std::string> tag);
  QCoro::Task<HttpAnswer> requestDeviceVoucher(std::string userId, std::string authKey,
                                               std::vector<std::string> deviceIds, std::optional<std::string> hash);
  QCoro::Task<HttpAnswer> requestAiJoyStatus(std::string userId, std::string authKey,
                                             std::vector<std::string> deviceIds);

  // The AI box (ai_box.cpp): its own token, region and factory name, in memory only.
  // Region and factory name must be 1 to 64 letters, digits, "-" or "_" (they become
  // part of the host name and the path); with any other value every AI-box request
  // answers -1 without being sent.
  static constexpr std::chrono::milliseconds kAiTimeout{30000};
  void aiRegion(std::optional<std::string> region);
  void aiFactoryName(const std::string& name);
  void aiToken(std::optional<std::string> token) { _aiToken = std::move(token); }
  const std::optional<std::string>& aiToken() const { return _aiToken; }
  const std::optional<std::string>& aiRegionValue() const { return _aiRegionValue; }
  const std::optional<std::string>& aiFactoryNameValue() const { return _aiFactoryName; }
  // Base address (regional or default host, then "/" + factory name) and 30 s each.
  http::ClientSettings aiClientSettings() const;
  // "Authorization" (the token or ""), "platform" "app", "try_count".
  http::Json aiRequestOptions(int tryCount = 3) const;
  // One log-in in flight: overlapping callers share its answer. The caller stores the
  // "AccessToken" of a 200.
  QCoro::Task<HttpAnswer> requestAiLogin(std::string authKey, std::string userId, int tryLogin = 3);
  QCoro::Task<HttpAnswer> _requestAiLoginUnlocked(std::string authKey, std::string userId, int tryCount);
  QCoro::Task<HttpAnswer> requestAiAgentList(std::string authKey, std::string userId);
  QCoro::Task<HttpAnswer> requestBindAIDevice(std::string deviceId);
  QCoro::Task<HttpAnswer> requestQueryDeviceTypeLanguage(std::string deviceType);
  QCoro::Task<HttpAnswer> requestResetAiUserConfig();
  static HttpAnswer compatibleResponse(HttpAnswer answer);
  // An HTTP error of an AI-box request: a re-login code in the body logs in again and
  // replays the request, counted down by its "try_count".
  QCoro::Task<HttpAnswer> _aiErrorResponse(http::HttpError error);

  // One account endpoint: where it goes and how it is signed.
  struct AccountEndpoint {
    const char* path;    // after userPath, or alone
    bool underUserPath;  // false: "/rule/account" under the gateway base address
    bool user;           // "uid" and "token" instead of the anonymous signature
    bool verbosePath;    // the path is logged when vlog is set
  };
  // One configuration endpoint.
  struct ConfigEndpoint {
    const char* path;
    bool defaultHostAlways;  // the V2 voucher request
    bool voucher;            // no "regionCode value is null" line, no address line
  };

 private:
  explicit AppWebClient(AppWebClientEnvironment environment);

  std::shared_ptr<ClientPreferences> preferences() const;
  QCoro::Task<HttpAnswer> sendAccount(const AccountEndpoint& endpoint, std::optional<std::string> uid,
                                      std::optional<std::string> token, http::Json body);
  QCoro::Task<HttpAnswer> sendConfig(const ConfigEndpoint& endpoint, std::string userId, std::string authKey,
                                     std::optional<std::string> tag, http::Json body);
  QCoro::Task<HttpAnswer> sendOn(std::shared_ptr<http::HttpClient> client, http::RequestOptions options);
  // Sends one AI-box request (path, method, query, body) with the AI-box headers.
  QCoro::Task<HttpAnswer> sendAi(http::RequestOptions options);
  // -1 without a request when the region or factory name is not a safe name.
  std::optional<HttpAnswer> refuseUnsafeAiNames(const http::RequestOptions& options) const;

  AppWebClientEnvironment env_;
  std::string _baseUrl;
  std::string _secretKey;
  std::string _accessKey;
  std::shared_ptr<http::HttpClient> httpClient_;
  std::shared_ptr<http::ResponseCache> _cacheManager;
  std::string userPath = "/user";
  bool isDebug = false;
  bool vlog = false;
  std::shared_ptr<platform::SharedReply<bool>> ready_;
  std::shared_ptr<platform::SharedReply<HttpAnswer>> _aiLoginFuture;
  std::optional<std::string> _aiToken;
  std::optional<std::string> aiLoginToken;
  std::optional<std::string> aiLoginUid;
  std::optional<std::string> _aiRegionValue;
  std::optional<std::string> _aiFactoryName;
};

}  // namespace cloud_api
