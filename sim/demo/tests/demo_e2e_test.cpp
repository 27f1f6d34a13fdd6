// The demo as a user runs it: run-demo starts the backend and becomes the real client on
// the test display; the login page offers the demo account, a click on its sign-in
// button leads to the home page, and once the client ends (its window closed, or
// killed) the backend and every simulator and broker it started are gone.
#include <gtest/gtest.h>

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>

#include "logging/log_coder.h"
#include "picture_change.h"
#include "test_display.h"
#include "widget_grab.h"

namespace {

using shell::testing::TestDisplay;

constexpr int kLoginWidth = 900;
// The sign-in button on the 900x560 login page, from the window's top left.
constexpr int kSignInX = 665;
constexpr int kSignInY = 425;

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < timeoutMs) {
    if (condition()) return true;
    QThread::msleep(50);
  }
  return condition();
}

bool alive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

class DemoEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = TestDisplay::open(qEnvironmentVariable("CORVANE_TEST_DISPLAY").toStdString());
    if (!display_) GTEST_SKIP() << "no X display (CORVANE_TEST_DISPLAY)";
    ASSERT_TRUE(home_.isValid());
  }

  void TearDown() override {
    if (client_ && client_->state() != QProcess::NotRunning) {
      client_->kill();
      client_->waitForFinished(5000);
    }
    for (qint64 pid : backendPids()) ::kill(pid_t(pid), SIGKILL);
  }

  QString runFolder() const { return home_.filePath("data/app_corvane_desktop/demo/run"); }

  // The backend (first line) and every process it started.
  std::vector<qint64> backendPids() const {
    std::vector<qint64> pids;
    QFile file(runFolder() + "/pids");
    if (!file.open(QIODevice::ReadOnly)) return pids;
    for (const QByteArray& line : file.readAll().split('\n'))
      if (const qint64 pid = line.trimmed().toLongLong(); pid > 0) pids.push_back(pid);
    return pids;
  }

  bool backendGone() const {
    const auto pids = backendPids();
    return std::none_of(pids.begin(), pids.end(), alive);
  }

  QByteArray cloudRequests() const {
    QFile file(runFolder() + "/cloud-requests.jsonl");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Every line of the client's log files, decoded.
  std::vector<std::string> clientLogLines() const {
    std::vector<std::string> lines;
    const QDir folder(home_.filePath("data/app_corvane_desktop/KQLog"));
    for (const QString& name : folder.entryList({"*.log"}, QDir::Files)) {
      QFile file(folder.filePath(name));
      if (!file.open(QIODevice::ReadOnly)) continue;
      for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty()) lines.push_back(logDecode(line.toStdString()).value_or(line.toStdString()));
    }
    return lines;
  }

  QByteArray camsimLog() const {
    QFile file(runFolder() + "/camsim-commands.jsonl");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The last lines of the client's log, for a failure's message.
  std::string clientLogTail(size_t count = 60) const {
    const auto lines = clientLogLines();
    std::string tail;
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) tail += lines[i] + "\n";
    return tail;
  }

  QByteArray brokerLog() const {
    QFile file(runFolder() + "/mosquitto.log");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Signs in with the offered account and waits for the home page's window size.
  TestDisplay::Rect signIn(TestDisplay::WindowId window) {
    TestDisplay::Rect login;
    EXPECT_TRUE(waitUntil([&] { return (login = display_->geometry(window)).width == kLoginWidth; }, 15000));
    QThread::msleep(1500);  // the form filled and painted
    EXPECT_TRUE(display_->drag(login.x + kSignInX, login.y + kSignInY, login.x + kSignInX, login.y + kSignInY));
    TestDisplay::Rect home;
    EXPECT_TRUE(waitUntil([&] { return (home = display_->geometry(window)).width > kLoginWidth; }, 20000));
    return home;
  }

  // Starts the demo and waits for the client's login window.
  TestDisplay::WindowId startDemo() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString root = home_.path();
    QDir().mkpath(root + "/runtime");
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("HOME", root);
    env.insert("XDG_RUNTIME_DIR", root + "/runtime");
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("CORVANE_PRODUCT_NAME", "Corvane Durud");
    env.insert("CORVANE_REDUCE_ANIMATIONS", "1");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", qEnvironmentVariable("CORVANE_TEST_DISPLAY"));
    env.remove("CORVANE_CLOUD_CONFIG");
    env.remove("CORVANE_PUSH_CONFIG");
    client_ = std::make_unique<QProcess>();
    client_->setProcessEnvironment(env);
    client_->setProcessChannelMode(QProcess::MergedChannels);
    client_->start(QStringLiteral(DEMO_RUN_SCRIPT), {QStringLiteral(DEMO_BIN_DIR)});
    EXPECT_TRUE(client_->waitForStarted(5000));
    std::vector<TestDisplay::TopLevel> windows;
    const bool shown = waitUntil([&] { return !(windows = display_->windowsOf(client_->processId())).empty(); }, 30000);
    EXPECT_TRUE(shown) << client_->readAll().toStdString();
    return shown ? windows.back().id : 0;
  }

  QTemporaryDir home_;
  std::unique_ptr<TestDisplay> display_;
  std::unique_ptr<QProcess> client_;
};

TEST_F(DemoEndToEndTest, SignsInWithTheOfferedAccountAndStopsTheBackendWithTheWindow) {
  const TestDisplay::WindowId window = startDemo();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(waitUntil([&] { return display_->geometry(window).width == kLoginWidth; }, 15000));
  ASSERT_FALSE(backendPids().empty());
  QThread::msleep(1500);  // the form filled and painted
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_login")).isEmpty());

  const TestDisplay::Rect home = signIn(window);
  EXPECT_GT(home.width, kLoginWidth);
  // Signed in through the cloud's password sign-in.
  EXPECT_TRUE(cloudRequests().contains("/user/login/common"));
  QThread::msleep(2000);
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_home")).isEmpty());
  EXPECT_FALSE(client_->readAll().contains("Demo-pass-1"));  // the console never shows the password
  // The push channel reached the demo broker as the signed-in user, over TLS with the demo CA.
  EXPECT_TRUE(waitUntil([&] { return brokerLog().contains("u'300001'"); }, 10000)) << brokerLog().toStdString();

  display_->requestClose(window);
  EXPECT_TRUE(client_->waitForFinished(15000));
  EXPECT_TRUE(waitUntil([&] { return backendGone(); }, 5000));

  // The configuration's secrets never reach the client's log.
  QFile secretFile(home_.filePath("data/app_corvane_desktop/demo/device-key-secret"));
  ASSERT_TRUE(secretFile.open(QIODevice::ReadOnly));
  const std::string secret = secretFile.readAll().trimmed().toStdString();
  const auto lines = clientLogLines();
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("Demo-pass-1"), std::string::npos) << line;
    EXPECT_EQ(line.find(secret), std::string::npos) << line;
    EXPECT_EQ(line.find("ak-demo-2c81f07d5e"), std::string::npos) << line;
  }
}

// What a user sees after signing in and pressing the live toolbar's play-all button once
// the device list shows the account's devices: the four cameras in cells 1 to 4 (in the
// order they connected) and the NVR's channels after them, so every cell of the default
// 3 x 3 layout shows a picture that changes between two screenshots a second apart.
TEST_F(DemoEndToEndTest, EveryCameraCellShowsAMovingPicture) {
  // The default layout's grid in the 1460 x 820 home window: cells of 303 x 170 from
  // (1, 156); the play-all button of the toolbar below it.
  constexpr int kGridLeft = 1, kGridTop = 156, kCellWidth = 303, kCellHeight = 170, kColumns = 3;
  constexpr int kCameraCells = 9;
  constexpr int kPlayAllX = 145, kPlayAllY = 767;
  const TestDisplay::WindowId window = startDemo();
  ASSERT_NE(window, 0u);
  const TestDisplay::Rect home = signIn(window);
  ASSERT_GT(home.width, kLoginWidth);
  // Once the list has loaded, the device list connects the always-on cameras: the first
  // session on camsim says the list is on screen (a user presses play-all when they see it).
  ASSERT_TRUE(waitUntil([&] { return camsimLog().contains("\"session_open\""); }, 30000))
      << "no device was connected after sign-in; the client's log ends with:\n"
      << clientLogTail();
  QThread::msleep(500);
  ASSERT_TRUE(display_->drag(home.x + kPlayAllX, home.y + kPlayAllY, home.x + kPlayAllX, home.y + kPlayAllY));

  std::vector<QRect> cells;
  for (int index = 0; index < kCameraCells; ++index)
    cells.emplace_back(kGridLeft + index % kColumns * kCellWidth + 4, kGridTop + index / kColumns * kCellHeight + 4,
                       kCellWidth - 8, kCellHeight - 8);
  // Sessions open (the battery camera is woken first) and the first pictures decode
  // within seconds; each try compares two screenshots a second apart.
  std::vector<int> still;
  QElapsedTimer timer;
  timer.start();
  do {
    const QImage first(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_live_1")));
    QThread::msleep(1000);
    const QImage second(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_live_2")));
    still = demo_e2e::stillCells(first, second, cells);
  } while (!still.empty() && timer.elapsed() < 25000);
  EXPECT_TRUE(still.empty()) << still.size() << " camera cells without a moving picture, the first "
                             << (still.empty() ? 0 : still.front() + 1) << "; the client's log ends with:\n"
                             << clientLogTail();
}

TEST_F(DemoEndToEndTest, KillingTheClientLeavesNoSimulatorOrBroker) {
  ASSERT_NE(startDemo(), 0u);
  ASSERT_TRUE(waitUntil([&] { return backendPids().size() >= 4; }, 5000));  // backend, broker, cloud, cameras
  ::kill(pid_t(client_->processId()), SIGKILL);
  ASSERT_TRUE(client_->waitForFinished(5000));
  EXPECT_TRUE(waitUntil([&] { return backendGone(); }, 5000));
}

}  // namespace
