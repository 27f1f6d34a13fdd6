// Fixtures of the page tests: an account provider and a player that record their calls,
// and a main window with the shell's pages over a private app-data folder, a fake
// clock, recording services and recorded process ends.
#pragma once

#include <QCoroTask>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/fake_clock.h"
#include "core/navigator.h"
#include "engine/texture_registrar.h"
#include "model/interface/i_user_provider.h"
#include "model/interface/sign_in_state.h"
#include "pages/services/main_window_services.h"
#include "shell/startup/startup_window.h"
#include "shell/startup/window_state_manager.h"
#include "startup_test_support.h"

namespace pages::testing {

class FakeUserProvider final : public model::IUserProvider {
 public:
  std::vector<std::string> calls;
  std::shared_ptr<model::UserModel> user;  // null: nobody signed in
  model::SignInState autoSignInResult = model::SignInState::success;
  bool signOutHangs = false;
  bool acceptNickName = false;
  bool acceptHeadImage = false;
  int64_t changePasswordCode = 0;
  std::function<void()> expiredAction;

  bool called(const std::string& name) const;

  QCoro::Task<std::shared_ptr<model::UserModel>> getSignUser() override;
  QCoro::Task<bool> hasUserSignIn() override;
  QCoro::Task<model::SignInState> signIn(std::string, std::string, bool, model::Json, std::string) override;
  QCoro::Task<model::SignInState> autoSignIn(int64_t userId, int64_t value) override;
  QCoro::Task<int64_t> signOut() override;
  QCoro::Task<int64_t> signOutRegister() override;
  void listenUserSignInExpired(std::function<void()> action) override;
  QCoro::Task<int64_t> changeUserPassword(std::string, std::string) override;
  QCoro::Task<bool> uploadNickName(std::string) override;
  QCoro::Task<bool> uploadHeadImage(std::string) override;
  QCoro::Task<bool> saveUser(std::string, std::string, bool) override;
  QCoro::Task<bool> deleteUser(std::string, std::string, std::string, bool) override;
  QCoro::Task<std::vector<std::shared_ptr<model::AccountInfo>>> getSignHistory() override;
  QCoro::Task<std::optional<std::string>> userRegionList(std::string) override;
  QCoro::Task<std::optional<int64_t>> queryRegionByCode(std::string) override;
  QCoro::Task<bool> setUserRegisterTimestamp(std::string, std::string) override;
  QCoro::Task<bool> queryDeviceSupportLan() override;
  QCoro::Task<bool> getFirmwarePreferencesFromCache() override;
  QCoro::Task<bool> cleanupPlayPageGuideRecords(model::TextList) override;
  QCoro::Task<void> fetchOperationCustomConfigData() override;
};

// A player that records modes and scenes; renderScene answers `nextTexture` (then +1).
class RecordingPlayer final : public IPlayerControl {
 public:
  std::vector<int> modes;
  std::vector<int64_t> rendered;
  std::vector<int64_t> unregistered;
  int64_t nextTexture = -1;
  QCoro::Task<void> setCurrentMode(int playMode) override;
  QCoro::Task<int64_t> renderScene(int playMode, int layoutCode, int64_t providerTextureId) override;
  QCoro::Task<void> unregisterScene(int64_t textureId, int64_t providerTextureId) override;
};

class FakeScreens final : public shell::IScreenSource {
 public:
  std::vector<shell::ScreenInfo> list{{"S1", "screen", {0, 0, 1920, 1040}, 1.0}};
  std::vector<shell::ScreenInfo> screens() const override { return list; }
};

// A main window with the shell's pages. The root navigator starts empty; start() pushes
// "/main".
// Keeps the shell's route tables as they were and gives every route its former page and
// binding back at the end: the tables are process-wide, and a later case whose page opens
// a route (a management tab, say) would otherwise build the real page registered here.
class ScopedShellPages {
 public:
  ScopedShellPages();
  ~ScopedShellPages();
  ScopedShellPages(const ScopedShellPages&) = delete;
  ScopedShellPages& operator=(const ScopedShellPages&) = delete;

 private:
  core::RouteTable main_;
  core::RouteTable sub_;
};

class MainWindowFixture {
 public:
  MainWindowFixture();
  ~MainWindowFixture();

  // Pushes "/main" and runs the turns of the loop its start needs.
  void start();
  // Runs queued work (deferred deletions, zero-delay timers).
  void settle();
  QString currentRoute() const;
  // The lines of the log written so far.
  std::vector<std::string> logLines() const;

  ScopedShellPages shellPages;  // the tables come back after everything below has gone
  shell::testing::ScopedAppData data;
  core::FakeClock clock;
  shell::testing::ScopedRecordingServices services;
  shell::testing::ExitRecorder exits;
  int restarts = 0;
  std::shared_ptr<FakeUserProvider> users = std::make_shared<FakeUserProvider>();
  std::shared_ptr<RecordingPlayer> player = std::make_shared<RecordingPlayer>();
  std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
  std::unique_ptr<QWidget> window;
  std::unique_ptr<shell::StartupWindow> startupWindow;
  QPointer<core::Navigator> root;

 private:
  std::unique_ptr<core::ScopedClock> installed_;
  MainWindowServices previous_services_;
};

// One texture of a colour gradient, as the player's scene would give; other ids have no
// frame.
class GradientTextures final : public engine::TextureSource {
 public:
  explicit GradientTextures(int64_t textureId) : texture_id_(textureId) {}
  int Subscribe(int64_t, FrameListener) override { return 1; }
  void Unsubscribe(int) override {}
  const engine::PixelBuffer* CopyFrame(int64_t textureId, size_t, size_t) override;

 private:
  static constexpr size_t kWidth = 320, kHeight = 180;
  int64_t texture_id_;
  std::vector<uint8_t> pixels_;
  engine::PixelBuffer frame_;
};

// A signed-in user record.
std::shared_ptr<model::UserModel> userNamed(int64_t id, const std::string& account);

// The shown texts under `root` (of labels, buttons, fields' placeholders, and tooltips)
// that hold a Han character, as "objectName: text": what a page in a language that
// writes none still shows in Chinese.
std::vector<std::string> shownHanTexts(const QWidget* root);

}  // namespace pages::testing
