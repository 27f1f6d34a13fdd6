// The Store update flow of a packaged installation, over the runner's channels
// "app_store_update" and "app_store_update_events": the start-up gate and its marker
// file, the package-updating listener that ends the process for the installation, the
// resume of a pending update after the first frame, the update check from the settings
// page with its install confirmation, the 2-second queue polling, the hand-off to the
// Store's product page, and the home page's new-version badge. One per process (its
// flags are the process's); UI thread only. The dialogs, toasts and the exit
// preparation's resources come through the environment, so tests run the flow over
// the runner's real channel code without a window.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/rx.h"
#include "engine/event_stream.h"
#include "platform/channel_call.h"
#include "services/store/store_update_records.h"
#include "shell/startup/services/store_update_service.h"

namespace services {

using store_update::StorePackageIdentityResult;
using store_update::StoreUpdateCheckResult;
using store_update::StoreUpdateInstallResult;
using store_update::StoreUpdateQueueResult;

// What the completion watcher would be started with (no launcher on this system).
struct StoreUpdateWatcherInputs {
  QString markerPath;
  std::string oldVersion;
  std::string familyName;
  QString title, message, timeoutTitle, timeoutMessage;
};

struct StoreUpdateEnvironment {
  using Call = std::function<QCoro::Task<platform::ChannelReply>(std::string method, std::chrono::milliseconds deadline)>;
  Call call;
  // Listens to "app_store_update_events"; the stream stops when dropped.
  std::function<std::unique_ptr<engine::EventStream>(engine::EventStream::OnEvent, engine::EventStream::OnError)> listen;
  std::function<QString()> markerPath;  // ".store_update_in_progress" in the app-data folder
  std::function<std::string()> versionText;  // version "+" build number
  // Whether the system opens the Store's own "ms-windows-store:" links. Elsewhere an
  // opener's answer says only that some handler started, never that the Store opened,
  // so the web page is the path.
#ifdef Q_OS_WIN
  bool storeLinksOpen = true;
#else
  bool storeLinksOpen = false;
#endif
  // The address the identifier is appended to when the Store link does not open.
  std::string storeWebPagePrefix = "https://apps.store.invalid/detail/";
  std::function<bool(const QString& url)> openUrl;
  std::function<void(const QString& message)> showInfo;
  std::function<void(const QString& message)> showError;
  std::function<void(const QString& status)> showStatus;
  std::function<void()> dismissStatus;
  // The install confirmation; none without a window context (counts as yes).
  std::function<QCoro::Task<bool>(QString title, QString text, QString cancel, QString confirm)> askInstall;
  // Opens the progress dialog over the service's progress values (false: no window);
  // closes the top-most dialog.
  std::function<bool()> openProgressDialog;
  std::function<void()> closeProgressDialog;
  // A desktop notification with at most one action opening `storeLink` (blank: none).
  std::function<void(const QString& title, const QString& message, const QString& actionText, const QString& storeLink)>
      notify;
  // The completion watcher's launcher; absent where there is none.
  std::function<void(const StoreUpdateWatcherInputs&)> launchWatcher;
  // The exit preparation's releases, in order: file-player bridge, single-instance port,
  // settings box, the main window's cached pages; then the window destroyed.
  std::function<QCoro::Task<void>()> stopFilePlayerBridge;
  std::function<void()> releasePortLock;
  std::function<void()> closeSettingsBox;
  std::function<void()> disposePages;
  std::function<void()> destroyWindow;
  // The blocked start's box, awaited before the process ends.
  std::function<QCoro::Task<void>(QString title, QString message)> showBlockedMessage;

  static StoreUpdateEnvironment processDefaults();
};

class StoreUpdateService final : public QObject, public shell::IStoreUpdateService {
 public:
  static constexpr const char* kChannel = "app_store_update";
  static constexpr const char* kEventChannel = "app_store_update_events";
  static constexpr const char* kMarkerName = ".store_update_in_progress";
  static constexpr const char* kStoreLinkPrefix = "ms-windows-store://pdp/?ProductId=";
  static constexpr std::chrono::minutes kMarkerMaxAge{20};
  static constexpr std::chrono::seconds kPollInterval{2};
  static constexpr std::chrono::seconds kQueueStartTimeout{45};
  static constexpr std::chrono::seconds kCheckTimeout{20};
  static constexpr std::chrono::seconds kIdentityTimeout{3};
  static constexpr std::chrono::minutes kNotificationInterval{5};
  static constexpr std::chrono::milliseconds kExitDelay{300};

  explicit StoreUpdateService(StoreUpdateEnvironment environment);

  StoreUpdateEnvironment& environment() { return environment_; }

  // Start-up and windows.
  QCoro::Task<bool> shouldBlockStartupForPendingUpdate() override;
  QCoro::Task<void> showUpdatingAndExit() override;
  void startPackageUpdateListener() override;
  QCoro::Task<void> resumePendingUpdateProgressIfNeeded() override;
  QCoro::Task<void> prepareForStoreUpdateAndExit(std::string reason);

  // Settings page and home page.
  QCoro::Task<void> checkAndInstallFromSettings(std::string storeId);
  QCoro::Task<bool> checkNewVersionAvailableForBadge(std::string storeId);
  static bool supportsBackgroundUpdateBadge(const std::string& storeId);
  void clearAppUpdateBadge() { appUpdateBadgeVisible_.set(false); }
  core::Rx<bool>& appUpdateBadgeVisible() { return appUpdateBadgeVisible_; }
  void openStoreProductPage(const std::string& storeId);

  // The runner's calls (a missing channel or an error reply raises).
  QCoro::Task<bool> isPackaged();
  QCoro::Task<StorePackageIdentityResult> getCurrentPackageIdentity(std::chrono::milliseconds deadline);
  QCoro::Task<StoreUpdateQueueResult> getCurrentPackageStoreQueue();
  QCoro::Task<StoreUpdateCheckResult> checkForUpdates(std::chrono::milliseconds deadline);
  QCoro::Task<StoreUpdateInstallResult> requestDownloadAndInstallUpdates();

  void clearUpdatingMarker();

  // The progress display (the dialog binds to these).
  core::Rx<double>& progressValue() { return progressValue_; }
  core::Rx<QString>& progressMessage() { return progressMessage_; }
  core::Rx<bool>& progressClosing() { return progressClosing_; }
  void progressDialogClosed() { progressDialogVisible_ = false; }
  bool updateFlowInProgress() const { return updateFlowInProgress_; }
  bool shutdownInProgress() const { return shutdownInProgress_; }

 private:
  QCoro::Task<platform::ChannelReply> callRunner(std::string method, std::chrono::milliseconds deadline);
  template <typename Record>
  QCoro::Task<Record> callForRecord(std::string method, std::chrono::milliseconds deadline);
  bool hasUpdatingMarker() const;
  std::optional<std::chrono::milliseconds> updatingMarkerAge() const;
  void writeUpdatingMarker();
  QCoro::Task<std::optional<StoreUpdateQueueResult>> pendingMarkerQueueResult();
  QCoro::Task<bool> isStoreUpdateFlowActive();
  bool queueStartTimedOut() const;

  void setUpdateProgress(bool closing, const QString& message, std::optional<double> progress);
  void showUpdateProgressDialog();
  void beginUpdateProgressUi(const QString& message);
  QCoro::Task<void> resumeUpdateProgressUi();
  QCoro::Task<void> abortUpdateProgressUi();
  QCoro::Task<void> showStoreUpdateNotification(std::string key, QString message, std::string storeId, QString title);
  QCoro::Task<void> prepareExternalUpdateWatcher();
  QCoro::Task<void> startExternalUpdateWatcher();

  void startUpdateProgressPolling();
  QCoro::Task<void> refreshUpdateProgress();
  QCoro::Task<void> handoffUpdateToStore(StoreUpdateQueueResult result, std::string reason);
  void onPackageUpdating(const engine::EncodableValue& event);
  QString storeLink(const std::string& storeId) const;

  StoreUpdateEnvironment environment_;
  bool updateFlowInProgress_ = false;
  bool shutdownInProgress_ = false;
  bool progressPolling_ = false;
  bool progressDialogVisible_ = false;
  bool updateWatcherStarted_ = false;
  core::TimerHandle progressTimer_;
  std::optional<std::chrono::milliseconds> updateSubmittedAt_;  // monotonic
  std::string activeStoreId_;
  std::unique_ptr<engine::EventStream> packageUpdateSubscription_;
  std::map<std::string, std::chrono::milliseconds> storeNotificationTimes_;  // monotonic
  core::Rx<bool> appUpdateBadgeVisible_{false};
  core::Rx<double> progressValue_{-1};
  core::Rx<QString> progressMessage_{QString()};
  core::Rx<bool> progressClosing_{false};
};

}  // namespace services
