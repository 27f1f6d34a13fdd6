/*
 * Supplies the doubles and the main window that page tests run on. The account provider and the
 * player append to public vectors and answer from public fields, so a test sets the answer first
 * and reads the record afterwards. The window fixture replaces process-wide state (log, stores,
 * services, locator, route tables, root navigator) in its constructor and undoes most of it in its
 * destructor, where the order matters. Tests call start(), then settle() after each step that
 * queues work.
 */
#include "pages_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>

#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "model/records/user_model.h"
#include "pages/app_video_preview/app_video_preview_config.h"
#include "pages/main/app_main_page.h"
#include "pages/page_registration.h"
#include "shell/startup/app_pages.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/port_lock_manager.h"
#include "shell/startup/restart_app.h"
#include "shell/startup/startup_steps.h"

using namespace std::chrono_literals;

namespace pages::testing {

// Ignores the requested size and gives 320 x 180 pixels of four bytes. The result points into this
// object's own members: the next call rewrites it, and it must not outlive the source.
const engine::PixelBuffer* GradientTextures::CopyFrame(int64_t textureId, size_t, size_t) {
  if (textureId != texture_id_) return nullptr;
  pixels_.resize(kWidth * kHeight * 4);
  for (size_t y = 0; y < kHeight; ++y)
    for (size_t x = 0; x < kWidth; ++x) {
      uint8_t* p = &pixels_[(y * kWidth + x) * 4];
      // Integer division keeps the ramp below 255: x = 160 gives 127 and the last column, x = 319,
      // gives 254.
      p[0] = uint8_t(x * 255 / kWidth);
      p[1] = uint8_t(y * 255 / kHeight);
      p[2] = 160;
      p[3] = 255;
    }
  frame_ = {pixels_.data(), kWidth, kHeight};
  return &frame_;
}

// Matches the whole entry, arguments included: after autoSignIn(7, 0), "autoSignIn:7" is found but
// "autoSignIn" is not.
bool FakeUserProvider::called(const std::string& name) const {
  return std::find(calls.begin(), calls.end(), name) != calls.end();
}
QCoro::Task<std::shared_ptr<model::UserModel>> FakeUserProvider::getSignUser() {
  calls.push_back("getSignUser");
  std::shared_ptr<model::UserModel> copy = user;  // g++ 12 moves from a member named in co_return
  co_return copy;
}
QCoro::Task<bool> FakeUserProvider::hasUserSignIn() {
  calls.push_back("hasUserSignIn");
  co_return user != nullptr;
}
// Fails whatever autoSignInResult says, and leaves no entry in `calls`.
QCoro::Task<model::SignInState> FakeUserProvider::signIn(std::string, std::string, bool, model::Json, std::string) {
  co_return model::SignInState::networkError;
}
QCoro::Task<model::SignInState> FakeUserProvider::autoSignIn(int64_t userId, int64_t) {
  calls.push_back("autoSignIn:" + std::to_string(userId));
  const model::SignInState result = autoSignInResult;
  co_return result;
}
QCoro::Task<int64_t> FakeUserProvider::signOut() {
  calls.push_back("signOut");
  // Far past every limit a caller sets; a test ends it by advancing the clock a minute.
  if (signOutHangs) co_await core::sleepFor(std::chrono::minutes(1));
  co_return int64_t(0);
}
QCoro::Task<int64_t> FakeUserProvider::signOutRegister() { co_return int64_t(0); }
void FakeUserProvider::listenUserSignInExpired(std::function<void()> action) {
  // Recorded before the move below, which may leave `action` empty. An empty action is noted as
  // "listenExpired:none" and clears the stored one.
  calls.push_back(action ? "listenExpired" : "listenExpired:none");
  expiredAction = std::move(action);
}
QCoro::Task<int64_t> FakeUserProvider::changeUserPassword(std::string oldPassword, std::string newPassword) {
  calls.push_back("changeUserPassword:" + oldPassword + ":" + newPassword);
  const int64_t code = changePasswordCode;
  co_return code;
}
QCoro::Task<bool> FakeUserProvider::uploadNickName(std::string name) {
  calls.push_back("uploadNickName:" + name);
  const bool accepted = acceptNickName;
  co_return accepted;
}
QCoro::Task<bool> FakeUserProvider::uploadHeadImage(std::string filePath) {
  calls.push_back("uploadHeadImage:" + filePath);
  const bool accepted = acceptHeadImage;
  co_return accepted;
}
QCoro::Task<bool> FakeUserProvider::saveUser(std::string account, std::string password, bool remember) {
  calls.push_back("saveUser:" + account + ":" + password + ":" + (remember ? "remember" : "forget"));
  co_return false;
}
// From here to fetchOperationCustomConfigData() the answers are fixed and nothing is recorded.
QCoro::Task<bool> FakeUserProvider::deleteUser(std::string, std::string, std::string, bool) { co_return false; }
QCoro::Task<std::vector<std::shared_ptr<model::AccountInfo>>> FakeUserProvider::getSignHistory() { co_return {}; }
QCoro::Task<std::optional<std::string>> FakeUserProvider::userRegionList(std::string) { co_return std::nullopt; }
QCoro::Task<std::optional<int64_t>> FakeUserProvider::queryRegionByCode(std::string) { co_return std::nullopt; }
QCoro::Task<bool> FakeUserProvider::setUserRegisterTimestamp(std::string, std::string) { co_return false; }
QCoro::Task<bool> FakeUserProvider::queryDeviceSupportLan() { co_return false; }
QCoro::Task<bool> FakeUserProvider::getFirmwarePreferencesFromCache() { co_return false; }
QCoro::Task<bool> FakeUserProvider::cleanupPlayPageGuideRecords(model::TextList) { co_return false; }
QCoro::Task<void> FakeUserProvider::fetchOperationCustomConfigData() { co_return; }

QCoro::Task<void> RecordingPlayer::setCurrentMode(int playMode) {
  modes.push_back(playMode);
  co_return;
}
QCoro::Task<int64_t> RecordingPlayer::renderScene(int, int, int64_t) {
  const int64_t texture = nextTexture;
  // Only a positive id counts up: 7 answers 7, then 8. The default -1 stays -1 on each call, and
  // that answer is recorded as well.
  if (nextTexture > 0) ++nextTexture;
  rendered.push_back(texture);
  co_return texture;
}
QCoro::Task<void> RecordingPlayer::unregisterScene(int64_t textureId, int64_t) {
  unregistered.push_back(textureId);
  co_return;
}

namespace {

// One log file for the test process (the logger keeps its first file).
void openTestLog() {
  // Static, so the folder outlasts each fixture and the log file stays usable until the process
  // ends.
  static QTemporaryDir folder;
  static bool opened = false;
  if (opened) return;
  opened = true;
  KQLog::init({.folder = folder.path().toStdString(), .prefix = "KQLog-"});
}

}  // namespace

MainWindowFixture::MainWindowFixture() : previous_services_(MainWindowServices::instance()) {
  openTestLog();
  installed_ = std::make_unique<core::ScopedClock>(clock);
  // Opened before the window state manager is attached below, which needs the settings box.
  shell::openKindStores(data.appData());
  MainWindowServices::instance().player = player;
  // Counts the restart and reports success in place of launching a process.
  shell::RestartApp::setLauncher([this] {
    ++restarts;
    return true;
  });
  core::Locator::global().putRef<model::IUserProvider>(*users);
  window = std::make_unique<QWidget>();
  window->resize(900, 560);
  auto* column = new QVBoxLayout(window.get());
  column->setContentsMargins(0, 0, 0, 0);
  auto* view = new QWidget;
  column->addWidget(view);
  startupWindow = std::make_unique<shell::StartupWindow>(view);
  // Comes before the "/main" row is set, so that row, bound to this fixture's startup window, is
  // the one that stands.
  registerShellPages();
  (void)shell::AppPages::setPage(QStringLiteral("/main"), [] { return new AppMainPage; },
                                 [this] { AppMainBinding(startupWindow.get()); });
  auto& manager = shell::WindowStateManager::instance();
  // The manager is shared by the process, so state from an earlier fixture is dropped before
  // attaching.
  manager.reset();
  manager.attach(shell::AppStores::settingsBox(), shell::qtWindowFrame(window.get()), screens);
  // Built after the routes are registered, since it is handed the table as it is now.
  root = new core::Navigator(shell::AppPages::pages(), view);
  view->setLayout(new QVBoxLayout);
  view->layout()->setContentsMargins(0, 0, 0, 0);
  view->layout()->addWidget(root);
  core::Navigator::setRoot(root);
  window->show();
}

ScopedShellPages::ScopedShellPages() : main_(shell::AppPages::pages()), sub_(shell::AppPages::subPages()) {}

ScopedShellPages::~ScopedShellPages() {
  // Puts rows back by name, one setPage() for each route that either table held at construction.
  for (const core::RouteTable* table : {&main_, &sub_})
    for (const core::RouteEntry& row : *table) (void)shell::AppPages::setPage(row.name, row.page, row.binding);
}

MainWindowFixture::~MainWindowFixture() {
  // `root` is a QPointer, so it reads null if a test has already deleted the navigator.
  if (root) root->flushDisposals();
  core::Navigator::setRoot(nullptr);
  AppVideoPreviewConfig::dispose();  // the home page's live tab, kept for the process
  core::Locator::global().reset();
  window.reset();
  startupWindow.reset();
  QApplication::processEvents();
  // Reset while the stores are still open, because the manager was attached to their settings box;
  // the stores close last.
  shell::WindowStateManager::instance().reset();
  shell::RestartApp::setLauncher({});
  MainWindowServices::instance() = previous_services_;
  shell::PortLockManager::cleanup();
  shell::AppStores::close();
}

void MainWindowFixture::start() {
  root->pushNamed(QStringLiteral("/main"));
  settle();
}

void MainWindowFixture::settle() {
  // Several rounds, because an event, a deletion or a timer may queue work that only the next
  // round picks up.
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    // processEvents() outside a running event loop leaves deferred deletions pending, so they are
    // sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Runs what is already due without moving time: a zero-delay timer fires, a 400 ms one does
    // not.
    clock.advance(0ms);
  }
  if (root) root->flushDisposals();
}

QString MainWindowFixture::currentRoute() const { return root ? root->currentRoute() : QString(); }

std::vector<std::string> MainWindowFixture::logLines() const {
  // Flushed first so the newest lines are in the file. The file serves the whole process, so lines
  // of earlier tests can appear too.
  KQLog::flush();
  return shell::testing::decodedLogLines(QString::fromStdString(KQLog::logFile()));
}

std::shared_ptr<model::UserModel> userNamed(int64_t id, const std::string& account) {
  return std::make_shared<model::UserModel>(id, "secret-key", account, model::UserSignType::general);
}

std::vector<std::string> shownHanTexts(const QWidget* root) {
  const auto han = [](const QString& text) {
    // Whole code points are compared, so a character stored as a surrogate pair counts once. 周
    // (U+5468) is in the first range; Hangul such as 월 (U+C6D4) is in none.
    for (const char32_t c : text.toUcs4())
      if ((c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FFFF)) return true;
    return false;
  };
  std::vector<std::string> found;
  const auto check = [&](const QWidget* widget, const QString& text) {
    if (han(text)) found.push_back((widget->objectName() + QStringLiteral(": ") + text).toStdString());
  };
  // findChildren() leaves out the widget it is called on, so the root is added by hand.
  QList<const QWidget*> widgets{root};
  for (const QWidget* child : root->findChildren<QWidget*>()) widgets.push_back(child);
  for (const QWidget* widget : widgets) {
    // Visibility is judged relative to the root, so a page whose window was never shown can still
    // be checked, while hidden children are skipped.
    if (!widget->isVisibleTo(root) && widget != root) continue;
    check(widget, widget->toolTip());
    if (const auto* label = qobject_cast<const QLabel*>(widget)) check(widget, label->text());
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) check(widget, button->text());
    if (const auto* field = qobject_cast<const QLineEdit*>(widget)) check(widget, field->placeholderText());
  }
  return found;
}

}  // namespace pages::testing
