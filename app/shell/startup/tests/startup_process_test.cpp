// The real executable in its process kinds: the main window's lock port, a refused
// second main window (its box closed by a key on a real display), a waiting second
// main window ended by a signal, the end of a foreign sub-window start, a child
// following the main window's language, a child that cannot start, and a main window
// whose preferences file is damaged.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/kv_store.h"
#include "logging/log_coder.h"
#include "test_display.h"
#include "widget_grab.h"

namespace {

const QString kExecutable = QStringLiteral(STARTUP_BIN_DIR "/app_corvane_desktop");
constexpr uint16_t kLockPort = 21460;  // "Corvane Durud"
constexpr unsigned long kReturnKey = 0xff0d;  // the X keysym of Return
const std::string kProductTitle = "Corvane Durud";

bool portIsFree(uint16_t port) {
  QTcpServer probe;
  return probe.listen(QHostAddress::LocalHost, port);
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < timeoutMs) {
    if (condition()) return true;
    QThread::msleep(25);
  }
  return condition();
}

QString base64Url(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::vector<std::string> decodedLines(const QString& path) {
  QFile file(path);
  std::vector<std::string> lines;
  if (!file.open(QIODevice::ReadOnly)) return lines;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.isEmpty()) lines.push_back(logDecode(line.toStdString()).value_or("<undecodable>"));
  }
  return lines;
}

bool contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

class StartupProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    if (!portIsFree(kLockPort)) GTEST_SKIP() << "127.0.0.1:" << kLockPort << " is held by another program";
  }

  void TearDown() override {
    for (auto& process : processes_) {
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(5000);
      }
    }
  }

  // A user of its own: data, config and runtime folders under `name`.
  QProcessEnvironment environment(const QString& name) const {
    const QString root = home_.filePath(name);
    QDir().mkpath(root + "/runtime");
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root);
    env.insert("XDG_RUNTIME_DIR", root + "/runtime");
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("CORVANE_PRODUCT_NAME", "Corvane Durud");
    // The signals of the crash cases are the client's crash reporter's: under the
    // sanitizers, AddressSanitizer leaves them to it rather than writing a report of its own.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":handle_segv=0");
    return env;
  }

  // The same on the test display.
  QProcessEnvironment displayEnvironment(const QString& name) const {
    QProcessEnvironment env = environment(name);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", qEnvironmentVariable("CORVANE_TEST_DISPLAY"));
    return env;
  }

  QString appData(const QString& name) const { return home_.filePath(name + "/data/app_corvane_desktop"); }

  QProcess* start(const QStringList& arguments, const QProcessEnvironment& env) {
    processes_.push_back(std::make_unique<QProcess>());
    QProcess* process = processes_.back().get();
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    // The crash cases end the client by a signal: no core files from the tests.
    process->setChildProcessModifier([] {
      rlimit noCore{0, 0};
      (void)setrlimit(RLIMIT_CORE, &noCore);
    });
    process->start(kExecutable, arguments);
    EXPECT_TRUE(process->waitForStarted(5000));
    return process;
  }

  QProcess* startMainWindow(const QString& user) {
    QProcess* main = start({}, environment(user));
    EXPECT_TRUE(waitUntil([] { return !portIsFree(kLockPort); }, 15000)) << main->readAll().toStdString();
    return main;
  }

  QString onlyFile(const QString& folder, const QString& pattern) {
    const QStringList names = QDir(folder).entryList({pattern}, QDir::Files);
    EXPECT_EQ(names.size(), 1) << pattern.toStdString();
    return names.isEmpty() ? QString() : QDir(folder).filePath(names.front());
  }

  // A short name: the runtime folder holds the activation socket, whose path has at
  // most 107 bytes.
  QTemporaryDir home_{QDir::tempPath() + "/h-XXXXXX"};
  std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(StartupProcessTest, MainWindowHoldsTheLockPortUntilInterrupted) {
  QProcess* main = startMainWindow("user");
  ASSERT_FALSE(portIsFree(kLockPort));
  EXPECT_TRUE(QFile::exists(appData("user") + "/RUVAppSettings.sqlite"));

  ::kill(pid_t(main->processId()), SIGINT);
  ASSERT_TRUE(main->waitForFinished(10000));
  EXPECT_EQ(main->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(main->exitCode(), 0);
  EXPECT_TRUE(portIsFree(kLockPort));
  EXPECT_TRUE(main->readAll().contains("释放端口锁"));

  const auto lines = decodedLines(onlyFile(appData("user") + "/KQLog", "KQLog-*.log"));
  EXPECT_TRUE(contains(lines, "Program run args=[]"));
  EXPECT_TRUE(contains(lines, "root route /main"));
}

// On a real display without a stored user: the login page's stand-in, whose top strip
// moves the window and whose close request ends the process with 0 and frees the port.
TEST_F(StartupProcessTest, LoginStandInMovesAndClosesTheWindow) {
  const auto display = shell::testing::TestDisplay::open(qEnvironmentVariable("CORVANE_TEST_DISPLAY").toStdString());
  if (!display) GTEST_SKIP() << "no X display (CORVANE_TEST_DISPLAY)";
  QProcess* main = start({}, displayEnvironment("login"));
  std::vector<shell::testing::TestDisplay::TopLevel> windows;
  ASSERT_TRUE(waitUntil([&] { return !(windows = display->windowsOf(main->processId())).empty(); }, 15000))
      << main->readAll().toStdString();
  const auto window = windows.back().id;
  shell::testing::TestDisplay::Rect before;
  ASSERT_TRUE(waitUntil([&] { return (before = display->geometry(window)).width == 900; }, 10000));
  EXPECT_EQ(before.height, 560);
  QThread::msleep(500);  // the first frames
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(window, QStringLiteral("login_stand_in")).isEmpty());

  ASSERT_TRUE(display->drag(before.x + 200, before.y + 20, before.x + 300, before.y + 90)) << "no XTEST";
  shell::testing::TestDisplay::Rect after;
  EXPECT_TRUE(waitUntil([&] { return (after = display->geometry(window)).x == before.x + 100; }, 5000))
      << "moved to " << after.x << "," << after.y << " from " << before.x << "," << before.y;
  EXPECT_EQ(after.y, before.y + 70);

  display->requestClose(window);
  ASSERT_TRUE(main->waitForFinished(10000));
  EXPECT_EQ(main->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(main->exitCode(), 0);
  EXPECT_TRUE(portIsFree(kLockPort));
}

// The standalone receiver's close button: the close handler shuts the receiver down (its
// media renderer is released) and the process ends with 0.
TEST_F(StartupProcessTest, ReceiverWindowsCloseButtonShutsTheReceiverDownAndEndsWithZero) {
  const auto display = shell::testing::TestDisplay::open(qEnvironmentVariable("CORVANE_TEST_DISPLAY").toStdString());
  if (!display) GTEST_SKIP() << "no X display (CORVANE_TEST_DISPLAY)";
  QProcess* receiver = start({"--page-share-receiver"}, displayEnvironment("receiver"));
  std::vector<shell::testing::TestDisplay::TopLevel> windows;
  ASSERT_TRUE(waitUntil([&] { return !(windows = display->windowsOf(receiver->processId())).empty(); }, 15000))
      << receiver->readAll().toStdString();
  EXPECT_TRUE(QString::fromStdString(windows.back().title).endsWith(" - Local Test")) << windows.back().title;
  QThread::msleep(500);  // the first frames
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(windows.back().id, QStringLiteral("page_share_receiver")).isEmpty());

  display->requestClose(windows.back().id);
  ASSERT_TRUE(receiver->waitForFinished(10000)) << "the close button must end the receiver";
  EXPECT_EQ(receiver->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(receiver->exitCode(), 0);
  const auto lines = decodedLines(onlyFile(appData("receiver") + "/page_share_receiver", "KQLogPageShareReceiver-*.log"));
  EXPECT_TRUE(contains(lines, "游客分页分享视频渲染器初始化完成"));
  EXPECT_TRUE(contains(lines, "游客分页分享视频渲染器已释放")) << "the media shut down with the receiver";
  EXPECT_FALSE(contains(lines, "销毁本机分享接收窗口失败"));
}

// The standalone receiver shows the receiver page: a resize is remembered for the next
// start, and the page's exit button ends the process with 0 as the close button does.
TEST_F(StartupProcessTest, ReceiverPagesExitButtonEndsTheWindowWhichKeepsItsSizeForTheNextStart) {
  const auto display = shell::testing::TestDisplay::open(qEnvironmentVariable("CORVANE_TEST_DISPLAY").toStdString());
  if (!display) GTEST_SKIP() << "no X display (CORVANE_TEST_DISPLAY)";
  const auto openWindow = [&](QProcess* receiver) {
    std::vector<shell::testing::TestDisplay::TopLevel> windows;
    EXPECT_TRUE(waitUntil([&] { return !(windows = display->windowsOf(receiver->processId())).empty(); }, 15000))
        << receiver->readAll().toStdString();
    return windows.empty() ? shell::testing::TestDisplay::WindowId{} : windows.back().id;
  };
  QProcess* receiver = start({"--page-share-receiver"}, displayEnvironment("receiver"));
  const auto window = openWindow(receiver);
  ASSERT_TRUE(window);
  shell::testing::TestDisplay::Rect shown;
  ASSERT_TRUE(waitUntil([&] { return (shown = display->geometry(window)).width > 0; }, 10000));
  ASSERT_NE(shown.width, 900) << "the first start opens at the kind's default size";
  display->placeWindow(window, shown.x, shown.y, 900, 640);
  ASSERT_TRUE(waitUntil([&] { return display->geometry(window).width == 900; }, 5000));
  QThread::msleep(900);  // the saver's pause after the last resize, and the page's frames at the new size
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(window, QStringLiteral("page_share_receiver_page")).isEmpty());

  const shell::testing::TestDisplay::Rect now = display->geometry(window);
  ASSERT_TRUE(display->click(now.x + 22, now.y + 26)) << "no XTEST";  // the app bar's exit button
  ASSERT_TRUE(receiver->waitForFinished(10000)) << "the page's exit button must end the receiver";
  EXPECT_EQ(receiver->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(receiver->exitCode(), 0);
  const auto lines = decodedLines(onlyFile(appData("receiver") + "/page_share_receiver", "KQLogPageShareReceiver-*.log"));
  EXPECT_TRUE(contains(lines, "游客分页分享视频渲染器已释放")) << "the media shut down with the receiver";

  QProcess* again = start({"--page-share-receiver"}, displayEnvironment("receiver"));
  const auto second = openWindow(again);
  ASSERT_TRUE(second);
  shell::testing::TestDisplay::Rect reopened;
  EXPECT_TRUE(waitUntil([&] { return (reopened = display->geometry(second)).width == 900; }, 10000))
      << reopened.width << "x" << reopened.height;
  EXPECT_EQ(reopened.height, 640);
  display->requestClose(second);
  ASSERT_TRUE(again->waitForFinished(10000));
  EXPECT_EQ(again->exitCode(), 0);
}

// A configuration file that is missing or has a field of the wrong type stops the start
// before any window or lock, saying which file and which field.
TEST_F(StartupProcessTest, UnusableConfigurationFileStopsTheStartNamingFileAndField) {
  const QString missing = home_.filePath("missing.json");
  const QString malformed = home_.filePath("malformed.json");
  QFile file(malformed);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"defaultMainHost": "127.0.0.1:4443", "push": {"brokerPort": "8883"}})");
  file.close();
  const struct {
    QString file;
    QByteArray named;
  } cases[] = {{missing, "cannot be read"}, {malformed, "push setting \"brokerPort\" is not an integer"}};
  for (const auto& c : cases) {
    QProcess* main = start({"--config", c.file}, environment("config"));
    ASSERT_TRUE(main->waitForFinished(15000));
    EXPECT_EQ(main->exitCode(), 2);
    const QByteArray output = main->readAll();
    EXPECT_TRUE(output.contains("configuration file " + c.file.toUtf8() + ": ")) << output.toStdString();
    EXPECT_TRUE(output.contains(c.named)) << output.toStdString();
    EXPECT_TRUE(portIsFree(kLockPort));
  }
  EXPECT_FALSE(QFile::exists(appData("config") + "/RUVAppSettings.sqlite"));
}

TEST_F(StartupProcessTest, SecondMainWindowIsRefusedByThePortAndEndsWithZero) {
  QProcess* first = startMainWindow("first");
  // Another runtime folder: the runner's own lock does not see the first window, so
  // the second reaches the app's port check.
  QElapsedTimer timer;
  timer.start();
  QProcess* second = start({}, environment("second"));
  ASSERT_TRUE(second->waitForFinished(20000));
  // Four tries, one second apart (coarse timers may fire a little early).
  EXPECT_GE(timer.elapsed(), 2700);
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  const QByteArray output = second->readAll();
  EXPECT_TRUE(output.contains("经过3次重试后仍无法获取端口锁")) << output.toStdString();
  EXPECT_EQ(first->state(), QProcess::Running);
  EXPECT_FALSE(portIsFree(kLockPort));
}

std::vector<std::string> allLogLines(const QString& folder) {
  std::vector<std::string> lines;
  for (const QString& name : QDir(folder).entryList({"KQLog-*.log"}, QDir::Files)) {
    const auto more = decodedLines(QDir(folder).filePath(name));
    lines.insert(lines.end(), more.begin(), more.end());
  }
  return lines;
}

// The whole path a user takes on a real display: a second start with a file argument
// (the runner lets it through) finds the port taken and shows the box; OK by key
// ends it within a second with its WARN line; a later plain start brings the first
// window to the front.
TEST_F(StartupProcessTest, AlreadyRunningBoxClosedWithOkEndsTheProcessAndAPlainStartRaisesTheFirst) {
  const auto display = shell::testing::TestDisplay::open(qEnvironmentVariable("CORVANE_TEST_DISPLAY").toStdString());
  if (!display) GTEST_SKIP() << "no X display (CORVANE_TEST_DISPLAY)";
  const QProcessEnvironment env = displayEnvironment("user");

  QProcess* first = start({}, env);
  ASSERT_TRUE(waitUntil([] { return !portIsFree(kLockPort); }, 15000)) << first->readAll().toStdString();
  std::vector<shell::testing::TestDisplay::TopLevel> firstWindows;
  ASSERT_TRUE(waitUntil([&] { return !(firstWindows = display->windowsOf(first->processId())).empty(); }, 15000));
  ASSERT_EQ(firstWindows.size(), 1u);
  EXPECT_EQ(firstWindows.front().title, kProductTitle);

  QProcess* second = start({home_.filePath("clip.mp4")}, env);
  std::vector<shell::testing::TestDisplay::TopLevel> box;
  ASSERT_TRUE(waitUntil([&] { return !(box = display->windowsOf(second->processId())).empty(); }, 20000))
      << second->readAll().toStdString();
  ASSERT_EQ(box.size(), 1u) << "only the box is on screen";
  EXPECT_NE(box.front().title, kProductTitle);
  EXPECT_EQ(second->state(), QProcess::Running) << "waits for the box";

  QElapsedTimer closing;
  closing.start();
  display->pressKey(box.front().id, kReturnKey);
  ASSERT_TRUE(second->waitForFinished(5000)) << "the box was closed but the process goes on";
  EXPECT_LT(closing.elapsed(), 1000);
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  const auto lines = allLogLines(appData("user") + "/KQLog");
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("WARN]") != std::string::npos && line.find("程序已经运行") != std::string::npos;
  }));

  // Something else on top; a plain start asks the first window to come to the front.
  const auto cover = display->cover();
  ASSERT_LT(display->stackingIndex(firstWindows.front().id), display->stackingIndex(cover));
  QProcess* third = start({}, env);
  ASSERT_TRUE(third->waitForFinished(10000));
  EXPECT_EQ(third->exitCode(), 0);
  EXPECT_TRUE(waitUntil(
      [&] { return display->stackingIndex(firstWindows.front().id) > display->stackingIndex(cover); }, 3000));
  EXPECT_EQ(first->state(), QProcess::Running);
}

// Lines written before the port is claimed reach the file when a waiting second
// main window is ended by a signal, and the end is orderly.
TEST_F(StartupProcessTest, SecondMainWindowEndedWhileWaitingKeepsItsLogLines) {
  startMainWindow("first");
  QProcess* second = start({}, environment("second"));
  const QString folder = appData("second") + "/KQLog";
  ASSERT_TRUE(waitUntil([&] { return !QDir(folder).entryList({"KQLog-*.log"}, QDir::Files).isEmpty(); }, 15000));
  QThread::msleep(500);  // inside the port retries (three seconds)
  ASSERT_EQ(second->state(), QProcess::Running);
  ::kill(pid_t(second->processId()), SIGTERM);
  ASSERT_TRUE(second->waitForFinished(5000));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_TRUE(contains(decodedLines(onlyFile(folder, "KQLog-*.log")), "Program run args=[]"));
}

TEST_F(StartupProcessTest, SubWindowForAnotherKindEndsAtOnceWithZero) {
  const QString payload = base64Url(R"({"MultiScreen":"MultiScreenPicture"})");
  QProcess* sub = start({"--sub-window", "--payload=" + payload}, environment("user"));
  ASSERT_TRUE(sub->waitForFinished(10000));
  EXPECT_EQ(sub->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(sub->exitCode(), 0);
  EXPECT_FALSE(QDir(appData("user") + "/sub_window").exists());
  EXPECT_TRUE(contains(decodedLines(onlyFile(appData("user") + "/KQLog", "KQLogSub-*.log")), "subwindow args: "));
}

TEST_F(StartupProcessTest, SubWindowFollowsTheMainWindowsLanguage) {
  ASSERT_TRUE(QDir().mkpath(appData("user") + "/LangSync"));
  QFile sync(appData("user") + "/LangSync/main_window_language.txt");
  ASSERT_TRUE(sync.open(QIODevice::WriteOnly));
  sync.write("zh,TW");
  sync.close();

  const QString payload = base64Url(R"({"MultiScreen":"MultiScreenVideo","MultiScreenVideoArgs":{"title":"Wall"}})");
  QProcess* sub = start({"--sub-window", "--payload=" + payload}, environment("user"));
  const std::string preferences = (appData("user") + "/sub_window/preferences.sqlite").toStdString();
  std::optional<std::string> code;
  const bool stored = waitUntil(
      [&] {
        if (!QFile::exists(QString::fromStdString(preferences))) return false;
        auto store = core::KvStore::open(preferences);
        code = store ? store->getString("CurrentLanguageCode") : std::nullopt;
        return code.has_value();
      },
      15000);
  ASSERT_TRUE(stored) << sub->readAll().toStdString();
  EXPECT_EQ(*code, "zh,TW");
  EXPECT_EQ(sub->state(), QProcess::Running);
  EXPECT_TRUE(portIsFree(kLockPort));  // child kinds never take the port
}

TEST_F(StartupProcessTest, LiveExtensionWindowThatCannotStartEndsWithMinusOne) {
  ASSERT_TRUE(QDir().mkpath(appData("user")));
  QFile blocker(appData("user") + "/live_extension_5");  // a file where its folder must go
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QProcess* child = start({"--live-extension-window", "--live-extension-port=4100", "--live-extension-id=5",
                           "--live-extension-token=tok"},
                          environment("user"));
  ASSERT_TRUE(child->waitForFinished(10000));
  EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child->exitCode(), 255);  // -1
  EXPECT_TRUE(contains(decodedLines(onlyFile(appData("user") + "/KQLog", "KQLogLiveExtension-5-*.log")),
                       "启动直播扩展窗口失败: "));
}

TEST_F(StartupProcessTest, MainWindowStartsOnAPreferencesFileCutInHalfAndKeepsTheDamagedFile) {
  const QString folder = appData("user");
  ASSERT_TRUE(QDir().mkpath(folder));
  const std::string preferences = (folder + "/preferences.sqlite").toStdString();
  {
    auto store = core::KvStore::open(preferences);
    ASSERT_TRUE(store);
    std::vector<core::KvStore::Change> rows;
    for (int n = 0; n < 300; ++n) rows.emplace_back("value-" + std::to_string(n), core::KvValue(std::string(200, 'v')));
    ASSERT_TRUE(store->setMany(rows));
  }
  const auto cutSize = std::filesystem::file_size(preferences) / 2;
  std::filesystem::resize_file(preferences, cutSize);

  QProcess* main = startMainWindow("user");
  ASSERT_FALSE(portIsFree(kLockPort));
  // On the offscreen platform the notice is printed instead of shown in a box.
  QByteArray output;
  EXPECT_TRUE(waitUntil(
      [&] {
        main->waitForReadyRead(50);
        output += main->readAll();
        return output.contains("preferences.sqlite.damaged-");
      },
      10000))
      << output.toStdString();
  EXPECT_EQ(main->state(), QProcess::Running);

  const QStringList kept = QDir(folder).entryList({"preferences.sqlite.damaged-*"}, QDir::Files);
  ASSERT_EQ(kept.size(), 1) << kept.join(' ').toStdString();
  EXPECT_TRUE(output.contains(kept.front().toUtf8())) << output.toStdString();
  EXPECT_EQ(std::filesystem::file_size(QDir(folder).filePath(kept.front()).toStdString()), cutSize);
  std::string error;
  auto mended = core::KvStore::open(preferences, &error);
  ASSERT_TRUE(mended) << error;
  EXPECT_FALSE(mended->keys("value-").empty());  // the readable half was kept

  ::kill(pid_t(main->processId()), SIGINT);
  ASSERT_TRUE(main->waitForFinished(10000));
  EXPECT_EQ(main->exitCode(), 0);
  EXPECT_TRUE(contains(decodedLines(onlyFile(folder + "/KQLog", "KQLog-*.log")), "was damaged"));
}

// A SIGSEGV sent to the main window ends it by that signal and leaves one report in
// the crash folder; the next start tells the user where it is (offscreen: on standard
// error), the start after that says nothing.
TEST_F(StartupProcessTest, ACrashLeavesAReportThatTheNextStartAnnouncesOnce) {
  QProcess* main = startMainWindow("user");
  ASSERT_FALSE(portIsFree(kLockPort));
  QThread::msleep(300);  // the first frame: the second install of the handlers is done
  ::kill(pid_t(main->processId()), SIGSEGV);
  ASSERT_TRUE(main->waitForFinished(10000));
  EXPECT_EQ(main->exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(main->exitCode(), SIGSEGV);
  const QString crashFolder = appData("user") + "/KQLog/CrashDumps";
  const QString report = onlyFile(crashFolder, "Crash_*.txt");
  QFile file(report);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.contains("Exception code: 0xC0000005 (EXCEPTION_ACCESS_VIOLATION)\r\n"));
  EXPECT_TRUE(text.contains("Sender process: " + QByteArray::number(::getpid()) + "\r\n"));
  EXPECT_TRUE(text.contains("#00 ")) << text.toStdString();
  EXPECT_TRUE(text.contains("/app_corvane_desktop\r\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("/data/libapp.so\r\n")) << text.toStdString();
  EXPECT_TRUE(main->readAll().contains("[CrashReporter] crash report written: " + report.toUtf8()));
  waitUntil([] { return portIsFree(kLockPort); }, 5000);

  QProcess* next = startMainWindow("user");
  QByteArray output;
  EXPECT_TRUE(waitUntil(
      [&] {
        next->waitForReadyRead(50);
        output += next->readAll();
        return output.contains(report.toUtf8());
      },
      10000))
      << output.toStdString();
  EXPECT_TRUE(output.contains("Corvane Durud crashed")) << output.toStdString();
  ::kill(pid_t(next->processId()), SIGINT);
  ASSERT_TRUE(next->waitForFinished(10000));
  output += next->readAll();
  EXPECT_EQ(output.count(report.toUtf8()), 1);

  QProcess* third = startMainWindow("user");
  QThread::msleep(1500);
  ::kill(pid_t(third->processId()), SIGINT);
  ASSERT_TRUE(third->waitForFinished(10000));
  EXPECT_FALSE(third->readAll().contains("crashed"));
}

}  // namespace
