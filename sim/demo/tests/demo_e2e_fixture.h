// The demo end-to-end cases' fixture: run-demo started as the real client on the test
// display with its own home, the backend's logs and the client's widget map.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <tuple>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "dbus_stand_ins.h"
#include "ends_with_parent.h"
#include "logging/log_coder.h"
#include "own_x_display.h"
#include "picture_change.h"
#include "own_process.h"
#include "private_network.h"
#include "test_display.h"
#include "widget_grab.h"

namespace demo_e2e {

using shell::testing::TestDisplay;

constexpr int kLoginWidth = 900;
// The first camera session after sign-in: usually a few seconds; when every core is
// busy the list's load and first connect have been seen to take more than 30 s.
constexpr int kFirstSessionMs = 60000;
// The run script starts the backend (cloudsim, camsim, the broker) before the client:
// about 5 s on an idle machine, more than 30 s seen with every core busy.
constexpr int kClientWindowMs = 60000;
// The sign-in button on the 900x560 login page, from the window's top left.
constexpr int kSignInX = 665;
constexpr int kSignInY = 425;

inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < timeoutMs) {
    if (condition()) return true;
    QCoreApplication::processEvents();  // the session bus's signals of the test's stand-ins
    QThread::msleep(50);
  }
  return condition();
}

// Every line of a process's log files (`pattern` in `folder`), decoded.
inline std::vector<std::string> decodedLogLines(const QString& folder, const QString& pattern) {
  std::vector<std::string> lines;
  const QDir dir(folder);
  for (const QString& name : dir.entryList({pattern}, QDir::Files)) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : file.readAll().split('\n'))
      if (!line.isEmpty()) lines.push_back(logDecode(line.toStdString()).value_or(line.toStdString()));
  }
  return lines;
}

// The last `count` lines, one text.
inline std::string lastLines(const std::vector<std::string>& lines, size_t count) {
  std::string tail;
  for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) tail += lines[i] + "\n";
  return tail;
}

// The lines holding any of the texts, one text.
inline std::string linesMatching(const std::vector<std::string>& lines, std::initializer_list<const char*> texts) {
  std::string matching;
  for (const std::string& line : lines)
    if (std::any_of(texts.begin(), texts.end(), [&](const char* text) { return line.find(text) != std::string::npos; }))
      matching += line + "\n";
  return matching;
}

// The cases click at points measured with DejaVu Sans as the UI's Latin face. A machine
// with more fonts (fonts-noto-core, for the scripts of the other languages) gets Noto Sans
// first for "sans-serif", whose other metrics move rows by a few pixels: the client's font
// configuration puts DejaVu Sans first again. Every other face stays for the glyphs that
// DejaVu Sans lacks. Written under `root`; its path.
inline QString pinnedFontConfig(const QString& root) {
  const QString path = root + "/fonts.conf";
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    file.write(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  <match target="pattern">
    <test qual="any" name="family"><string>sans-serif</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Sans</string></edit>
  </match>
</fontconfig>
)");
  }
  return path;
}

// The environment of a client process with its own home under `root` (created here),
// the edition `productName` and its widget map at `widgetMap`, on the test display.
inline QProcessEnvironment clientEnvironment(const QString& root, const QString& productName, const QString& widgetMap) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QDir().mkpath(root + "/runtime");
  QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  env.insert("HOME", root);
  env.insert("XDG_RUNTIME_DIR", root + "/runtime");
  env.insert("XDG_DATA_HOME", root + "/data");
  env.insert("XDG_CONFIG_HOME", root + "/config");
  env.insert("CORVANE_DEMO_CLIP_CACHE", QStringLiteral(DEMO_CLIP_CACHE));
  env.insert("CORVANE_PRODUCT_NAME", productName);
  env.insert("CORVANE_REDUCE_ANIMATIONS", "1");
  env.insert("CORVANE_E2E_WIDGET_MAP", widgetMap);
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("DISPLAY", qEnvironmentVariable("CORVANE_TEST_DISPLAY"));
  env.remove("CORVANE_CLOUD_CONFIG");
  env.insert("FONTCONFIG_FILE", pinnedFontConfig(root));
  return env;
}

// One start of the demo: the client's home, an X display of its own and the client with
// the backend it starts. A case has one of its own; the cases of a group share one
// (SharedDemo below).
struct DemoRun {
  std::vector<std::pair<QString, QString>> extraEnvironment;
  QTemporaryDir home;
  QString productName = QStringLiteral("Corvane Durud");
  std::unique_ptr<testsupport::OwnXDisplay> ownDisplay;
  std::vector<std::pair<const char*, QByteArray>> savedDisplayVariables;
  std::unique_ptr<TestDisplay> display;
  std::unique_ptr<QProcess> client;
  TestDisplay::WindowId window = 0;
  std::optional<TestDisplay::Rect> signedIn;  // the home window, once signed in
  bool firstSession = false;                   // the device list connected its first camera
  bool playedAll = false;                      // play all pressed and page 1 of the grid shown
  std::string lastCase;                        // the case that used it last
};

class DemoEndToEndTest : public ::testing::Test {
 protected:
  DemoEndToEndTest() : run_(sharedRun() ? sharedRun() : std::make_shared<DemoRun>()) {}

  // Each case has an X display and a network namespace of its own (the binary's main
  // enters it), so cases run side by side: the pointer and keyboard they drive, the
  // client's lock port, the backend's ports and mDNS are theirs alone. A group's cases
  // share the display of its demo.
  void SetUp() override {
    if (const std::string& error = testsupport::privateNetworkError(); !error.empty())
      GTEST_SKIP() << "no network namespace of its own: " << error;
    run_->lastCase = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    markLogs();
    if (display_) return;
    ownDisplay_ = std::make_unique<testsupport::OwnXDisplay>();
    if (ownDisplay_->name().empty()) GTEST_SKIP() << "no X display of its own: " << ownDisplay_->error();
    for (const char* name : {"CORVANE_TEST_DISPLAY", "DISPLAY"}) {
      savedDisplayVariables_.emplace_back(name, qgetenv(name));
      qputenv(name, QByteArray::fromStdString(ownDisplay_->name()));
    }
    display_ = TestDisplay::open(ownDisplay_->name());
    ASSERT_TRUE(display_) << "cannot open " << ownDisplay_->name();
    ASSERT_TRUE(home_.isValid());
  }

  // A case's own demo ends with it. A group's stays for its next case, left as that case
  // expects it (leaveForTheNextCase); after a case that failed, which may have left
  // anything on screen, it ends and the next case starts a new one.
  void TearDown() override {
    if (run_ != sharedRun()) {
      endRun(*run_);
      return;
    }
    // The group's last case leaves the demo to the group's end.
    const int cases = ::testing::UnitTest::GetInstance()->current_test_suite()->test_to_run_count();
    const bool last = ++sharedCasesRun() >= cases;
    if (HasFailure() || IsSkipped() || !client_ || client_->state() != QProcess::Running ||
        (!last && !leaveForTheNextCase())) {
      endRun(*run_);
      sharedRun() = std::make_shared<DemoRun>();
    }
  }
  // What a group's case undoes on screen before the next case (a group's fixture says):
  // false when it could not, and the next case starts a demo of its own.
  virtual bool leaveForTheNextCase() { return true; }

  // For a group's fixture: its cases share one demo (docs/demo.md, "Tests").
  static void shareOneDemo() {
    sharedRun() = std::make_shared<DemoRun>();
    sharedCasesRun() = 0;
  }
  static void endSharedDemo() {
    if (sharedRun()) endRun(*sharedRun());
    sharedRun().reset();
  }

  // The client asked to close (then killed), the backend killed, the display ended.
  static void endRun(DemoRun& run) {
    // A client still running is asked to close first: one killed while it renders can
    // leave the test display unusable for the next test's client.
    if (run.client && run.client->state() != QProcess::NotRunning && run.window != 0) {
      run.display->requestClose(run.window);
      run.client->waitForFinished(10000);
    }
    if (run.client && run.client->state() != QProcess::NotRunning) {
      run.client->kill();
      run.client->waitForFinished(5000);
    }
    for (qint64 pid : backendPidsOf(run)) testsupport::signalOwnProcess(pid_t(pid), SIGKILL, run.home.path().toStdString());
    // CORVANE_E2E_KEEP_HOME=<folder>: a copy of the client's home (its whole log, the
    // backend's files) for a look afterwards.
    if (const QString keep = qEnvironmentVariable("CORVANE_E2E_KEEP_HOME"); !keep.isEmpty() && run.display) {
      const QString copy = keep + QStringLiteral("/home-%1-%2")
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(QString::fromStdString(run.lastCase));
      QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), run.home.path(), copy});
      std::fprintf(stderr, "home kept: %s\n", qPrintable(copy));
    }
    // The connection closes before its server ends.
    run.display.reset();
    run.ownDisplay.reset();
    for (const auto& [name, value] : run.savedDisplayVariables) {
      if (value.isNull()) qunsetenv(name);
      else qputenv(name, value);
    }
    run.savedDisplayVariables.clear();
  }

  static QString runFolderOf(const DemoRun& run) { return run.home.filePath("data/app_corvane_desktop/demo/run"); }
  // The backend (first line) and every process it started.
  static std::vector<qint64> backendPidsOf(const DemoRun& run) {
    std::vector<qint64> pids;
    QFile file(runFolderOf(run) + "/pids");
    if (!file.open(QIODevice::ReadOnly)) return pids;
    for (const QByteArray& line : file.readAll().split('\n'))
      if (const qint64 pid = line.trimmed().toLongLong(); pid > 0) pids.push_back(pid);
    return pids;
  }

  QString runFolder() const { return runFolderOf(*run_); }

  std::vector<qint64> backendPids() const { return backendPidsOf(*run_); }

  bool backendGone() const {
    const auto pids = backendPids();
    return std::none_of(pids.begin(), pids.end(), [this](qint64 pid) { return alive(pid); });
  }
  // The backend's and the client's processes known by number only (a pid file, a scan
  // of /proc): each runs with this case's home in its environment (own_process.h).
  bool alive(qint64 pid) const { return testsupport::ownProcessAlive(pid_t(pid), home_.path().toStdString()); }
  void signalOwn(qint64 pid, int number) const {
    testsupport::signalOwnProcess(pid_t(pid), number, home_.path().toStdString());
  }

  // What a case reads of the logs begins where they stood at its start: a group's case
  // reads its own entries only.
  struct LogMarks {
    qint64 camsim = 0;
    qint64 cloud = 0;
    qint64 broker = 0;
    size_t clientLines = 0;
  };
  void markLogs() {
    const auto size = [&](const char* name) { return QFileInfo(runFolder() + name).size(); };
    marks_ = {size(kCamsimLog), size(kCloudLog), size(kBrokerLog), allClientLogLines().size()};
  }
  static constexpr const char* kCamsimLog = "/camsim-commands.jsonl";
  static constexpr const char* kCloudLog = "/cloud-requests.jsonl";
  static constexpr const char* kBrokerLog = "/mosquitto.log";
  // A log of the run folder from `mark` on (all of it when it is shorter: the backend
  // started again on this home).
  QByteArray runLog(const char* name, qint64 mark) const {
    QFile file(runFolder() + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    if (file.size() >= mark) file.seek(mark);
    return file.readAll();
  }

  QByteArray cloudRequests() const { return runLog(kCloudLog, marks_.cloud); }

  // Every line of the client's log files since the case's start, decoded.
  std::vector<std::string> clientLogLines() const {
    std::vector<std::string> lines = allClientLogLines();
    if (lines.size() >= marks_.clientLines) lines.erase(lines.begin(), lines.begin() + qsizetype(marks_.clientLines));
    return lines;
  }
  std::vector<std::string> allClientLogLines() const {
    return decodedLogLines(home_.filePath("data/app_corvane_desktop/KQLog"), QStringLiteral("*.log"));
  }

  QString widgetMapPath() const { return home_.filePath("widget-map.txt"); }

  // Where the client shows the first widget of that object name (screen coordinates),
  // once its widget map lists it; a zero rectangle when it never does.
  // `mapPath`: another process's map (a live extension window's) in place of the client's.
  TestDisplay::Rect shownWidget(const QString& name, int timeoutMs = 15000, const QString& mapPath = {}) const {
    TestDisplay::Rect found;
    waitUntil([&] {
      QFile file(mapPath.isEmpty() ? widgetMapPath() : mapPath);
      if (!file.open(QIODevice::ReadOnly)) return false;
      for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 5 || parts[0] != name.toUtf8()) continue;
        found = {parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt()};
        if (found.width > 0 && found.height > 0) return true;
      }
      return false;
    }, timeoutMs);
    return found;
  }

  // The named widget once the map lists it at the same place twice in a row, so a click
  // lands on a control that has finished its layout; a zero rectangle when it never does.
  // Starts the demo, signs in and clicks "云回放": the device list's place, empty when a
  // step failed (the failure is reported).
  TestDisplay::Rect openCloudTab() {
    window_ = startDemo();
    if (window_ == 0u) return {};
    const TestDisplay::Rect home = signIn(window_);
    EXPECT_GT(home.width, kLoginWidth);
    const TestDisplay::Rect tab = settledWidget(QStringLiteral("tab2"));
    EXPECT_GT(tab.width, 0) << "the cloud tab's button is not shown";
    if (tab.width <= 0 || !display_->click(tab.x + tab.width / 2, tab.y + tab.height / 2)) return {};
    const TestDisplay::Rect list = settledWidget(QStringLiteral("cloudDeviceList"));
    EXPECT_GT(list.width, 0) << "no device list; the client's log ends with:\n" << clientLogTail();
    return list;
  }
  TestDisplay::Rect settledWidget(const QString& name, int timeoutMs = 15000) const {
    TestDisplay::Rect last;
    TestDisplay::Rect now;
    const bool settled = waitUntil([&] {
      now = shownWidget(name, 0);
      const bool same = now.width > 0 && now.x == last.x && now.y == last.y && now.width == last.width &&
                        now.height == last.height;
      last = now;
      if (!same) QThread::msleep(250);
      return same;
    }, timeoutMs);
    return settled ? now : TestDisplay::Rect{};
  }

  // Every shown widget of that object name in the client's map, top to bottom and left
  // to right (a sheet's entries, a grid's chips).
  std::vector<TestDisplay::Rect> shownInReadingOrder(const QString& name) const {
    std::vector<TestDisplay::Rect> found;
    QFile file(widgetMapPath());
    if (!file.open(QIODevice::ReadOnly)) return found;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QList<QByteArray> parts = line.split(' ');
      if (parts.size() == 5 && parts[0] == name.toUtf8() && parts[3].toInt() > 0)
        found.push_back({parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt()});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const auto& a, const auto& b) { return a.x == b.x && a.y == b.y; }),
                found.end());
    return found;
  }

  // Clicks the centre of the named widget; false when the client does not show it.
  // The device-management list's row of a device, clicked in its host line once it
  // stands still (rows move while the list fills and the devices' states come in).
  bool clickDeviceManageRow(const std::string& deviceId) {
    constexpr int kHostLineHeight = 68;
    const TestDisplay::Rect at = settledWidget(QStringLiteral("deviceManageRow_") + QString::fromStdString(deviceId), 30000);
    return at.width > 0 && display_->click(at.x + at.width / 2, at.y + std::min(at.height, kHostLineHeight) / 2);
  }
  bool clickWidget(const QString& name, const QString& mapPath = {}) {
    const TestDisplay::Rect at = shownWidget(name, 15000, mapPath);
    return at.width > 0 && display_->click(at.x + at.width / 2, at.y + at.height / 2);
  }
  // The widget clicked once it stands still: the map lists a widget as soon as it is
  // shown, before its page has laid it out where it stays.
  bool clickSettled(const QString& name, int timeoutMs = 15000) {
    const TestDisplay::Rect at = settledWidget(name, timeoutMs);
    return at.width > 0 && display_->click(at.x + at.width / 2, at.y + at.height / 2);
  }

  // The share dialog's "创建分享" / "保存配置": the dialog scrolls when it is taller than
  // the window (with the password field shown), so the wheel turns over it first, as a
  // user's would, to bring the button up.
  bool clickShareDialogConfirm() {
    const TestDisplay::Rect permissions = settledWidget(QStringLiteral("viewVideo"), 5000);
    if (permissions.width > 0) display_->scroll(permissions.x + permissions.width / 2, permissions.y, 10);
    QThread::msleep(500);
    return clickWidget(QStringLiteral("confirm"));
  }

  QByteArray camsimLog() const { return runLog(kCamsimLog, marks_.camsim); }
  // How many of camsim's log entries of `device` hold `part`.
  size_t camsimEntries(const std::string& device, const std::string& part) const {
    size_t count = 0;
    for (const QByteArray& line : camsimLog().split('\n')) {
      const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
      if (entry.is_object() && entry.value("device", "") == device && entry.dump().find(part) != std::string::npos)
        ++count;
    }
    return count;
  }

  // Writes a control line to camsim (its standard input, the pipe `run/camsim-control`),
  // or to cloudsim (`run/cloud-control`).
  bool camsimControl(const nlohmann::json& line) const { return controlLine("/camsim-control", line); }
  bool cloudControl(const nlohmann::json& line) const { return controlLine("/cloud-control", line); }
  bool controlLine(const char* pipeName, const nlohmann::json& line) const {
    QFile pipe(runFolder() + pipeName);
    if (!pipe.open(QIODevice::WriteOnly)) return false;
    const QByteArray text = QByteArray::fromStdString(line.dump() + "\n");
    return pipe.write(text) == text.size();
  }

  // The last lines of the client's log, for a failure's message.
  std::string clientLogTail(size_t count = 60) const { return lastLines(clientLogLines(), count); }

  // The client's log lines holding any of the texts, for a failure's message when the
  // cause may lie minutes before the log's end (the log is busy with device traffic).
  std::string clientLogMatching(std::initializer_list<const char*> texts) const {
    return linesMatching(clientLogLines(), texts);
  }

  // Once the list has loaded, the device list connects the always-on cameras. A failure
  // carries the client's whole log from sign-in on: a slow first session has shown no
  // cause in the last lines.
  ::testing::AssertionResult firstSessionOpened() const {
    if (run_->firstSession ||
        waitUntil([&] { return runLog(kCamsimLog, 0).contains("\"session_open\""); }, kFirstSessionMs)) {
      run_->firstSession = true;
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no device was connected " << kFirstSessionMs / 1000
                                         << " s after sign-in; the client's log:\n" << clientLogTail(600);
  }

  // Whether the client has ended or ends within `timeoutMs`. The test's waits run the
  // event loop, so its end may have been seen already, when waitForFinished answers false.
  bool clientEnds(int timeoutMs) { return client_->state() == QProcess::NotRunning || client_->waitForFinished(timeoutMs); }

  QByteArray brokerLog() const { return runLog(kBrokerLog, marks_.broker); }

  // Signs in with the offered account and waits for the home page's window size; in a
  // group whose demo has signed in, the home window's place.
  TestDisplay::Rect signIn(TestDisplay::WindowId window) {
    if (run_->signedIn && window == window_) return display_->geometry(window);
    TestDisplay::Rect login;
    EXPECT_TRUE(waitUntil([&] { return (login = display_->geometry(window)).width == kLoginWidth; }, 15000));
    QThread::msleep(1500);  // the form filled and painted
    // A press that a loaded machine's client took before its form was ready is lost: the
    // window is still the login's after 20 s, and the button is pressed once more.
    TestDisplay::Rect home;
    for (int press = 0; press < 2 && home.width <= kLoginWidth; ++press) {
      EXPECT_TRUE(display_->drag(login.x + kSignInX, login.y + kSignInY, login.x + kSignInX, login.y + kSignInY));
      waitUntil([&] { return (home = display_->geometry(window)).width > kLoginWidth; }, 20000);
    }
    EXPECT_GT(home.width, kLoginWidth) << "the home page never came";
    // The client sizes the home window first and places it next: a read between the two
    // has the home's size at the login's corner, and every click from it lands off by
    // the difference. The place is the one two reads 250 ms apart agree on.
    TestDisplay::Rect last = home;
    EXPECT_TRUE(waitUntil(
        [&] {
          QThread::msleep(250);
          home = display_->geometry(window);
          const bool same = home.width > kLoginWidth && home.x == last.x && home.y == last.y &&
                            home.width == last.width && home.height == last.height;
          last = home;
          return same;
        },
        15000))
        << "the home window never settled";
    if (home.width > kLoginWidth && window == window_) run_->signedIn = home;
    return home;
  }

  // Starts the demo and waits for the client's login window; in a group whose demo
  // runs, its window.
  TestDisplay::WindowId startDemo() {
    if (client_ && client_->state() == QProcess::Running && window_ != 0) return window_;
    QProcessEnvironment env = clientEnvironment(home_.path(), productName_, widgetMapPath());
    for (const auto& [name, value] : extraEnvironment_) env.insert(name, value);
    env.remove("CORVANE_PUSH_CONFIG");
    client_ = std::make_unique<QProcess>();
    client_->setProcessEnvironment(env);
    client_->setProcessChannelMode(QProcess::MergedChannels);
    // A client ended by a signal leaves no core file; it ends with the test however the
    // test ends (the backend then ends with it).
    testsupport::endsWithParent(*client_, [] {
      rlimit noCore{0, 0};
      (void)setrlimit(RLIMIT_CORE, &noCore);
    });
    client_->start(QStringLiteral(DEMO_RUN_SCRIPT), {QStringLiteral(DEMO_BIN_DIR)});
    EXPECT_TRUE(client_->waitForStarted(5000));
    std::vector<TestDisplay::TopLevel> windows;
    const bool shown = waitUntil([&] { return !(windows = display_->windowsOf(client_->processId())).empty(); }, kClientWindowMs);
    EXPECT_TRUE(shown) << client_->readAll().toStdString();
    window_ = shown ? windows.back().id : 0;
    return window_;
  }

  // Closes every window of the client but the main one (a dialog a case left open), as
  // its window's close button would; false when one stays.
  bool closeDialogs() {
    const auto others = [&] {
      std::vector<TestDisplay::WindowId> found;
      for (const TestDisplay::TopLevel& top : display_->windowsOf(client_->processId()))
        if (top.id != window_) found.push_back(top.id);
      return found;
    };
    for (const TestDisplay::WindowId other : others()) display_->requestClose(other);
    return waitUntil([&] { return others().empty(); }, 5000);
  }

  // A window of the client's other than the main one, `width` × `height` give or take 2.
  bool windowSized(int width, int height, TestDisplay::WindowId* found, TestDisplay::Rect* box) {
    for (const TestDisplay::TopLevel& top : display_->windowsOf(client_->processId())) {
      if (top.id == window_) continue;
      const TestDisplay::Rect geometry = display_->geometry(top.id);
      if (std::abs(geometry.width - width) <= 2 && std::abs(geometry.height - height) <= 2) {
        *found = top.id;
        *box = geometry;
        return true;
      }
    }
    return false;
  }

  // The gear, then its menu's first row once the menu shows it: the system settings
  // window (80 % × 95 % of the home window); false when it did not show. The gear is
  // pressed where the window stands now: the window manager may have placed it again
  // since the sign-in measured it.
  bool openSystemSettings(const TestDisplay::Rect& home, TestDisplay::WindowId* settings, TestDisplay::Rect* box) {
    constexpr int kGearFromRight = 140, kGearY = 20;
    const TestDisplay::Rect at = window_ == 0u ? home : display_->geometry(window_);
    if (!display_->click(at.x + at.width - kGearFromRight, at.y + kGearY)) return false;
    if (!clickSettled(QStringLiteral("systemSettingsRow"), 10000)) return false;
    return waitUntil([&] { return windowSized(int(home.width * 0.8), int(home.height * 0.95), settings, box); }, 10000);
  }

  // An xdg-open first on PATH (and as BROWSER) that writes each address it is handed
  // to a line of openedUrls().
  void useRecordingUrlOpener() {
    const QString folder = home_.filePath(QStringLiteral("recording-bin"));
    QDir().mkpath(folder);
    QFile script(folder + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n").arg(home_.filePath("opened-urls")).toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    extraEnvironment_.emplace_back(QStringLiteral("PATH"), folder + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    extraEnvironment_.emplace_back(QStringLiteral("BROWSER"), folder + QStringLiteral("/xdg-open"));
  }
  QStringList openedUrls() const {
    QFile file(home_.filePath(QStringLiteral("opened-urls")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  // The port of the demo's cloudsim, from its ready file.
  int cloudPort() const {
    QFile file(runFolder() + QStringLiteral("/cloud-ready.json"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("port")).toInt();
  }

  // The group's demo while a group's cases run (shareOneDemo), and how many of them ran.
  static std::shared_ptr<DemoRun>& sharedRun() {
    static std::shared_ptr<DemoRun> run;
    return run;
  }
  static int& sharedCasesRun() {
    static int cases = 0;
    return cases;
  }

  std::shared_ptr<DemoRun> run_;
  std::vector<std::pair<QString, QString>>& extraEnvironment_ = run_->extraEnvironment;
  QTemporaryDir& home_ = run_->home;
  QString& productName_ = run_->productName;
  std::unique_ptr<testsupport::OwnXDisplay>& ownDisplay_ = run_->ownDisplay;
  std::vector<std::pair<const char*, QByteArray>>& savedDisplayVariables_ = run_->savedDisplayVariables;
  std::unique_ptr<TestDisplay>& display_ = run_->display;
  std::unique_ptr<QProcess>& client_ = run_->client;
  TestDisplay::WindowId& window_ = run_->window;
  LogMarks marks_;
};

// The cases of a suite whose fixture derives from SharedDemo<F> share one demo (listed
// in the binary's GROUPS): the first that starts it starts the backend and the client,
// and the next ones find them running, signed in when one signed in (startDemo,
// signIn and firstSessionOpened answer at once). Each case reads the logs from its own
// start (camsimLog, cloudRequests, clientLogLines, brokerLog) and leaves the client as
// the next case expects it; a case that fails ends the demo, and the next starts anew.
template <typename Fixture>
class SharedDemo : public Fixture {
 protected:
  static void SetUpTestSuite() { DemoEndToEndTest::shareOneDemo(); }
  static void TearDownTestSuite() { DemoEndToEndTest::endSharedDemo(); }
};

}  // namespace demo_e2e
