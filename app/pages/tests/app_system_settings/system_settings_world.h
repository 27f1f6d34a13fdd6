// The system settings controller over recording desktop services, a preferences store
// and user record of the test's own, a recording account provider and a fake clock.
#pragma once

#include <functional>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "core/scoped_locator.h"
#include "pages/app_system_settings/app_system_settings_logic.h"
#include "pages_test_support.h"
#include "services/autostart/launch_at_startup.h"
#include "shell/startup/services/ai_command_service.h"
#include "store_fixture.h"

namespace pages::testing {

struct Toast {
  core::LoadingIndicator::Mark mark;
  QString message;
  bool operator==(const Toast&) const = default;
};
inline void PrintTo(const Toast& toast, std::ostream* out) {
  *out << "{mark " << static_cast<int>(toast.mark) << ", \"" << toast.message.toStdString() << "\"}";
}

// Start at sign-in is a real autostart entry under the test's folder; the rest records.
class RecordingDesktop final : public ISystemSettingsDesktop {
 public:
  explicit RecordingDesktop(const QString& configHome)
      : autostart(QStringLiteral("Corvane Durud"), QStringLiteral("/opt/corvane durud/corvane"), configHome) {}

  services::LaunchAtStartup autostart;
  bool notificationsOn = false;
  bool acceptNotificationSwitch = true;
  std::vector<bool> notificationRequests;
  bool closeActionRemembered = true;
  int closeActionClears = 0;
  int shortcutCreations = 0;
  bool shortcutPresent = false;
  std::vector<std::string> storeChecks;
  std::vector<QUrl> opened;
  bool browserOpens = true;

  bool isLaunchAtStartupEnabled() override { return autostart.isEnabled(); }
  core::Result<> setLaunchAtStartup(bool enabled) override {
    return enabled ? autostart.enable() : autostart.disable();
  }
  QCoro::Task<bool> isNotificationEnabled() override { co_return notificationsOn; }
  QCoro::Task<bool> setNotificationEnabled(bool enabled) override;
  bool isCloseActionRemembered() override { return closeActionRemembered; }
  QString closeActionLabel() override {
    return closeActionRemembered ? QStringLiteral("最小化到托盘") : QStringLiteral("每次询问");
  }
  bool clearCloseAction() override {
    ++closeActionClears;
    closeActionRemembered = false;
    return true;
  }
  QCoro::Task<void> loadShortcutBrand() override { co_return; }
  std::string shortcutDisplayName() override { return "Corvane Durud"; }
  QCoro::Task<bool> shortcutExists() override { co_return shortcutPresent; }
  // Takes one second of the fake clock, as the runner's file work would.
  QCoro::Task<bool> createShortcut() override;
  QCoro::Task<void> checkStoreUpdate(std::string storeId) override {
    storeChecks.push_back(std::move(storeId));
    co_return;
  }
  bool openUrl(const QUrl& url) override {
    opened.push_back(url);
    return browserOpens;
  }
};

// Scripted answers of the folder chooser and the two questions, each call recorded.
class ScriptedStorageDialogs final : public IStorageDialogs {
 public:
  std::optional<QString> folder;
  std::optional<bool> migration;
  services::AppStorageDirectoryMergeDecision merge = services::AppStorageDirectoryMergeDecision::cancel;
  bool opens = true;
  std::vector<QString> chooserStarts;
  std::vector<services::AppStorageDirectoryStats> migrationQuestions;
  std::vector<services::AppStorageDirectoryMergeRequest> mergeQuestions;
  std::vector<QString> openedFolders;
  std::function<void()> whileAskingMigration;  // what happens while the question is open

  QCoro::Task<std::optional<QString>> chooseFolder(QString start) override {
    chooserStarts.push_back(start);
    std::optional<QString> copy = folder;  // g++ 12 moves from a member named in co_return
    co_return copy;
  }
  QCoro::Task<std::optional<bool>> askMigration(services::AppStorageDirectoryStats stats) override {
    migrationQuestions.push_back(stats);
    if (whileAskingMigration) whileAskingMigration();
    const std::optional<bool> copy = migration;
    co_return copy;
  }
  QCoro::Task<services::AppStorageDirectoryMergeDecision> askMerge(
      services::AppStorageDirectoryMergeRequest request) override {
    mergeQuestions.push_back(request);
    const services::AppStorageDirectoryMergeDecision copy = merge;
    co_return copy;
  }
  bool openFolder(const QString& path) override {
    openedFolders.push_back(path);
    return opens;
  }
};

// The AI command service as the settings use it: the stored switch and the starts.
class RecordingAiCommand final : public shell::IAiCommandService {
 public:
  bool stored = false;
  std::vector<bool> stores;
  bool startWorks = true;
  std::string failure;
  bool started = false;
  int stops = 0;
  std::optional<std::string> docs = "/data/AiCommandDocs";

  QCoro::Task<void> startIfEnabled() override { co_return; }
  bool isEnabled() override { return stored; }
  bool setEnabled(bool enabled) override {
    stores.push_back(enabled);
    stored = enabled;
    return true;
  }
  QCoro::Task<void> start() override {
    started = startWorks;
    co_return;
  }
  QCoro::Task<void> stop() override {
    ++stops;
    started = false;
    co_return;
  }
  bool isStarted() const override { return started; }
  std::string lastStartFailureMessage() const override { return startWorks ? std::string() : failure; }
  core::Result<std::string> ensureExported() override {
    return docs ? core::Result<std::string>::success(*docs) : core::Result<std::string>::failure("io", "disk full");
  }
};

class ScriptedAiDialogs final : public IAiCommandDialogs {
 public:
  bool consent = true;
  bool copy = false;
  int risks = 0;
  std::vector<QString> guides;
  std::function<void()> whileAsking;  // runs while the notice is up
  QCoro::Task<bool> askRisk() override {
    ++risks;
    if (whileAsking) whileAsking();
    const bool answer = consent;
    co_return answer;
  }
  QCoro::Task<bool> showGuide(QString folder) override {
    guides.push_back(folder);
    const bool answer = copy;
    co_return answer;
  }
};

class ScriptedAccountDialogs final : public IAccountDialogs {
 public:
  bool confirm = true;
  int asked = 0;
  int passwordDialogs = 0;
  QCoro::Task<bool> confirmClearTraces() override {
    ++asked;
    const bool answer = confirm;
    co_return answer;
  }
  QCoro::Task<void> openPasswordDialog() override {
    ++passwordDialogs;
    co_return;
  }
};

// Picks the scripted file; the crop gives the whole picture back as PNG.
class ScriptedAvatarDialogs final : public IAvatarDialogs {
 public:
  std::optional<QString> picked;
  std::vector<std::pair<QString, QString>> snacks;
  int crops = 0;
  QCoro::Task<std::optional<QString>> pickPicture() override {
    const std::optional<QString> copy = picked;
    co_return copy;
  }
  QCoro::Task<AvatarCrop> crop(QByteArray picture) override;
  void snack(const QString& title, const QString& text) override { snacks.emplace_back(title, text); }
};

class SystemSettingsWorld : public stores::testing::StoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Stores a signed-in user record (and the provider's user) with this account.
  void signInAs(const std::string& account, int64_t id = 4242);
  // Makes the controller through the binding and waits for its start.
  AppSystemSettingsLogic& open();
  // Runs the loop (and the fake clock by `step`) until `done`, at most 10 s of real time.
  bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds step = std::chrono::milliseconds(50));

  platform::UserManager& users() { return platform::UserManager::getInstance(); }

  testsupport::ScopedGlobalLocator locator_;
  std::shared_ptr<FakeUserProvider> provider_ = std::make_shared<FakeUserProvider>();
  std::shared_ptr<RecordingDesktop> desktop_;
  std::shared_ptr<ScriptedStorageDialogs> dialogs_ = std::make_shared<ScriptedStorageDialogs>();
  std::shared_ptr<ScriptedAccountDialogs> accountDialogs_ = std::make_shared<ScriptedAccountDialogs>();
  std::shared_ptr<ScriptedAvatarDialogs> avatarDialogs_ = std::make_shared<ScriptedAvatarDialogs>();
  std::shared_ptr<RecordingAiCommand> ai_ = std::make_shared<RecordingAiCommand>();
  std::shared_ptr<ScriptedAiDialogs> aiDialogs_ = std::make_shared<ScriptedAiDialogs>();
  bool aiAllowed_ = true;
  std::vector<QString> clipboard_;
  std::vector<std::pair<QString, std::optional<double>>> statuses_;
  int dismissals_ = 0;
  std::vector<Toast> toasts_;
  std::string appName_ = "Corvane Durud";
  std::optional<std::string> storedLanguage_;
  std::optional<shell::UiLocale> uiLocale_;
  shell::UiLocale systemLocale_{"de", "", "DE"};
};

}  // namespace pages::testing
