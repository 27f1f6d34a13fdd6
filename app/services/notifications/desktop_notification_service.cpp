/*
 * Polls for recent alarm messages of one signed-in user and turns the unseen ones into desktop
 * notifications. Starting checks the user, the preference and the notifier in that order, then
 * runs one seeding poll that only records keys, and a repeating timer does the rest. Each poll
 * loads and filters messages, then applies age, push, count and interval checks before showing.
 * Shown messages leave a target under their key, which a click takes out and hands to the click
 * handler once the main window is up. Coroutines hold a guard on the service and check it after
 * awaiting, since the service or its session may have ended meanwhile.
 */
#include "services/notifications/desktop_notification_service.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDir>
#include <QStandardPaths>
#include <QWidget>
#include <algorithm>
#include <fstream>
#include <set>

#include "basedeps/durations.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "desktop_entry/desktop_entry.h"
#include "logging/kq_log.h"
#include "model/interface/i_message_provider.h"
#include "model/interface/i_user_provider.h"
#include "model/providers/messages/message_provider.h"
#include "model/records/message_model.h"
#include "model/records/user_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "shell/brand/app_global.h"
#include "shell/startup/app_startup.h"
#include "shell/startup/startup_window.h"
#include "stores/device_manager.h"
#include "stores/device_rebind_history_manager.h"
#include "stores/preferences.h"
#include "translations/app_translation_service.h"

namespace services {

namespace desktop_notification_service {

using MessagePtr = std::shared_ptr<model::MessageModel>;

// Answers none for every failure: no provider, no user, or an exception from the lookup. Callers
// therefore treat an unreadable account like a signed-out one.
QCoro::Task<std::optional<std::string>> signedInUserId() {
  try {
    auto* users = core::tryFind<model::IUserProvider>();
    if (!users) co_return std::nullopt;
    const auto user = co_await users->getSignUser();
    if (!user) co_return std::nullopt;
    const std::string id = std::to_string(user->userId);
    if (id.empty() || id == "null") co_return std::nullopt;
    co_return id;
  } catch (...) {
    co_return std::nullopt;
  }
}

// Returns an identity whose packaged flag is false, not an empty optional. setUpLocalNotifier thus
// takes the unpackaged path without logging a failed identity read.
QCoro::Task<std::optional<PackageIdentity>> noPackageIdentity() { co_return PackageIdentity{}; }

// Accepts an optional leading minus and digits, at most 19 characters in all. The lambda takes
// unsigned char because isdigit is undefined for negative char values.
bool isInteger(const std::string& text) {
  return !text.empty() && text.size() <= 19 &&
         std::all_of(text.begin() + (text[0] == '-' ? 1 : 0), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The application entry of an unpackaged client, written when missing: the launcher a
// notification server finds the app by (its name and icon).
void ensureApplicationEntry(const QString& folder, const std::string& fileName, const QString& displayName,
                            const QString& executable) {
  // Without a folder, an executable path or a folder that can be created, the entry is silently
  // skipped; the notifier set-up goes on regardless.
  if (folder.isEmpty() || executable.isEmpty() || !QDir().mkpath(folder)) return;
  const QString path = QDir(folder).filePath(QString::fromStdString(fileName));
  // An existing entry is left as it is, so this writes at most once per file name.
  if (QFileInfo::exists(path)) return;
  std::vector<std::pair<std::string, std::string>> keys = {
      {"Type", "Application"},
      {"Name", displayName.toStdString()},
      {"Exec", desktop_entry::execValue({executable.toStdString()})},
      {"Path", QFileInfo(executable).absolutePath().toStdString()},
  };
  // The icon is looked for beside the executable and the key is left out when the image is not
  // there.
  const QString icon = QFileInfo(executable).absolutePath() + QStringLiteral("/Assets/DesktopShortcut.png");
  if (QFileInfo(icon).isFile()) keys.emplace_back("Icon", icon.toStdString());
  keys.emplace_back("Terminal", "false");
  // The entry is written under a temporary name and then renamed, so a reader of the folder does
  // not pick up a half-written .desktop file.
  const QString temporary = path + QStringLiteral(".part");
  {
    // The inner block closes the stream, and so flushes it, before the rename below.
    std::ofstream out(temporary.toStdString(), std::ios::trunc);
    out << desktop_entry::write(keys);
    if (!out) return;
  }
  // QFile::rename does not overwrite. If another process made the entry meanwhile, the rename
  // fails and the temporary file is removed.
  if (!QFile::rename(temporary, path)) QFile::remove(temporary);
}

}  // namespace desktop_notification_service

using namespace desktop_notification_service;

// Each member is a function called at the time of use, so providers registered after this call are
// still found.
DesktopNotificationEnvironment DesktopNotificationEnvironment::processDefaults(
    std::function<QCoro::Task<void>()> showMainWindow) {
  DesktopNotificationEnvironment environment;
  environment.currentUserId = signedInUserId;
  environment.messageProvider = [] { return core::tryFind<model::IMessageProvider>(); };
  environment.appName = [] { return shell::AppGlobal::ensurePackageInfo().appName; };
  environment.packageIdentity = noPackageIdentity;
  environment.executablePath = [] { return QCoreApplication::applicationFilePath(); };
  environment.applicationsFolder = [] { return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation); };
  environment.showMainWindow = std::move(showMainWindow);
  environment.afterNextFrame = [](std::function<void()> task) {
    shell::StartupWindow* window = shell::AppStartup::window();
    // With no start-up window there is no frame to wait for, so the task runs at once and is not
    // lost.
    if (!window) {
      task();
      return;
    }
    window->afterNextFrame(std::move(task));
    // Asks for a repaint, since an idle window might otherwise draw no next frame and the task
    // would keep waiting.
    if (QWidget* top = window->window()) top->update();
  };
  return environment;
}

// The callbacks capture this and live in the notifier_ member, so they go when the service goes. A
// closed notification drops its target and its button, which keeps both maps from growing.
DesktopNotificationService::DesktopNotificationService(DesktopNotificationEnvironment environment)
    : environment_(std::move(environment)) {
  notifier_.onClicked = [this](const std::string& key) { handleClick(key); };
  notifier_.onClosed = [this](const std::string& key) {
    targets_.erase(key);
    buttons_.erase(key);
  };
  notifier_.onAction = [this](const std::string& key, const QString& action) { handleAction(key, action); };
}

DesktopNotificationService::~DesktopNotificationService() { pollTimer_.cancel(); }

// Gives an empty name when the brand is missing or "Unknown", and the untranslated name when the
// translation comes back blank.
QString DesktopNotificationService::appDisplayName() const {
  const QString name = QString::fromStdString(environment_.appName ? environment_.appName() : std::string()).trimmed();
  if (name.isEmpty() || name == QLatin1String("Unknown")) return {};
  const QString translated =
      QString::fromStdString(shell::AppTranslationService::translate(name.toStdString())).trimmed();
  return translated.isEmpty() ? name : translated;
}

// Works out the application id, writes the entry file if the client is unpackaged, and hands the
// notifier the display name and entry name. It keeps no state of its own; ensureInitialized
// records the outcome.
QCoro::Task<bool> DesktopNotificationService::setUpLocalNotifier() {
  // No exception is thrown inside this coroutine: GCC 12 destroys its locals twice on
  // that path. Each failure is logged and answered false.
  const auto failed = [](const std::string& why) {
    KQLog::error("初始化桌面通知失败: " + why);
    return false;
  };
  const QString appName = QString::fromStdString(environment_.appName ? environment_.appName() : std::string()).trimmed();
  if (appName.isEmpty() || appName == QLatin1String("Unknown"))
    co_return failed("无法获取当前应用品牌，停止注册 Windows 通知身份");
  const QString displayName = appDisplayName();
  std::optional<PackageIdentity> identity;
  if (environment_.packageIdentity) identity = co_await environment_.packageIdentity();
  if (!identity) KQLog::warn("读取应用包身份失败，使用普通桌面通知标识: no package identity");
  std::string appId;
  // A packaged client is identified by its family name plus "!App": a family "Demo_x1" becomes
  // "Demo_x1!App". A blank family name falls back to the application name.
  if (identity && identity->packaged && !QString::fromStdString(identity->packageFamilyName).trimmed().isEmpty()) {
    appId = identity->packageFamilyName + "!App";
  } else {
    // The id uses the untranslated name, so the entry's file name stays the same when the language
    // changes. Only the displayed name is translated.
    appId = appName.toStdString();
    // Unpackaged: the application entry the id names is made when missing.
    ensureApplicationEntry(environment_.applicationsFolder ? environment_.applicationsFolder() : QString(),
                           desktop_entry::fileNameFor(appId, appId, ".desktop"), displayName,
                           environment_.executablePath ? environment_.executablePath() : QString());
  }
  // The desktop-entry hint takes the file name without its suffix: "demo.desktop" is passed as
  // "demo". It must come from the same fileNameFor call as the file above, or the server would
  // look for another entry.
  std::string entry = desktop_entry::fileNameFor(appId, appId, ".desktop");
  entry.resize(entry.size() - std::string(".desktop").size());
  // Every task below is made before its await: GCC 12 destroys the temporaries of a
  // co_await expression twice.
  auto setUp = notifier_.setUp({displayName, QString::fromStdString(entry)});
  const core::Result<> set = co_await std::move(setUp);
  if (!set) co_return failed(set.errorCode + ": " + set.errorMessage);
  co_return true;
}

// Runs the set-up at most once at a time. Success is remembered; a failure leaves initialized_
// false, so the next call tries again.
QCoro::Task<bool> DesktopNotificationService::ensureInitialized() {
  if (initialized_) co_return true;
  if (setupRunning_) {
    // A set-up is already in flight, so this caller waits for its signal instead of starting a
    // second one.
    const bool shared = co_await qCoro(this, &DesktopNotificationService::setupFinished);
    co_return shared;
  }
  setupRunning_ = true;
  auto self = core::guard(this);
  const bool ok = co_await setUpLocalNotifier();
  if (!self) co_return false;
  // Both flags are set before the signal, because waiting callers may resume during the emit and
  // have to find the final state.
  setupRunning_ = false;
  initialized_ = ok;
  emit setupFinished(ok);
  co_return ok;
}

QCoro::Task<std::optional<std::string>> DesktopNotificationService::resolveCurrentUserId() {
  // Not a conditional around the await: GCC 12 destroys such a temporary twice.
  if (!environment_.currentUserId) co_return std::nullopt;
  std::optional<std::string> user = co_await environment_.currentUserId();
  co_return user;
}

// A preference that was never stored counts as enabled; without a signed-in user the answer is
// false.
QCoro::Task<bool> DesktopNotificationService::isEnabledForCurrentUser() {
  const std::optional<std::string> user = co_await resolveCurrentUserId();
  if (!user) co_return false;
  co_return stores::Preferences::instance().get(stores::keys::desktopNotificationEnabled, *user).value_or(true);
}

// True means the choice was stored, not that polling runs: the result of the start is not
// reported.
QCoro::Task<bool> DesktopNotificationService::setEnabledForCurrentUser(bool enabled) {
  const std::optional<std::string> user = co_await resolveCurrentUserId();
  if (!user) co_return false;
  // Stored before starting, because startForCurrentUser reads the preference again and would stop
  // on the old value.
  if (!stores::Preferences::instance().set(stores::keys::desktopNotificationEnabled, *user, enabled)) co_return false;
  if (enabled)
    co_await startForCurrentUser();
  else
    stop();
  co_return true;
}

// The interval is kept per user and device under a joined key: user 42 and device "CAM001" give
// "42_CAM001". A blank key or no user reads as 0, meaning no limit.
QCoro::Task<int64_t> DesktopNotificationService::getDeviceNotificationIntervalSeconds(std::string deviceKey) {
  const std::string key = QString::fromStdString(deviceKey).trimmed().toStdString();
  const std::optional<std::string> user = co_await resolveCurrentUserId();
  if (key.empty() || !user) co_return 0;
  co_return normalizeNotificationInterval(
      stores::Preferences::instance().get(stores::keys::desktopNotificationDeviceInterval, *user + "_" + key).value_or(0));
}

// The key has to match what notificationDeviceKey yields for the device's messages, since
// canShowByDeviceInterval looks the interval up under that.
QCoro::Task<bool> DesktopNotificationService::setDeviceNotificationIntervalSeconds(std::string deviceKey, int64_t seconds) {
  const std::string key = QString::fromStdString(deviceKey).trimmed().toStdString();
  const std::optional<std::string> user = co_await resolveCurrentUserId();
  if (key.empty() || !user) co_return false;
  const int64_t normalized = normalizeNotificationInterval(seconds);
  // An interval that normalizes to 0 is passed as no value; the readers turn an absent value back
  // into 0.
  const std::optional<int64_t> stored = normalized > 0 ? std::optional<int64_t>(normalized) : std::nullopt;
  co_return stores::Preferences::instance().set(stores::keys::desktopNotificationDeviceInterval, *user + "_" + key, stored);
}

// Can be called repeatedly. No user, a disabled preference or a failed set-up each end in stop(),
// so a session of an earlier user does not go on running.
QCoro::Task<void> DesktopNotificationService::startForCurrentUser() {
  auto self = core::guard(this);
  const std::optional<std::string> user = co_await resolveCurrentUserId();
  CORE_GUARD_OR_RETURN(self);
  if (!user) {
    stop();
    co_return;
  }
  const bool enabled = co_await isEnabledForCurrentUser();
  if (!enabled) {
    if (self) stop();
    co_return;
  }
  CORE_GUARD_OR_RETURN(self);
  const bool initialized = co_await ensureInitialized();
  if (!initialized) {
    if (!self) co_return;
    KQLog::warn("桌面通知初始化失败，跳过消息轮询");
    stop();
    co_return;
  }
  CORE_GUARD_OR_RETURN(self);
  // Already polling for this user: returning here keeps the seen keys and the timer. A restart
  // would seed again and swallow messages that arrived since the last poll.
  if (running_ && currentUserId_ == user) co_return;
  // Clears the state of any previous session before the new user's is set; stop() resets
  // currentUserId_, so the assignment has to follow it.
  stop();
  running_ = true;
  currentUserId_ = user;
  seededCurrentSession_ = false;
  lastKnownMessageTime_.reset();
  seenMessageKeys_.clear();
  // Ticks go on seeding until one poll has completed. If the first poll fails, the next one still
  // only records, and the backlog is not shown as new.
  pollTimer_ = core::Clock::instance().repeating(basedeps::clientDuration("desktopNotificationPollMs"), this, [this] {
    core::launch(pollNewMessages(!seededCurrentSession_), "desktop notification poll");
  });
  // Seeds at once instead of waiting for the first tick, which shortens the time in which a new
  // message would be taken for an old one.
  core::launch(pollNewMessages(true), "desktop notification seeding poll");
}

// Ends the session but keeps targets_, buttons_ and initialized_: notifications already on screen
// can still be clicked, and a later start needs no new set-up. Clearing the last shown times lets
// per-device intervals begin afresh.
void DesktopNotificationService::stop() {
  pollTimer_.cancel();
  running_ = false;
  polling_ = false;
  seededCurrentSession_ = false;
  currentUserId_.reset();
  lastKnownMessageTime_.reset();
  lastProviderRefreshTime_.reset();
  seenMessageKeys_.clear();
  lastShownDeviceNotificationTimes_.clear();
}

// The time only moves forward, so an older batch cannot lower the reference used for late
// messages.
void DesktopNotificationService::syncLatestKnownMessageTime(const std::vector<MessagePtr>& messages) {
  for (const auto& message : messages)
    if (!lastKnownMessageTime_ || message->dateTime > *lastKnownMessageTime_) lastKnownMessageTime_ = message->dateTime;
}

// One poll: load, sort, then either record the keys (seed) or show what is new. polling_ turns
// away a tick that comes while a slow load is still pending.
QCoro::Task<void> DesktopNotificationService::pollNewMessages(bool seed) {
  if (!running_ || polling_) co_return;
  polling_ = true;
  auto self = core::guard(this);
  const std::optional<std::string> sessionUser = currentUserId_;
  try {
    // With a refresh of 60 s and a poll of 30 s the threshold below is 60 - 15 = 45 s: a tick 30 s
    // after the last refresh reads only local messages, one at 59.9 s asks the cloud.
    const QDateTime now = core::Clock::instance().now();
    // The cloud is asked every other poll: the timer may fire a little early, so a poll
    // counts as a minute after the last refresh once more than half a poll has passed
    // beyond the previous one (59.9 s must not wait for the poll at 90 s).
    const bool refresh = seed || !lastProviderRefreshTime_ ||
                         lastProviderRefreshTime_->msecsTo(now) >=
                             (basedeps::clientDuration("desktopNotificationRefreshMs") -
                              basedeps::clientDuration("desktopNotificationPollMs") / 2)
                                 .count();
    std::vector<MessagePtr> messages = co_await loadRecentMessages(refresh);
    CORE_GUARD_OR_RETURN(self);
    // The session may have been stopped or handed to another user during the load; these messages
    // belong to the old one and are dropped.
    if (!running_ || currentUserId_ != sessionUser) {
      polling_ = false;
      co_return;  // stopped or restarted meanwhile
    }
    // The load returns newest first. Oldest first here makes notifications appear in order of
    // time, and under the cap the oldest new ones are shown.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const MessagePtr& a, const MessagePtr& b) { return a->dateTime < b->dateTime; });
    // Taken before this batch moves the time forward, so messages are compared with the previous
    // polls and not with each other.
    const std::optional<QDateTime> reference = lastKnownMessageTime_;
    if (seed) {
      for (const auto& message : messages) (void)seenMessageKeys_.remember(message->key);
    } else {
      int shown = 0;
      for (const auto& message : messages) {
        // The key is recorded before the other checks. A message that is skipped below, for
        // whatever reason, is thus not shown by a later poll either.
        if (!seenMessageKeys_.remember(message->key)) continue;
        // Drops messages more than 300 s older than the newest one known before. With a reference
        // of 12:10:00, 12:05:00 still passes and 12:04:59 does not.
        if (reference && message->dateTime < reference->addSecs(-kLateSeconds)) continue;
        if (!isDevicePushEnabled(*message)) continue;
        // Goes on rather than breaking out, so the keys of the remaining messages are still
        // recorded; otherwise they would pop up in the next poll.
        if (shown >= kMaxPerPoll) continue;
        // Has to be the last check, because it notes the time of showing. Earlier, a message that
        // is then skipped would use up the device's interval.
        if (!canShowByDeviceInterval(*message)) continue;
        // Started without waiting, so a slow server does not hold up the poll. The count covers
        // notifications begun, including those the server then refuses.
        core::launch(showMessageNotification(message), "desktop notification");
        ++shown;
      }
    }
    if (refresh)
      KQLog::file("桌面通知轮询: " + std::string(seed ? "seed" : "poll") + " messages:" + std::to_string(messages.size()) +
                      " seen:" + std::to_string(seenMessageKeys_.size()),
                  "MES");
    // Reached only when nothing above threw, so a failed seeding poll leaves the session unseeded
    // and is repeated.
    syncLatestKnownMessageTime(messages);
    seededCurrentSession_ = true;
  } catch (const std::exception& error) {
    KQLog::error(std::string("轮询桌面通知消息失败: ") + error.what());
  }
  // Also runs after an exception; otherwise one failed load would block every later poll of the
  // session.
  if (self) polling_ = false;
}

// Merges the cloud's answer (on refresh) with the local message list, filters the result and
// returns at most kMaxCandidates messages, newest first. Without a provider the result is empty.
QCoro::Task<std::vector<MessagePtr>> DesktopNotificationService::loadRecentMessages(bool refresh) {
  model::IMessageProvider* provider = environment_.messageProvider ? environment_.messageProvider() : nullptr;
  if (!provider) co_return {};
  auto self = core::guard(this);
  const QDateTime now = core::Clock::instance().now();
  const QDateTime windowStart = notificationWindowStart(now);
  std::vector<MessagePtr> candidates;
  // Maps a key to a position in candidates, not to an element, so it stays valid when the vector
  // grows.
  std::map<std::string, size_t> byKey;
  // Keeps one message per key. With replace the later copy takes the earlier one's place; without
  // it the first stays.
  const auto put = [&](const MessagePtr& message, bool replace) {
    const auto found = byKey.find(message->key);
    if (found == byKey.end()) {
      byKey.emplace(message->key, candidates.size());
      candidates.push_back(message);
    } else if (replace) {
      candidates[found->second] = message;
    }
  };
  if (refresh) {
    auto asked = provider->getMessagesV2({}, {}, now.toMSecsSinceEpoch(), windowStart.toMSecsSinceEpoch());
    const auto answered = co_await std::move(asked);
    if (!self) co_return {};
    // Set only after an answer, so a refresh that throws is tried again at the next poll. The
    // value is the time of asking, not of the answer.
    lastProviderRefreshTime_ = now;
    for (const auto& message : answered)
      if (message) put(message, true);
  }
  const auto hidden = provider->removeDidBecauseAuth();
  const std::set<std::string> hiddenDevices(hidden.begin(), hidden.end());
  const auto list = model::MessageProvider::dataSource();
  if (list) {
    const auto copy = *list;
    // Walks the local list from its end until the limit is reached; messages from the cloud
    // already count towards it.
    for (auto it = copy.rbegin(); it != copy.rend() && candidates.size() < kMaxCandidates; ++it) {
      const MessagePtr& message = *it;
      if (!message || message->dateTime < windowStart || message->dateTime > now) continue;
      if (hiddenDevices.count(message->deviceId)) continue;
      // Does not replace: where both sources have the message, the cloud's fresher copy wins.
      put(message, false);
    }
  }
  std::vector<MessagePtr> visible = filterByVisibilityRules(std::move(candidates));
  // Sorted newest first before the cut, so that the resize drops the oldest.
  std::stable_sort(visible.begin(), visible.end(),
                   [](const MessagePtr& a, const MessagePtr& b) { return a->dateTime > b->dateTime; });
  if (visible.size() > kMaxCandidates) visible.resize(kMaxCandidates);
  co_return visible;
}

// Keeps the order of the messages and drops those the user should not see for their device.
// Without a numeric user id the rules cannot be applied and everything passes.
std::vector<MessagePtr> DesktopNotificationService::filterByVisibilityRules(std::vector<MessagePtr> messages) const {
  if (!currentUserId_ || !isInteger(*currentUserId_)) return messages;
  const std::string& user = *currentUserId_;
  const QDateTime now = core::Clock::instance().now();
  auto& devices = stores::DeviceManager::getInstance();
  struct DeviceRules {
    bool listed = false;
    QDateTime visibleStart;
    std::optional<QDateTime> cloudUpdate;
    int64_t validDays = 0;
    bool validDaysStored = false;
  };
  // The rules of a device are looked up once per call, since many messages tend to share a device.
  std::map<std::string, DeviceRules> rules;
  std::vector<MessagePtr> kept;
  for (const auto& message : messages) {
    const std::string id = QString::fromStdString(message->deviceId).trimmed().toStdString();
    // A message without a device has no rules to break and is kept.
    if (id.empty()) {
      kept.push_back(message);
      continue;
    }
    auto found = rules.find(id);
    if (found == rules.end()) {
      DeviceRules device;
      const auto entry = devices.getDeviceInfoAs<model::DeviceInfo>(id);
      if (entry) {
        device.listed = true;
        // The visible start comes from the re-bind history of this user; without one, the device
        // entry's own time is used.
        device.visibleStart = stores::DeviceRebindHistoryManager()
                                  .getHistoryVisibleStart(id, entry->doubleCheck, user)
                                  .value_or(entry->time());
        device.cloudUpdate = devices.getCloudUpdateTime(id);
        device.validDaysStored = devices.value(id, stores::keys::cloudValidDays).has_value();
        device.validDays = devices.getCloudValidDay(id, user);
      }
      found = rules.emplace(id, device).first;
    }
    const DeviceRules& device = found->second;
    // A message of a device that is not in the device list is dropped.
    if (!device.listed) continue;
    if (message->dateTime < device.visibleStart) continue;
    // Drops messages an hour or more before the last cloud update. For an update at 12:00:00,
    // 11:00:00 goes and 11:00:01 stays.
    if (device.cloudUpdate && message->dateTime.secsTo(*device.cloudUpdate) >= 3600) continue;
    // With one valid day or less no retention window is applied.
    if (device.validDays <= 1) {
      kept.push_back(message);
      continue;
    }
    // A stored 3 gives 72 hours, while a stored 2 or 4 loses a day and gives 24 or 72. A value
    // that was not stored also loses a day, so an unstored 3 gives 48.
    const int64_t windowHours = !device.validDaysStored || device.validDays == 2 || device.validDays == 4
                                    ? (device.validDays - 1) * 24
                                    : device.validDays * 24;
    // The division cuts to whole hours: in a window of 24, an age of 23:59:59 counts as 23 and is
    // kept, while 24:00:00 is dropped.
    if (message->dateTime.secsTo(now) / 3600 < windowHours) kept.push_back(message);
  }
  return kept;
}

// Only an explicit false turns push off; an unset value, an unknown device or a blank id counts as
// on. For an NVR channel the channel's own setting decides, and the device's applies when no
// matching channel is found.
bool DesktopNotificationService::isDevicePushEnabled(const model::MessageModel& message) const {
  const std::string id = QString::fromStdString(message.deviceId).trimmed().toStdString();
  if (id.empty()) return true;
  auto& devices = stores::DeviceManager::getInstance();
  const auto entry = devices.getDeviceInfoAs<model::DeviceInfo>(id);
  if (!entry) return true;
  if (isNvrChannelMessage(message)) {
    const int64_t channel = *messageNvrChannel(message);
    if (const auto* channels = devices.deviceModels(id)) {
      for (const auto& stored : *channels) {
        const auto model = std::dynamic_pointer_cast<model::DeviceModel>(stored);
        if (!model) continue;
        // The channel number is the second part of nvrId: "NVR01_3" belongs to channel 3.
        const QStringList parts = QString::fromStdString(model->nvrId).split(QLatin1Char('_'));
        bool number = false;
        // The number flag matters for channel 0: text that is not a number also converts to 0 and
        // would otherwise match it.
        if (parts.size() >= 2 && parts[1].toLongLong(&number) == channel && number)
          return model->push.value() != std::optional<bool>(false);
      }
    }
  }
  return entry->push != std::optional<bool>(false);
}

// Not a plain query: answering true under an interval also records now as the device's last time,
// so call it only when the message is about to be shown.
bool DesktopNotificationService::canShowByDeviceInterval(const model::MessageModel& message) {
  const std::string key = notificationDeviceKey(message);
  if (!currentUserId_ || key.empty()) return true;
  const int64_t interval = normalizeNotificationInterval(
      stores::Preferences::instance()
          .get(stores::keys::desktopNotificationDeviceInterval, *currentUserId_ + "_" + key)
          .value_or(0));
  if (interval == 0) return true;
  const QDateTime now = core::Clock::instance().now();
  const std::string slot = *currentUserId_ + "_" + key;
  const auto last = lastShownDeviceNotificationTimes_.find(slot);
  // Exactly the interval is enough. With 300 s and a last showing at 12:00:00, 12:04:59 is refused
  // and 12:05:00 allowed.
  if (last != lastShownDeviceNotificationTimes_.end() && last->second.secsTo(now) < interval) return false;
  lastShownDeviceNotificationTimes_[slot] = now;
  return true;
}

// Takes the pointer by value, so the message outlives the poll that launched this coroutine.
QCoro::Task<void> DesktopNotificationService::showMessageNotification(MessagePtr message) {
  auto self = core::guard(this);
  NotificationTarget target{QString::fromStdString(message->deviceId).trimmed().toStdString(), std::nullopt};
  if (isNvrChannelMessage(*message)) target.channel = static_cast<int>(*messageNvrChannel(*message));
  // Registered before the notification is shown, so that a click arriving before show returns
  // already finds its target.
  targets_[message->key] = target;
  const QString title = escapedForNotification(notificationTitle(*message, appDisplayName()));
  const QString body = escapedForNotification(notificationBody(*message));
  const auto shown = co_await notifier_.show(message->key, title, body);
  CORE_GUARD_OR_RETURN(self);
  // A notification that did not appear cannot be clicked or closed, so its target and its
  // registration are taken back here.
  if (!shown) {
    targets_.erase(message->key);
    notifier_.unregister(message->key);
    KQLog::error("显示桌面通知失败: " + shown.errorCode + " " + shown.errorMessage);
  }
}

namespace {
// The id under which the button is sent to the server and recognised again in handleAction.
constexpr const char* kAppButtonAction = "app_button";
}

// Needs neither a signed-in user nor a running poll, only the notifier, which it sets up on
// demand. The arguments are values because they have to outlive the awaits.
QCoro::Task<bool> DesktopNotificationService::showAppNotification(std::string key, QString title, QString body,
                                                                  QString buttonLabel, std::function<void()> onButton) {
  auto self = core::guard(this);
  auto initializing = ensureInitialized();
  const bool ready = co_await std::move(initializing);
  CORE_GUARD_OR_RETURN(self, false);
  if (!ready) co_return false;
  std::optional<FreedesktopNotifier::Action> button;
  if (!buttonLabel.isEmpty()) button = FreedesktopNotifier::Action{kAppButtonAction, escapedForNotification(buttonLabel)};
  auto shown = notifier_.show(key, escapedForNotification(title), escapedForNotification(body), button);
  const core::Result<uint32_t> id = co_await std::move(shown);
  CORE_GUARD_OR_RETURN(self, false);
  if (!id) co_return false;
  // Stored only once the server has accepted the notification, so a refused one leaves no callback
  // behind.
  if (button && onButton) buttons_[key] = std::move(onButton);
  co_return true;
}

// Runs a button's callback at most once; actions of other names and unknown keys are ignored.
void DesktopNotificationService::handleAction(const std::string& key, const QString& action) {
  const auto found = buttons_.find(key);
  if (found == buttons_.end() || action != QLatin1String(kAppButtonAction)) return;
  // Moved out and erased before running, because the callback may itself show a notification under
  // the same key or otherwise change buttons_.
  const std::function<void()> run = std::move(found->second);
  buttons_.erase(found);
  run();
}

// Only message notifications have a target, so clicking the body of an app notification does
// nothing here. The target is copied out before the erase that invalidates it.
void DesktopNotificationService::handleClick(const std::string& key) {
  const auto found = targets_.find(key);
  if (found == targets_.end()) return;
  const NotificationTarget target = found->second;
  targets_.erase(found);
  core::launch(openTarget(target), "desktop notification click");
}

// Brings up the main window first and delivers the target after its next frame, so the handler
// works on a window that has been drawn.
QCoro::Task<void> DesktopNotificationService::openTarget(NotificationTarget target) {
  auto self = core::guard(this);
  if (environment_.showMainWindow) co_await environment_.showMainWindow();
  CORE_GUARD_OR_RETURN(self);
  if (!clickHandler_) co_return;
  // Checks service and handler again when it runs: the frame may come after the service is gone or
  // the handler was cleared.
  auto deliver = [self, target] {
    if (self && self->clickHandler_) self->clickHandler_(target);
  };
  if (environment_.afterNextFrame)
    environment_.afterNextFrame(std::move(deliver));
  else
    deliver();
}

}  // namespace services
