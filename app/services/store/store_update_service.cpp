/*
 * Carries an app update through the Microsoft Store: checks for it, requests it, shows its
 * progress and ends the process so that it can be installed. Replies from the runner arrive
 * through callRunner, which throws on failure, and are polled by refreshUpdateProgress, which then
 * exits, hands over to the Store page or updates the display. A marker file carries a pending
 * update across restarts, for the start-up gate and the resume. The flags for flow, shutdown,
 * polling and watcher are set before an await, so that overlapping calls see them. System access
 * goes through the environment's hooks, tested before use.
 */
#include "services/store/store_update_service.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QWindow>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "engine/encodable_value.h"
#include "logging/kq_log.h"
#include "platform/platform_messenger.h"
#include "shell/brand/app_global.h"
#include "shell/startup/app_pages.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/cross_platform_paths.h"
#include "shell/startup/port_lock_manager.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/services/startup_services.h"
#include "shell/startup/system_dialog.h"
#include "translations/tr.h"

namespace services {
namespace {

using engine::EncodableValue;
using shell::trKey;
using std::chrono::milliseconds;

// Table keys, translated by trKey where they are shown. kSubmitted and kPaused repeat keys that
// queueProgressMessage returns, so a changed wording has to be changed in both places and in the
// translation table.
constexpr const char* kTitle = shell::trNoop("版本更新");
constexpr const char* kPreparing = shell::trNoop("正在准备应用更新...");
constexpr const char* kSubmitted = shell::trNoop("已提交更新，请等待应用自动关闭并安装");
constexpr const char* kClosing = shell::trNoop("应用即将关闭并安装更新...");
constexpr const char* kPaused = shell::trNoop("应用更新已暂停，请在 Microsoft Store 中继续更新");
constexpr const char* kFailed = shell::trNoop("应用更新失败，请在 Microsoft Store 中重试");
constexpr const char* kLatest = shell::trNoop("当前已是最新版本");
constexpr const char* kOpenStoreFailed = shell::trNoop("打开应用商店失败");

// A runner call that did not answer as a success: a missing channel is told apart.
struct ChannelFailure : std::runtime_error {
  // what() becomes the code, followed by a space and the message if there is one. `timedOut` is
  // read from the code and `missing` from the kind of reply, so handlers need not parse the text.
  ChannelFailure(const platform::ChannelReply& reply)
      : std::runtime_error(reply.code + (reply.message.empty() ? "" : " " + reply.message)),
        missing(reply.kind == platform::ChannelReply::Kind::NotImplemented),
        timedOut(reply.code == platform::kChannelTimeoutCode) {}
  bool missing;
  bool timedOut;
};

// Encodes reserved characters as well, so an id cannot add a path or query part to the link it is
// appended to: "a b&c" becomes "a%20b%26c".
QString percentEncoded(const std::string& text) {
  return QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(text)));
}

bool isBlank(const std::string& text) { return QString::fromStdString(text).trimmed().isEmpty(); }

// A short form of an event for the log. Only the top level is written out: strings and doubles
// with their value, other entries as "…", keys that are no strings as "?". A value that is no map
// gives just "event".
std::string describe(const EncodableValue& value) {
  if (const auto* map = std::get_if<engine::EncodableMap>(&value)) {
    std::string text = "{";
    for (const auto& [key, entry] : *map) {
      // The text already holds the opening brace, so a size above 1 means that an entry precedes
      // this one.
      if (text.size() > 1) text += ", ";
      const auto* k = std::get_if<std::string>(&key);
      text += (k ? *k : "?") + ": ";
      if (const auto* s = std::get_if<std::string>(&entry)) text += *s;
      else if (const auto* d = std::get_if<double>(&entry)) text += QString::number(*d).toStdString();
      else text += "…";
    }
    return text + "}";
  }
  return "event";
}

}  // namespace

// Binds the hooks to the real process. The install question, progress dialog, notification and
// watcher hooks, as well as the Store link settings, are not set here.
StoreUpdateEnvironment StoreUpdateEnvironment::processDefaults() {
  StoreUpdateEnvironment environment;
  environment.call = [](std::string method, milliseconds deadline) {
    return platform::invokeChannel(platform::platformMessenger(), StoreUpdateService::kChannel, std::move(method),
                                   nullptr, deadline);
  };
  environment.listen = [](engine::EventStream::OnEvent onEvent, engine::EventStream::OnError onError) {
    auto stream = std::make_unique<engine::EventStream>(platform::platformMessenger(), StoreUpdateService::kEventChannel);
    stream->Listen(EncodableValue(), std::move(onEvent), std::move(onError));
    return stream;
  };
  // Without an application-data folder the path is empty, which the marker methods treat as having
  // no marker.
  environment.markerPath = [] {
    const QString folder = shell::CrossPlatformPaths::getAppDataPath();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(StoreUpdateService::kMarkerName);
  };
  environment.versionText = [] {
    const auto& info = shell::AppGlobal::ensurePackageInfo();
    // Gives, for example, "1.2.3+45" for version 1.2.3 with build number 45.
    return info.version + "+" + info.buildNumber;
  };
  environment.openUrl = [](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); };
  environment.showInfo = [](const QString& message) { core::LoadingIndicator::showInfo(message); };
  environment.showError = [](const QString& message) { core::LoadingIndicator::showError(message); };
  environment.showStatus = [](const QString& status) { core::LoadingIndicator::showStatus(status); };
  environment.dismissStatus = [] { core::LoadingIndicator::dismiss(); };
  environment.showBlockedMessage = [](QString title, QString message) {
    return shell::SystemDialog::showMessage(title, message);
  };
  environment.stopFilePlayerBridge = [] { return shell::StartupServices::instance().filePlayerBridge->stopServer(); };
  environment.releasePortLock = [] { shell::PortLockManager::cleanup(); };
  environment.closeSettingsBox = [] { shell::AppStores::close(); };
  environment.disposePages = [] { shell::AppPages::disposePages(); };
  environment.destroyWindow = [] {
    // destroy() releases the native window but leaves the QWindow object alive, so pointers to it
    // stay valid. topLevelWindows() returns a list of its own, which the loop can walk while
    // windows go.
    for (QWindow* window : QGuiApplication::topLevelWindows()) window->destroy();
  };
  return environment;
}

StoreUpdateService::StoreUpdateService(StoreUpdateEnvironment environment)
    : environment_(std::move(environment)), progressMessage_(trKey(kPreparing)) {}

// --- runner calls -----------------------------------------------------------------

QCoro::Task<platform::ChannelReply> StoreUpdateService::callRunner(std::string method, milliseconds deadline) {
  // An unset hook is reported by the same exception as a failed call, so callers need no separate
  // case for it.
  if (!environment_.call) {
    platform::ChannelReply missing;
    throw ChannelFailure(missing);
  }
  // Calls are made before their await: GCC 12 destroys the temporaries of a co_await
  // expression twice.
  auto call = environment_.call(std::move(method), deadline);
  platform::ChannelReply reply = co_await std::move(call);
  // Whoever gets a reply from here can read its value without testing for success first.
  if (!reply.ok()) throw ChannelFailure(reply);
  co_return reply;
}

QCoro::Task<bool> StoreUpdateService::isPackaged() {
  auto call = callRunner("isPackaged", platform::kChannelDeadline);
  const auto reply = co_await std::move(call);
  // An answer that is no bool counts as not packaged; a failed call throws instead of answering
  // false.
  const bool* answer = reply.value.GetIf<bool>();
  co_return answer && *answer;
}

template <typename Record>
QCoro::Task<Record> StoreUpdateService::callForRecord(std::string method, milliseconds deadline) {
  // A successful reply of an unexpected shape does not throw: fromMap fills in defaults, so
  // `supported` is false and callers take their unsupported branch.
  auto call = callRunner(std::move(method), deadline);
  const auto reply = co_await std::move(call);
  co_return Record::fromMap(reply.value);
}

QCoro::Task<StorePackageIdentityResult> StoreUpdateService::getCurrentPackageIdentity(milliseconds deadline) {
  return callForRecord<StorePackageIdentityResult>("getCurrentPackageIdentity", deadline);
}

QCoro::Task<StoreUpdateQueueResult> StoreUpdateService::getCurrentPackageStoreQueue() {
  return callForRecord<StoreUpdateQueueResult>("getCurrentPackageStoreQueue", platform::kChannelDeadline);
}

QCoro::Task<StoreUpdateCheckResult> StoreUpdateService::checkForUpdates(milliseconds deadline) {
  return callForRecord<StoreUpdateCheckResult>("checkForUpdates", deadline);
}

QCoro::Task<StoreUpdateInstallResult> StoreUpdateService::requestDownloadAndInstallUpdates() {
  return callForRecord<StoreUpdateInstallResult>("requestDownloadAndInstallUpdates", platform::kChannelDeadline);
}

// --- marker -----------------------------------------------------------------------

bool StoreUpdateService::hasUpdatingMarker() const {
  // A folder of the marker's name does not count as a marker.
  const QString path = environment_.markerPath ? environment_.markerPath() : QString();
  return !path.isEmpty() && QFileInfo(path).isFile();
}

// Measured from the file's modification time, so each rewrite of the marker starts the age again.
// None means no marker or no readable time; callers then treat the marker as not expired. If the
// clock was set back, the age is negative and counts as young.
std::optional<milliseconds> StoreUpdateService::updatingMarkerAge() const {
  const QString path = environment_.markerPath ? environment_.markerPath() : QString();
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isFile()) return std::nullopt;
  const QDateTime modified = info.lastModified();
  if (!modified.isValid()) return std::nullopt;
  return milliseconds(modified.msecsTo(core::Clock::instance().now()));
}

void StoreUpdateService::writeUpdatingMarker() {
  const QString path = environment_.markerPath ? environment_.markerPath() : QString();
  if (path.isEmpty()) {
    KQLog::error("写入应用商店更新标记失败: no application-data folder");
    return;
  }
  // The result is not needed: without the folder, the open below fails and is logged.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  const std::string version = environment_.versionText ? environment_.versionText() : std::string();
  // Two lines, the app version and the local time: "1.2.3+45", then for example
  // "2024-05-01T10:00:00.000".
  const QByteArray content = QByteArray::fromStdString(version) + "\n" +
                             core::Clock::instance().now().toString(Qt::ISODateWithMs).toUtf8() + "\n";
  // The explicit flush brings out write errors while they can still be logged; closing the file in
  // the destructor would report nothing. The tests stop at the first failure, so errorString()
  // belongs to that step.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size() || !file.flush())
    KQLog::error("写入应用商店更新标记失败: " + file.errorString().toStdString());
}

void StoreUpdateService::clearUpdatingMarker() {
  const QString path = environment_.markerPath ? environment_.markerPath() : QString();
  // A marker that is already gone is a normal case and is not logged, so clearing twice does no
  // harm.
  if (path.isEmpty() || !QFileInfo::exists(path)) return;
  QFile file(path);
  if (!file.remove()) KQLog::error("清理应用商店更新标记失败: " + file.errorString().toStdString());
}

// --- start-up gate, blocked start, listener ---------------------------------------

QCoro::Task<bool> StoreUpdateService::shouldBlockStartupForPendingUpdate() {
  // Without a marker the start goes on and the runner is not asked. With one, a blocking install
  // is the single case that stops the start; a failed query lets it through, so a broken channel
  // cannot lock the user out.
  if (!hasUpdatingMarker()) co_return false;
  const auto age = updatingMarkerAge();
  // An old marker is dropped before any query. For example, one left by an update that never ended
  // would otherwise cost a runner call at each start.
  if (age && *age > kMarkerMaxAge) {
    clearUpdatingMarker();
    co_return false;
  }
  try {
    auto packaged = isPackaged();
    if (!co_await std::move(packaged)) {
      clearUpdatingMarker();
      co_return false;
    }
    auto query = getCurrentPackageStoreQueue();
    const StoreUpdateQueueResult queue = co_await std::move(query);
    if (!queue.supported) {
      clearUpdatingMarker();
      co_return false;
    }
    // Tested before the terminal and paused states, so a reply that shows both an error and a
    // blocking install still blocks the start.
    if (queue.blockingInstall) {
      KQLog::warn("应用商店更新队列仍在处理当前包: " + queue.state + "/" + queue.extendedState);
      co_return true;
    }
    if (store_update::isStoreUpdateTerminal(queue) || store_update::shouldHandoffPausedUpdate(queue)) {
      clearUpdatingMarker();
      co_return false;
    }
    if (queue.updating) co_return false;  // the marker stays for the resume
    // The queue is neither blocking, ended, paused nor updating, so nothing is left to resume.
    clearUpdatingMarker();
    co_return false;
  } catch (const ChannelFailure& failure) {
    if (!failure.missing) KQLog::error(std::string("查询应用商店更新队列失败: ") + failure.what());
  } catch (const std::exception& error) {
    KQLog::error(std::string("查询应用商店更新队列失败: ") + error.what());
  }
  // Reached after a failed query only. Without the marker, the next start does not repeat it.
  clearUpdatingMarker();
  co_return false;
}

QCoro::Task<void> StoreUpdateService::showUpdatingAndExit() {
  // The box belongs to this process: it is awaited before the process ends.
  if (environment_.showBlockedMessage) {
    auto shown = environment_.showBlockedMessage(shell::SystemDialog::trBeforeApp("应用提示"),
                                                 shell::SystemDialog::trBeforeApp("应用正在安装更新，请稍后再打开。"));
    co_await std::move(shown);
  }
  shell::endProcess(0);
}

void StoreUpdateService::startPackageUpdateListener() {
  // A held subscription makes a second call do nothing.
  if (packageUpdateSubscription_ || !environment_.listen) return;
  // The callbacks can outlive the service; the QPointer turns null when it is destroyed, and they
  // then do nothing.
  QPointer<StoreUpdateService> self(this);
  // Subscribed before the runner is told to start listening, so an event sent right after the
  // start finds its receiver.
  packageUpdateSubscription_ = environment_.listen(
      [self](const EncodableValue& event) {
        if (self) self->onPackageUpdating(event);
      },
      [](const engine::MethodError& error) {
        KQLog::error("监听应用商店包更新事件失败: " + error.code + " " + error.message);
      });
  // The lambda captures nothing and takes the pointer as a parameter: parameters are copied into
  // the coroutine's frame, whereas captures would die with the temporary lambda at the end of this
  // statement while the coroutine may still be suspended.
  core::launch(
      [](QPointer<StoreUpdateService> service) -> QCoro::Task<void> {
        try {
          if (!service) co_return;
          auto call = service->callRunner("startPackageUpdateListener", platform::kChannelDeadline);
          (void)co_await std::move(call);
        } catch (const std::exception& error) {
          KQLog::error(std::string("启动应用商店包更新监听失败: ") + error.what());
        }
      }(self),
      "startPackageUpdateListener");
}

void StoreUpdateService::onPackageUpdating(const EncodableValue& event) {
  KQLog::warn("收到应用商店包更新事件，准备退出: " + describe(event));
  // Set first, so that a check from the settings page started meanwhile only shows the dialog. The
  // event can arrive without a flow begun in this process, for example when the Store updates the
  // package by itself.
  updateFlowInProgress_ = true;
  setUpdateProgress(true, trKey(kClosing), store_update::readEventProgress(event));
  showUpdateProgressDialog();
  core::launch(prepareForStoreUpdateAndExit("PackageCatalog.PackageUpdating"), "prepareForStoreUpdateAndExit");
}

// --- exit preparation ---------------------------------------------------------------

QCoro::Task<void> StoreUpdateService::prepareForStoreUpdateAndExit(std::string reason) {
  // The package event, the poll and an accepted request can all lead here. The flag is set before
  // the first await, so the second caller returns at once; no method here clears it again.
  if (shutdownInProgress_) co_return;
  shutdownInProgress_ = true;
  updateFlowInProgress_ = true;
  setUpdateProgress(true, trKey(kClosing), std::nullopt);
  showUpdateProgressDialog();
  // No further tick may query the queue or change the display while the process is shutting down.
  progressTimer_.cancel();
  KQLog::warn("准备退出以安装应用商店更新: " + reason);
  // Awaited, unlike most notifications here, because the process ends below and a notification
  // still waiting for the package identity would be lost.
  auto notified = showStoreUpdateNotification("store_update_installing", trKey(kClosing), activeStoreId_, trKey(kTitle));
  co_await std::move(notified);
  // Renews the marker and starts the watcher, if none was started yet, while the runner can still
  // be asked for the package identity.
  auto watcher = prepareExternalUpdateWatcher();
  co_await std::move(watcher);
  if (environment_.showStatus) environment_.showStatus(trKey(kClosing));

  // Runs one release and logs what it throws, so that a failure does not keep the later steps and
  // the exit from happening. An unset hook is skipped.
  auto step = [](const char* label, const std::function<void()>& release) {
    try {
      if (release) release();
    } catch (const std::exception& error) {
      KQLog::error(std::string(label) + ": " + error.what());
    }
  };
  // Not passed to `step`, which takes plain functions: this hook returns a task that has to be
  // awaited.
  try {
    if (environment_.stopFilePlayerBridge) {
      auto stopped = environment_.stopFilePlayerBridge();
      co_await std::move(stopped);
    }
  } catch (const std::exception& error) {
    KQLog::error(std::string("关闭文件播放器监听失败: ") + error.what());
  }
  // The order matters: pages are disposed after the settings box is closed, and the windows go
  // last, when the pages that may use them are gone.
  step("释放单实例端口锁失败", environment_.releasePortLock);
  step("关闭设置存储失败: settingsBox", environment_.closeSettingsBox);
  step("释放页面资源失败", environment_.disposePages);
  step("销毁窗口失败", environment_.destroyWindow);
  co_await core::sleepFor(kExitDelay);
  shell::endProcess(0);
}

// --- resume -------------------------------------------------------------------------

QCoro::Task<std::optional<StoreUpdateQueueResult>> StoreUpdateService::pendingMarkerQueueResult() {
  // Similar to the start-up gate, but gives back the queue when there is something to show or hand
  // over. In the other cases the marker is cleared and the result is none.
  const auto age = updatingMarkerAge();
  if (age && *age > kMarkerMaxAge) {
    clearUpdatingMarker();
    co_return std::nullopt;
  }
  try {
    auto packaged = isPackaged();
    if (co_await std::move(packaged)) {
      auto query = getCurrentPackageStoreQueue();
      const StoreUpdateQueueResult queue = co_await std::move(query);
      // A paused update passes only if it also reports `updating` or `blockingInstall`. Paused
      // with both false gives none and clears the marker.
      if (queue.supported &&
          (queue.updating || queue.blockingInstall || store_update::isStoreUpdateTerminal(queue)))
        co_return queue;
    }
  } catch (const ChannelFailure& failure) {
    if (!failure.missing) KQLog::error(std::string("恢复应用商店更新队列失败: ") + failure.what());
  } catch (const std::exception& error) {
    KQLog::error(std::string("恢复应用商店更新队列失败: ") + error.what());
  }
  clearUpdatingMarker();
  co_return std::nullopt;
}

QCoro::Task<void> StoreUpdateService::resumePendingUpdateProgressIfNeeded() {
  if (shutdownInProgress_ || !hasUpdatingMarker()) co_return;
  auto pending = pendingMarkerQueueResult();
  const auto queue = co_await std::move(pending);
  if (!queue) co_return;
  // Tested before `updating`, because a reply can be both: an update with updating = true and
  // state "Paused" goes to the Store page instead of being shown as running.
  if (store_update::isStoreUpdateTerminal(*queue) || store_update::shouldHandoffPausedUpdate(*queue)) {
    auto handoff = handoffUpdateToStore(*queue, "ResumePendingNonBlockingState");
    co_await std::move(handoff);
  } else if (queue->supported && (queue->updating || queue->blockingInstall)) {
    auto resumed = resumeUpdateProgressUi();
    co_await std::move(resumed);
  }
}

// --- settings check -----------------------------------------------------------------

QCoro::Task<bool> StoreUpdateService::isStoreUpdateFlowActive() {
  // A flow of this process is known without asking the runner. Otherwise the queue decides, and a
  // failed query counts as inactive, so the caller goes on with a normal check.
  if (updateFlowInProgress_ || shutdownInProgress_) co_return true;
  try {
    auto query = getCurrentPackageStoreQueue();
    const auto queue = co_await std::move(query);
    co_return queue.supported && (queue.updating || queue.blockingInstall);
  } catch (const std::exception& error) {
    KQLog::error(std::string("查询应用商店更新活动状态失败: ") + error.what());
  }
  co_return false;
}

QCoro::Task<void> StoreUpdateService::checkAndInstallFromSettings(std::string storeId) {
  // The badge has served its purpose once the user checks, whatever the check brings.
  clearAppUpdateBadge();
  if (storeId.empty()) {
    if (environment_.showInfo) environment_.showInfo(trKey("当前品牌暂不支持应用商店检查更新"));
    co_return;
  }
  // A second request does not start a second flow; it brings the dialog back if it is not showing.
  if (updateFlowInProgress_ || shutdownInProgress_) {
    showUpdateProgressDialog();
    co_return;
  }
  // A marker with no flow in this process points to an update submitted in an earlier run. If the
  // queue still works on it, its progress is resumed; if not, a fresh check follows.
  if (hasUpdatingMarker()) {
    auto active = isStoreUpdateFlowActive();
    if (co_await std::move(active)) {
      auto resumed = resumeUpdateProgressUi();
      co_await std::move(resumed);
      co_return;
    }
  }
  // These carry the outcome past the try block, since co_await is not allowed in a catch handler
  // and the clean-up below has to await. progressStarted tells whether there is a flow to abort,
  // and whether a time-out came from the check or from the install request.
  bool progressStarted = false;
  bool timedOut = false;
  std::string failureText;
  try {
    if (environment_.showStatus) environment_.showStatus(trKey("正在检查应用商店更新..."));
    auto check = checkForUpdates(kCheckTimeout);
    const StoreUpdateCheckResult result = co_await std::move(check);
    // Taken down before the question, a message or the Store page appears, so that the status does
    // not cover them.
    if (environment_.dismissStatus) environment_.dismissStatus();
    if (!result.supported) {
      KQLog::warn("当前环境不支持 StoreContext 检查更新: " + result.errorCode + " " + result.message);
      openStoreProductPage(storeId);
      co_return;
    }
    if (!result.hasUpdates) {
      if (environment_.showInfo) environment_.showInfo(trKey(kLatest));
      co_return;
    }
    // Without a question hook the install goes ahead unasked.
    bool confirmed = true;
    if (environment_.askInstall) {
      auto ask = environment_.askInstall(trKey(kTitle), trKey("即将关闭程序并安装更新，是否现在更新？"), trKey("取消"),
                                         trKey("立即更新"));
      confirmed = co_await std::move(ask);
    }
    if (!confirmed) co_return;

    // Stored before the flow begins, since later notifications and the hand-over take the id from
    // here.
    activeStoreId_ = storeId;
    beginUpdateProgressUi(trKey(kPreparing));
    progressStarted = true;
    auto request = requestDownloadAndInstallUpdates();
    const StoreUpdateInstallResult install = co_await std::move(request);
    // The update can be gone between the check and the request. That is a normal end with the
    // "latest version" message, so it is tested before the refusal below, which reports an error.
    // The comparison is case-sensitive, unlike those on the queue's states.
    if (install.supported && install.state == "noUpdates") {
      auto aborted = abortUpdateProgressUi();
      co_await std::move(aborted);
      if (environment_.showInfo) environment_.showInfo(trKey(kLatest));
      co_return;
    }
    if (!install.supported || !install.accepted) {
      auto aborted = abortUpdateProgressUi();
      co_await std::move(aborted);
      KQLog::error("请求应用商店安装更新失败: " + install.errorCode + " " + install.message);
      // Launched without waiting, so the Store page opens without a delay for the identity query.
      // The coroutine takes its arguments by value and does not depend on this frame.
      core::launch(showStoreUpdateNotification("store_update_request_failed", trKey(kFailed), storeId, trKey(kTitle)),
                   "store notification");
      if (environment_.showError) environment_.showError(trKey(kOpenStoreFailed));
      openStoreProductPage(storeId);
      co_return;
    }
    auto watcher = prepareExternalUpdateWatcher();
    co_await std::move(watcher);
    // The monotonic clock keeps a change of the system time from shortening or stretching the
    // queue start time-out.
    updateSubmittedAt_ = core::Clock::instance().monotonic();
    setUpdateProgress(false, trKey(kSubmitted), std::nullopt);
    startUpdateProgressPolling();
    // No need to wait for the queue to report a blocking install; the preparation cancels the
    // polling just started.
    if (install.shouldExit) {
      auto exiting = prepareForStoreUpdateAndExit("UserAcceptedStoreUpdate");
      co_await std::move(exiting);
    }
    co_return;
  } catch (const ChannelFailure& failure) {
    timedOut = failure.timedOut;
    failureText = failure.what();
  } catch (const std::exception& error) {
    failureText = error.what();
  }
  // Needed again because an exception from the check skips the dismissal above.
  if (environment_.dismissStatus) environment_.dismissStatus();
  // Only a time-out before the flow began is a slow check, which is logged as a warning and sent
  // to the Store. One during the install request goes on to the abort and the error message below.
  if (timedOut && !progressStarted) {
    KQLog::warn("检查应用商店更新超时，转到 Microsoft Store: " + failureText);
    core::launch(showStoreUpdateNotification("store_check_timeout", trKey("检查应用商店更新超时，请在 Microsoft Store 中继续"),
                                             storeId, trKey(kTitle)),
                 "store notification");
    openStoreProductPage(storeId);
    co_return;
  }
  if (progressStarted) {
    auto aborted = abortUpdateProgressUi();
    co_await std::move(aborted);
  }
  KQLog::error("检查或安装应用商店更新失败: " + failureText);
  core::launch(showStoreUpdateNotification("store_update_exception", trKey(kFailed), storeId, trKey(kTitle)),
               "store notification");
  if (environment_.showError) environment_.showError(trKey(kOpenStoreFailed));
  openStoreProductPage(storeId);
}

// --- polling and hand-off -----------------------------------------------------------

bool StoreUpdateService::queueStartTimedOut() const {
  // False until an update has been submitted in this process; a flow resumed from the marker does
  // not set the time. The comparison includes the limit itself.
  return updateSubmittedAt_ && core::Clock::instance().monotonic() - *updateSubmittedAt_ >= kQueueStartTimeout;
}

void StoreUpdateService::startUpdateProgressPolling() {
  // Cancelling first leaves a single timer running when the polling is started again.
  progressTimer_.cancel();
  QPointer<StoreUpdateService> self(this);
  progressTimer_ = core::Clock::instance().repeating(kPollInterval, this, [self] {
    if (self) core::launch(self->refreshUpdateProgress(), "refreshUpdateProgress");
  });
  // Asks once right away, so the display does not wait for the first tick.
  core::launch(refreshUpdateProgress(), "refreshUpdateProgress");
}

QCoro::Task<void> StoreUpdateService::refreshUpdateProgress() {
  // A reply can take longer than the poll interval; progressPolling_ makes the ticks in between
  // return, so queries do not pile up.
  if (!updateFlowInProgress_ || shutdownInProgress_ || progressPolling_) co_return;
  progressPolling_ = true;
  try {
    auto query = getCurrentPackageStoreQueue();
    const StoreUpdateQueueResult queue = co_await std::move(query);
    const auto progress = store_update::displayedProgress(queue);
    if (!queue.supported) {
      // Without information from the queue the display stays at "submitted", and the polling goes
      // on.
      setUpdateProgress(false, trKey(kSubmitted), std::nullopt);
    } else if (queue.blockingInstall) {
      // A blocking install comes before the terminal and paused tests, because the process has to
      // make way for it in any state.
      setUpdateProgress(true, trKey(kClosing), progress);
      progressPolling_ = false;
      auto exiting = prepareForStoreUpdateAndExit("StoreInstallPhase:" + queue.state + "/" + queue.extendedState + "/" +
                                                  queue.updateState);
      co_await std::move(exiting);
    } else if (store_update::isStoreUpdateTerminal(queue)) {
      // Ends the flow: the hand-over stops the timer and clears the marker, so no further tick
      // follows.
      auto handoff = handoffUpdateToStore(queue, "StoreUpdateTerminal");
      co_await std::move(handoff);
    } else if (updateFlowInProgress_ && store_update::shouldHandoffPausedUpdate(queue)) {
      // Unlike a terminal state, a pause keeps the dialog and the polling, so an update continued
      // in the Store is picked up by a later tick. The notification is asked for on each tick and
      // limited by its interval. The flow flag is tested again because the flow may have been
      // aborted during the query.
      setUpdateProgress(false, trKey(store_update::queueProgressMessage(queue)), progress);
      core::launch(showStoreUpdateNotification("store_update_paused", trKey(kPaused), activeStoreId_, trKey(kTitle)),
                   "store notification");
    } else if (queueStartTimedOut() && store_update::queueStartTimeoutHandsOff(queue)) {
      // The queue has had its time to start and still shows no work in progress, so the user is
      // sent to the Store instead of watching an unchanged dialog.
      auto handoff = handoffUpdateToStore(queue, "StoreQueueStartTimeout");
      co_await std::move(handoff);
    } else if (queue.updating) {
      setUpdateProgress(false, trKey(store_update::queueProgressMessage(queue)), progress);
    } else {
      setUpdateProgress(false, trKey(kSubmitted), std::nullopt);
    }
  } catch (const std::exception& error) {
    // One failed query does not end the flow; the next tick tries again.
    KQLog::error(std::string("刷新应用商店更新进度失败: ") + error.what());
  }
  progressPolling_ = false;
}

QCoro::Task<void> StoreUpdateService::handoffUpdateToStore(StoreUpdateQueueResult result, std::string reason) {
  KQLog::warn("应用商店更新转交 Store 页面: " + reason + " state=" + result.state + "/" + result.extendedState +
              " updateState=" + result.updateState + " operation=" + result.operationStatus +
              " error=" + result.errorCode + " " + result.message);
  const bool terminal = store_update::isStoreUpdateTerminal(result);
  // The reason is part of the key, so different reasons do not suppress each other's notification
  // within the interval.
  core::launch(showStoreUpdateNotification("store_update_handoff_" + reason, trKey(terminal ? kFailed : kPaused),
                                           activeStoreId_, trKey(kTitle)),
               "store notification");
  // Also clears the marker, so the next start neither blocks nor resumes. activeStoreId_ is kept,
  // and the page can still be opened below.
  auto aborted = abortUpdateProgressUi();
  co_await std::move(aborted);
  if (environment_.showInfo) environment_.showInfo(trKey(kPaused));
  // The id is set when an install is confirmed in this process; a flow resumed after a restart may
  // have none, and then no page is opened.
  if (!activeStoreId_.empty()) openStoreProductPage(activeStoreId_);
}

QString StoreUpdateService::storeLink(const std::string& storeId) const {
  if (storeId.empty()) return {};
  return QString(kStoreLinkPrefix) + percentEncoded(storeId);
}

// Tries the Store link, then the web page, then shows an error. A hook that returns false and one
// that throws are treated alike: the next way is tried.
void StoreUpdateService::openStoreProductPage(const std::string& storeId) {
  if (environment_.storeLinksOpen) {
    const QString link = QString(kStoreLinkPrefix) + percentEncoded(storeId);
    bool opened = false;
    try {
      opened = environment_.openUrl && environment_.openUrl(link);
    } catch (const std::exception& error) {
      KQLog::error(std::string("打开 Microsoft Store 协议失败，准备回退网页: ") + error.what());
    }
    if (opened) return;
  }
  if (!environment_.storeWebPagePrefix.empty() && environment_.openUrl) {
    const QString page = QString::fromStdString(environment_.storeWebPagePrefix) + percentEncoded(storeId);
    try {
      if (environment_.openUrl(page)) return;
    } catch (const std::exception&) {
    }
  }
  if (environment_.showError) environment_.showError(trKey(kOpenStoreFailed));
}

// --- badge --------------------------------------------------------------------------

bool StoreUpdateService::supportsBackgroundUpdateBadge(const std::string& storeId) { return !isBlank(storeId); }

QCoro::Task<bool> StoreUpdateService::checkNewVersionAvailableForBadge(std::string storeId) {
  // Hidden first, so that each ending other than a successful check with an update leaves no badge
  // from an earlier one.
  clearAppUpdateBadge();
  if (isBlank(storeId) || updateFlowInProgress_ || shutdownInProgress_) co_return false;
  try {
    auto check = checkForUpdates(kCheckTimeout);
    const StoreUpdateCheckResult result = co_await std::move(check);
    if (!result.supported)
      KQLog::warn("当前环境不支持后台检查应用更新: " + result.errorCode + " " + result.message);
    // `hasUpdates` counts only from a supported reply.
    const bool available = result.supported && result.hasUpdates;
    appUpdateBadgeVisible_.set(available);
    co_return available;
  } catch (const ChannelFailure& failure) {
    if (failure.timedOut)
      KQLog::warn(std::string("后台检查应用更新超时: ") + failure.what());
    else
      KQLog::error(std::string("后台检查应用更新失败: ") + failure.what());
  } catch (const std::exception& error) {
    KQLog::error(std::string("后台检查应用更新失败: ") + error.what());
  }
  co_return false;
}

// --- progress display, notifications, watcher ---------------------------------------

void StoreUpdateService::setUpdateProgress(bool closing, const QString& message, std::optional<double> progress) {
  progressMessage_.set(message);
  // Normalised here, so callers can pass the queue's raw number: 42 is stored as 0.42, and none as
  // -1.
  progressValue_.set(store_update::normalizeProgress(progress));
  progressClosing_.set(closing);
}

void StoreUpdateService::showUpdateProgressDialog() {
  if (progressDialogVisible_ || !environment_.openProgressDialog) return;
  // The flag takes the hook's answer: if the dialog could not be opened, a later call tries again.
  progressDialogVisible_ = environment_.openProgressDialog();
}

void StoreUpdateService::beginUpdateProgressUi(const QString& message) {
  updateFlowInProgress_ = true;
  setUpdateProgress(false, message, std::nullopt);
  showUpdateProgressDialog();
}

QCoro::Task<void> StoreUpdateService::resumeUpdateProgressUi() {
  // Set before the await: refreshUpdateProgress does nothing without it, and a settings check made
  // meanwhile must find the flow running.
  updateFlowInProgress_ = true;
  setUpdateProgress(false, trKey(kSubmitted), std::nullopt);
  showUpdateProgressDialog();
  auto watcher = prepareExternalUpdateWatcher();
  co_await std::move(watcher);
  startUpdateProgressPolling();
}

QCoro::Task<void> StoreUpdateService::abortUpdateProgressUi() {
  // Stops the timer before the state is reset, so no tick works on a flow that is half undone.
  // Nothing is awaited; callers await it like the other steps.
  progressTimer_.cancel();
  progressTimer_ = {};
  progressPolling_ = false;
  updateFlowInProgress_ = false;
  // Lets the next flow start a watcher of its own.
  updateWatcherStarted_ = false;
  updateSubmittedAt_.reset();
  setUpdateProgress(false, trKey(kPreparing), std::nullopt);
  clearUpdatingMarker();
  if (progressDialogVisible_ && environment_.closeProgressDialog) environment_.closeProgressDialog();
  progressDialogVisible_ = false;
  co_return;
}

QCoro::Task<void> StoreUpdateService::showStoreUpdateNotification(std::string key, QString message, std::string storeId,
                                                                  QString title) {
  const auto now = core::Clock::instance().monotonic();
  const auto last = storeNotificationTimes_.find(key);
  // A key's first notification passes; a repeat within the interval is dropped without a word.
  if (last != storeNotificationTimes_.end() && now - last->second < kNotificationInterval) co_return;
  // Noted before the identity query, so a second call during that wait is dropped too. An attempt
  // that fails or finds no package also uses up the interval.
  storeNotificationTimes_[key] = now;
  try {
    auto identityCall = getCurrentPackageIdentity(kIdentityTimeout);
    const auto identity = co_await std::move(identityCall);
    // Outside a package, or without a notification hook, this ends silently; the dialog and the
    // messages do not depend on it.
    if (!identity.packaged || identity.packageFamilyName.empty() || !environment_.notify) co_return;
    environment_.notify(title, message, trKey("打开 Microsoft Store"), storeLink(storeId));
  } catch (const std::exception& error) {
    KQLog::error(std::string("发送应用商店更新通知失败: ") + error.what());
  }
}

QCoro::Task<void> StoreUpdateService::prepareExternalUpdateWatcher() {
  // Written before the watcher starts, so the file whose path it is given already exists. It is
  // rewritten on each call, even when the watcher is already running, which renews its age.
  writeUpdatingMarker();
  auto started = startExternalUpdateWatcher();
  co_await std::move(started);
}

QCoro::Task<void> StoreUpdateService::startExternalUpdateWatcher() {
  if (updateWatcherStarted_) co_return;
  // Set before the await, so that two overlapping calls do not launch two watchers. Each failure
  // below resets it, and a later call can try again.
  updateWatcherStarted_ = true;
  try {
    auto identityCall = getCurrentPackageIdentity(platform::kChannelDeadline);
    const auto identity = co_await std::move(identityCall);
    if (!identity.packaged || identity.packageFamilyName.empty() || identity.version.empty()) {
      KQLog::warn("跳过应用商店更新完成 watcher: " + identity.errorCode + " " + identity.message);
      updateWatcherStarted_ = false;
      co_return;
    }
    // Caught just below, so a system without a launcher takes the same way as a failed launch:
    // flag reset, error logged, update flow unharmed.
    if (!environment_.launchWatcher) throw std::runtime_error("no watcher launcher on this system");
    // The version passed is the one the runner reports now, before the update, together with the
    // marker path and the package family name.
    environment_.launchWatcher({environment_.markerPath ? environment_.markerPath() : QString(), identity.version,
                                identity.packageFamilyName, trKey("应用提示"), trKey("应用更新完成"), trKey(kTitle),
                                trKey("应用更新未完成，请在 Microsoft Store 中重试")});
  } catch (const std::exception& error) {
    updateWatcherStarted_ = false;
    KQLog::error(std::string("启动应用商店更新完成 watcher 失败: ") + error.what());
  }
}

}  // namespace services
