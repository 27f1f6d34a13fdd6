// The process-wide client of the maker's main cloud API: base URLs of the user's
// region, one HTTP client per base URL, the common client headers, a POST response
// cache, failures turned into answers (status 0 cancelled, -1 no answer, else the
// server's status) and the session-expiry listeners called on 401 and 601.
//
// Endpoint methods (device endpoints in device_endpoints.cpp) each return an
// HttpAnswer. Everything runs on the UI thread; an instance replaced by reInit stays
// alive until the requests it started have finished.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cloud_api/app_web_api/app_web_api_environment.h"
#include "cloud_api/http/http_types.h"
#include "core/subscription.h"

namespace QCoro {
template <typename T>
class Task;
}
namespace platform {
template <typename T>
class SharedReply;
}

namespace cloud_api {

// The largest file a download of pictures and covers (localDownload) may write.
inline constexpr int64_t kMaxLocalDownloadBytes = 32 * 1024 * 1024;

namespace http {
class HttpClient;
class ResponseCache;
class Interceptor;
class CancelToken;
}  // namespace http

// The answer every endpoint returns: status (0 cancelled, -1 no answer), the decoded
// body (the error message for -1), the headers, the final URL, the status message and
// the request.
using HttpAnswer = http::HttpResponse;
// The status of an answer that never came (a time-out, a closed port, a cut transfer).
inline constexpr int kNoAnswerStatus = -1;

// Called on a session expiry with three empty texts.
using SessionExpiryListener = std::function<void(const std::string&, const std::string&, const std::string&)>;

class AppWebApi : public std::enable_shared_from_this<AppWebApi> {
 public:
  static constexpr int64_t kCacheMaxAgeDays = 9999999999999;

  // The process-wide instance: the first call creates it and starts its initialisation.
  static std::shared_ptr<AppWebApi> getInstance();
  // A new instance replaces the old one; completes with true once the new instance is
  // ready. The new instance starts without session-expiry listeners, except in the
  // "MERKO" edition, where the old instance's earliest one moves over (with its owner
  // or handle, which end it there as before).
  static QCoro::Task<bool> reInit();
  // The environment of instances made from now on (default: the process's services).
  static void setEnvironment(AppWebApiEnvironment environment);
  // Drops the process-wide instance (tests).
  static void resetInstance();

  // An instance of its own (tests); initialise() must follow.
  static std::shared_ptr<AppWebApi> create(AppWebApiEnvironment environment);
  ~AppWebApi();
  AppWebApi(const AppWebApi&) = delete;
  AppWebApi& operator=(const AppWebApi&) = delete;

  // Reads the app information and the stored region and builds the main client.
  QCoro::Task<void> initialise();
  // Completes once the main client exists.
  QCoro::Task<void> ready();

  const std::string& baseUrl() const { return _baseUrl; }
  const std::string& cloudSiteUrl() const { return _cloudSiteUrl; }
  bool isDebug() const { return isDebug_; }
  bool vlog() const { return vlog_; }
  const CloudSettings& settings() const { return env_.settings; }
  std::shared_ptr<http::HttpClient> mainClient() const { return _httpClient; }

  // Every entry of the main client's response cache goes, on disk and in memory (the
  // memory entries of the clients per base URL too: nothing of the user stays).
  QCoro::Task<void> clearCache();

  // Region and country preferences. Only digits are taken as a region code.
  QCoro::Task<std::optional<std::string>> getRegionByCode(const std::string& unused = {});
  QCoro::Task<std::optional<std::string>> getUserSelectedCountryCode();
  QCoro::Task<HttpAnswer> queryRegionCodePrefer(const std::string& countryCode);
  QCoro::Task<HttpAnswer> queryRegionCode(const std::string& countryCode);

  // Options with the common headers ("client_version", ..., "uid" and "token" when
  // signed in), on top of the given options or new ones.
  QCoro::Task<http::RequestOptions> _requestOptions(std::optional<http::RequestOptions> options = std::nullopt);
  QCoro::Task<http::ClientSettings> _requestBaseOptions();
  QCoro::Task<http::ClientSettings> _requestHttpBindOptions(bool debug);
  std::shared_ptr<http::HttpClient> _getClientWithBaseUrl(const std::string& baseUrl);
  HttpAnswer _errorResponse(const http::HttpError& error, bool checkAuthError = true);
  static void logPrint(const std::string& text);

  // Sends through `client` and maps a failure with _errorResponse.
  QCoro::Task<HttpAnswer> send(std::shared_ptr<http::HttpClient> client, http::RequestOptions options,
                               bool checkAuthError = true);

  // Session-expiry listeners, called in registration order. One ends when `owner` is
  // destroyed, the other when its handle goes.
  void addListener(QObject* owner, SessionExpiryListener listener);
  [[nodiscard]] core::Subscription addListener(SessionExpiryListener listener);
  size_t listenerCount() const { return _listeners.listenerCount(); }

  // Request signing (6.102).
  static std::string _encryptWithSecretKey(const std::string& secretKey, int64_t nonce, int64_t timeMs);
  static std::string _getNowTimString();
  static std::string _getNowTimStringBWLX();
  static std::string _twoDigits(int value);
  static std::string _generateRandomString();
  static int64_t _nonceNumber();
  // The VEGG signature: upper-case MD5 of the 3DES cipher text (line breaks removed).
  QCoro::Task<core::Result<std::string>> _getTripleEDS(const std::string& text);

  // Device endpoints.
  QCoro::Task<HttpAnswer> requestDevice(int64_t userId, std::string authKey, bool useCache);
  QCoro::Task<HttpAnswer> requestDevicePublic(int64_t userId, std::string authKey, std::string deviceId);
  QCoro::Task<HttpAnswer> requestAddDevice(int64_t userId, std::string authKey, std::string deviceId,
                                           std::string nickname, std::string type, std::optional<std::string> model,
                                           std::optional<std::string> mode, std::string security);
  // Writes model, mode, nickname, security and securityPwd into `info` (created when
  // null) before anything else happens.
  QCoro::Task<HttpAnswer> requestUpdateDevice(int64_t userId, std::string authKey, std::string deviceId,
                                              std::string nickname, std::optional<std::string> model,
                                              std::optional<std::string> mode, std::string security, http::Json* info);
  // A device setting ("/device/update"); the list load switches push off with the defaults.
  QCoro::Task<HttpAnswer> updateDevice(std::string authKey, std::string userIdText, std::string deviceId,
                                       std::string type = "0", std::string key = "push", std::string value = "0");
  QCoro::Task<HttpAnswer> bindIPCDevice(std::string userIdText, std::string authKey, std::string deviceId,
                                        std::optional<std::string> ciphertext, std::string plaintext, std::string name,
                                        int scene);
  QCoro::Task<HttpAnswer> bindNVRDevice(std::string userIdText, std::string authKey, std::string deviceId,
                                        std::string name, std::string security);
  QCoro::Task<HttpAnswer> unBindNVRDevice(std::string userIdText, std::string deviceId);
  QCoro::Task<HttpAnswer> requestDeleteDeviceV3(int64_t userId, std::string authKey, std::string deviceId);
  QCoro::Task<HttpAnswer> requestDeviceTam9Auth(std::string deviceId);
  QCoro::Task<HttpAnswer> requestDeviceReset(std::string token);
  QCoro::Task<HttpAnswer> checkAddCode(int64_t userId, std::string authKey, std::string deviceId);
  QCoro::Task<HttpAnswer> queryDeviceLimitStatusOnClient(int64_t userId, std::string authKey, std::string deviceId);
  QCoro::Task<HttpAnswer> queryTurkishLimitStatus(int64_t userId, std::string authKey,
                                                  std::vector<std::string> deviceIds);
  QCoro::Task<HttpAnswer> getJointPurchaseDevice(std::string userIdText, std::vector<std::string> deviceIds,
                                                 std::string authKey);
  QCoro::Task<HttpAnswer> requestLocalDevice();

  // Account, firmware, media and log endpoints (account_media_endpoints.cpp).
  QCoro::Task<HttpAnswer> requestUserSummary(int64_t userId);
  QCoro::Task<HttpAnswer> requestUserRegionlist(std::string key);
  QCoro::Task<HttpAnswer> deviceToAppLan(int64_t userId, std::string authKey);
  QCoro::Task<HttpAnswer> getFirmwarePreferences(int64_t userId, std::string authKey);
  QCoro::Task<HttpAnswer> requestSeverFimwareVersion(std::string language, std::string oemId, std::string version);
  // Plain HTTP on the older firmware host: sent without the session's uid and token,
  // the version as one path segment.
  QCoro::Task<HttpAnswer> requestFirmwareVersion(std::string version);
  QCoro::Task<HttpAnswer> requestPresetToken(std::string userIdText, std::string authKey, std::string deviceId,
                                             std::string index);
  QCoro::Task<HttpAnswer> requestPresetImage(std::string userIdText, std::string authKey, std::string deviceId);
  QCoro::Task<HttpAnswer> requestDeletePresetImage(std::string userIdText, std::string authKey, std::string deviceId,
                                                   std::string index);
  QCoro::Task<HttpAnswer> getSoundToken(std::string userIdText, std::string authKey, std::string name,
                                        std::string saveTime);
  QCoro::Task<HttpAnswer> uploadSoundFile(std::string uploadUrl, std::string accessToken, std::filesystem::path file,
                                          std::string fileName);
  QCoro::Task<HttpAnswer> getCustomeSoundFile(std::string userIdText, std::string authKey);
  QCoro::Task<HttpAnswer> getLocalSoundFile(std::string language);
  QCoro::Task<HttpAnswer> requestLogSummaryV2(int64_t userId, std::string authKey,
                                              std::shared_ptr<http::CancelToken> cancelToken, bool useCache);
  QCoro::Task<HttpAnswer> requestLogDetailV2(int64_t userId, std::string authKey, std::string deviceId,
                                             std::string date, std::shared_ptr<http::CancelToken> cancelToken,
                                             std::string cycle, bool useCache);
  // 550: the device has no cloud storage.
  QCoro::Task<HttpAnswer> requestlicensekey(int64_t userId, std::string authKey, std::string deviceId,
                                            std::shared_ptr<http::CancelToken> cancelToken);
  QCoro::Task<HttpAnswer> requestLogFileStatus(int64_t userId, std::string authKey);
  QCoro::Task<HttpAnswer> requestQiniuLogFileStatus(int64_t userId, std::string authKey);
  QCoro::Task<HttpAnswer> requestP2PLogFileStatus(int64_t userId, std::string authKey, std::string region);
  QCoro::Task<HttpAnswer> uploadLogFile(std::string host, std::string accessToken, std::filesystem::path file);
  QCoro::Task<HttpAnswer> uploadAppDoFile(std::string host, std::string accessToken, std::filesystem::path file);
  // http(s) addresses only, without the session's uid and token; a failed download
  // (cut short, or above maxBytes, at most kMaxLocalDownloadBytes) leaves no file.
  QCoro::Task<HttpAnswer> localDownload(std::string url, std::filesystem::path filePath,
                                        int64_t maxBytes = kMaxLocalDownloadBytes);

  // Cloud storage and AI-result endpoints (cloud_storage_endpoints.cpp). Times: AOV
  // in seconds, unite cloud in milliseconds.
  QCoro::Task<HttpAnswer> requestCloudOneDay(std::string cloudUrl, std::string licenseKey, std::string day,
                                             std::string deviceId, std::shared_ptr<http::CancelToken> cancelToken,
                                             bool useCache);
  QCoro::Task<HttpAnswer> requestCloudSummary(std::string cloudUrl, std::string licenseKey, std::string deviceId);
  QCoro::Task<HttpAnswer> requestCloudVideo(std::string cloudUrl, std::string licenseKey,
                                            std::vector<std::string> segmentKeys, std::string deviceId,
                                            std::shared_ptr<http::CancelToken> cancelToken);
  QCoro::Task<HttpAnswer> requestCloudCover(std::string cloudUrl, std::string licenseKey, std::string pictureUrl,
                                            std::string deviceId);
  QCoro::Task<HttpAnswer> queryCloudSupport(std::string deviceId);
  QCoro::Task<HttpAnswer> getCloudInfo(std::string deviceId);
  QCoro::Task<HttpAnswer> controlCloudSwitch(std::string userIdText, std::string authKey, std::string deviceId,
                                             std::string action);
  QCoro::Task<HttpAnswer> queryDeviceCloudExpirationTime(std::string deviceId);
  QCoro::Task<HttpAnswer> getPayCloudPackageInfo(std::string deviceId);
  QCoro::Task<HttpAnswer> requestPayAovInfo(std::string deviceId, int64_t userId, std::string authKey);
  QCoro::Task<HttpAnswer> requestAovCloudOneDay(std::string baseUrl, std::string deviceId, int64_t userId,
                                                std::string authKey, int64_t start, int64_t end, int cycle,
                                                std::shared_ptr<http::CancelToken> cancelToken, bool useCache);
  QCoro::Task<HttpAnswer> requestAovCloudVideoUrl(std::string baseUrl, std::string deviceId, int64_t userId,
                                                  std::string authKey, int64_t start, int64_t end, int cycle);
  QCoro::Task<HttpAnswer> requestAovCloudSummary(std::string baseUrl, std::string deviceId, int64_t userId,
                                                 std::string authKey);
  std::string getUniteHost() const { return _cloudSiteUrl; }
  QCoro::Task<HttpAnswer> requestUniteCloudOneDay(std::string url, std::string deviceId, std::string userId,
                                                  int channelTotal, int64_t beginMs, int64_t endMs,
                                                  std::string provider, std::string bucket,
                                                  std::shared_ptr<http::CancelToken> cancelToken, bool useCache);
  QCoro::Task<HttpAnswer> requestUniteCloudSummary(std::string url, std::string deviceId);
  QCoro::Task<HttpAnswer> requestUniteCloudVideoUrl(std::string url, std::string deviceId, std::string userId,
                                                    int channel, int64_t beginMs, int64_t endMs, std::string name,
                                                    std::string provider, std::string bucket);
  QCoro::Task<HttpAnswer> requestUniteCloudImageListUrls(std::string url, std::string deviceId, std::string userId,
                                                         int channel, std::vector<int64_t> beginMs,
                                                         std::string provider, std::string bucket);
  QCoro::Task<HttpAnswer> requestUniteCloudImageUrl(std::string url, std::string deviceId, std::string userId,
                                                    int channel, int64_t beginMs, int64_t endMs, std::string name,
                                                    std::string provider, std::string bucket);
  QCoro::Task<HttpAnswer> requestBKMessageVideoUrl(std::string url, std::string userId, int channel,
                                                   std::string deviceId, int64_t beginMs, int64_t endMs,
                                                   std::string provider, std::string bucket);
  QCoro::Task<HttpAnswer> requestD1ImageUrl(int64_t userId, std::string authKey, std::string fileName);
  QCoro::Task<HttpAnswer> requestCouldUrl(int64_t userId, std::string authKey, std::string fileId, bool useCache,
                                          std::shared_ptr<http::CancelToken> cancelToken = nullptr);
  QCoro::Task<HttpAnswer> queryAIResult(int64_t userId, std::string authKey, std::string deviceId, std::string day);
  QCoro::Task<HttpAnswer> queryAIRecognizeResult(int64_t userId, std::string authKey, std::string deviceId,
                                                 std::string day);
  // The bird-detection AI service (its own host setting).
  QCoro::Task<HttpAnswer> setRequestAiBirdState(std::string deviceId, bool action, int64_t userId,
                                                std::string authKey);
  QCoro::Task<HttpAnswer> getRequestAiBirdShow(std::string deviceId);

  // SIM-card endpoints (sim_card_endpoints.cpp). The payment-host queries and the
  // registration answer every status (never an expiry); the vendor queries go through
  // a new client each and never call the expiry listeners: a vendor refusing its own
  // signature says nothing about the user's session.
  QCoro::Task<HttpAnswer> requestQuery4GCard(int64_t userId, std::string authKey, std::string cardId);
  QCoro::Task<HttpAnswer> requestQuery4GCardOther(int64_t userId, std::string authKey, std::string cardId);
  // On a 200 the answer of requestQuery4GCard for the card number replaces the
  // registration's.
  QCoro::Task<HttpAnswer> requestAdd4GCard(int64_t userId, std::string authKey, std::string cardNumber,
                                           std::string cardOperator);
  QCoro::Task<HttpAnswer> requestQueryLWLX4GCard(std::string cardId);
  QCoro::Task<HttpAnswer> requestQueryBWLX4GCard(std::string cardId);
  // None for every HTTP failure (a 404 included); a failure of the cipher is an error.
  QCoro::Task<core::Result<std::optional<HttpAnswer>>> requestQueryVEGG4GCard(std::string cardId);

 private:
  explicit AppWebApi(AppWebApiEnvironment environment);

  struct ClientWithCache {
    std::shared_ptr<http::HttpClient> client;
    std::shared_ptr<http::ResponseCache> cache;
  };
  void setUpRegion(const std::optional<std::string>& region);
  ClientWithCache makeClient(http::ClientSettings settings);
  std::shared_ptr<const PreferenceReader> preferences() const;
  // Cache options for a request's extras: _cacheMaxAge days, force refresh, keys.
  void addCacheOptions(http::RequestOptions& options, bool forceRefresh,
                       std::optional<std::string> primaryKey = std::nullopt,
                       std::optional<std::string> subKey = std::nullopt) const;
  void notifyListeners();
  // The signature headers of the device-authentication and device-reset services.
  static http::Json serviceSignatureHeaders(const std::string& secretKey, const std::string& accessKey);
  HttpAnswer localFailure(const std::string& message, const http::RequestOptions& request) const;

  AppWebApiEnvironment env_;
  std::string _baseUrl;
  std::string _cloudSiteUrl;
  bool isDebug_ = false;
  bool vlog_ = false;
  int64_t _cacheMaxAge = kCacheMaxAgeDays;
  http::ClientSettings _baseOptions;
  std::shared_ptr<http::HttpClient> _httpClient;
  std::shared_ptr<http::ResponseCache> _cacheManager;
  std::map<std::string, ClientWithCache> _httpClientsByBaseUrl;
  core::Subscribers<std::string, std::string, std::string> _listeners;
  std::shared_ptr<platform::SharedReply<bool>> ready_;
};

}  // namespace cloud_api
