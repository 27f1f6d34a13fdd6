/*
 * Uploads the app, behaviour and P2P logs as the server switches direct, and records usage events.
 * checkUploadLog picks the route by edition: object storage through qiniuUpdateLog, otherwise the
 * switch's host through uploadAppLogToHost; it may also schedule updateP2PandBehavLog.
 * Object-storage and P2P tokens are stored per user with a deadline, so a run before the deadline
 * can skip the switch request. A host named by a switch has to pass isCloudLogHost first, and the
 * LogArchive has to live until its upload was awaited. eventTrackingLog is separate from the
 * uploads and adds its lines to the behaviour log.
 */
#include "model/providers/services/log_provider.h"

#include <QDateTime>
#include <charconv>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/http/credential_mask.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/json_util.h"
#include "core/service_locator.h"
#include "logging/do_log.h"
#include "logging/kq_log.h"
#include "logging/p2p_log.h"
#include "model/interface/i_config_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/providers/services/burial_info.h"
#include "model/providers/services/config_json.h"
#include "model/providers/services/log_archive.h"
#include "model/providers/services/log_hosts.h"
#include "platform/app_cloud_file.h"
#include "platform/shared_reply.h"
#include "platform/user_manager.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"
#include "stores/preferences.h"
#include "translations/app_translation_service.h"

namespace model::services {

namespace log_provider {

using Answer = cloud_api::http::HttpResponse;
using Json = cloud_api::http::Json;
constexpr const char* kTag = "API";

// Editions whose app log goes to the object-storage log service.
bool objectStorageEdition(const std::string& pushMask) {
  // The match is exact and case-sensitive; an absent mask arrives as empty text and takes the
  // other route.
  for (const char* mask : {"KQSJ", "KQSJPRO", "KELVARO", "QARDELMOS", "ZEB", "MOTIL", "CORVANE"})
    if (pushMask == mask) return true;
  return false;
}

// The answer with its credentials masked; an upload "host" it names loses its query.
std::string bodyText(const Answer& answer) {
  Json masked = cloud_api::http::maskJson(answer.data);
  if (masked.is_object() && masked.contains("host") && masked["host"].is_string())
    masked["host"] = cloud_api::http::addressForLog(masked["host"].get<std::string>());
  return core::json::dump(masked);
}

// A switch's "status": true, or a non-zero number.
bool statusOn(const Json& body) {
  // A missing status, a text such as "1" and a fraction all read as off, so an odd answer starts
  // no upload.
  const Json* status = config_json::member(body, "status");
  if (!status) return false;
  if (status->is_boolean()) return status->get<bool>();
  if (status->is_number_integer()) return status->get<int64_t>() != 0;
  return false;
}

// The result is compared with nowSeconds, so it counts in seconds since the epoch. A missing or
// non-numeric value gives 0, which the callers read as nothing stored; 1000.9 becomes 1000.
int64_t deadlineOf(const Json& body, const char* key) {
  const Json* found = config_json::member(body, key);
  if (found && found->is_number_integer()) return found->get<int64_t>();
  if (found && found->is_number_float()) return static_cast<int64_t>(found->get<double>());
  return 0;
}

int64_t nowSeconds() { return core::Clock::instance().nowMsSinceEpoch() / 1000; }

std::string msName() { return std::to_string(core::Clock::instance().nowMsSinceEpoch()); }

// Gives -1 when the size cannot be read, which AppTamUpdateLog keeps apart from 0 for an existing
// empty file.
int64_t fileSize(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? -1 : static_cast<int64_t>(size);
}

cloud_api::CloudSettings cloudSettings() { return cloud_api::AppWebApi::getInstance()->settings(); }

}  // namespace log_provider


// Fills the hooks that the provider calls through services_; the constructor accepts any other set
// in their place.
LogProviderServices LogProviderServices::processDefaults() {
  LogProviderServices services;
  services.appInfo = [] { return platform::AppInfo::getAppInfo(); };
  services.cloudFileUploadFile = [](std::string path, std::string key, std::string token) {
    return platform::AppCloudFile::uploadFile(std::move(path), std::move(key), std::move(token));
  };
  // A function, so the path is asked for at each upload, whereas behaviourLog below is fixed once
  // here.
  services.appLogFile = [] { return std::filesystem::path(KQLog::logFile()); };
  services.behaviourLog = std::filesystem::path(QDir::tempPath().toStdString()) / "dos.log";
  services.startBehaviourLog = [](const std::filesystem::path& path) { DOLog::initBehaviorPrint(path); };
  services.writeBehaviourLine = [](const std::string& line) { DOLog::fileByBehavior(line); };
  services.p2pLogFile = []() -> QCoro::Task<std::optional<std::filesystem::path>> {
    // Turns the callback of getLogFile into something a coroutine can await. Callback and waiter
    // share ownership of the reply, so it stays valid whichever of them is done first.
    auto reply = std::make_shared<platform::SharedReply<std::optional<std::filesystem::path>>>();
    P2pLog::getLogFile([reply](std::optional<std::filesystem::path> file) { reply->set(std::move(file)); });
    auto waiting = platform::SharedReply<std::optional<std::filesystem::path>>::wait(reply);
    co_return co_await waiting;
  };
  services.p2pLogReset = [] { P2pLog::fileResetNow(); };
  // Keeps the order in which Qt lists the interfaces and does not filter out loopback;
  // eventTrackingLog takes the last address.
  services.ipv4Addresses = [] {
    std::vector<std::string> found;
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces())
      for (const QNetworkAddressEntry& entry : networkInterface.addressEntries())
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) found.push_back(entry.ip().toString().toStdString());
    return found;
  };
  services.languageCode = [] {
    const auto locale = shell::AppTranslationService::currentLocale();
    return locale ? shell::canonicalLanguage(locale->language) : std::string();
  };
  services.sendEvent = [](const platform::TrackedEvent& event) { return platform::EventLogger::instance().log(event); };
  return services;
}

LogProvider::LogProvider(LogProviderServices services) : services_(std::move(services)) {}

// A failed read becomes a default AppInfo, so callers see no error and need a fallback for each
// optional field they use.
QCoro::Task<platform::AppInfo> LogProvider::appInfo() {
  auto request = services_.appInfo();
  const core::Result<platform::AppInfo> info = co_await request;
  platform::AppInfo value = info.value.value_or(platform::AppInfo{});
  co_return value;
}

// Without a signed-in user the result is false. On the object-storage route it is the result of
// qiniuUpdateLog; on the other route true means that the switch answered 200, not that a log was
// uploaded. The first wait makes each call last at least ten seconds.
QCoro::Task<bool> LogProvider::checkUploadLog(bool NeedUpdateAppLogChina) {
  KQLog::file("checkUploadLog: s043 start", log_provider::kTag);
  auto firstWait = core::sleepFor(std::chrono::seconds(10));
  co_await firstWait;
  KQLog::file("checkUploadLog: s043 end", log_provider::kTag);
  auto infoTask = appInfo();
  const platform::AppInfo info = co_await infoTask;
  // Read after the wait, so that a sign-out during those seconds is noticed.
  const std::shared_ptr<platform::UserInfo> user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return false;
  const std::string uid = std::to_string(user->id);
  const std::string region = stores::DeviceManager::getInstance().getRegionByCode().value_or("");
  const std::string pushMask = info.pushMask.value_or("");
  const bool crvn = info.oemID.value_or("") == "CRVN";

  if (log_provider::objectStorageEdition(pushMask)) {
    auto shortWait = core::sleepFor(std::chrono::milliseconds(300));
    co_await shortWait;
    platform::UserManager& users = platform::UserManager::getInstance();
    const int64_t deadline = users.getQiniuLogUpdateTime(uid);
    KQLog::file("qniulog localTime:" + std::to_string(deadline), log_provider::kTag);
    // This only sets a timer, so the P2P upload does not depend on how the app log upload below
    // ends.
    if (crvn && region != "1") scheduleP2PUpload(info, "3");
    if (deadline != 0) {
      KQLog::file("qniulog (app - localTime):" + std::to_string(log_provider::nowSeconds() - deadline), log_provider::kTag);
      const std::string token = users.getQiniuLogUpdateToken(uid);
      // The token is reused up to and including its deadline second. With a deadline of 1000, the
      // difference at 1000 is 0 and the token is used; at 1001 it is 1 and the call below asks the
      // switch for a new one.
      if (log_provider::nowSeconds() - deadline < 1 && !token.empty()) {
        auto upload = qiniuUpdateLog(*user, token);
        co_return co_await upload;
      }
    }
    auto upload = qiniuUpdateLog(*user);
    co_return co_await upload;
  }

  // Copied before the request, so the debug line shows the state from before it even if another
  // run changes the members during the await.
  const bool previous = statusS43_;
  const std::string previousHost = hostS43_;
  auto request = cloud_api::AppWebApi::getInstance()->requestLogFileStatus(user->id, user->authKey);
  const log_provider::Answer answer = co_await request;
  if (info.isDebug.value_or("") == "1" && crvn)
    KQLog::file(std::string("S43 status:") + (previous ? "true" : "false") + " " +
                    cloud_api::http::addressForLog(previousHost) + " " + std::to_string(answer.statusCode) +
                    " NeedUpdateAppLogChina:" + (NeedUpdateAppLogChina ? "true" : "false"),
                log_provider::kTag);
  if (answer.statusCode != 200) {
    // The P2P log has a switch request of its own, so it is still scheduled when this one fails.
    if (crvn) scheduleP2PUpload(info, "1");
    co_return false;
  }
  // Updated on each 200 answer, while host and token change only when an upload follows; after an
  // "off" answer they keep their earlier values.
  statusS43_ = log_provider::statusOn(answer.data);
  if (statusS43_ && NeedUpdateAppLogChina) {
    hostS43_ = config_json::textOf(answer.data, "host");
    tokenS43_ = config_json::textOf(answer.data, "token");
    KQLog::file("S43 status==:true " + cloud_api::http::addressForLog(hostS43_), log_provider::kTag);
    auto shortWait = core::sleepFor(std::chrono::milliseconds(300));
    co_await shortWait;
    auto upload = uploadAppLogToHost(hostS43_, tokenS43_);
    co_await upload;
  }
  if (crvn) scheduleP2PUpload(info, "1");
  co_return true;
}

QCoro::Task<void> LogProvider::uploadAppLogToHost(std::string host, std::string token) {
  // Checked before anything is zipped, so a refused host receives neither the token nor the log.
  if (!isCloudLogHost(host, log_provider::cloudSettings())) {
    KQLog::file(
        "china App log: the switch names a host that is not a cloud host: " + cloud_api::http::addressForLog(host),
        log_provider::kTag);
    co_return;
  }
  // LogArchive skips a missing log file and then makes an empty archive, so the upload still takes
  // place.
  const auto archive = LogArchive::create(log_provider::msName() + ".zip", {{services_.appLogFile(), "logs.log"}});
  if (!archive.value) {
    KQLog::file("china App log file zip failed: " + archive.errorMessage, log_provider::kTag);
    co_return;
  }
  KQLog::file("china App log file path:" + (*archive.value)->path().string(), log_provider::kTag);
  // The archive stays in this coroutine's frame across the await; releasing it earlier would
  // delete the file during the upload.
  auto upload = cloud_api::AppWebApi::getInstance()->uploadLogFile(host, token, (*archive.value)->path());
  const log_provider::Answer answer = co_await upload;
  KQLog::file("china App log file Upload statusCode:" + std::to_string(answer.statusCode), log_provider::kTag);
}

// Runs the P2P and behaviour log upload once, 30 seconds from now. The area is handed through to
// the switch request; a missing app version becomes "1".
void LogProvider::scheduleP2PUpload(const platform::AppInfo& info, std::string area) {
  const std::string version = info.version.value_or("1");
  std::weak_ptr<int> alive = alive_;
  core::Clock::instance().singleShot(std::chrono::seconds(30), nullptr, [this, alive, version, area] {
    // The timer can fire after the provider is gone. The weak pointer is captured beside this and
    // tested first, so that no member is touched in that case.
    if (alive.expired()) return;
    core::launch(updateP2PandBehavLog(version, area), "updateP2PandBehavLog");
  });
}

// Zips the app log and the behaviour log together; LogArchive leaves out whichever does not exist.
QCoro::Task<bool> LogProvider::uploadToObjectStorage(const platform::UserInfo& user, std::string token) {
  const std::vector<LogArchive::Entry> entries{{services_.appLogFile(), "logs.log"},
                                               {services_.behaviourLog, "dos.log"}};
  const auto archive = LogArchive::create(log_provider::msName() + ".zip", entries);
  if (!archive.value) {
    KQLog::file("qniulog zip failed: " + archive.errorMessage, log_provider::kTag);
    co_return false;
  }
  KQLog::file("qniulog  zipFile path :" + (*archive.value)->path().string(), log_provider::kTag);
  // The key is independent of the archive's file name: for user 42 it starts with "42/", followed
  // by the formatted current time. The slash is possible here because the key is not passed to
  // LogArchive.
  const std::string key = std::to_string(user.id) + "/" +
                          core::Clock::instance().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString() +
                          ".zip";
  auto upload = services_.cloudFileUploadFile((*archive.value)->path().string(), key, token);
  const core::Result<bool> result = co_await upload;
  // A failed call and a false answer both count as not uploaded; the log line tells them apart by
  // printing the error message for the first.
  const bool uploaded = result.value.value_or(false);
  KQLog::file(std::string("qniulog qiniu result: ") + (result.value ? (uploaded ? "true" : "false") : result.errorMessage),
              log_provider::kTag);
  co_return uploaded;
}

// With a token it uploads at once and returns the outcome. Without one it asks the switch, and
// true then means only that the switch answered 200, also when its status is off or the upload
// failed.
QCoro::Task<bool> LogProvider::qiniuUpdateLog(platform::UserInfo user, std::optional<std::string> qiniuTokan) {
  if (qiniuTokan) {
    auto upload = uploadToObjectStorage(user, *qiniuTokan);
    co_return co_await upload;
  }
  KQLog::file("qniulog  qiniuTokan== null", log_provider::kTag);
  auto request = cloud_api::AppWebApi::getInstance()->requestQiniuLogFileStatus(user.id, user.authKey);
  const log_provider::Answer answer = co_await request;
  KQLog::file("qniulog statusCode:" + std::to_string(answer.statusCode) + " " + log_provider::bodyText(answer), log_provider::kTag);
  if (answer.statusCode != 200) co_return false;
  if (log_provider::statusOn(answer.data)) {
    const std::string uid = std::to_string(user.id);
    const std::string token = config_json::textOf(answer.data, "token");
    platform::UserManager& users = platform::UserManager::getInstance();
    // Kept for the next checkUploadLog. The || stops at the first failure, so a deadline that
    // could not be written leaves the token unwritten too. The upload below uses the fresh token
    // either way.
    if (!users.setQiniuLogUpdateTime(uid, log_provider::deadlineOf(answer.data, "deadline")) ||
        !users.setQiniuLogUpdateToken(uid, token))
      KQLog::file("qniulog: the upload token was not stored", log_provider::kTag);
    auto upload = uploadToObjectStorage(user, token);
    const bool uploaded = co_await upload;
    KQLog::file(std::string("qniulog post result: ") + (uploaded ? "true" : "false"), log_provider::kTag);
  }
  co_return true;
}

// Started by a timer, so the user may have signed out since. The user is checked at once and read
// again after the wait, because the sign-in can change during an await.
QCoro::Task<void> LogProvider::updateP2PandBehavLog(std::string appVersion, std::string area) {
  if (!platform::UserManager::getInstance().currentUser()) co_return;
  auto shortWait = core::sleepFor(std::chrono::milliseconds(300));
  co_await shortWait;
  const std::shared_ptr<platform::UserInfo> user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return;
  const std::string uid = std::to_string(user->id);
  platform::UserManager& users = platform::UserManager::getInstance();
  const int64_t deadline = users.getAppP2pLogUpdateTime(uid);
  KQLog::file("Log P2P localTime:" + std::to_string(deadline), log_provider::kTag);
  if (deadline != 0) {
    KQLog::file("Log P2P(app-localTime):" + std::to_string(log_provider::nowSeconds() - deadline), log_provider::kTag);
    // The same deadline rule as for object storage. After the deadline, or with an empty stored
    // token, control falls through to the call without a token, which asks the switch.
    if (log_provider::nowSeconds() - deadline < 1) {
      const std::string token = users.getAppP2pLogUpdateToken(uid);
      KQLog::file("Log P2P AppTamToken:" + std::string(token.empty() ? "empty" : "stored"), log_provider::kTag);
      if (!token.empty()) {
        auto upload = AppTamUpdateLog(*user, appVersion, area, token);
        co_await upload;
        co_return;
      }
    }
  }
  auto upload = AppTamUpdateLog(*user, appVersion, area);
  co_await upload;
}

// AppTamTokan selects where token and host come from, and its text is not used beyond that. With a
// value, both are read from the store; without one, the switch is asked and its answer stored for
// later runs.
QCoro::Task<void> LogProvider::AppTamUpdateLog(platform::UserInfo user, std::string appVersion, std::string area,
                                               std::optional<std::string> AppTamTokan) {
  const std::string uid = std::to_string(user.id);
  platform::UserManager& users = platform::UserManager::getInstance();
  std::string token;
  std::string host;
  if (!AppTamTokan) {
    auto request = cloud_api::AppWebApi::getInstance()->requestP2PLogFileStatus(user.id, user.authKey, area);
    const log_provider::Answer answer = co_await request;
    KQLog::file("Log P2P Token result:" + std::to_string(answer.statusCode) + " " + log_provider::bodyText(answer), log_provider::kTag);
    if (answer.statusCode != 200 || !log_provider::statusOn(answer.data)) co_return;
    token = config_json::textOf(answer.data, "token");
    host = config_json::textOf(answer.data, "host");
    // A failed write is only logged, since this upload already has its token and host in hand. A
    // later write in the chain is skipped once one has failed.
    if (!users.setAppP2pLogUpdateTime(uid, log_provider::deadlineOf(answer.data, "deadline")) ||
        !users.setAppP2pLogUpdateToken(uid, token) || !users.setAppP2pLogUpdateHost(uid, host))
      KQLog::file("Log P2P: the upload token was not stored", log_provider::kTag);
  } else {
    token = users.getAppP2pLogUpdateToken(uid);
    host = users.getAppP2pLogUpdateHost(uid);
  }
  // Covers a host read from the store as well as one just named by the switch.
  if (!isCloudLogHost(host, log_provider::cloudSettings())) {
    KQLog::file("Log P2P: the switch names a host that is not a cloud host: " + cloud_api::http::addressForLog(host),
                log_provider::kTag);
    co_return;
  }

  const std::filesystem::path& behaviour = services_.behaviourLog;
  const int64_t pageSize = log_provider::fileSize(behaviour);
  std::vector<LogArchive::Entry> entries;
  // A behaviour log of size 0 is added only on the stored-token path; with a fresh token it needs
  // content. A size of -1 keeps it out on both.
  if (pageSize > 0 || (AppTamTokan && pageSize >= 0)) entries.push_back({behaviour, "dos.log"});
  auto p2pTask = services_.p2pLogFile();
  const std::optional<std::filesystem::path> p2pFile = co_await p2pTask;
  // No path and an unreadable file both give -1, and an empty P2P log is left out as well.
  const int64_t p2pSize = p2pFile ? log_provider::fileSize(*p2pFile) : -1;
  if (p2pSize > 0) entries.push_back({*p2pFile, p2pFile->filename().string()});
  KQLog::file("Log P2P  p2pFileSize:" + std::to_string(p2pSize) + " p2pFileExist:" + (p2pSize >= 0 ? "true" : "false") +
                  "  hostTam:" + cloud_api::http::addressForLog(host) + " pageFileSize" + std::to_string(pageSize) +
                  " pageFileExist" + (pageSize >= 0 ? "true" : "false"),
              log_provider::kTag);
  // With nothing to send the run ends before the resets below, so neither log is touched.
  if (entries.empty()) co_return;

  {
    // The enclosing block ends the archive's life, so the zip and its folder are gone before the
    // logs are reset. LogArchive refuses a slash in the name, so an app version containing one
    // ends the run here.
    const auto archive = LogArchive::create(log_provider::msName() + "_" + uid + "_" + appVersion + ".zip", entries);
    if (!archive.value) {
      KQLog::file("Log P2P zip failed: " + archive.errorMessage, log_provider::kTag);
      co_return;
    }
    KQLog::file("Log P2P log and Do log URL:" + cloud_api::http::addressForLog(host) +
                    " path:" + (*archive.value)->path().string(),
                log_provider::kTag);
    auto upload = cloud_api::AppWebApi::getInstance()->uploadAppDoFile(host, token, (*archive.value)->path());
    const log_provider::Answer answer = co_await upload;
    KQLog::file("Log P2P log and Do log Upload statusCode:" + std::to_string(answer.statusCode) + " data:" +
                    log_provider::bodyText(answer),
                log_provider::kTag);
  }
  std::error_code ignored;
  // Runs that returned earlier do not get here and leave their logs for the next upload. The file
  // is removed first, and only then is the behaviour log started again on the same path.
  std::filesystem::remove(behaviour, ignored);
  services_.startBehaviourLog(behaviour);
  services_.p2pLogReset();
  KQLog::file("Log P2P p2pFileSize:" + std::to_string(p2pSize) + " fileResetNow", log_provider::kTag);
}

QCoro::Task<bool> LogProvider::isGooglePackage() {
  auto infoTask = appInfo();
  const platform::AppInfo info = co_await infoTask;
  co_return info.isGoogle.value_or("") == "1";
}

// Writes the event as one JSON line to the behaviour log, then sends it to the event logger if the
// edition has a product code. Nothing is recorded without a config provider that reports itself
// initialised.
QCoro::Task<void> LogProvider::eventTrackingLog(std::string vstime, std::string ceparam) {
  IConfigProvider* config = core::tryFind<IConfigProvider>();
  if (!config) co_return;
  auto init = config->init();
  co_await init;
  // An unset value and false both end the call here.
  if (config->isInit.value() != std::optional<bool>(true)) co_return;
  auto infoTask = appInfo();
  const platform::AppInfo info = co_await infoTask;
  const std::string pushMask = info.pushMask.value_or("");
  const std::optional<std::string> product = productCodeOf(pushMask);

  BurialInfo record;
  record.vstime = vstime;
  record.ceparam = ceparam;
  record.pid = product.value_or("");
  record.appver = info.version.value_or("");
  // A registered client provider has the last word on the version; the one from the app info is
  // only the fallback.
  if (auto* client = core::tryFind<IClientProvider>()) {
    auto version = client->getClientVersion();
    record.appver = co_await version;
  }
  record.channel = info.isGoogle.value_or("") == "1" ? "rivad" : "roDiz";
  record.lang = services_.languageCode();
  const std::shared_ptr<platform::UserInfo> user = platform::UserManager::getInstance().currentUser();
  record.uid = user ? std::to_string(user->id) : std::string();
  record.visid = user ? stores::ConfigManager::getInstance().getVisid(record.uid).value_or("") : std::string();
  record.area = stores::Preferences::instance().get(stores::keys::userSelectedCountryCode).value_or("");
  const std::vector<std::string> addresses = services_.ipv4Addresses();
  record.ipv4 = addresses.empty() ? std::string() : addresses.back();
  const nlohmann::ordered_json json = record.toJson();
  services_.writeBehaviourLine(json.dump());
  // An edition without a product code still gets its local line above; only the sending is left
  // out.
  if (!product) co_return;

  KQLog::file("Event Log Burial Info: action: show cevent: YunYingConfig pid:" + record.pid + " appver:" +
                  record.appver + " channel:" + record.channel + " lang:" + record.lang + " uid:" + record.uid +
                  " area:" + record.area + " vstime:" + record.vstime + " ceparam:" + record.ceparam,
              log_provider::kTag);
  platform::TrackedEvent event;
  event.appVersion = record.appver;
  event.area = record.area;
  event.params = record.ceparam;
  event.channel = record.channel;
  event.ip = record.ipv4;
  event.language = record.lang;
  event.productId = record.pid;
  event.userId = record.uid;
  event.visitId = record.visid;
  int64_t start = 0;
  // The end check is needed because from_chars stops quietly at the first non-digit. "1500" gives
  // 1500, while "15x", an empty text and a number too large for int64_t all give 0.
  const auto [end, error] = std::from_chars(vstime.data(), vstime.data() + vstime.size(), start);
  event.visitStartTime = error == std::errc() && end == vstime.data() + vstime.size() ? start : 0;
  event.visitEndTime = 0;
  const core::Result<bool> sent = services_.sendEvent(event);
  if (sent.ok()) KQLog::file("Event Log sent successfully!", log_provider::kTag);
  else KQLog::file("Error during event log: " + sent.errorMessage, log_provider::kTag);
}

}  // namespace model::services
