// A desktop notification for each new alarm message of the signed-in user while the
// main window runs. Every 30 s it reads the recent messages (the message provider's,
// asked to refresh at most once a minute; the configuration's "durations" may name
// other lengths, basedeps/durations.h), keeps those the mobile app would show (not
// from before the device was added or re-bound, not well before its last cloud update,
// not beyond its retention), those whose device or NVR channel has push on and whose
// per-device interval allows, and shows at most five per poll of the ones never seen.
// The first poll only records what exists. A click brings the main window back and
// hands the message's device (and NVR channel) to the home page's handler.
//
// Linux form of the toast facility: org.freedesktop.Notifications (FreedesktopNotifier);
// the application entry it names ("desktop-entry") is written when missing, as the
// launcher in $XDG_DATA_HOME/applications. Timers run on core::Clock. UI thread only.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "services/notifications/freedesktop_notifier.h"
#include "services/notifications/notification_rules.h"

namespace model {
class IMessageProvider;
class MessageModel;
}  // namespace model

namespace services {

// What a click on a notification opens.
struct NotificationTarget {
  std::string deviceId;
  std::optional<int> channel;  // an NVR channel; none for other messages
};

class IDesktopNotificationService {
 public:
  virtual ~IDesktopNotificationService() = default;
  // Empty clears the handler.
  virtual void setClickHandler(std::function<void(const NotificationTarget&)> handler) = 0;
  virtual QCoro::Task<void> startForCurrentUser() = 0;
  virtual void stop() = 0;
  // The per-device reminder interval of the signed-in user (0: none).
  virtual QCoro::Task<int64_t> getDeviceNotificationIntervalSeconds(std::string deviceKey) = 0;
  virtual QCoro::Task<bool> setDeviceNotificationIntervalSeconds(std::string deviceKey, int64_t seconds) = 0;
};

// The package identity of a Store installation: its family name.
struct PackageIdentity {
  bool packaged = false;
  std::string packageFamilyName;
};

struct DesktopNotificationEnvironment {
  // The signed-in user's id in decimal; none without one.
  std::function<QCoro::Task<std::optional<std::string>>()> currentUserId;
  std::function<model::IMessageProvider*()> messageProvider;
  std::function<std::string()> appName;
  // The package identity (the Store update service's); none when it cannot be read.
  std::function<QCoro::Task<std::optional<PackageIdentity>>()> packageIdentity;
  std::function<QString()> executablePath;
  std::function<QString()> applicationsFolder;  // where the application entry goes
  std::function<QCoro::Task<void>()> showMainWindow;
  // Runs the task once the window has drawn its next frame.
  std::function<void(std::function<void()>)> afterNextFrame;

  // The account provider and message provider of the locator, the package
  // information, no package identity (the Store update service fills it), the tray
  // slot's showMainWindow and the start-up window's frames.
  static DesktopNotificationEnvironment processDefaults(std::function<QCoro::Task<void>()> showMainWindow);
};

class DesktopNotificationService final : public QObject, public IDesktopNotificationService {
  Q_OBJECT
 public:
  static constexpr int kLateSeconds = 300;
  static constexpr int kMaxPerPoll = 5;
  static constexpr size_t kMaxCandidates = 200;

  explicit DesktopNotificationService(DesktopNotificationEnvironment environment);
  ~DesktopNotificationService() override;

  void setClickHandler(std::function<void(const NotificationTarget&)> handler) override {
    clickHandler_ = std::move(handler);
  }
  QCoro::Task<void> startForCurrentUser() override;
  void stop() override;

  QCoro::Task<bool> ensureInitialized();
  QCoro::Task<bool> isEnabledForCurrentUser();
  QCoro::Task<bool> setEnabledForCurrentUser(bool enabled);
  QCoro::Task<int64_t> getDeviceNotificationIntervalSeconds(std::string deviceKey) override;
  QCoro::Task<bool> setDeviceNotificationIntervalSeconds(std::string deviceKey, int64_t seconds) override;

  // A notification of the app itself (not a message): title and body escaped, with one
  // button labelled `buttonLabel` (none when empty) that runs `onButton`. False when
  // the notifier cannot be set up or the server refuses.
  QCoro::Task<bool> showAppNotification(std::string key, QString title, QString body, QString buttonLabel,
                                        std::function<void()> onButton);

  bool isRunning() const { return running_; }
  bool isSeeded() const { return seededCurrentSession_; }
  FreedesktopNotifier& notifier() { return notifier_; }
  // A poll now, as the timer runs it (tests drive it with the clock instead).
  QCoro::Task<void> pollNewMessages(bool seed);

 signals:
  // The one set-up in flight ended; callers that came meanwhile share its answer.
  void setupFinished(bool initialized);

 private:
  QCoro::Task<bool> setUpLocalNotifier();
  QCoro::Task<std::optional<std::string>> resolveCurrentUserId();
  QCoro::Task<std::vector<std::shared_ptr<model::MessageModel>>> loadRecentMessages(bool refresh);
  std::vector<std::shared_ptr<model::MessageModel>> filterByVisibilityRules(
      std::vector<std::shared_ptr<model::MessageModel>> messages) const;
  bool isDevicePushEnabled(const model::MessageModel& message) const;
  bool canShowByDeviceInterval(const model::MessageModel& message);
  QCoro::Task<void> showMessageNotification(std::shared_ptr<model::MessageModel> message);
  void handleClick(const std::string& key);
  void handleAction(const std::string& key, const QString& action);
  QCoro::Task<void> openTarget(NotificationTarget target);
  void syncLatestKnownMessageTime(const std::vector<std::shared_ptr<model::MessageModel>>& messages);
  QString appDisplayName() const;

  DesktopNotificationEnvironment environment_;
  FreedesktopNotifier notifier_;
  bool setupRunning_ = false;
  bool initialized_ = false;
  bool running_ = false;
  bool polling_ = false;
  bool seededCurrentSession_ = false;
  core::TimerHandle pollTimer_;
  std::map<std::string, std::function<void()>> buttons_;  // app notifications' buttons by key
  std::optional<std::string> currentUserId_;
  std::optional<QDateTime> lastKnownMessageTime_;
  std::optional<QDateTime> lastProviderRefreshTime_;
  std::function<void(const NotificationTarget&)> clickHandler_;
  SeenMessageKeys seenMessageKeys_;
  std::map<std::string, QDateTime> lastShownDeviceNotificationTimes_;
  // What a shown notification opens, by message key.
  std::map<std::string, NotificationTarget> targets_;
};

}  // namespace services
