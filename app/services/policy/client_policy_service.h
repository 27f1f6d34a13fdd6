// How the system's servers steer the desktop client (main window only): every request
// to one of the system's own hosts carries six client headers, every answer from those
// hosts (accepted or not) is read for a server notice, and once at start-up a policy
// check goes to the regional policy gateway. Each notice shows once per run, in a
// dialog whose button may open a web page or the Store, return to the login page, or
// end the process. Notices queue: one dialog at a time, in the order they came.
//
// One instance, in the start-up's `clientPolicy` slot; `init` installs its HTTP hooks,
// which the destructor removes. Requests before `init` carry no headers. UI thread
// only.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "cloud_api/app_web_api/cloud_settings.h"
#include "cloud_api/http/http_types.h"
#include "services/policy/client_headers.h"
#include "services/policy/client_notice.h"
#include "shell/startup/services/client_policy_service.h"

namespace services {

// Shows a notice's dialog and completes when it closes; false when no window can show
// it. The dialog runs `onPrimary` for its primary button, and closes first when
// `primaryCloses`; the secondary button (shown for a dismissible notice with a text)
// only closes. All texts are shown as plain text.
using ServerNoticePresenter = std::function<QCoro::Task<bool>(ClientServerNotice notice, bool primaryCloses,
                                                              std::function<QCoro::Task<void>()> onPrimary)>;

struct ClientPolicyEnvironment {
  cloud_api::CloudSettings settings;
  // When set, `init` takes the settings from it (the process's are known only once the
  // start-up has read the configuration file, after the service was made).
  std::function<cloud_api::CloudSettings()> settingsAtInit;
  std::function<std::optional<std::string>()> storedRegion;  // "userid_region"
  std::function<std::string()> installerStore;
  std::function<std::string()> packageBuildNumber;
  std::function<std::string()> softwareVersion;
  std::function<std::string()> localeName;  // the UI's locale, else the platform's
  std::function<std::string()> osVersion;
  // Opens a web page or a protocol link in the user's default handler.
  std::function<bool(const QUrl& url)> openLink;
  std::function<bool()> navigatorReady;
  ServerNoticePresenter showNotice;
  // Before a server-driven sign-out or exit.
  std::function<QCoro::Task<void>()> stopPageShares;
  std::function<QCoro::Task<void>()> closeExtensionWindows;
  std::function<QString()> currentRoute;
  std::function<void()> goToLogin;  // the whole route stack replaced by "/login"
  std::function<void()> exitApp;    // the lock port released, the process ended with 0

  // The process's: the configuration file's settings (read at `init`), the preferences, the package
  // information, xdg-open, the root navigator, the start-up's page-share and
  // extension-window slots, PortLockManager::cleanup and shell::endProcess(0). No
  // presenter: the pages install theirs.
  static ClientPolicyEnvironment processDefaults();
};

class ClientPolicyService final : public QObject, public shell::IClientPolicyService {
  Q_OBJECT
 public:
  static constexpr const char* kPolicyPath = "/api/client/v1/policy/check";
  static constexpr std::chrono::milliseconds kCheckTimeout{8000};
  static constexpr int kNavigatorTries = 30;
  static constexpr std::chrono::milliseconds kNavigatorRetry{200};
  static constexpr std::chrono::milliseconds kExtensionWindowsLimit{8000};

  explicit ClientPolicyService(ClientPolicyEnvironment environment);
  ~ClientPolicyService() override;

  QCoro::Task<void> init() override;
  QCoro::Task<void> checkStartupPolicy() override;

  void setNoticePresenter(ServerNoticePresenter presenter) { environment_.showNotice = std::move(presenter); }

  ClientInfo currentClientInfo() const;
  void applyClientHeaders(nlohmann::ordered_json& headers) const { currentClientInfo().applyClientHeaders(headers); }
  void applyClientHeadersToRequest(cloud_api::http::RequestOptions& request) const;
  // Starts showing the answer's notice (not awaited): true when it carries one.
  bool handleResponseData(const nlohmann::ordered_json& body, int statusCode);
  QCoro::Task<void> showServerNotice(ClientServerNotice notice);

  bool isOwnHost(const std::string& url) const;
  // Opens a web link (http or https with a host) through the opener; anything else is
  // refused and logged. True when the opener took it.
  [[nodiscard]] bool openExternalUrl(const std::string& url) const;
  const std::string& startupPolicyBaseUrl() const { return startupPolicyBaseUrl_; }
  bool noticeShowing() const { return noticeShowing_; }

 private:
  QCoro::Task<void> waitForNavigatorReady();
  QCoro::Task<void> showNoticeDialog(ClientServerNotice notice);
  QCoro::Task<void> runNoticeAction(ClientNoticeAction action);
  QCoro::Task<void> closeLiveExtensionWindowsBeforeAccountAction();

  ClientPolicyEnvironment environment_;
  OwnHosts ownHosts_;
  int hooks_ = 0;
  std::string startupPolicyBaseUrl_;
  bool startupPolicyEnabled_ = false;
  std::string cachedPlatform_;
  std::string cachedChannel_;
  std::string cachedLocale_;
  std::deque<ClientServerNotice> pendingNotices_;
  std::set<std::string> showingNoticeIds_;
  bool noticeShowing_ = false;
};

}  // namespace services
