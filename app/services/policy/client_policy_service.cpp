/*
 * Steers the client by what its servers answer. The hooks that init installs stamp client headers
 * on requests to own hosts and hand the answers to handleResponseData, which checkStartupPolicy
 * also calls with the gateway's reply. A notice found there goes to showServerNotice, which drops
 * repeats by key and lets a single running loop show the queue. The dialog's primary button comes
 * back through runNoticeAction. Effects outside the service go through the functions in
 * ClientPolicyEnvironment, each tested for being set before it is called. A coroutine that touches
 * the service after a wait checks its guard first, because the service may be gone by then.
 */
#include "services/policy/client_policy_service.h"

#include <QDesktopServices>
#include <QLocale>
#include <QSysInfo>

#include "cloud_api/http/http_client.h"
#include "cloud_api/http/http_hooks.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/navigator.h"
#include "logging/kq_log.h"
#include "shell/brand/app_global.h"
#include "shell/startup/await_within.h"
#include "shell/startup/port_lock_manager.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/services/startup_services.h"
#include "stores/preferences.h"
#include "translations/app_translation_service.h"

namespace services {

namespace client_policy_service {

using cloud_api::http::HttpClient;
using cloud_api::http::HttpError;
using cloud_api::http::HttpResponse;
using cloud_api::http::RequestOptions;

constexpr const char* kStoreLink = "ms-windows-store://pdp/?ProductId=";

// The language chosen in the UI wins over the platform's. Language "zh" with country "CN" gives
// "zh_CN", the same shape QLocale::name() returns; without a country it is just "zh".
std::string localeNameOfProcess() {
  if (const auto locale = shell::AppTranslationService::currentLocale()) {
    std::string name = locale->language;
    if (!locale->country.empty()) name += "_" + locale->country;
    return name;
  }
  return QLocale::system().name().toStdString();
}

QCoro::Task<void> stopPageSharesOfProcess() {
  // Held in a local before the await for the reason given in showNoticeDialog: the arguments are
  // temporaries and must not sit inside the co_await expression.
  auto stop = shell::StartupServices::instance().pageShareSession->stopAllForLifecycle(
      "服务端账号操作前", shell::PageShareStopReason::logout);
  co_await std::move(stop);
}

QCoro::Task<void> closeExtensionWindowsOfProcess() {
  co_await shell::StartupServices::instance().liveExtension->closeAllExtensionWindows();
}

// A task that is already done, for a dialog button pressed after the service is gone: the
// presenter still gets something to await.
QCoro::Task<void> noAction() { co_return; }

}  // namespace client_policy_service

using namespace client_policy_service;

// The functions look up their source when they are called, so building the environment reads no
// preferences, package information or navigator yet.
ClientPolicyEnvironment ClientPolicyEnvironment::processDefaults() {
  ClientPolicyEnvironment environment;
  environment.settingsAtInit = [] { return cloud_api::CloudSettings::fromEnvironment(); };
  environment.storedRegion = [] { return stores::Preferences::instance().get(stores::keys::userIdRegion); };
  environment.installerStore = [] { return shell::AppGlobal::ensurePackageInfo().installerStore; };
  environment.packageBuildNumber = [] { return shell::AppGlobal::ensurePackageInfo().buildNumber; };
  environment.softwareVersion = [] { return shell::AppGlobal::softwareVersion(); };
  environment.localeName = localeNameOfProcess;
  environment.osVersion = [] { return QSysInfo::prettyProductName().toStdString(); };
  environment.openLink = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  environment.navigatorReady = [] {
    const core::Navigator* root = core::Navigator::root();
    // A root that exists but is hidden counts as not ready.
    return root && root->isVisible();
  };
  environment.stopPageShares = stopPageSharesOfProcess;
  environment.closeExtensionWindows = closeExtensionWindowsOfProcess;
  environment.currentRoute = [] {
    const core::Navigator* root = core::Navigator::root();
    // Without a root the route is empty, which differs from "/login", so a logout still calls
    // goToLogin; that in turn does nothing without a root.
    return root ? root->currentRoute() : QString();
  };
  environment.goToLogin = [] {
    if (core::Navigator* root = core::Navigator::root()) root->offAllNamed(QStringLiteral("/login"));
  };
  environment.exitApp = [] {
    // Has to come first: no step after endProcess can be counted on to run.
    shell::PortLockManager::cleanup();
    shell::endProcess(0);
  };
  return environment;
}

// The own hosts are built from environment_, not from the parameter, which has been moved from by
// then. This relies on environment_ being declared before ownHosts_ in the class.
ClientPolicyService::ClientPolicyService(ClientPolicyEnvironment environment)
    : environment_(std::move(environment)),
      ownHosts_{environment_.settings.ownHostDomains, environment_.settings.ownExactHosts} {}

ClientPolicyService::~ClientPolicyService() {
  // Zero means that init has installed no hooks.
  if (hooks_ != 0) cloud_api::http::removeHooks(hooks_);
}

QCoro::Task<void> ClientPolicyService::init() {
  // Settings come first: both the own hosts and the gateway address below derive from them.
  if (environment_.settingsAtInit) {
    environment_.settings = environment_.settingsAtInit();
    ownHosts_ = OwnHosts{environment_.settings.ownHostDomains, environment_.settings.ownExactHosts};
  }
  std::string region;
  // A failed read of the preferences must not stop init. The region then stays empty and ends as
  // "1", just like a missing or unknown code.
  try {
    if (environment_.storedRegion) region = environment_.storedRegion().value_or("");
  } catch (const std::exception& error) {
    KQLog::warn(std::string("读取区域失败: ") + error.what());
  }
  if (!cloud_api::isRegionCode(region)) region = "1";
  startupPolicyBaseUrl_ = environment_.settings.policyGatewayUrlOfRegion(region);
  // A region without a gateway address turns the start-up check off.
  startupPolicyEnabled_ = !startupPolicyBaseUrl_.empty();
  cachedPlatform_ = "windows";
  // Channel and locale are worked out once and kept, so a UI language changed later does not alter
  // the headers until init runs again.
  cachedChannel_ = resolveChannel(environment_.installerStore ? environment_.installerStore() : std::string());
  cachedLocale_ = resolveLocale(environment_.localeName ? environment_.localeName() : std::string());

  // A second init replaces the earlier hooks; otherwise each request would be stamped, and each
  // answer read, twice.
  if (hooks_ != 0) cloud_api::http::removeHooks(hooks_);
  auto self = core::guard(this);
  hooks_ = cloud_api::http::addHooks(
      {[self](RequestOptions& request) {
         if (self) self->applyClientHeadersToRequest(request);
       },
       [self](const HttpResponse& response) {
         // Bodies from other hosts are not read, so only the system's own servers can raise a
         // notice through the hooks.
         if (self && response.request && self->isOwnHost(response.request->uri()))
           (void)self->handleResponseData(response.data, response.statusCode);
       },
       [self](const HttpError& error) {
         if (!self || !error.request || !self->isOwnHost(error.request->uri())) return;
         // A failure without an answer, such as a lost connection, has no body to read.
         if (error.response)
           (void)self->handleResponseData(error.response->data, error.response->statusCode);
       }});
  co_return;
}

bool ClientPolicyService::isOwnHost(const std::string& url) const { return shouldAttachClientHeaders(url, ownHosts_); }

// Usable before init as well: platform and channel then fall back to "windows" and "official", and
// the locale is resolved on the spot. Version, build number and system version are fetched anew on
// each call.
ClientInfo ClientPolicyService::currentClientInfo() const {
  ClientInfo info;
  info.platform = cachedPlatform_.empty() ? "windows" : cachedPlatform_;
  info.channel = cachedChannel_.empty() ? "official" : cachedChannel_;
  info.versionName = environment_.softwareVersion ? environment_.softwareVersion() : std::string();
  // Needs versionName to be filled in already, since it is the second input.
  info.buildNumber = resolveBuildNumber(environment_.packageBuildNumber ? environment_.packageBuildNumber() : std::string(),
                                        info.versionName);
  info.locale = !cachedLocale_.empty()                ? cachedLocale_
                : environment_.localeName ? resolveLocale(environment_.localeName())
                                          : std::string();
  info.osVersion = environment_.osVersion ? environment_.osVersion() : std::string();
  return info;
}

void ClientPolicyService::applyClientHeadersToRequest(RequestOptions& request) const {
  // Other hosts get the request unchanged and learn nothing about the client.
  if (isOwnHost(request.uri())) applyClientHeaders(request.headers);
}

// True means the answer carried a notice, not that a dialog will appear: showServerNotice may
// still drop it as invalid or already seen.
bool ClientPolicyService::handleResponseData(const nlohmann::ordered_json& body, int statusCode) {
  ClientPolicyResponse response = ClientPolicyResponse::fromResponseData(body, statusCode);
  if (!response.notice) return false;
  core::launch(showServerNotice(std::move(*response.notice)), "server notice");
  return true;
}

QCoro::Task<void> ClientPolicyService::showServerNotice(ClientServerNotice notice) {
  if (!notice.isValid()) co_return;
  const std::string key = notice.key();
  // The key is recorded on arrival and stays recorded after the dialog closes. If five parallel
  // requests bring the same notice, the first is queued and the other four end here.
  if (!showingNoticeIds_.insert(key).second) co_return;
  pendingNotices_.push_back(std::move(notice));
  // The call that is already looping will take the new entry from the queue; a second loop would
  // put two dialogs up at once.
  if (noticeShowing_) co_return;
  noticeShowing_ = true;
  auto self = core::guard(this);
  try {
    // The guard is tested before the queue, because the service may have been destroyed while the
    // last dialog was open.
    while (self && !pendingNotices_.empty()) {
      ClientServerNotice next = std::move(pendingNotices_.front());
      pendingNotices_.pop_front();
      co_await waitForNavigatorReady();
      CORE_GUARD_OR_RETURN(self);
      // A dialog that throws is logged and its notice is not queued again; the loop goes on with
      // the next one.
      try {
        co_await showNoticeDialog(std::move(next));
      } catch (const std::exception& error) {
        KQLog::error(std::string("展示服务端消息失败: ") + error.what());
      }
    }
  } catch (...) {
    // Without this reset, later notices would be queued behind a loop that no longer runs.
    if (self) noticeShowing_ = false;
    throw;
  }
  if (self) noticeShowing_ = false;
}

// Waits at most 30 times 200 ms, about 6 seconds, and then returns all the same. The caller goes
// on to the presenter, whose result tells whether a window could show the notice.
QCoro::Task<void> ClientPolicyService::waitForNavigatorReady() {
  auto self = core::guard(this);
  for (int attempt = 0; attempt < kNavigatorTries; ++attempt) {
    if (environment_.navigatorReady && environment_.navigatorReady()) co_return;
    co_await core::sleepFor(kNavigatorRetry);
    CORE_GUARD_OR_RETURN(self);
  }
}

QCoro::Task<void> ClientPolicyService::showNoticeDialog(ClientServerNotice notice) {
  const auto warnNoWindow = [&notice] {
    KQLog::warn("server notice " + notice.noticeId + " cannot be shown: there is no window context");
  };
  if (!environment_.showNotice) {
    warnNoWindow();
    co_return;
  }
  // Depends on the order of the enumerators: openStore and those declared before it leave a notice
  // that cannot be dismissed on screen after the button is pressed. Keep this in mind when adding
  // an action type.
  const bool primaryCloses = notice.dismissible || notice.action.type > ClientNoticeActionType::openStore;
  auto self = core::guard(this);
  // Copied now because the notice is moved into the presenter below, while the button needs the
  // action later.
  const ClientNoticeAction action = notice.action;
  // Not a coroutine itself: the action's task keeps what it needs in its own frame,
  // however long the dialog keeps this function.
  std::function<QCoro::Task<void>()> onPrimary = [self, action]() {
    return self ? self->runNoticeAction(action) : noAction();
  };
  // Made before the await: GCC 12 destroys the temporaries of a co_await expression twice.
  auto dialog = environment_.showNotice(std::move(notice), primaryCloses, std::move(onPrimary));
  const bool shown = co_await std::move(dialog);
  if (!shown) warnNoWindow();
}

bool ClientPolicyService::openExternalUrl(const std::string& url) const {
  // Strict parsing rejects malformed text instead of repairing it.
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  // The scheme test keeps server text from starting other protocol handlers: file or mailto links
  // are refused. Store links do not pass here; runNoticeAction builds them itself.
  if (url.empty() || !parsed.isValid() || parsed.host().isEmpty() || (scheme != "https" && scheme != "http")) {
    KQLog::warn("服务端消息下发的 URL 无效: " + url);
    return false;
  }
  try {
    if (environment_.openLink && environment_.openLink(parsed)) return true;
    KQLog::warn("打开服务端消息 URL 失败: " + url);
  } catch (const std::exception& error) {
    KQLog::error(std::string("打开服务端消息 URL 异常: ") + error.what());
  }
  return false;
}

QCoro::Task<void> ClientPolicyService::runNoticeAction(ClientNoticeAction action) {
  auto self = core::guard(this);
  switch (action.type) {
    // Nothing to run for these two: retry does not repeat a request from here.
    case ClientNoticeActionType::none:
    case ClientNoticeActionType::retry:
      co_return;
    case ClientNoticeActionType::openUrl:
      (void)openExternalUrl(action.url);  // a refusal is logged
      co_return;
    case ClientNoticeActionType::openStore:
      // Without a store id, or when the Store link fails or throws, control falls through to the
      // web address below.
      if (!action.storeId.empty()) {
        // Encoding keeps the id a single query value: "a&b" becomes "a%26b" and cannot add a
        // parameter.
        const QUrl link(QString::fromLatin1(kStoreLink) +
                        QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(action.storeId))));
        try {
          if (environment_.openLink && environment_.openLink(link)) co_return;
          KQLog::warn("打开 Microsoft Store 失败，准备尝试 URL: ");
        } catch (const std::exception& error) {
          KQLog::warn(std::string("打开 Microsoft Store 失败，准备尝试 URL: ") + error.what());
        }
      }
      (void)openExternalUrl(action.url);  // a refusal is logged
      co_return;
    case ClientNoticeActionType::logout:
      co_await closeLiveExtensionWindowsBeforeAccountAction();
      CORE_GUARD_OR_RETURN(self);
      try {
        // Already on the login page, the route stack is left alone.
        if (!environment_.currentRoute || environment_.currentRoute() != QLatin1String("/login")) {
          if (environment_.goToLogin) environment_.goToLogin();
        }
      } catch (const std::exception& error) {
        KQLog::warn(std::string("服务端消息执行退出登录跳转失败: ") + error.what());
      }
      co_return;
    case ClientNoticeActionType::exitApp:
      co_await closeLiveExtensionWindowsBeforeAccountAction();
      // exitApp lives in the service's environment, so it can be called only while the service
      // still exists.
      CORE_GUARD_OR_RETURN(self);
      if (environment_.exitApp) environment_.exitApp();
      co_return;
  }
}

// Page shares stop first and are waited for without a limit. The extension windows get 8 seconds,
// and a failure or timeout there is only logged, so a stuck window cannot hold up the logout or
// exit.
QCoro::Task<void> ClientPolicyService::closeLiveExtensionWindowsBeforeAccountAction() {
  auto self = core::guard(this);
  if (environment_.stopPageShares) co_await environment_.stopPageShares();
  CORE_GUARD_OR_RETURN(self);
  if (!environment_.closeExtensionWindows) co_return;
  auto closing = shell::awaitWithin(environment_.closeExtensionWindows(), kExtensionWindowsLimit);
  const auto closed = co_await std::move(closing);
  if (!closed.ok()) KQLog::warn("账号状态变更前关闭直播扩展窗口失败: " + closed.error);
}

QCoro::Task<void> ClientPolicyService::checkStartupPolicy() {
  if (!startupPolicyEnabled_ || startupPolicyBaseUrl_.empty()) co_return;
  auto self = core::guard(this);
  try {
    cloud_api::http::ClientSettings settings = cloud_api::http::ClientSettings::withTimeouts(startupPolicyBaseUrl_, kCheckTimeout);
    // Accepts every real status, so a refusal such as 403 arrives as a normal result and its body
    // can still carry a notice.
    settings.validateStatus = [](int status) { return status >= 1; };
    HttpClient client(std::move(settings));
    RequestOptions options;
    // Set by hand because the request hook stamps own hosts only, and the gateway need not be
    // among them.
    applyClientHeaders(options.headers);
    cloud_api::http::Json body = cloud_api::http::Json::object();
    body["client"] = currentClientInfo().toMap();
    auto sent = client.post(kPolicyPath, std::move(body), std::move(options));
    const auto result = co_await std::move(sent);
    // If the gateway is also an own host, the response hook may have passed this answer on
    // already; the key test in showServerNotice then drops the repeat.
    CORE_GUARD_OR_RETURN(self);
    if (!result.ok()) {
      KQLog::warn("客户端启动策略检查失败: " + result.error().message);
      co_return;
    }
    (void)handleResponseData(result.response().data, result.response().statusCode);
  } catch (const std::exception& error) {
    // A failed check is logged and goes no further, so start-up continues without a policy.
    KQLog::warn(std::string("客户端启动策略检查失败: ") + error.what());
  }
}

}  // namespace services
