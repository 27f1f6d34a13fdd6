// The main window with the real account provider against a cloudsim of its own, the
// login controller's outside calls recorded (snack messages, dialogs, region answer,
// memory status), the recording push channel, and waits that run the loop and the
// fake clock.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cloudsim_fixture.h"
#include "model/providers/push_channel.h"
#include "model/providers/user_provider.h"
#include "pages/login/app_login_logic.h"
#include "pages/login/login_ui.h"
#include "pages_test_support.h"

namespace pages::testing {

struct RecordedLoginUi {
  std::vector<QString> snacks;
  int lockDialogs = 0;
  std::vector<int64_t> lowMemory;
  std::vector<QString> deleteConfirmations;
  int registrationTips = 0;
  std::optional<DeleteAccountConfirmResult> deleteAnswer = DeleteAccountConfirmResult{true, false};
  std::optional<QString> regionAnswer;
  std::optional<MemoryStatus> memory = MemoryStatus{int64_t(8) << 30, int64_t(6) << 30, 25};
};

class LoginFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The cloud's data; null: cloudsim's default.
  virtual nlohmann::ordered_json cloudData() const { return nullptr; }

  // Pushes "/main" (the start-up decision) and waits for `route`.
  void startAt(const QString& route);
  // Pushes "/login" and waits until its page start ended.
  void openLogin();
  AppLoginLogic& logic();
  // Runs the loop (and the fake clock by `step`) until `done` or 20 s of real time.
  bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds step = std::chrono::milliseconds(20));
  bool login(const std::string& account, const std::string& password);
  std::vector<std::string> pathsSinceStart() const;
  std::shared_ptr<platform::UserInfo> stored() const;
  // Whether every region query in the log `lines` has ended.
  static bool regionQueriesEnded(const std::vector<std::string>& lines);

  std::unique_ptr<MainWindowFixture> window_;
  std::unique_ptr<testsupport::CloudsimFixture> sim_;
  QTemporaryDir cache_;
  std::shared_ptr<platform::AppInfo> info_;
  std::shared_ptr<model::UserProvider> users_;
  std::shared_ptr<model::RecordingPushChannel> push_ = std::make_shared<model::RecordingPushChannel>();
  std::shared_ptr<RecordedLoginUi> ui_ = std::make_shared<RecordedLoginUi>();

 private:
  std::shared_ptr<model::IPushChannel> previousPush_;
  LoginUi previousUi_;
  size_t requestsBefore_ = 0;
};

}  // namespace pages::testing
