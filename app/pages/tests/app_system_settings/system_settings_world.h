// The system settings controller over recording desktop services, a preferences store
// and user record of the test's own, a recording account provider and a fake clock.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "core/scoped_locator.h"
#include "pages/app_system_settings/app_system_settings_logic.h"
#include "pages_test_support.h"
#include "platform/scoped_user_manager.h"
#include "services/autostart/launch_at_startup.h"

namespace pages::testing {

struct Toast {
  core::LoadingIndicator::Mark mark;
  QString message;
  bool operator==(const Toast&) const = default;
};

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

class SystemSettingsWorld : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Stores a signed-in user record (and the provider's user) with this account.
  void signIn(const std::string& account, int64_t id = 4242);
  // Makes the controller through the binding and waits for its start.
  AppSystemSettingsLogic& open();
  // Runs the loop (and the fake clock by `step`) until `done`, at most 10 s of real time.
  bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds step = std::chrono::milliseconds(50));

  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> prefs_;
  testsupport::ScopedUserManager users_;
  testsupport::ScopedGlobalLocator locator_;
  core::FakeClock clock_;
  std::unique_ptr<core::ScopedClock> installed_;
  std::shared_ptr<FakeUserProvider> provider_ = std::make_shared<FakeUserProvider>();
  std::shared_ptr<RecordingDesktop> desktop_;
  std::vector<Toast> toasts_;
  std::string appName_ = "Corvane Durud";
  std::optional<std::string> storedLanguage_;
  std::optional<shell::UiLocale> uiLocale_;
  shell::UiLocale systemLocale_{"de", "", "DE"};
};

}  // namespace pages::testing
