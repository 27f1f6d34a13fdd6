// The demo as a user runs it: run-demo starts the backend and becomes the real client on
// the test display; the login page offers the demo account, a click on its sign-in
// button leads to the home page, and once the client ends (its window closed, or
// killed) the backend and every simulator and broker it started are gone.
#include "demo_e2e_fixture.h"
#include "demo_live_e2e_fixture.h"
#include "lan_namespaces.h"
#include "lan_peer_process.h"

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
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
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
#include "logging/log_coder.h"
#include "picture_change.h"
#include "shown_texts.h"
#include "test_display.h"
#include "widget_grab.h"

namespace {

using namespace demo_e2e;

// The register link "注册账号" right of the remember box.
constexpr int kRegisterX = 854;
constexpr int kRegisterY = 359;


int brightness(QRgb pixel) { return qRed(pixel) + qGreen(pixel) + qBlue(pixel); }

// The device-management page's top bar in a picture of the home window: the titles it
// shows, counted as runs of text columns (dark or the current title's blue on the bar's
// light grey) apart by more than a space between two words.
// The centres of the titles along the bar, left to right; empty for a smaller picture.
std::vector<int> deviceTabTitleCentres(const QImage& window) {
  constexpr int kLeft = 8, kRight = 940, kTop = 84, kBottom = 112, kTitleGap = 12;
  std::vector<int> centres;
  if (window.width() <= kRight || window.height() <= kBottom) return centres;
  int first = -1;
  int lastText = -kTitleGap - 1;
  for (int x = kLeft; x < kRight; ++x) {
    bool text = false;
    for (int y = kTop; y < kBottom && !text; ++y) text = brightness(window.pixel(x, y)) < 450;
    if (!text) continue;
    if (x - lastText > kTitleGap) {
      if (first >= 0) centres.push_back((first + lastText) / 2);
      first = x;
    }
    lastText = x;
  }
  if (first >= 0) centres.push_back((first + lastText) / 2);
  return centres;
}

int deviceTabTitleCount(const QImage& window) {
  if (window.width() <= 940 || window.height() <= 112) return -1;
  return static_cast<int>(deviceTabTitleCentres(window).size());
}

// The shared dialogs dim the window behind their card to 46 %: a bright spot of the page
// goes dark.
bool dimmed(const QImage& now, const QImage& before, QPoint spot) {
  return brightness(now.pixel(spot)) * 10 < brightness(before.pixel(spot)) * 6;
}

// The control panel's joystick in a picture of the home window: the centre of its knob
// (the neutral grey of the knob and its chevrons, which lie around it evenly) and the
// radius of its disc along that row (up to the panel's lighter ground). None when no
// knob shows in the panel's area. Its size follows the panel's height.
struct Joystick {
  QPoint centre;
  int radius = 0;
};
std::optional<Joystick> joystickIn(const QImage& window) {
  const QRect panel(930, 545, 510, 255);
  qint64 sumX = 0, sumY = 0, count = 0;
  for (int y = panel.top(); y <= panel.bottom() && y < window.height(); ++y)
    for (int x = panel.left(); x <= panel.right() && x < window.width(); ++x) {
      const QRgb c = window.pixel(x, y);
      if (qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) >= 140 && qRed(c) <= 175) {
        sumX += x;
        sumY += y;
        ++count;
      }
    }
  if (count < 100) return std::nullopt;
  Joystick stick{QPoint(int(sumX / count), int(sumY / count))};
  int right = stick.centre.x();
  while (right + 1 < window.width() && qRed(window.pixel(right + 1, stick.centre.y())) < 240) ++right;
  stick.radius = right - stick.centre.x();
  return stick;
}

// The arguments of a running process, or none once it is gone.
QStringList argumentsOf(qint64 pid) {
  QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList arguments;
  for (const QByteArray& part : file.readAll().split('\0'))
    if (!part.isEmpty()) arguments << QString::fromUtf8(part);
  return arguments;
}

// The running children of a process (read from /proc).
std::vector<qint64> childrenOf(qint64 parent) {
  std::vector<qint64> found;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() >= 2 && fields[1].toLongLong() == parent) found.push_back(pid);
  }
  return found;
}

// Each thread of a process with its state and where it waits, for a failure's message.
std::string threadsOf(qint64 pid) {
  std::string threads;
  const QString folder = QStringLiteral("/proc/%1/task").arg(pid);
  for (const QString& task : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(folder + "/" + task + "/comm"), wchan(folder + "/" + task + "/wchan"), stat(folder + "/" + task + "/stat");
    const bool read = comm.open(QIODevice::ReadOnly) && wchan.open(QIODevice::ReadOnly) && stat.open(QIODevice::ReadOnly);
    if (!read) continue;
    const QByteArray line = stat.readAll();
    threads += task.toStdString() + " " + comm.readAll().trimmed().toStdString() + " " +
               line.mid(line.lastIndexOf(')') + 2, 1).toStdString() + " " + wchan.readAll().toStdString() + "\n";
  }
  return threads;
}

// Every process below `parent`: its children, theirs, and so on.
std::vector<qint64> descendantsOf(qint64 parent) {
  std::vector<qint64> found = childrenOf(parent);
  for (size_t next = 0; next < found.size(); ++next) {
    const std::vector<qint64> below = childrenOf(found[next]);
    found.insert(found.end(), below.begin(), below.end());
  }
  return found;
}

// The sub render windows a process started: its children with "--sub-window" (or
// another process kind's flag).
std::vector<qint64> subWindowsOf(qint64 parent, const char* flag = "--sub-window") {
  std::vector<qint64> found;
  for (const qint64 pid : childrenOf(parent)) {
    const QStringList arguments = argumentsOf(pid);
    if (arguments.size() > 1 && arguments[1] == QLatin1String(flag)) found.push_back(pid);
  }
  return found;
}

// The sub-window payload's "MultiScreenVideoArgs" of a child's arguments.
QJsonObject subWindowArguments(const QStringList& arguments) {
  for (const QString& argument : arguments) {
    if (!argument.startsWith(QLatin1String("--payload="))) continue;
    const QByteArray json =
        QByteArray::fromBase64(argument.mid(10).toLatin1(), QByteArray::Base64UrlEncoding);
    return QJsonDocument::fromJson(json).object().value(QLatin1String("MultiScreenVideoArgs")).toObject();
  }
  return {};
}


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

// The deletion dialog's "确定" row, in the home window.
constexpr int kConfirmY = 495;

// One group: the live page's cases share one signed-in client that has played all, each
// leaving the live page on the default 3 x 3 layout.
class DemoLivePageTest : public SharedDemo<DemoLiveTest> {
 protected:
  // The replay pages pause their cells 2 s after they were left, in place of 10 s.
  static constexpr int kOffPagePauseMs = 2000;
  void SetUp() override {
    DemoLiveTest::SetUp();
    extraEnvironment_.emplace_back(
        QStringLiteral("CORVANE_DEMO_DURATIONS"),
        QStringLiteral(R"({"client": {"replayOffPagePauseMs": %1}})").arg(kOffPagePauseMs));
  }
  // The live tab and the 3 x 3 layout (the toolbar's fifth layout button).
  bool leaveForTheNextCase() override {
    constexpr int kLayoutRowY = 801, kFirstLayoutX = 25, kLayoutStep = 34, kGrid3x3 = 4;
    if (!closeDialogs() || !click(kLiveTabX, kTabY)) return false;
    QThread::msleep(500);
    return click(kFirstLayoutX + kGrid3x3 * kLayoutStep, kLayoutRowY);
  }
};

// What a user sees after signing in and pressing the live toolbar's play-all button once
// the device list shows the account's devices: the four cameras in cells 1 to 4 (in the
// order they connected) and the NVR's channels after them, so every cell of the default
// 3 x 3 layout shows a picture that changes between two screenshots a second apart.
TEST_F(DemoLivePageTest, EveryCameraCellShowsAMovingPicture) {
  ASSERT_NO_FATAL_FAILURE(playAllOnFirstPage());
  // Sessions open (the battery camera is woken first) and the first pictures decode
  // within seconds; each try compares two screenshots a second apart.
  const std::vector<int> still = stillCameraCells(25000, QStringLiteral("demo_live"));
  EXPECT_TRUE(still.empty()) << stillMessage(still);
}

// Live cells are never paused: a visit to the device-management tab longer than the
// replay pages' off-page delay (10 s, here shortened to 2 s) leaves every live cell
// moving, and no camera or NVR was told to stop its stream.
TEST_F(DemoLivePageTest, LiveCellsPlayOnAcrossAVisitToDeviceManagement) {
  ASSERT_NO_FATAL_FAILURE(playAllOnFirstPage());
  std::vector<int> still = stillCameraCells(25000, QStringLiteral("demo_live_before_visit"));
  ASSERT_TRUE(still.empty()) << stillMessage(still);

  const qsizetype logBefore = camsimLog().size();
  const QImage live(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_live_before_visit")));
  ASSERT_TRUE(click(kDeviceManageTabX, kTabY));
  QThread::msleep(1500);
  const QImage manage(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_device_manage")));
  const QRect grid(kGridLeft, kGridTop, kColumns * kCellWidth, 3 * kCellHeight);
  EXPECT_GT(demo_e2e::changedShare(live, manage, grid, 24), 0.3) << "the device-management page is in front";
  QThread::msleep(kOffPagePauseMs + 1500);
  ASSERT_TRUE(click(kLiveTabX, kTabY));
  QThread::msleep(500);

  still = stillCameraCells(5000, QStringLiteral("demo_live_after_visit"));
  EXPECT_TRUE(still.empty()) << stillMessage(still);
  const QByteArray commands = camsimLog().mid(logBefore);
  EXPECT_FALSE(commands.contains("livestream.cgi?streamid=16")) << "a camera stream was stopped";
  EXPECT_FALSE(commands.contains("live_stop")) << "the NVR's stream was stopped";
}

// After play all: the live toolbar's full-screen button fills the window with the page's
// scene, a tap hides the exit bar and a double tap brings the live page back; "4x4" in
// the layout switcher then shows the grid of sixteen cells.
TEST_F(DemoLivePageTest, FullScreenFromTheToolbarAndTheLayoutSwitcher) {
  // The second toolbar row: the layout buttons (34 apart from the 1x1 at 25) and the
  // full-screen button right of the page selector.
  constexpr int kLayoutRowY = 801, kFirstLayoutX = 25, kLayoutStep = 34, kGrid4x4 = 7;
  constexpr int kFullscreenX = 845;
  // A point of cell 8 in the 3 x 3 grid, which is cell 14 (empty) in the 4 x 4 one.
  const QRect probe(320, 560, 100, 60);
  ASSERT_NO_FATAL_FAILURE(playAllOnFirstPage());
  const TestDisplay::WindowId window = window_;
  const TestDisplay::Rect home = home_rect_;
  // The pictures are there: the probe's cell moves.
  ASSERT_TRUE(waitUntil(
      [&] {
        const QImage first(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_fullscreen_before")));
        QThread::msleep(500);
        const QImage second(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_fullscreen_before")));
        return demo_e2e::stillCells(first, second, {probe}).empty();
      },
      25000))
      << clientLogTail();

  // The title bar: one light grey across the top of the window.
  const auto titleBarShown = [](const QImage& shot) {
    if (shot.isNull()) return false;
    const QRgb first = shot.pixel(250, 20);
    for (int x : {250, 450, 650, 850, 1050})
      if (shot.pixel(x, 20) != first || brightness(shot.pixel(x, 20)) < 600) return false;
    return true;
  };
  ASSERT_TRUE(titleBarShown(QImage(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_fullscreen_before")))));

  ASSERT_TRUE(display_->click(home.x + kFullscreenX, home.y + kLayoutRowY));
  // Without a window manager on the test display the window keeps its size: the scene
  // fills it, title bar, tabs, toolbar and list gone.
  const QRect picture(home.width / 8, home.height / 4, home.width * 3 / 4, home.height / 2);
  QImage shown;
  ASSERT_TRUE(waitUntil(
      [&] {
        shown = QImage(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_fullscreen_1")));
        QThread::msleep(1000);
        const QImage later(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_fullscreen_2")));
        return !titleBarShown(shown) && !titleBarShown(later) && demo_e2e::stillCells(shown, later, {picture}).empty();
      },
      15000))
      << "no moving scene over the window; the client's log ends with:\n"
      << clientLogTail();
  const QRect bottomRow(0, home.height - 40, home.width, 40);
  const QImage later(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_fullscreen_2")));
  EXPECT_TRUE(demo_e2e::stillCells(shown, later, {bottomRow}).empty()) << "the scene reaches the bottom edge";
  // The exit button at the top centre: the white cross on its dark disc, a pattern the
  // scene's vertical bars never make.
  const auto exitBarShown = [&home](const QImage& shot) {
    const int cx = home.width / 2, cy = 16 + 31;
    int bright = 0;
    for (int d : {-6, -4, -2, 2, 4, 6}) {
      bright += brightness(shot.pixel(cx + d, cy + d)) > 500 ? 1 : 0;
      bright += brightness(shot.pixel(cx + d, cy - 1 - d)) > 500 ? 1 : 0;
    }
    for (const QPoint off : {QPoint(cx, cy - 10), QPoint(cx, cy + 10), QPoint(cx - 10, cy), QPoint(cx + 10, cy)})
      if (brightness(shot.pixel(off)) > 500) return false;
    return bright >= 10;
  };
  EXPECT_TRUE(exitBarShown(shown)) << "no exit button";
  // A tap hides it (after the double-tap wait and the fade).
  const int middleX = home.x + home.width / 2, middleY = home.y + home.height / 2;
  ASSERT_TRUE(display_->click(middleX, middleY));
  QThread::msleep(1200);
  EXPECT_FALSE(exitBarShown(QImage(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_fullscreen_tapped")))));
  // A double tap: back to the live page.
  ASSERT_TRUE(display_->click(middleX, middleY));
  ASSERT_TRUE(display_->click(middleX, middleY));
  EXPECT_TRUE(waitUntil(
      [&] { return titleBarShown(QImage(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_fullscreen_left")))); },
      10000))
      << clientLogTail();
  const TestDisplay::Rect back = display_->geometry(window);
  QThread::msleep(500);

  // "4x4": cell 8 of the 3 x 3 grid becomes the empty cell 14.
  ASSERT_TRUE(display_->click(back.x + kFirstLayoutX + kGrid4x4 * kLayoutStep, back.y + kLayoutRowY));
  EXPECT_TRUE(waitUntil(
      [&] {
        const QImage first(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_layout_4x4")));
        QThread::msleep(500);
        const QImage second(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_layout_4x4")));
        return !demo_e2e::stillCells(first, second, {probe}).empty();
      },
      10000))
      << clientLogTail();
}

// The live page's sub render window, opened from the toolbar after play-all.
class DemoSubRenderWindowTest : public DemoLiveTest {
 protected:
  // Presses the toolbar's sub render window button and waits for the child's window.
  struct SubWindow {
    qint64 pid = 0;
    TestDisplay::WindowId window = 0;
    QJsonObject arguments;
  };
  SubWindow openSubWindow() {
    constexpr int kSubWindowX = 444, kSubWindowY = 802;
    const std::vector<qint64> before = subWindowsOf(client_->processId());
    testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_sub_window_click"));
    EXPECT_TRUE(click(kSubWindowX, kSubWindowY));
    SubWindow child;
    EXPECT_TRUE(waitUntil(
        [&] {
          for (qint64 pid : subWindowsOf(client_->processId()))
            if (std::find(before.begin(), before.end(), pid) == before.end()) child.pid = pid;
          return child.pid != 0;
        },
        15000))
        << "no sub render window started; the client's log ends with:\n" << clientLogTail();
    if (child.pid == 0) return child;
    child.arguments = subWindowArguments(argumentsOf(child.pid));
    std::vector<TestDisplay::TopLevel> windows;
    EXPECT_TRUE(waitUntil([&] { return !(windows = display_->windowsOf(child.pid)).empty(); }, 15000));
    if (!windows.empty()) child.window = windows.back().id;
    return child;
  }

  // Whether the main window's bottom notice bar is up: the toolbar's light row, clear of
  // buttons at 38 % of the width, is dark under it.
  bool bottomNoticeShown(const QString& screenshot) const {
    const QImage shot(testsupport::grabDisplayWindowPng(window_, screenshot));
    return !shot.isNull() && brightness(shot.pixel(shot.width() * 38 / 100, shot.height() - 12)) < 3 * 96;
  }

  // Whether the child's picture moves: two screenshots a second apart differ inside the
  // 16:9 area (tried until 25 s have passed).
  bool subWindowMoves(const SubWindow& child) {
    QElapsedTimer timer;
    timer.start();
    do {
      const QImage first(testsupport::grabDisplayWindowPng(child.window, QStringLiteral("demo_sub_window_1")));
      QThread::msleep(1000);
      const QImage second(testsupport::grabDisplayWindowPng(child.window, QStringLiteral("demo_sub_window_2")));
      const QSize fitted = QSize(16, 9).scaled(first.size(), Qt::KeepAspectRatio);
      const QRect area = QRect(QPoint((first.width() - fitted.width()) / 2, (first.height() - fitted.height()) / 2), fitted)
                             .adjusted(8, 8, -8, -8);
      if (!first.isNull() && demo_e2e::stillCells(first, second, {area}).empty()) return true;
    } while (timer.elapsed() < 25000);
    return false;
  }

};

// After play all, the toolbar's "开启子渲染窗口" opens the page on screen in a window of its
// own: a "--sub-window" child fed over "preview.renderpipe.<pid>" with the page's scene,
// whose picture moves. Closing it tells the main window; closing the main window ends
// a second one.
TEST_F(DemoSubRenderWindowTest, TheSubRenderWindowShowsTheMovingPageAndEndsWithTheMainWindow) {
  ASSERT_NO_FATAL_FAILURE(playAllOnFirstPage());
  QThread::msleep(2000);  // the cameras' first pictures
  const SubWindow child = openSubWindow();
  ASSERT_NE(child.window, 0u);
  EXPECT_EQ(child.arguments.value("pipName").toString(),
            QStringLiteral("preview.renderpipe.%1").arg(client_->processId()));
  EXPECT_GT(child.arguments.value("fromSceneTextureId").toInteger(), 2026);
  EXPECT_TRUE(child.arguments.value("title").toString().endsWith(QLatin1String(" 1")))
      << "title: " << child.arguments.value("title").toString().toStdString() << "; the client's log ends with:\n"
      << clientLogTail();
  // Its widget map is its own: the main window's still lists the main toolbar.
  EXPECT_GT(shownWidget(QStringLiteral("rootNavigator"), 15000, widgetMapPath() + QStringLiteral(".sub-window")).width, 0);
  QThread::msleep(500);
  EXPECT_GT(shownWidget(QStringLiteral("createExtensionWindow"), 0).width, 0) << "the main window's map was overwritten";
  EXPECT_TRUE(subWindowMoves(child)) << "the sub render window's picture does not move; the client's log ends with:\n"
                                     << clientLogTail();

  display_->requestClose(child.window);
  EXPECT_TRUE(waitUntil([&] { return !alive(child.pid) || argumentsOf(child.pid).isEmpty(); }, 5000));
  // The main window says so in its bottom notice bar, which covers the toolbar for 2 s.
  EXPECT_TRUE(waitUntil([&] { return bottomNoticeShown(QStringLiteral("demo_sub_window_closed")); }, 5000));
  EXPECT_TRUE(waitUntil([&] { return !bottomNoticeShown(QStringLiteral("demo_sub_window_notice_gone")); }, 5000));

  const SubWindow second = openSubWindow();
  ASSERT_NE(second.pid, 0);
  display_->requestClose(window_);
  EXPECT_TRUE(waitUntil([&] { return argumentsOf(second.pid).isEmpty(); }, 5000)) << "the child outlived the main window";
  EXPECT_TRUE(client_->waitForFinished(15000));
  // The log, whole once the client has ended, names the first child's end.
  const std::string firstEnded = "主窗口子渲染进程已结束 pid=" + std::to_string(child.pid) + " ";
  const std::vector<std::string> lines = clientLogLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.find(firstEnded) != std::string::npos; }));
}

// A main window killed without its exit road takes its sub render window along.
TEST_F(DemoSubRenderWindowTest, KillingTheClientEndsItsSubRenderWindow) {
  ASSERT_NO_FATAL_FAILURE(playAllOnFirstPage());
  const SubWindow child = openSubWindow();
  ASSERT_NE(child.pid, 0);
  ::kill(pid_t(client_->processId()), SIGKILL);
  ASSERT_TRUE(client_->waitForFinished(5000));
  EXPECT_TRUE(waitUntil([&] { return argumentsOf(child.pid).isEmpty(); }, 5000)) << "the child outlived the main window";
  EXPECT_TRUE(waitUntil([&] { return backendGone(); }, 5000));
}

// The "Ruvo Pro" edition shares the live page: after play all, the toolbar's share
// button opens the creation dialog; a private share with a password shows its invite
// dialog, whose QR code on screen reads as the code "复制分享码" puts on the clipboard.
// The client runs in the host namespace of a test LAN: the Python peer in the other
// namespace finds it by mDNS and joins with the code and the password; share
// management shows the receiver connected, and its stop button stops the share, which
// closes the viewer's connection.
class DemoPageShareTest : public DemoLiveTest {
 protected:
  void SetUp() override {
    DemoLiveTest::SetUp();
    if (IsSkipped()) return;
    productName_ = QStringLiteral("Ruvo Pro");
  }
  // The named widget's part of a screenshot of the main window.
  QImage shownPart(const QString& name, const QString& screenshot) {
    const TestDisplay::Rect at = shownWidget(name, 5000);
    const TestDisplay::Rect window = display_->geometry(window_);
    const QImage shot(testsupport::grabDisplayWindowPng(window_, screenshot));
    return shot.copy(at.x - window.x, at.y - window.y, at.width, at.height);
  }
  // This edition's login page has its own layout: its sign-in button is found by name.
  void signInByNameAndPlayAll() {
    window_ = startDemo();
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(waitUntil([&] { return display_->geometry(window_).width == kLoginWidth; }, 15000));
    QThread::msleep(1500);  // the form filled and painted
    testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_page_share_login"));
    ASSERT_TRUE(clickWidget(QStringLiteral("loginButton")));
    ASSERT_TRUE(waitUntil([&] { return (home_rect_ = display_->geometry(window_)).width > kLoginWidth; }, 20000))
        << clientLogTail();
    ASSERT_TRUE(firstSessionOpened());
    QThread::msleep(500);
    ASSERT_TRUE(click(kPlayAllX, kPlayAllY));
  }
  // Clicks the named control until `shows` is on screen (at most four tries): the live
  // toolbar is built anew while the cells start, and a click whose button was replaced
  // between press and release does nothing.
  bool clickUntilShown(const QString& name, const QString& shows) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      const TestDisplay::Rect at = settledWidget(name, 5000);
      if (at.width > 0) display_->click(at.x + at.width / 2, at.y + at.height / 2);
      if (settledWidget(shows, 3000).width > 0) return true;
    }
    return false;
  }
  static QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  }
};

TEST_F(DemoPageShareTest, APrivateShareIsJoinedOverTheLanWithItsCodeAndStopsInShareManagement) {
  CORVANE_LAN_NAMESPACES(spaces);
  // The client, the backend and the sims it starts live in the host namespace.
  ASSERT_TRUE(spaces->enterHost());
  ASSERT_NO_FATAL_FAILURE(signInByNameAndPlayAll());
  QThread::msleep(2000);
  ASSERT_TRUE(clickUntilShown(QStringLiteral("shareCurrentPage"), QStringLiteral("titleField"))) << clientLogTail();
  ASSERT_TRUE(clickUntilShown(QStringLiteral("passwordSwitch"), QStringLiteral("passwordField")));
  ASSERT_TRUE(clickWidget(QStringLiteral("passwordField")));
  display_->typeText(window_, "demo-share-1");
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_page_share_create"));
  ASSERT_TRUE(clickShareDialogConfirm());
  ASSERT_GT(settledWidget(QStringLiteral("inviteQr")).width, 0) << clientLogTail();
  // The screen's pixels, doubled without blending, read by zbarimg.
  const QImage qr = shownPart(QStringLiteral("inviteQr"), QStringLiteral("demo_page_share_invite"));
  QTemporaryDir scratch;
  const QString qrFile = scratch.filePath(QStringLiteral("qr.png"));
  ASSERT_TRUE(qr.scaled(qr.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(qrFile));
  const QString code = run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), qrFile});
  EXPECT_TRUE(code.startsWith(QLatin1String("torvik-share.1."))) << code.toStdString();
  ASSERT_TRUE(clickWidget(QStringLiteral("copy")));
  // The clipboard is the client's once it has handled the click (slow on a busy machine).
  QString copied;
  EXPECT_TRUE(waitUntil(
      [&] {
        copied = run(QStringLiteral("xclip"), {QStringLiteral("-display"), qEnvironmentVariable("CORVANE_TEST_DISPLAY"),
                                               QStringLiteral("-o"), QStringLiteral("-selection"),
                                               QStringLiteral("clipboard")});
        return copied == code;
      },
      10000))
      << copied.toStdString();

  // The viewer on the LAN: the announcement gives the port, the key and the path.
  using page_share_test::LanPeerProcess;
  using test_support::LanNamespaces;
  const QJsonObject found =
      LanPeerProcess(*spaces, LanNamespaces::Side::peer, "resolve", {{"type", "_torvikshare._tcp"}, {"timeout", 20}})
          .nextLine(25000);
  ASSERT_TRUE(found.contains("port")) << QJsonDocument(found).toJson().toStdString() << clientLogTail();
  const QJsonObject txt = found["txt"].toObject();
  const QJsonObject join{{"v", 1},
                         {"type", "join"},
                         {"id", "demo-join"},
                         {"inviteCode", code},
                         {"password", "demo-share-1"},
                         {"receiver", QJsonObject{{"receiverId", "demo-receiver-0123456789"},
                                                  {"clientInstanceId", "demo-client-0123456789"},
                                                  {"displayName", "Demo viewer"}}}};
  LanPeerProcess viewer(*spaces, LanNamespaces::Side::peer, "session",
                        {{"url", QStringLiteral("ws://%1:%2%3")
                                     .arg(LanNamespaces::kHostAddress)
                                     .arg(found["port"].toInt())
                                     .arg(txt["path"].toString())},
                         {"senderKey", txt["key"].toString()},
                         {"steps", QJsonArray{QJsonObject{{"hello", QJsonObject{}}}, QJsonObject{{"sealed", join}},
                                              QJsonObject{{"receive", 20}},
                                              // The native publisher's offer and a candidate on the LAN.
                                              QJsonObject{{"until", "webrtcCandidate"},
                                                          {"containing", LanNamespaces::kHostAddress},
                                                          {"seconds", 60}},
                                              QJsonObject{{"mark", "offered"}}, QJsonObject{{"untilClosed", 90}}}}});

  QThread::msleep(1000);  // the invite dialog gone
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_page_share_toolbar"));
  const bool listed = clickUntilShown(QStringLiteral("pageShareManagement"), QStringLiteral("sessionItem"));
  ASSERT_TRUE(listed) << clientLogTail();
  // "已接入 · Demo viewer" under the share once the join went through.
  EXPECT_GT(settledWidget(QStringLiteral("connectedReceiver"), 20000).width, 0) << clientLogTail();
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_page_share_management"));
  // The viewer has the publisher's offer before the share stops.
  EXPECT_EQ(viewer.nextLine(65000)["mark"].toString(), "offered");
  ASSERT_TRUE(clickWidget(QStringLiteral("stop")));
  // "已停止": the share may be restored now, and nobody is connected.
  EXPECT_GT(settledWidget(QStringLiteral("restore")).width, 0) << clientLogTail();
  EXPECT_EQ(shownWidget(QStringLiteral("connectedReceiver"), 0).width, 0);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_page_share_stopped"));

  const QJsonObject result = viewer.nextLine(30000);
  const QJsonArray steps = result["steps"].toArray();
  const QJsonObject joined = steps[2].toObject()["sealed"].toObject();
  EXPECT_EQ(joined["type"].toString(), "joinResult") << QJsonDocument(result).toJson().toStdString();
  EXPECT_EQ(joined["status"].toString(), "accepted");
  const QJsonArray heard = steps[3].toObject()["heard"].toArray();
  const QJsonArray closing = steps[5].toObject()["heard"].toArray();
  ASSERT_FALSE(closing.isEmpty()) << QJsonDocument(result).toJson().toStdString();
  EXPECT_EQ(closing.last().toObject()["sealed"].toObject()["type"].toString(), "sessionClosed");
  EXPECT_EQ(result["closeCode"].toInt(), 1000);
  // The client's native publisher offered the page's picture and sound, with candidates
  // on the LAN's address.
  QString offer;
  bool lanCandidate = false;
  for (const QJsonValue& message : heard) {
    const QJsonObject sealed = message.toObject()["sealed"].toObject();
    if (sealed["type"].toString() == "webrtcOffer") offer = sealed["sdp"].toString();
    if (sealed["type"].toString() == "webrtcCandidate" &&
        sealed["candidate"].toString().contains(QLatin1String(LanNamespaces::kHostAddress)))
      lanCandidate = true;
  }
  EXPECT_TRUE(offer.startsWith(QLatin1String("v=0")) && offer.contains(QLatin1String("m=video"))) << offer.toStdString();
  EXPECT_TRUE(lanCandidate);

  // Neither the password, the code, the viewer's token nor the offer reach the log.
  const std::string token = joined["accessToken"].toString().toStdString();
  const QStringList offerLines = offer.split(QStringLiteral("\r\n"));
  const std::string origin = offerLines.size() > 1 ? offerLines[1].toStdString() : std::string();  // "o=- <id> ..."
  QThread::msleep(1000);  // the log written
  const std::vector<std::string> log = clientLogLines();
  EXPECT_TRUE(std::none_of(log.begin(), log.end(), [&](const std::string& line) {
    return line.find("demo-share-1") != std::string::npos ||
           (!code.isEmpty() && line.find(code.toStdString()) != std::string::npos) ||
           (!token.empty() && line.find(token) != std::string::npos) ||
           (!origin.empty() && line.find(origin) != std::string::npos);
  })) << "no password, code, token or offer in the log";
}

// The login page's "注册账号" opens the sign-up tips over the page; only their close icon
// closes them.
TEST_F(DemoEndToEndTest, TheRegisterLinkOpensTheSignUpTipsAndTheirCloseIconClosesThem) {
  const TestDisplay::WindowId window = startDemo();
  ASSERT_NE(window, 0u);
  TestDisplay::Rect login;
  ASSERT_TRUE(waitUntil([&] { return (login = display_->geometry(window)).width == kLoginWidth; }, 15000));
  QThread::msleep(1500);  // the form filled and painted
  const QImage before(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_login_before_tips")));
  ASSERT_FALSE(before.isNull());
  const QPoint page(120, 500);  // the left panel, far from the card
  ASSERT_TRUE(display_->click(login.x + kRegisterX, login.y + kRegisterY));
  QImage shown;
  ASSERT_TRUE(waitUntil(
      [&] {
        shown = QImage(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_sign_up_tips")));
        return !shown.isNull() && dimmed(shown, before, page);
      },
      10000))
      << clientLogTail();
  // The card: 500 wide in the middle of the 900-wide window; its top is the first bright
  // row of its right part.
  const int cardRight = (kLoginWidth + 500) / 2;
  const int x = cardRight - 40;
  int top = -1;
  for (int y = 0; y < shown.height() && top < 0; ++y)
    if (brightness(shown.pixel(x, y)) > 600 && !dimmed(shown, before, QPoint(x, y)) &&
        brightness(before.pixel(x, y)) <= brightness(shown.pixel(x, y)) + 30)
      top = y;
  ASSERT_GE(top, 0) << "no card";
  // A click beside the card leaves it open.
  ASSERT_TRUE(display_->click(login.x + page.x(), login.y + page.y()));
  QThread::msleep(500);
  EXPECT_TRUE(dimmed(QImage(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_sign_up_tips"))), before, page));
  // The close icon: top right inside the card.
  ASSERT_TRUE(display_->click(login.x + cardRight - 33, login.y + top + 25));
  EXPECT_TRUE(waitUntil(
      [&] {
        const QImage now(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_sign_up_tips_closed")));
        return !now.isNull() && !dimmed(now, before, page);
      },
      10000));
}

// After sign-in: the preview button on "Front door"'s avatar plays it in the first cell,
// and the snapshot button of that cell saves a JPEG in the user's snapshot folder and
// says so.
TEST_F(DemoEndToEndTest, ASnapshotOfFrontDoorSaysSoAndLeavesAJpeg) {
  // The home window's first cell and the avatar of the list's first row (Front door).
  constexpr int kAvatarX = 960, kAvatarY = 213;
  constexpr int kCellX = 152, kCellY = 240, kSnapshotX = 232, kSnapshotY = 307;
  const TestDisplay::WindowId window = startDemo();
  ASSERT_NE(window, 0u);
  const TestDisplay::Rect home = signIn(window);
  ASSERT_GT(home.width, kLoginWidth);
  ASSERT_TRUE(firstSessionOpened());
  QThread::msleep(500);
  ASSERT_TRUE(display_->pointTo(home.x + kAvatarX, home.y + kAvatarY));
  QThread::msleep(300);  // the button shows while hovered
  ASSERT_TRUE(display_->click(home.x + kAvatarX, home.y + kAvatarY));
  QThread::msleep(2000);
  // The cell's bar shows while the pointer is over the cell; its snapshot button is last.
  ASSERT_TRUE(display_->pointTo(home.x + kCellX, home.y + kCellY));
  QThread::msleep(1000);
  ASSERT_TRUE(display_->click(home.x + kSnapshotX, home.y + kSnapshotY));
  // "截图成功" slides in across the bottom of the window, on the snack message's 0x303030.
  const auto snackAcrossTheBottom = [](const QImage& shot) {
    if (shot.isNull()) return false;
    for (int x : {10, shot.width() / 2, shot.width() - 10}) {
      const QRgb p = shot.pixel(x, shot.height() - 6);
      if (std::abs(qRed(p) - 0x30) > 6 || std::abs(qGreen(p) - 0x30) > 6 || std::abs(qBlue(p) - 0x30) > 6) return false;
    }
    return true;
  };
  EXPECT_TRUE(waitUntil(
      [&] { return snackAcrossTheBottom(QImage(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_snapshot")))); },
      8000))
      << clientLogTail();
  QThread::msleep(1200);  // slid in whole
  EXPECT_TRUE(snackAcrossTheBottom(QImage(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_snapshot")))));
  // The picture in the user's snapshot folder decodes as a JPEG of the camera's frame.
  const QDir folder(home_.filePath("data/app_corvane_desktop/300001/Snapshots"));
  QStringList pictures;
  EXPECT_TRUE(waitUntil([&] { return !(pictures = folder.entryList({"snapshot-*.jpg"}, QDir::Files)).isEmpty(); }, 5000))
      << folder.path().toStdString();
  ASSERT_EQ(pictures.size(), 1);
  QImageReader reader(folder.filePath(pictures.front()));
  EXPECT_EQ(reader.format(), "jpeg");
  const QImage picture = reader.read();
  ASSERT_FALSE(picture.isNull()) << reader.errorString().toStdString();
  EXPECT_GT(picture.width(), 100);
  EXPECT_GT(picture.height(), 100);
}

// A click on the device-recording tab refreshes the record-day marks: camsim's log holds
// a date query of every always-on camera and a month query of every NVR channel for the
// current month (the channel cameras record from 40 days back until today).
TEST_F(DemoEndToEndTest, TheDeviceRecordingTabAsksEveryCameraAndNvrChannelForItsDays) {
  constexpr int kLocalPlaybackX = 680, kLocalPlaybackY = 60;
  const TestDisplay::WindowId window = startDemo();
  ASSERT_NE(window, 0u);
  const TestDisplay::Rect home = signIn(window);
  ASSERT_GT(home.width, kLoginWidth);
  const auto logged = [this](const std::string& device, const std::string& part) {
    size_t count = 0;
    for (const QByteArray& line : camsimLog().split('\n')) {
      const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
      if (entry.is_object() && entry.value("device", "") == device &&
          entry.value("command", "").find(part) != std::string::npos)
        ++count;
    }
    return count;
  };
  const std::vector<std::string> cameras = {"DEMO-000101-FRONT", "DEMO-000102-GARDEN", "DEMO-000104-BELL"};
  const std::string nvr = "DEMO-000105-NVR";
  // The list is on screen, the cameras logged in and the NVR's heartbeat (which tells
  // the channels on line) answered.
  std::string missing;
  ASSERT_TRUE(waitUntil(
      [&] {
        missing.clear();
        for (const auto& camera : cameras)
          if (logged(camera, "login user=") == 0) missing += camera + " ";
        if (logged(nvr, "\"heart\"") == 0) missing += nvr;
        return missing.empty();
      },
      60000))
      << "not yet: " << missing << "\n" << clientLogTail();
  QThread::msleep(1000);
  // A camera answers its days once per session (the periodic refresh may have asked
  // already); every click asks each NVR channel again.
  const QDate today = QDate::currentDate();
  const std::string month = "\"qtime\":[" + std::to_string(today.year()) + "," + std::to_string(today.month()) + "]";
  const size_t before = logged(nvr, month);
  ASSERT_TRUE(display_->click(home.x + kLocalPlaybackX, home.y + kLocalPlaybackY));
  EXPECT_TRUE(waitUntil(
      [&] {
        for (const auto& camera : cameras)
          if (logged(camera, "get_record_file.cgi?GetType=date&") == 0) return false;
        return logged(nvr, month) >= before + 8;
      },
      40000))
      << clientLogTail();
  for (const auto& camera : cameras) EXPECT_GE(logged(camera, "get_record_file.cgi?GetType=date&"), 1u) << camera;
  std::set<int> channels;
  for (const QByteArray& line : camsimLog().split('\n')) {
    const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
    if (!entry.is_object() || entry.value("device", "") != nvr) continue;
    const auto body = nlohmann::json::parse(entry.value("command", ""), nullptr, false);
    if (!body.is_object() || !body.contains("pb_month")) continue;
    EXPECT_EQ(body["pb_month"]["qtime"], nlohmann::json({today.year(), today.month()}));
    const auto mask = body["pb_month"]["chns"].get<uint64_t>();
    for (int n = 0; n < 64; ++n)
      if (mask == uint64_t{1} << n) channels.insert(n);
  }
  EXPECT_EQ(channels, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_local_playback_tab")).isEmpty());
}

// The pan-tilt camera as a user drives it: once the cameras play, a click on "Garden
// pan-tilt" shows its control panel; its joystick pans the camera, "+" on a free preset
// slot keeps the position (with a picture of the live view), the joystick pans away, and
// a click on the new preset's tile brings the camera back: camsim's position follows.
TEST_F(DemoEndToEndTest, ThePanTiltCameraPansAndGoesToAPreset) {
  // In the 1460 x 820 home window: the toolbar's play-all button, the camera's row of the
  // device list, the control panel's direction and preset tabs (closed and open) and the
  // third preset slot.
  constexpr int kPlayAllX = 145, kPlayAllY = 767;
  constexpr int kGardenRowX = 1047, kGardenRowY = 277;
  constexpr int kDirectionTabX = 1317, kPresetTabX = 1405, kTabY = 531, kClosedTabY = 799;
  constexpr int kThirdSlotX = 1187, kThirdSlotY = 755;
  const TestDisplay::WindowId window = startDemo();
  ASSERT_NE(window, 0u);
  const TestDisplay::Rect home = signIn(window);
  ASSERT_GT(home.width, kLoginWidth);
  ASSERT_TRUE(waitUntil([&] { return camsimLog().contains(R"("event":"session_open","device":"DEMO-000102-GARDEN")"); },
                        30000))
      << "the camera was not connected; the client's log ends with:\n" << clientLogTail();
  const auto at = [&](int x, int y) { return display_->click(home.x + x, home.y + y); };
  // A press beside the knob on the side it goes (the very centre could lie a pixel
  // within the up or down sector), dragged out near the rim and let go.
  const auto stick = [&](int side) {
    const auto found = joystickIn(QImage(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_ptz_joystick"))));
    if (!found) return false;
    const int x = home.x + found->centre.x(), y = home.y + found->centre.y();
    return display_->drag(x + side * found->radius / 5, y, x + side * found->radius * 4 / 5, y);
  };
  // camsim's pan-tilt states of the camera so far.
  const auto states = [&] {
    std::vector<QJsonObject> found;
    for (const QByteArray& line : camsimLog().split('\n')) {
      const QJsonObject entry = QJsonDocument::fromJson(line).object();
      if (entry.value("event") == "ptz" && entry.value("device") == "DEMO-000102-GARDEN") found.push_back(entry);
    }
    return found;
  };
  const auto waitForStates = [&](size_t count) {
    return waitUntil([&] { return states().size() >= count; }, 10000);
  };

  QThread::msleep(500);
  ASSERT_TRUE(at(kPlayAllX, kPlayAllY));  // the preset's picture is taken from the live view
  QThread::msleep(3000);
  ASSERT_TRUE(at(kGardenRowX, kGardenRowY));
  QThread::msleep(1500);
  ASSERT_TRUE(at(kPresetTabX, kClosedTabY));  // opens the panel on its preset tab
  QThread::msleep(1500);
  ASSERT_TRUE(at(kThirdSlotX, kThirdSlotY));  // "+": keep this position as preset 3
  ASSERT_TRUE(waitForStates(1)) << camsimLog().toStdString();
  auto seen = states();
  EXPECT_EQ(seen[0].value("preset").toInt(-1), 2);
  const int keptPan = seen[0].value("pan").toInt();
  const int keptTilt = seen[0].value("tilt").toInt();
  QThread::msleep(3000);  // the picture taken and shown
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_ptz_presets")).isEmpty());

  ASSERT_TRUE(at(kDirectionTabX, kTabY));
  QThread::msleep(1500);
  ASSERT_TRUE(stick(-1));  // left, then released
  ASSERT_TRUE(waitForStates(3)) << camsimLog().toStdString();
  seen = states();
  EXPECT_EQ(seen[1].value("motion").toString().toStdString(), "left");
  EXPECT_EQ(seen[2].value("motion").toString().toStdString(), "stopped");
  EXPECT_LT(seen[2].value("pan").toInt(), keptPan) << "the camera turned left";
  EXPECT_EQ(seen[2].value("tilt").toInt(), keptTilt);

  ASSERT_TRUE(at(kPresetTabX, kTabY));
  QThread::msleep(1500);
  ASSERT_TRUE(at(kThirdSlotX, kThirdSlotY));  // the preset's tile: go there
  ASSERT_TRUE(waitForStates(4)) << camsimLog().toStdString();
  seen = states();
  EXPECT_EQ(seen[3].value("preset").toInt(-1), 2);
  EXPECT_EQ(seen[3].value("pan").toInt(), keptPan) << "back where the preset was kept";
  EXPECT_EQ(seen[3].value("tilt").toInt(), keptTilt);
}

// The cases that start on the cloud playback tab. One group: the cases share one
// signed-in client, each leaving its dialogs closed and the live tab shown, so that the
// next one's click on "云回放" opens the tab as after a sign-in. What a case chooses there
// (the single-cell layout, Front door ticked) is checked by no later case.
class DemoCloudTabTest : public SharedDemo<DemoEndToEndTest> {
 protected:
  bool leaveForTheNextCase() override {
    if (!closeDialogs()) return false;
    return clickWidget(QStringLiteral("tab0")) &&
           waitUntil([&] { return shownWidget(QStringLiteral("cloudDeviceList"), 0).width == 0; }, 5000);
  }
};

// The cloud playback tab: a click on "云回放" shows its page, the video panel beside the
// device list on the right, and the client keeps running.
TEST_F(DemoCloudTabTest, TheCloudPlaybackTabShowsItsVideoPanelBesideTheDeviceList) {
  const TestDisplay::Rect list = openCloudTab();
  ASSERT_GT(list.width, 0);
  const TestDisplay::Rect video = shownWidget(QStringLiteral("cloudVideoPanel"));
  ASSERT_GT(video.width, 0);
  EXPECT_LT(video.x, list.x);
  EXPECT_GE(list.width, 320);
  EXPECT_LE(list.width, 900);
  // The panel's bar: the six layouts, the page control and the full-screen button.
  const TestDisplay::Rect layouts = shownWidget(QStringLiteral("cloudLayoutSwitcher"));
  const TestDisplay::Rect pages = shownWidget(QStringLiteral("cloudPageControl"));
  const TestDisplay::Rect fullscreen = shownWidget(QStringLiteral("cloudFullscreen"));
  ASSERT_GT(layouts.width, 0);
  ASSERT_GT(pages.width, 0);
  ASSERT_GT(fullscreen.width, 0);
  EXPECT_LT(layouts.x, pages.x);
  EXPECT_LT(pages.x, fullscreen.x);
  EXPECT_LT(fullscreen.x + fullscreen.width, list.x);
  QThread::msleep(500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_cloud_play_tab"));
  // The first layout button (of six, 26 px with 4 px around each, in a centred row) is
  // the single cell.
  const int rowStart = layouts.x + layouts.width / 2 - 6 * (26 + 8) / 2;
  ASSERT_TRUE(display_->click(rowStart + 4 + 13, layouts.y + layouts.height / 2));
  QThread::msleep(800);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_cloud_play_single_layout"));
  EXPECT_EQ(client_->state(), QProcess::Running);
}

// The cloud device list as a user meets it: the front door's tick (once its summary says
// it has recordings) selects it, its menu's "文件列表" slides its file panel in over the
// list with the day's files, and "收起" slides it out again.
TEST_F(DemoCloudTabTest, TheCloudDeviceListTicksADeviceAndOpensItsFilePanel) {
  const TestDisplay::Rect list = openCloudTab();
  ASSERT_GT(list.width, 0);
  const QString front = QStringLiteral("DEMO-000101-FRONT");
  const TestDisplay::Rect check = settledWidget(QStringLiteral("cloudDeviceCheck_") + front);
  ASSERT_GT(check.width, 0);
  // The tick is enabled once the summary arrived; the selected row shows its colour dot.
  const bool selected = waitUntil([&] {
    display_->click(check.x + check.width / 2, check.y + check.height / 2);
    return shownWidget(QStringLiteral("cloudDeviceColourDot"), 2000).width > 0;
  }, 30000);
  ASSERT_TRUE(selected) << "the front door could not be ticked; the client's log ends with:\n" << clientLogTail();
  const TestDisplay::Rect menuButton = settledWidget(QStringLiteral("cloudDeviceMenuButton_") + front);
  ASSERT_GT(menuButton.width, 0);
  ASSERT_TRUE(display_->click(menuButton.x + menuButton.width / 2, menuButton.y + menuButton.height / 2));
  const TestDisplay::Rect menu = settledWidget(QStringLiteral("cloudDeviceMenu"));
  ASSERT_GT(menu.width, 0);
  // "文件列表" is the menu's first item.
  ASSERT_TRUE(display_->click(menu.x + menu.width / 2, menu.y + 16));
  const TestDisplay::Rect panel = settledWidget(QStringLiteral("cloudFileListPanel"));
  ASSERT_GT(panel.width, 0) << clientLogTail();
  EXPECT_NEAR(panel.x, list.x, 2);
  EXPECT_GT(shownWidget(QStringLiteral("cloudReplayFileListPanel")).width, 0);
  QThread::msleep(1500);  // the day's files load
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_cloud_file_panel"));
  const TestDisplay::Rect collapse = settledWidget(QStringLiteral("cloudFileListCollapse"));
  ASSERT_GT(collapse.width, 0);
  ASSERT_TRUE(display_->click(collapse.x + collapse.width / 2, collapse.y + collapse.height / 2));
  // Out: gone, or out of sight at the list's right edge.
  EXPECT_TRUE(waitUntil([&] {
    const TestDisplay::Rect now = shownWidget(QStringLiteral("cloudFileListPanel"), 0);
    return now.width == 0 || now.x >= list.x + list.width - 2;
  }, 5000));
  EXPECT_EQ(client_->state(), QProcess::Running);
}

// The device-management tab: a user clicks "设备管理", then devices in the list; each
// selection connects the device and reads what its tab pages need, and deleting the
// doorbell from its menu asks the cloud and empties the selection.
TEST_F(DemoEndToEndTest, TheDeviceManagementTabSelectsDevicesAndDeletesTheDoorbell) {
  // The list's rows (centre of the text column) and the NVR row's buttons, in the window.
  constexpr int kRowX = 1100, kFrontY = 215, kGarageY = 351, kBellY = 418, kNvrY = 486;
  constexpr int kUnfoldX = 1397, kMenuX = 1420, kYardY = 616;  // the menu beside the list's scroll bar
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  const TestDisplay::Rect home = signIn(window_);
  ASSERT_GT(home.width, kLoginWidth);
  ASSERT_TRUE(firstSessionOpened());
  const auto click = [&](int x, int y) { return display_->click(home.x + x, home.y + y); };
  const auto logged = [this](const std::string& device, const std::string& part) {
    size_t count = 0;
    for (const QByteArray& line : camsimLog().split('\n')) {
      const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
      if (entry.is_object() && entry.value("device", "") == device && entry.dump().find(part) != std::string::npos)
        ++count;
    }
    return count;
  };
  // Waits until the top bar shows `count` titles ("General", "Health", ...) and keeps
  // the picture under `shot`.
  const auto expectTitles = [&](int count, const char* shot) {
    int shown = -1;
    EXPECT_TRUE(waitUntil([&] {
      shown = deviceTabTitleCount(QImage(testsupport::grabDisplayWindowPng(window_, QString::fromLatin1(shot))));
      return shown == count;
    }, 15000)) << shot << ": " << shown << " titles in the top bar, not " << count;
  };
  // Clicks a row and waits until the device received what its tab pages need.
  const auto selectAndLoad = [&](int y, const std::string& device, int titles, const char* shot) {
    const size_t before = logged(device, "get_camera_params.cgi");
    EXPECT_TRUE(click(kRowX, y));
    EXPECT_TRUE(waitUntil([&] { return logged(device, "get_camera_params.cgi") > before; }, 40000))
        << device << " got no parameter read; the client's log ends with:\n"
        << clientLogTail();
    QThread::msleep(800);
    expectTitles(titles, shot);
  };
  ASSERT_TRUE(click(kDeviceManageTabX, kTabY));
  QThread::msleep(1500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_device_manage_nothing_selected"));

  // Titles: "General", "Health", "Monitoring", "Memory Card Recording", and for the
  // battery camera "Working Mode".
  selectAndLoad(kFrontY, "DEMO-000101-FRONT", 4, "demo_device_manage_front_door");
  selectAndLoad(kGarageY, "DEMO-000103-GARAGE", 5, "demo_device_manage_garage_battery");
  selectAndLoad(kBellY, "DEMO-000104-BELL", 4, "demo_device_manage_doorbell");

  const std::string nvr = "DEMO-000105-NVR";
  ASSERT_TRUE(clickDeviceManageRow("DEMO-000105-NVR"));
  expectTitles(1, "demo_device_manage_nvr");  // "General" only
  ASSERT_TRUE(click(kUnfoldX, kNvrY));
  QThread::msleep(1500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_device_manage_nvr_unfolded"));
  const size_t wakes = logged(nvr, "wakeup");
  ASSERT_TRUE(click(kRowX, kYardY));
  EXPECT_TRUE(waitUntil([&] { return logged(nvr, "wakeup") > wakes; }, 20000))
      << "the channel was not woken; the client's log ends with:\n"
      << clientLogTail();
  // "General", "Health", "Monitoring" and the host's "Recording Settings".
  expectTitles(4, "demo_device_manage_yard");

  // The doorbell's menu: "删除设备", then "确定" in the dialog.
  ASSERT_TRUE(click(kRowX, kBellY));
  QThread::msleep(2500);
  ASSERT_TRUE(click(kMenuX, kBellY));
  QThread::msleep(800);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_device_manage_doorbell_menu"));
  ASSERT_TRUE(click(kMenuX + 30, kBellY + 34));
  QThread::msleep(1200);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_device_manage_delete_dialog"));
  ASSERT_TRUE(click(home.width / 2 + home.width / 8, kConfirmY));
  EXPECT_TRUE(waitUntil([&] { return cloudRequests().contains("/device/v3/delete"); }, 10000))
      << "the cloud was not asked; the client's log ends with:\n"
      << clientLogTail();
  // The client lives on after the deletion's follow-ups (waiting here also notices an end).
  ASSERT_FALSE(client_->waitForFinished(3000)) << "the client ended; its log ends with:\n" << clientLogTail();
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_device_manage_doorbell_deleted")).isEmpty())
      << "the client's window is gone; its log ends with:\n"
      << clientLogTail();
}

// The settings page, the device-management page's first tab: a user renames "Front
// door" to "Front porch" and saves (the cloud's record and the camera's alias change),
// turns the picture upside down, refreshes the list and selects the camera again, which
// reads its parameters afresh.
TEST_F(DemoEndToEndTest, TheSettingsPageRenamesFrontDoorAndFlipsItsPictureAcrossAListRefresh) {
  constexpr int kNameX = 160, kNameY = 174, kSaveX = 337;
  // The flip card and "60HZ" where they show with the page scrolled to its end.
  constexpr int kUpsideDownX = 408, kUpsideDownY = 237, kRefreshX = 1435, kRefreshY = 105;
  constexpr int kSixtyHzX = 74, kSixtyHzY = 382, kWheelY = 500;
  constexpr unsigned int kShift = 1;  // X's ShiftMask
  const std::string front = "DEMO-000101-FRONT";
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  const TestDisplay::Rect home = signIn(window_);
  ASSERT_GT(home.width, kLoginWidth);
  ASSERT_TRUE(firstSessionOpened());
  const auto click = [&](int x, int y) { return display_->click(home.x + x, home.y + y); };
  const auto logged = [this](const std::string& device, const std::string& part) {
    size_t count = 0;
    for (const QByteArray& line : camsimLog().split('\n')) {
      const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
      if (entry.is_object() && entry.value("device", "") == device && entry.dump().find(part) != std::string::npos)
        ++count;
    }
    return count;
  };
  const auto selectFront = [&] {
    const size_t before = logged(front, "get_camera_params.cgi");
    EXPECT_TRUE(clickDeviceManageRow("DEMO-000101-FRONT"));
    EXPECT_TRUE(waitUntil([&] { return logged(front, "get_camera_params.cgi") > before; }, 40000))
        << "no parameter read; the client's log ends with:\n"
        << clientLogTail();
    QThread::msleep(1500);
  };
  ASSERT_TRUE(click(kDeviceManageTabX, kTabY));
  QThread::msleep(1500);
  selectFront();

  // The name field: the old name away, the new one typed, then "保存".
  ASSERT_TRUE(click(kNameX, kNameY));
  QThread::msleep(300);
  display_->pressKey(window_, 0xff57);                               // End
  for (int i = 0; i < 16; ++i) display_->pressKey(window_, 0xff08);  // BackSpace
  for (const char c : std::string("Front porch"))
    display_->pressKey(window_, static_cast<unsigned char>(c), c >= 'A' && c <= 'Z' ? kShift : 0);
  QThread::msleep(500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_device_setting_name_typed"));
  ASSERT_TRUE(click(kSaveX, kNameY));
  EXPECT_TRUE(waitUntil([&] { return logged(front, "set_alias.cgi?alias=Front") > 0; }, 20000))
      << "the camera's alias was not set; the client's log ends with:\n"
      << clientLogTail();
  EXPECT_TRUE(cloudRequests().contains("/device/v2/update"));
  QThread::msleep(1000);
  EXPECT_EQ(logged(front, "set_alias.cgi?alias=Front porch&"), 1u) << "the name goes to the camera once";

  // The flip cards and "60HZ" are below the first screen: the wheel over the page takes
  // it to its end, where both show.
  ASSERT_TRUE(display_->scroll(home.x + kNameX, home.y + kWheelY, 30));
  QThread::msleep(800);
  ASSERT_TRUE(click(kUpsideDownX, kUpsideDownY));
  EXPECT_TRUE(waitUntil([&] { return logged(front, "camera_control.cgi?param=5&value=3&") > 0; }, 20000))
      << "the picture was not flipped; the client's log ends with:\n"
      << clientLogTail();
  ASSERT_TRUE(click(kSixtyHzX, kSixtyHzY));
  EXPECT_TRUE(waitUntil([&] { return logged(front, "camera_control.cgi?param=3&value=1&") > 0; }, 20000))
      << "60 Hz was not sent; the client's log ends with:\n"
      << clientLogTail();
  QThread::msleep(500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_device_setting_scrolled"));

  ASSERT_TRUE(click(kRefreshX, kRefreshY));
  QThread::msleep(3000);
  selectFront();
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_device_setting_front_porch"));
  EXPECT_FALSE(client_->waitForFinished(500)) << "the client ended; its log ends with:\n" << clientLogTail();
}

// The saturated colour of the emphasised button of a dialog: its centre in a screenshot
// of the window, none when no such button shows.
std::optional<QPoint> raisedButtonIn(const QImage& window) {
  qint64 sumX = 0, sumY = 0, count = 0;
  for (int y = 0; y < window.height(); ++y)
    for (int x = 0; x < window.width(); ++x) {
      const QColor c = QColor::fromRgb(window.pixel(x, y));
      if (c.hsvSaturation() > 150 && c.value() > 150) {
        sumX += x;
        sumY += y;
        ++count;
      }
    }
  if (count < 200) return std::nullopt;
  return QPoint(int(sumX / count), int(sumY / count));
}

// A notice of the policy gateway at start-up (the backend's CORVANE_DEMO_NOTICE): the
// client shows it over the login page in its notice dialog, the dialog's button closes
// it, and signing in works afterwards.
TEST_F(DemoEndToEndTest, TheStartUpNoticeShowsOverTheLoginPageUntilItsButtonClosesIt) {
  extraEnvironment_ = {{"CORVANE_DEMO_NOTICE", "Maintenance tonight from 22:00 to 23:00."}};
  const TestDisplay::WindowId window = startDemo();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(waitUntil([&] { return cloudRequests().contains("/api/client/v1/policy/check"); }, 15000))
      << clientLogTail();
  TestDisplay::Rect login;
  ASSERT_TRUE(waitUntil([&] { return (login = display_->geometry(window)).width == kLoginWidth; }, 15000));
  QThread::msleep(2000);  // the answer read and the dialog painted
  const QImage notice(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_start_notice")));
  ASSERT_FALSE(notice.isNull());
  const std::optional<QPoint> button = raisedButtonIn(notice);
  ASSERT_TRUE(button) << "no dialog button; the client's log ends with:\n" << clientLogTail();
  ASSERT_TRUE(display_->click(login.x + button->x(), login.y + button->y()));
  QThread::msleep(1000);
  const QImage closed(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_start_notice_closed")));
  ASSERT_FALSE(closed.isNull());
  EXPECT_TRUE(dimmed(notice, closed, QPoint(40, 300))) << "the notice dimmed the login page until it closed";
  const TestDisplay::Rect home = signIn(window);
  EXPECT_GT(home.width, kLoginWidth) << "signing in after the notice";
}

// The demo joins a desktop: a session bus of the test's own (its dbus-daemon) where the
// test plays the notification server and the tray's host. Closing the window asks;
// "最小化到托盘" with "记住我的选择" hides it to the tray, whose "打开主窗口" brings it
// back, and the next close hides at once. The doorbell rings (the backend's every 3 s
// here): a notification names it, and a click on it opens the doorbell live. The
// start-up's policy check reached the cloud with the client headers.
class DemoDesktopTest : public DemoEndToEndTest {
 protected:
  void SetUp() override {
    DemoEndToEndTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    bus_.setProgram(QStringLiteral("dbus-daemon"));
    bus_.setArguments({"--session", "--nofork", "--nopidfile", "--print-address=1"});
    bus_.start();
    ASSERT_TRUE(bus_.waitForStarted(5000)) << "dbus-daemon";
    ASSERT_TRUE(waitUntil([&] { return bus_.waitForReadyRead(100) || bus_.canReadLine(); }, 5000));
    const QString address = QString::fromUtf8(bus_.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());
    // The test's own bus connection, made once per process, names this daemon.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    // The notification poll on shortened times (2 s, the cloud asked every 4 s, in place
    // of 30 s and a minute), the doorbell ringing every 3 s.
    extraEnvironment_ = {{"DBUS_SESSION_BUS_ADDRESS", address},
                         {"CORVANE_DEMO_RING_SECONDS", "3"},
                         {"CORVANE_DEMO_DURATIONS", R"({"client": {"desktopNotificationPollMs": 2000,
                                                                    "desktopNotificationRefreshMs": 4000}})"}};
    notifications_ = std::make_unique<services::testing::NotificationServerStandIn>();
    watcher_ = std::make_unique<services::testing::StatusNotifierWatcherStandIn>();
    ASSERT_TRUE(notifications_->registered() && watcher_->registered());
  }
  void TearDown() override {
    DemoEndToEndTest::TearDown();
    watcher_.reset();
    notifications_.reset();
    bus_.kill();
    bus_.waitForFinished(3000);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  bool viewable() { return !display_->windowsOf(client_->processId()).empty(); }

  QProcess bus_;
  std::unique_ptr<services::testing::NotificationServerStandIn> notifications_;
  std::unique_ptr<services::testing::StatusNotifierWatcherStandIn> watcher_;
};

TEST_F(DemoDesktopTest, TheTrayKeepsTheWindowAndTheDoorbellRingsANotification) {
  const TestDisplay::WindowId window = startDemo();
  ASSERT_NE(window, 0u);
  const TestDisplay::Rect home = signIn(window);
  ASSERT_GT(home.width, kLoginWidth);
  const QString item = watcher_->waitForItem(15000);
  ASSERT_FALSE(item.isEmpty()) << "no tray icon; the client's log ends with:\n" << clientLogTail();

  // The start-up's policy check, with the client's headers.
  std::optional<QJsonObject> check;
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const QByteArray& line : cloudRequests().split('\n')) {
          const QJsonObject entry = QJsonDocument::fromJson(line).object();
          if (entry.value("path") == "/api/client/v1/policy/check") check = entry;
        }
        return check.has_value();
      },
      10000));
  const QJsonObject headers = check->value("headers").toObject();
  const auto header = [&](const char* name) {
    for (auto it = headers.begin(); it != headers.end(); ++it)
      if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return it.value().toString();
    return QString();
  };
  EXPECT_EQ(header("X-App-Platform"), "windows");
  EXPECT_EQ(header("X-App-Channel"), "official");
  for (const char* name : {"X-App-Version-Name", "X-App-Build-Number", "X-App-Protocol-Version", "X-App-Locale"})
    EXPECT_FALSE(header(name).isEmpty()) << name;
  EXPECT_TRUE(check->value("body").toObject().contains("client"));

  // The close button asks: the close question's controls, found by their object names.
  display_->requestClose(window);
  const TestDisplay::Rect remember = settledWidget(QStringLiteral("rememberChoice"), 10000);
  ASSERT_GT(remember.width, 0) << "no close question; the client's log ends with:\n" << clientLogTail();
  const TestDisplay::Rect tray = settledWidget(QStringLiteral("minimizeToTray"), 5000);
  ASSERT_GT(tray.width, 0);
  EXPECT_TRUE(viewable()) << "the question keeps the window";
  const TestDisplay::Rect frame = display_->geometry(window);
  const QRect box(remember.x - frame.x, remember.y - frame.y, remember.width, remember.height);
  const QImage unticked(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_close_dialog")));
  ASSERT_FALSE(unticked.isNull());
  // "记住我的选择" is ticked (its box repaints) before "最小化到托盘" is pressed.
  ASSERT_TRUE(display_->click(remember.x + remember.height / 2, remember.y + remember.height / 2));
  EXPECT_TRUE(waitUntil(
      [&] {
        const QImage ticked(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_close_dialog_remember")));
        return demo_e2e::changedShare(unticked, ticked, box, 24) > 0.02;
      },
      5000))
      << "the remember box did not tick";
  ASSERT_TRUE(display_->click(tray.x + tray.width / 2, tray.y + tray.height / 2));
  EXPECT_TRUE(waitUntil([&] { return !viewable(); }, 5000)) << "hidden to the tray";
  EXPECT_EQ(client_->state(), QProcess::Running);

  // The tray's "打开主窗口" restores it; the next close hides it at once.
  const auto menu = services::testing::trayMenu(item);
  ASSERT_FALSE(menu.empty());
  ASSERT_TRUE(services::testing::clickTrayMenuEntry(item, menu.front().id));
  ASSERT_TRUE(waitUntil([&] { return viewable(); }, 5000));
  QThread::msleep(500);
  display_->requestClose(window);
  EXPECT_TRUE(waitUntil([&] { return !viewable(); }, 3000)) << "remembered: no question";
  ASSERT_TRUE(services::testing::activateTrayItem(item));
  ASSERT_TRUE(waitUntil([&] { return viewable(); }, 5000));

  // The doorbell rings; the poll (every 30 s, the cloud asked every minute, here
  // shortened) shows it.
  std::optional<services::testing::NotificationServerStandIn::Shown> ring;
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const auto& shown : notifications_->shown())
          if (shown.summary == "Doorbell") ring = shown;
        return ring.has_value();
      },
      150000))
      << "no doorbell notification; the client's starts, crashes, notification polls and message loads:\n"
      << clientLogMatching({"the last run crashed", "桌面通知", "requestDetailV2 start",
                            "_getMessageDatesV2 end"})
      << "the log ends with:\n"
      << clientLogTail(20);
  EXPECT_EQ(ring->appName, "Corvane Durud");
  // The click's action, labelled "打开" in the system's language (English or Chinese here).
  ASSERT_EQ(ring->actions.size(), 2);
  EXPECT_EQ(ring->actions[0], "default");
  EXPECT_TRUE(ring->actions[1] == QStringLiteral("Open") || ring->actions[1] == QStringLiteral("打开")) << ring->actions[1].toStdString();

  // A click on it opens the doorbell live.
  const qsizetype logBefore = camsimLog().size();
  notifications_->click(ring->id);
  EXPECT_TRUE(waitUntil(
      [&] {
        for (const QByteArray& line : camsimLog().mid(logBefore).split('\n'))
          if (line.contains("DEMO-000104-BELL") && line.contains("livestream.cgi")) return true;
        return false;
      },
      30000))
      << "the doorbell did not play; the client's log ends with:\n"
      << clientLogTail();
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(window, QStringLiteral("demo_notification_opened")).isEmpty());
}

// The "Ruvo Pro" edition's file player, started from the login page's caption button.
class DemoFilePlayerTest : public DemoEndToEndTest {
 protected:
  void SetUp() override {
    DemoEndToEndTest::SetUp();
    if (IsSkipped()) return;
    productName_ = QStringLiteral("Ruvo Pro");
  }

  void TearDown() override {
    for (qint64 pid : filePlayers()) signalOwn(pid, SIGKILL);
    DemoEndToEndTest::TearDown();
  }

  // Types a file's whole path into the open file dialog and accepts it; true once the
  // dialog has closed. The dialog moves into a folder on its own time whenever its name
  // field ends in a folder and "/", clearing the field: so the file's name goes in first
  // and its folder before it (Home), and the field never ends in "/".
  bool pickByPath(TestDisplay::WindowId dialog, const QString& path,
                  const std::function<TestDisplay::WindowId()>& dialogWindow) {
    const QFileInfo file(path);
    display_->typeText(dialog, file.fileName().toStdString());
    display_->pressKey(dialog, 0xff50);  // Home
    display_->typeText(dialog, (file.absolutePath() + QLatin1Char('/')).toStdString());
    QThread::msleep(1000);
    testsupport::grabDisplayWindowPng(dialog, QStringLiteral("demo_file_player_dialog_typed"));
    // A first Return may only close the name field's completion list.
    for (int attempt = 0; attempt < 2; ++attempt) {
      display_->pressKey(dialog, 0xff0d);  // Return
      if (waitUntil([&] { return dialogWindow() == 0; }, 4000)) return true;
    }
    return false;
  }

  // The file-player processes of this test's demo (started detached, so not the client's
  // children): "--file-player" with this test's home.
  std::vector<qint64> filePlayers() const {
    std::vector<qint64> found;
    const QByteArray home = "HOME=" + home_.path().toUtf8();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
      bool number = false;
      const qint64 pid = entry.toLongLong(&number);
      if (!number) continue;
      const QStringList arguments = argumentsOf(pid);
      if (!arguments.contains(QLatin1String("--file-player"))) continue;
      QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
      if (!environ.open(QIODevice::ReadOnly)) continue;
      if (environ.readAll().split('\0').contains(home)) found.push_back(pid);
    }
    return found;
  }

  // In the 1400 x 900 player window: the row of the seek bar's track.
  static constexpr int kSeekY = 873;

  // The seek bar's played part, in the accent colour: its right end on the track, or -1.
  static int playedEnd(const QImage& shot) {
    int end = -1;
    for (int x = 20; x < 1030 && x < shot.width(); ++x) {
      const QRgb c = shot.pixel(x, kSeekY);
      if (std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 60) end = x;
    }
    return end;
  }

  // The bright (text) pixels of an area.
  static int textIn(const QImage& shot, const QRect& area) {
    int bright = 0;
    for (int y = area.top(); y <= area.bottom() && y < shot.height(); ++y)
      for (int x = area.left(); x <= area.right() && x < shot.width(); ++x) bright += brightness(shot.pixel(x, y)) > 450;
    return bright;
  }

  // A shot of the player's window once its played part shows (within 20 s), else null.
  QImage shotOncePlaying(TestDisplay::WindowId playerWindow, const QString& name) {
    QImage shot;
    return waitUntil(
               [&] {
                 shot = QImage(testsupport::grabDisplayWindowPng(playerWindow, name));
                 return playedEnd(shot) > 20;
               },
               20000)
               ? shot
               : QImage();
  }

  // Starts the demo and waits for its login window and its MP4; the login window's
  // place, of width 0 when either did not come.
  TestDisplay::Rect loginWithDemoMp4() {
    const TestDisplay::WindowId window = startDemo();
    TestDisplay::Rect login;
    if (window == 0 ||
        !waitUntil([&] { return (login = display_->geometry(window)).width == kLoginWidth; }, 15000))
      return {};
    QThread::msleep(1500);
    if (!waitUntil([&] { return QFileInfo(demoFile("front-door.mp4")).size() > 0; }, 30000)) return {};
    return login;
  }

  QString demoFile(const QString& name) const {
    return home_.filePath("data/app_corvane_desktop/demo/files/" + name);
  }

  // Starts the client's executable again with the running player's environment and one
  // file, as a user's second start would: the file is handed over; its exit code.
  int handToPlayer(qint64 player, const QString& path) {
    QProcessEnvironment env;
    QFile environ(QStringLiteral("/proc/%1/environ").arg(player));
    if (!environ.open(QIODevice::ReadOnly)) {
      ADD_FAILURE() << "no environment of " << player;
      return -1;
    }
    for (const QByteArray& entry : environ.readAll().split('\0')) {
      const qsizetype equals = entry.indexOf('=');
      if (equals > 0) env.insert(QString::fromUtf8(entry.left(equals)), QString::fromUtf8(entry.mid(equals + 1)));
    }
    const QString executable = QFileInfo(QStringLiteral("/proc/%1/exe").arg(player)).symLinkTarget();
    if (executable.isEmpty()) {
      ADD_FAILURE() << "no executable of " << player;
      return -1;
    }
    QProcess again;
    again.setProcessEnvironment(env);
    again.setProcessChannelMode(QProcess::MergedChannels);
    again.start(executable, {path});
    if (!again.waitForFinished(15000)) {
      again.kill();
      again.waitForFinished(2000);
      ADD_FAILURE() << "a later start with " << path.toStdString() << " did not end";
      return -1;
    }
    EXPECT_EQ(again.exitStatus(), QProcess::NormalExit) << again.readAll().toStdString();
    return again.exitCode();
  }

  // Presses the login page's file-player button and waits for the player's window.
  std::pair<qint64, TestDisplay::WindowId> openFilePlayer(TestDisplay::Rect login) {
    constexpr int kFilePlayerX = kLoginWidth - 3 * 40 + 20, kFilePlayerY = 20;
    EXPECT_TRUE(display_->click(login.x + kFilePlayerX, login.y + kFilePlayerY));
    std::vector<qint64> players;
    EXPECT_TRUE(waitUntil([&] { return !(players = filePlayers()).empty(); }, 15000)) << clientLogTail();
    if (players.empty()) return {0, 0};
    std::vector<TestDisplay::TopLevel> windows;
    EXPECT_TRUE(waitUntil([&] { return !(windows = display_->windowsOf(players.front())).empty(); }, 20000));
    if (windows.empty()) return {players.front(), 0};
    QThread::msleep(2000);  // the page built and painted
    return {players.front(), windows.back().id};
  }
};

// The login page's file-player button opens the player; "打开文件" picks the demo's MP4,
// which plays and seeks, then the demo's ".kq", which plays; a second start of the
// player lists both.
TEST_F(DemoFilePlayerTest, TheLoginPagesButtonOpensThePlayerWhichPlaysAndSeeksThePickedMp4) {
  const TestDisplay::Rect login = loginWithDemoMp4();
  ASSERT_EQ(login.width, kLoginWidth);
  const QString demoMp4 = demoFile(QStringLiteral("front-door.mp4"));
  // In the 1400 x 900 player window: the toolbar's "打开文件", the first cell, a point of
  // the seek bar's track half-way along it, and the floating file panel's first rows.
  constexpr int kOpenFileX = 473, kOpenFileY = 29, kSeekX = 700;
  const QRect firstCell(26, 72, 440, 240), panelList(1045, 95, 340, 120);

  auto [player, playerWindow] = openFilePlayer(login);
  ASSERT_NE(playerWindow, 0u);
  const QImage empty(testsupport::grabDisplayWindowPng(playerWindow, QStringLiteral("demo_file_player_empty")));
  EXPECT_EQ(textIn(empty, panelList), 0) << "an empty list at the first start";
  // The first click lands on the floating panel's scrim, which closes the panel; the
  // second reaches the button.
  const TestDisplay::Rect frame = display_->geometry(playerWindow);
  ASSERT_TRUE(display_->click(frame.x + kOpenFileX, frame.y + kOpenFileY));
  QThread::msleep(800);
  ASSERT_TRUE(display_->click(frame.x + kOpenFileX, frame.y + kOpenFileY));
  // The file dialog: a second window of the player; the file's path typed into its name
  // field and Return.
  // (Not the button's tooltip, which is a small window of its own.)
  const auto dialogWindow = [&]() -> TestDisplay::WindowId {
    for (const auto& shown : display_->windowsOf(player))
      if (shown.id != playerWindow && display_->geometry(shown.id).width > 300) return shown.id;
    return 0;
  };
  TestDisplay::WindowId dialog = 0;
  ASSERT_TRUE(waitUntil([&] { return (dialog = dialogWindow()) != 0; }, 10000));
  QThread::msleep(1500);
  testsupport::grabDisplayWindowPng(dialog, QStringLiteral("demo_file_player_dialog"));
  ASSERT_TRUE(pickByPath(dialog, demoMp4, dialogWindow)) << "the dialog stays open";

  // It plays in the first cell: the played part grows and the picture moves.
  const QImage started = shotOncePlaying(playerWindow, QStringLiteral("demo_file_player_started"));
  ASSERT_FALSE(started.isNull()) << "the picked file does not play";
  QThread::msleep(1500);
  const QImage playing(testsupport::grabDisplayWindowPng(playerWindow, QStringLiteral("demo_file_player_playing")));
  EXPECT_GT(playedEnd(playing), playedEnd(started));
  EXPECT_TRUE(demo_e2e::stillCells(started, playing, {firstCell}).empty()) << "the first cell's picture stands still";
  const int before = playedEnd(playing);
  EXPECT_LT(before, 500) << "a few seconds into the 20 s file";
  // A click half-way along the track seeks there.
  ASSERT_TRUE(display_->click(frame.x + kSeekX, frame.y + kSeekY));
  QImage sought;
  EXPECT_TRUE(waitUntil(
      [&] {
        sought = QImage(testsupport::grabDisplayWindowPng(playerWindow, QStringLiteral("demo_file_player_sought")));
        return playedEnd(sought) >= kSeekX - 20;
      },
      5000))
      << "played part ends at " << playedEnd(sought) << " after a click at " << kSeekX;
  QThread::msleep(1000);
  const QImage later(testsupport::grabDisplayWindowPng(playerWindow, QStringLiteral("demo_file_player_sought_later")));
  EXPECT_TRUE(demo_e2e::stillCells(sought, later, {firstCell}).empty()) << "it plays on after the seek";

  // The demo's own recording (the client's recording writer on the front door's
  // stream): picked the same way (the panel is closed now, so one click), it takes the
  // first cell's place and plays from its start.
  const QString demoKq = demoFile(QStringLiteral("front-door-camera.kq"));
  ASSERT_TRUE(waitUntil([&] { return QFileInfo(demoKq).size() > 0; }, 40000)) << "the demo made no recording";
  ASSERT_TRUE(display_->click(frame.x + kOpenFileX, frame.y + kOpenFileY));
  ASSERT_TRUE(waitUntil([&] { return (dialog = dialogWindow()) != 0; }, 10000));
  QThread::msleep(1500);
  ASSERT_TRUE(pickByPath(dialog, demoKq, dialogWindow)) << "the dialog stays open";
  QImage recording;
  EXPECT_TRUE(waitUntil(
      [&] {
        recording = QImage(testsupport::grabDisplayWindowPng(playerWindow, QStringLiteral("demo_file_player_kq")));
        const int end = playedEnd(recording);
        return end > 20 && end < kSeekX - 100;
      },
      20000))
      << "the recording does not play from its start (played part ends at " << playedEnd(recording) << ")";
  // The played part grows with the player's position reports, which a busy machine may
  // space out: it is waited for rather than read once after a fixed time.
  QImage recordingLater;
  EXPECT_TRUE(waitUntil(
      [&] {
        recordingLater = QImage(
            testsupport::grabDisplayWindowPng(playerWindow, QStringLiteral("demo_file_player_kq_later")));
        return playedEnd(recordingLater) > playedEnd(recording);
      },
      6000))
      << "the recording's played part stays at " << playedEnd(recording);
  EXPECT_TRUE(demo_e2e::stillCells(recording, recordingLater, {firstCell}).empty())
      << "the recording's picture stands still";

  // Closed, the player ends; opened again, its list holds both files.
  display_->requestClose(playerWindow);
  EXPECT_TRUE(waitUntil([&] { return filePlayers().empty(); }, 6000)) << "the player outlived its window";
  std::tie(player, playerWindow) = openFilePlayer(login);
  ASSERT_NE(playerWindow, 0u);
  // The panel was closed by the first click above, and stays closed: the toolbar's
  // panel button shows it.
  constexpr int kPanelButtonX = 775;
  const TestDisplay::Rect reopened = display_->geometry(playerWindow);
  ASSERT_TRUE(display_->click(reopened.x + kPanelButtonX, reopened.y + kOpenFileY));
  QThread::msleep(1000);
  const QImage again(testsupport::grabDisplayWindowPng(playerWindow, QStringLiteral("demo_file_player_reopened")));
  // One line of text a file: the runs of rows with bright pixels.
  int lines = 0;
  for (int y = panelList.top(), previous = 0; y <= panelList.bottom(); ++y) {
    const int lit = textIn(again, QRect(panelList.left(), y, panelList.width(), 1)) > 0;
    lines += lit && !previous;
    previous = lit;
  }
  EXPECT_GT(textIn(again, panelList), 20) << "the list is empty after a new start";
  EXPECT_GE(lines, 2) << "the list holds both files";
}

// A later start of the client with a file hands it to the running player over its
// bridge and ends with 0 ("ok"); the player plays it in its cell, behind the
// switching overlay when another file was playing.
TEST_F(DemoFilePlayerTest, ALaterStartWithTheRecordingHandsItToTheRunningPlayer) {
  const TestDisplay::Rect login = loginWithDemoMp4();
  ASSERT_EQ(login.width, kLoginWidth);
  const QString demoMp4 = demoFile(QStringLiteral("front-door.mp4"));
  const QString demoKq = demoFile(QStringLiteral("front-door-camera.kq"));
  constexpr int kOpenFileX = 473, kOpenFileY = 29;
  const QRect firstCell(26, 72, 440, 240), toolbar(20, 15, 1000, 30);

  const auto [player, playerWindow] = openFilePlayer(login);
  ASSERT_NE(playerWindow, 0u);
  // The floating panel's scrim takes the first click and closes the panel.
  const TestDisplay::Rect frame = display_->geometry(playerWindow);
  ASSERT_TRUE(display_->click(frame.x + kOpenFileX, frame.y + kOpenFileY));
  QThread::msleep(800);

  // The client's executable started again with one file: it is answered and ends.
  const auto startAgainWith = [&](const QString& path) { return handToPlayer(player, path); };

  EXPECT_EQ(startAgainWith(demoMp4), 0) << "not answered \"ok\"";
  ASSERT_FALSE(shotOncePlaying(playerWindow, QStringLiteral("demo_file_player_handed_mp4")).isNull())
      << "the handed MP4 does not play";
  QThread::msleep(1000);
  const QImage before(testsupport::grabDisplayWindowPng(playerWindow, QStringLiteral("demo_file_player_handed_mp4_later")));
  const int lit = textIn(before, toolbar);
  ASSERT_GT(lit, 50) << "the toolbar's texts";

  ASSERT_TRUE(waitUntil([&] { return QFileInfo(demoKq).size() > 0; }, 40000)) << "the demo made no recording";
  EXPECT_EQ(startAgainWith(demoKq), 0) << "not answered \"ok\"";
  // The switch: the overlay darkens the page while the MP4 closes, the pause between
  // files (1 s) and the recording opens; then the recording plays from its start.
  QElapsedTimer clock;
  clock.start();
  qint64 firstDark = -1, lastDark = -1;
  QImage recording;
  bool playing = false;
  while (clock.elapsed() < 20000 && !playing) {
    const QImage shot(testsupport::grabDisplayWindowPng(playerWindow, QStringLiteral("demo_file_player_handed_switch")));
    if (shot.isNull()) continue;
    if (textIn(shot, toolbar) * 4 < lit) {
      if (firstDark < 0) {
        firstDark = clock.elapsed();
        shot.save(QDir(testsupport::screenshotFolder()).filePath(QStringLiteral("demo_file_player_handed_overlay.png")));
      }
      lastDark = clock.elapsed();
    } else if (firstDark >= 0) {
      const int end = playedEnd(shot);
      if (end > 20 && end < 500) {
        recording = shot;
        playing = true;
      }
    }
  }
  ASSERT_GE(firstDark, 0) << "no switching overlay";
  // Sampled a screenshot at a time: each end of the 1 s pause may be missed by one grab,
  // which a busy machine makes slow; without the pause the overlay is a glimpse.
  EXPECT_GE(lastDark - firstDark, 600) << "the overlay's pause between files";
  ASSERT_TRUE(playing) << "the handed recording does not play from its start";
  // The bar's end may take longer than 1.5 s to move a pixel: looked at until it did.
  QImage recordingLater;
  QThread::msleep(1500);
  waitUntil([&] {
    recordingLater = QImage(testsupport::grabDisplayWindowPng(playerWindow, QStringLiteral("demo_file_player_handed_kq_later")));
    return playedEnd(recordingLater) > playedEnd(recording);
  }, 6000);
  EXPECT_GT(playedEnd(recordingLater), playedEnd(recording));
  // It plays in the cell it was given in the top row (each start also hands over its
  // folder's other files, which take the free cells in order; the MP4's cell empties).
  const std::vector<QRect> topRow{firstCell, firstCell.translated(454, 0), firstCell.translated(908, 0)};
  EXPECT_LT(demo_e2e::stillCells(recording, recordingLater, topRow).size(), topRow.size())
      << "the recording's picture stands still";
  EXPECT_EQ(filePlayers().size(), 1u) << "the later starts became players of their own";
}

// The file panel as a library: after the demo's files played, their rows show covers
// and lengths, which a new start of the player keeps, with the grouping chosen; the
// search finds a file and the Delete key removes the selected record.
TEST_F(DemoFilePlayerTest, TheFilePanelKeepsCoversAndGroupingAndItsSearchAndDeleteKeyWork) {
  const TestDisplay::Rect login = loginWithDemoMp4();
  ASSERT_EQ(login.width, kLoginWidth);
  const QString demoMp4 = demoFile(QStringLiteral("front-door.mp4"));
  const QString demoKq = demoFile(QStringLiteral("front-door-camera.kq"));
  ASSERT_TRUE(waitUntil([&] { return QFileInfo(demoKq).size() > 0; }, 40000)) << "the demo made no recording";
  // In the 1400 x 900 player window, on the floating panel: the search field, the
  // grouping drop-down, the cover boxes of the first two rows (60 high) and, once
  // grouped, of the rows under the group header (36 high).
  constexpr int kRowsTop = 93, kRow = 60, kHeader = 36;
  const QPoint search(1150, 71), grouping(1334, 71);
  const auto coverOf = [&](int row, bool grouped) {
    return QRect(1054, kRowsTop + (grouped ? kHeader : 0) + row * kRow + 8, 64, 40);
  };
  const auto textOf = [&](int row, bool grouped) {
    return QRect(1130, kRowsTop + (grouped ? kHeader : 0) + row * kRow + 4, 200, 50);
  };
  // The pixels of clear colour (the covers are of the test pictures' bars).
  const auto colourIn = [](const QImage& shot, const QRect& area) {
    int coloured = 0;
    for (int y = area.top(); y <= area.bottom() && y < shot.height(); ++y)
      for (int x = area.left(); x <= area.right() && x < shot.width(); ++x) {
        const QRgb c = shot.pixel(x, y);
        coloured += std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 60;
      }
    return coloured;
  };
  const auto shotOf = [&](TestDisplay::WindowId window, const QString& name) {
    return QImage(testsupport::grabDisplayWindowPng(window, name));
  };
  // Each start hands over the file's folder too: the list reads front-door-camera.kq,
  // front-door-camera.mp4, front-door.mp4, two-lenses.mkv ("-" sorts before "."). The
  // two files played have covers.
  const auto bothCovers = [&](TestDisplay::WindowId window, bool grouped, const QString& name) {
    return waitUntil(
        [&] {
          const QImage shot = shotOf(window, name);
          return colourIn(shot, coverOf(0, grouped)) > 300 && colourIn(shot, coverOf(2, grouped)) > 300 &&
                 colourIn(shot, coverOf(1, grouped)) < 50;
        },
        10000);
  };

  auto [player, playerWindow] = openFilePlayer(login);
  ASSERT_NE(playerWindow, 0u);
  EXPECT_EQ(handToPlayer(player, demoMp4), 0);
  ASSERT_FALSE(shotOncePlaying(playerWindow, QStringLiteral("demo_file_panel_mp4")).isNull()) << "the MP4 does not play";
  QThread::msleep(1500);  // its cover is taken 850 ms after its picture starts
  EXPECT_EQ(handToPlayer(player, demoKq), 0);
  EXPECT_TRUE(bothCovers(playerWindow, false, QStringLiteral("demo_file_panel_played"))) << "no covers after playing";

  // A new start keeps the list, its covers and lengths.
  const auto reopen = [&] {
    display_->requestClose(playerWindow);
    EXPECT_TRUE(waitUntil([&] { return filePlayers().empty(); }, 6000)) << "the player outlived its window";
    std::tie(player, playerWindow) = openFilePlayer(login);
    return playerWindow != 0;
  };
  ASSERT_TRUE(reopen());
  EXPECT_TRUE(bothCovers(playerWindow, false, QStringLiteral("demo_file_panel_reopened"))) << "the covers were lost";

  // Grouped by folder (the drop-down's next entry, by the wheel): a header above the rows,
  // which a new start keeps.
  TestDisplay::Rect frame = display_->geometry(playerWindow);
  ASSERT_TRUE(display_->scroll(frame.x + grouping.x(), frame.y + grouping.y(), 1));
  EXPECT_TRUE(bothCovers(playerWindow, true, QStringLiteral("demo_file_panel_grouped"))) << "no folder header";
  ASSERT_TRUE(reopen());
  EXPECT_TRUE(bothCovers(playerWindow, true, QStringLiteral("demo_file_panel_grouped_reopened")))
      << "the grouping was lost";

  // The search keeps the MP4 alone; emptied, every file comes back.
  frame = display_->geometry(playerWindow);
  ASSERT_TRUE(display_->click(frame.x + search.x(), frame.y + search.y()));
  QThread::msleep(300);
  display_->typeText(playerWindow, "door.mp4");
  EXPECT_TRUE(waitUntil(
      [&] {
        const QImage shot = shotOf(playerWindow, QStringLiteral("demo_file_panel_search"));
        return textIn(shot, textOf(1, true)) == 0 && colourIn(shot, coverOf(0, true)) > 300;
      },
      5000))
      << "the search does not find the MP4 alone";
  for (int i = 0; i < 8; ++i) display_->pressKey(playerWindow, 0xff08);  // BackSpace
  EXPECT_TRUE(bothCovers(playerWindow, true, QStringLiteral("demo_file_panel_search_cleared")));

  // A click on the recording's row plays and selects it; the Delete key removes its
  // record (the first action of the menu): three rows stay, the played MP4 second.
  const QRect first = textOf(0, true);
  ASSERT_TRUE(display_->click(frame.x + first.center().x(), frame.y + first.top() + 10));
  QThread::msleep(1000);
  display_->pressKey(playerWindow, 0xffff);  // Delete
  EXPECT_TRUE(waitUntil(
      [&] {
        const QImage shot = shotOf(playerWindow, QStringLiteral("demo_file_panel_deleted"));
        return textIn(shot, textOf(3, true)) == 0 && textIn(shot, textOf(2, true)) > 20 &&
               colourIn(shot, coverOf(1, true)) > 300;
      },
      6000))
      << "the selected record stays";
  EXPECT_TRUE(QFileInfo::exists(demoKq)) << "a record's removal leaves the file";
}

TEST_F(DemoEndToEndTest, KillingTheClientLeavesNoSimulatorOrBroker) {
  ASSERT_NE(startDemo(), 0u);
  ASSERT_TRUE(waitUntil([&] { return backendPids().size() >= 4; }, 5000));  // backend, broker, cloud, cameras
  ::kill(pid_t(client_->processId()), SIGKILL);
  ASSERT_TRUE(client_->waitForFinished(5000));
  EXPECT_TRUE(waitUntil([&] { return backendGone(); }, 5000));
}

// A crash of the demo client: a SIGSEGV leaves a report with the crash thread's stack in
// the demo home's crash folder, and the backend, which watches the client, ends with it.
TEST_F(DemoEndToEndTest, ASegvOfTheClientLeavesAReportAndTheBackendEndsWithIt) {
  // The fault is the client's crash reporter's: under the sanitizers, AddressSanitizer
  // leaves it the signal rather than taking it and writing a report of its own.
  extraEnvironment_.emplace_back(QStringLiteral("ASAN_OPTIONS"),
                                 qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":handle_segv=0"));
  const TestDisplay::WindowId window = startDemo();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(waitUntil([&] { return display_->geometry(window).width == kLoginWidth; }, 15000));
  ASSERT_FALSE(backendPids().empty());
  QThread::msleep(500);

  ::kill(pid_t(client_->processId()), SIGSEGV);
  ASSERT_TRUE(client_->waitForFinished(10000));
  window_ = 0;
  EXPECT_EQ(client_->exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(client_->exitCode(), SIGSEGV);
  const QDir crashes(home_.filePath("data/app_corvane_desktop/KQLog/CrashDumps"));
  const QStringList reports = crashes.entryList({"Crash_*.txt"}, QDir::Files);
  ASSERT_EQ(reports.size(), 1) << crashes.path().toStdString();
  QFile report(crashes.filePath(reports.front()));
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  const QByteArray text = report.readAll();
  EXPECT_TRUE(text.contains("Exception code: 0xC0000005 (EXCEPTION_ACCESS_VIOLATION)\r\n"));
  EXPECT_TRUE(text.contains("Crash thread stack:\r\n"));
  EXPECT_TRUE(text.contains("\r\n#00 ") && text.contains("\r\n#01 ")) << text.toStdString();
  EXPECT_TRUE(text.contains("/app_corvane_desktop\r\n"));
  EXPECT_TRUE(waitUntil([&] { return backendGone(); }, 10000));
}

// The add-device page: its search reaches camsim's LAN answer on loopback and lists the
// fleet as added, Patio unbound and Shop held by another account; adding Patio binds
// it to the account, sends it the bind-success command and lists it under "设备管理".
TEST_F(DemoEndToEndTest, TheAddDevicePageFindsTheFleetPatioAndShopAndAddsPatio) {
  // The tab sits at the bar's right end; the page's search button below the tab bar.
  constexpr int kAddDeviceTabFromRight = 85;
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  const TestDisplay::Rect home = signIn(window_);
  ASSERT_GT(home.width, kLoginWidth);
  ASSERT_TRUE(firstSessionOpened());
  const auto click = [&](int x, int y) { return display_->click(home.x + x, home.y + y); };
  ASSERT_TRUE(click(home.width - kAddDeviceTabFromRight, kTabY));
  // The page's search button once it stands still: a loaded machine's page has taken
  // more than a second and a half to come.
  const TestDisplay::Rect search = settledWidget(QStringLiteral("addDeviceSearch"), 30000);
  ASSERT_GT(search.width, 0) << "no search button; the client's log ends with:\n" << clientLogTail();
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_add_device_page"));
  ASSERT_TRUE(display_->click(search.x + search.width / 2, search.y + search.height / 2));
  EXPECT_TRUE(waitUntil([&] { return camsimLog().contains("lan_probe"); }, 10000))
      << "no LAN probe reached camsim; the client's log ends with:\n"
      << clientLogTail();
  EXPECT_TRUE(waitUntil([&] { return cloudRequests().count("/device/v2/public") >= 7; }, 20000));
  QThread::msleep(1500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_add_device_found"));

  // The search stopped ("终止搜索" where "搜索" was) and sorted by device ID, Patio is the
  // sixth row: its "添加" binds it (a new camera keeps the factory password).
  constexpr int kIdHeaderX = 232, kHeaderY = 180, kAddX = 1130, kFirstRowY = 242, kRowHeight = 61;
  ASSERT_TRUE(display_->click(search.x + search.width / 2, search.y + search.height / 2));
  QThread::msleep(800);
  ASSERT_TRUE(click(kIdHeaderX, kHeaderY));
  QThread::msleep(800);
  ASSERT_TRUE(click(kAddX, kFirstRowY + 5 * kRowHeight));
  EXPECT_TRUE(waitUntil([&] { return cloudRequests().contains("/device/v2/add"); }, 30000))
      << "the cloud was not asked to add Patio; the client's log ends with:\n"
      << clientLogTail();
  EXPECT_TRUE(cloudRequests().contains("DEMO-000106-PATIO"));
  EXPECT_TRUE(waitUntil([&] { return camsimLog().contains("DEMO-000106-PATIO"); }, 20000));
  const auto patioLogged = [this](const std::string& part) {
    for (const QByteArray& line : camsimLog().split('\n')) {
      const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
      if (entry.is_object() && entry.value("device", "") == "DEMO-000106-PATIO" && entry.dump().find(part) != std::string::npos)
        return true;
    }
    return false;
  };
  EXPECT_TRUE(waitUntil([&] { return patioLogged("session_open"); }, 20000));
  // The bind-success command ends Patio's voice prompt at the first connected tick.
  EXPECT_TRUE(waitUntil([&] { return patioLogged("cmd=9000"); }, 20000))
      << "Patio got no bind-success command; the client's log ends with:\n"
      << clientLogTail();
  QThread::msleep(2000);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_add_device_patio_log"));

  // Closed, the log leaves the list; the device-management page lists Patio.
  constexpr int kCloseX = 970, kCloseY = 660;
  ASSERT_TRUE(click(kCloseX, kCloseY));
  QThread::msleep(800);
  ASSERT_TRUE(click(kDeviceManageTabX, kTabY));
  QThread::msleep(2500);
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_add_device_patio_listed")).isEmpty());
}

// The settings page of the NVR: its cameras in the channel strip, the add-camera
// dialog from the strip's add tile (the NVR's automatic adding switched on while it
// shows, the camera waiting near the NVR joining its row list), a camera renamed from its row through the name dialog (the NVR gets the
// channel's new name), "完成" switching the adding off, and the firmware dialog from the
// software version.
TEST_F(DemoEndToEndTest, TheNvrSettingsListItsCamerasAndRenameOneFromTheAddDialog) {
  constexpr int kNameCardX = 560, kNameCardY = 480;  // inside the name dialog's white card, off its texts
  constexpr unsigned int kShift = 1;  // X's ShiftMask
  const std::string nvr = "DEMO-000105-NVR";
  // The automatic adding repeated every 2 s in place of 10 s.
  extraEnvironment_.emplace_back(QStringLiteral("CORVANE_DEMO_DURATIONS"),
                                 QStringLiteral(R"({"client": {"nvrAutoAddRepeatMs": 2000}})"));
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  const TestDisplay::Rect home = signIn(window_);
  ASSERT_GT(home.width, kLoginWidth);
  ASSERT_TRUE(firstSessionOpened());
  const auto click = [&](int x, int y) { return display_->click(home.x + x, home.y + y); };
  const auto logged = [this](const std::string& device, const std::string& part) {
    size_t count = 0;
    for (const QByteArray& line : camsimLog().split('\n')) {
      const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
      if (entry.is_object() && entry.value("device", "") == device && entry.dump().find(part) != std::string::npos)
        ++count;
    }
    return count;
  };
  // Waits until the window's pixel at x, y passes `test`, keeping the picture under `shot`.
  const auto showsAt = [&](int x, int y, const std::function<bool(const QColor&)>& test, const char* shot) {
    return waitUntil([&] {
      const QImage picture(testsupport::grabDisplayWindowPng(window_, QString::fromLatin1(shot)));
      return picture.valid(x, y) && test(picture.pixelColor(x, y));
    }, 15000);
  };
  const auto raised = [](const QColor& c) { return c.hsvSaturation() > 150 && c.value() > 150; };
  const auto dimmed = [&](const QColor& c) { return !raised(c); };
  const auto white = [](const QColor& c) { return c.red() >= 250 && c.green() >= 250 && c.blue() >= 250; };
  ASSERT_TRUE(click(kDeviceManageTabX, kTabY));
  QThread::msleep(1500);
  const size_t ledReads = logged(nvr, "led_getstatus");
  ASSERT_TRUE(clickDeviceManageRow("DEMO-000105-NVR"));
  // The host's load ends with its indicator light's read; the strip is filled by then.
  EXPECT_TRUE(waitUntil([&] { return logged(nvr, "led_getstatus") > ledReads; }, 40000))
      << "the NVR's settings were not loaded; the client's log ends with:\n"
      << clientLogTail();
  QThread::msleep(1500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_device_setting_nvr"));

  // The strip of eight cameras is dragged to its end, where the add tile shows.
  const TestDisplay::Rect strip = shownWidget(QStringLiteral("channelStrip"));
  ASSERT_GT(strip.width, 0) << "no channel strip";
  ASSERT_LT(strip.y + strip.height, home.y + home.height) << "the strip is below the window";
  const int stripY = strip.y + strip.height / 2;
  ASSERT_TRUE(display_->drag(strip.x + strip.width - 20, stripY, strip.x + 20, stripY));
  QThread::msleep(800);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_device_setting_nvr_strip_end"));
  ASSERT_TRUE(clickWidget(QStringLiteral("addChildTile")));
  EXPECT_TRUE(waitUntil([&] { return logged(nvr, R"(dev_autoadd\":{\"start\":1)") > 0; }, 20000))
      << "the NVR's automatic adding was not switched on; the client's log ends with:\n"
      << clientLogTail();
  const TestDisplay::Rect done = shownWidget(QStringLiteral("doneButton"));
  ASSERT_GT(done.width, 0) << "no \"Done\" button";
  // Left of "Done"'s text: the button's own colour, dimmed while a dialog shows over it.
  const int doneColourX = done.x - home.x + done.width / 8, doneY = done.y - home.y + done.height / 2;
  ASSERT_TRUE(showsAt(doneColourX, doneY, raised, "demo_device_setting_nvr_add")) << "the \"Done\" button is not raised";
  // The camera waiting near the NVR joins its free channel 9 while the dialog shows: the
  // NVR takes it in at the adding's repeat (2 s on here) and tells of it in its heart.
  EXPECT_GT(shownWidget(QStringLiteral("cameraRow8"), 40000).width, 0)
      << "the waiting camera did not join; the client's log ends with:\n"
      << clientLogTail();
  EXPECT_GE(logged(nvr, R"(dev_autoadd\":{\"start\":1)"), 2u) << "the adding was not repeated";
  QThread::msleep(500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_device_setting_nvr_joined"));

  // The first camera's row opens the name dialog; its field holds nothing yet.
  ASSERT_TRUE(clickWidget(QStringLiteral("renameArea")));  // "01-Gate", the dialog's first row
  ASSERT_TRUE(showsAt(doneColourX, doneY, dimmed, "demo_device_setting_nvr_rename_open")) << "no name dialog";
  // The card in place (a click beside it would close the dialog).
  ASSERT_TRUE(showsAt(kNameCardX, kNameCardY, white, "demo_device_setting_nvr_rename_open")) << "no name card";
  ASSERT_TRUE(clickWidget(QStringLiteral("nameField")));
  QThread::msleep(300);
  for (const char c : std::string("Front gate"))
    display_->pressKey(window_, static_cast<unsigned char>(c), c >= 'A' && c <= 'Z' ? kShift : 0);
  QThread::msleep(500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_device_setting_nvr_rename"));
  ASSERT_TRUE(clickWidget(QStringLiteral("confirm")));
  EXPECT_TRUE(waitUntil([&] { return logged(nvr, "ipc_osdname") > 0; }, 20000))
      << "the channel's name did not reach the NVR; the client's log ends with:\n"
      << clientLogTail();
  EXPECT_GT(logged(nvr, "Front gate"), 0u);
  // The name dialog closes once the NVR took the name.
  EXPECT_TRUE(showsAt(doneColourX, doneY, raised, "demo_device_setting_nvr_renamed")) << "the name dialog stayed";
  QThread::msleep(500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_device_setting_nvr_renamed"));

  ASSERT_TRUE(clickWidget(QStringLiteral("doneButton")));
  EXPECT_TRUE(waitUntil([&] { return logged(nvr, R"(dev_autoadd\":{\"start\":0)") > 0; }, 20000))
      << "the NVR's automatic adding was not switched off; the client's log ends with:\n"
      << clientLogTail();
  QThread::msleep(800);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_device_setting_nvr_done"));

  // The software version leads to the firmware dialog; its close control ends it.
  ASSERT_TRUE(clickWidget(QStringLiteral("nvrVersionArrow")));
  ASSERT_GT(shownWidget(QStringLiteral("firmwareCard")).width, 0) << "no firmware dialog";
  QThread::msleep(500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_device_setting_nvr_firmware"));
  ASSERT_TRUE(clickWidget(QStringLiteral("firmwareClose")));
  EXPECT_TRUE(waitUntil([&] { return shownWidget(QStringLiteral("firmwareCard"), 0).width == 0; }, 5000));
  EXPECT_FALSE(client_->waitForFinished(500)) << "the client ended; its log ends with:\n" << clientLogTail();
}

// The recorder is offered a newer firmware (the red dot by its software version): the
// dialog's "立即升级", "我知道了" and "后台升级" send the NVR its upgrade, and the device
// list covers its row with the upgrade mask while the percentage rises.
TEST_F(DemoEndToEndTest, TheRecorderUpgradesItsFirmwareFromItsSoftwareVersion) {
  const std::string nvr = "DEMO-000105-NVR";
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  const TestDisplay::Rect home = signIn(window_);
  ASSERT_GT(home.width, kLoginWidth);
  ASSERT_TRUE(firstSessionOpened());
  const auto click = [&](int x, int y) { return display_->click(home.x + x, home.y + y); };
  const auto logged = [this](const std::string& device, const std::string& part) {
    size_t count = 0;
    for (const QByteArray& line : camsimLog().split('\n')) {
      const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
      if (entry.is_object() && entry.value("device", "") == device && entry.dump().find(part) != std::string::npos)
        ++count;
    }
    return count;
  };
  ASSERT_TRUE(click(kDeviceManageTabX, kTabY));
  QThread::msleep(1500);
  ASSERT_TRUE(clickDeviceManageRow("DEMO-000105-NVR"));
  ASSERT_GT(shownWidget(QStringLiteral("nvrNewerFirmwareDot"), 40000).width, 0)
      << "no newer firmware offered; the client's log ends with:\n"
      << clientLogTail();
  ASSERT_TRUE(clickWidget(QStringLiteral("nvrVersionArrow")));
  ASSERT_TRUE(clickWidget(QStringLiteral("upgradeNow")));
  ASSERT_TRUE(clickWidget(QStringLiteral("firmwareAcknowledge")));
  QThread::msleep(300);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_firmware_confirmation"));
  ASSERT_TRUE(clickWidget(QStringLiteral("upgradeInBackground")));
  EXPECT_TRUE(waitUntil([&] { return logged(nvr, "nvr-2.4.1.bin") > 0; }, 20000))
      << "the NVR got no upgrade; the client's log ends with:\n"
      << clientLogTail();
  ASSERT_TRUE(clickWidget(QStringLiteral("firmwareClose")));
  ASSERT_GT(shownWidget(QStringLiteral("firmwareUpgradeMask"), 10000).width, 0) << "no upgrade mask";
  const size_t polled = logged(nvr, "upgrade_progress");
  const QImage first(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_firmware_mask_1")));
  EXPECT_TRUE(waitUntil([&] { return logged(nvr, "upgrade_progress") >= polled + 2; }, 20000)) << "the NVR poll runs";
  QThread::msleep(500);
  const QImage second(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_firmware_mask_2")));
  EXPECT_NE(first, second) << "the mask's percentage rose";
  EXPECT_FALSE(client_->waitForFinished(500)) << "the client ended; its log ends with:\n" << clientLogTail();
}

// "设备管理" → "Front door" → its Wi-Fi tile: the dialog lists what the camera sees;
// "Workshop" with its password and "确认无误" sends the join, the camera drops its link
// while it changes networks, and the page shows the new network once it is back.
TEST_F(DemoEndToEndTest, FrontDoorJoinsAnotherWifiNetworkFromTheSettingsPage) {
  const std::string front = "DEMO-000101-FRONT";
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  const TestDisplay::Rect home = signIn(window_);
  ASSERT_GT(home.width, kLoginWidth);
  ASSERT_TRUE(firstSessionOpened());
  const auto click = [&](int x, int y) { return display_->click(home.x + x, home.y + y); };
  const auto logged = [this](const std::string& device, const std::string& part) {
    size_t count = 0;
    for (const QByteArray& line : camsimLog().split('\n')) {
      const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
      if (entry.is_object() && entry.value("device", "") == device && entry.dump().find(part) != std::string::npos)
        ++count;
    }
    return count;
  };
  ASSERT_TRUE(click(kDeviceManageTabX, kTabY));
  QThread::msleep(1500);
  ASSERT_TRUE(clickDeviceManageRow("DEMO-000101-FRONT"));
  EXPECT_TRUE(waitUntil([&] { return logged(front, "get_camera_params.cgi") > 0; }, 40000))
      << "no parameter read; the client's log ends with:\n"
      << clientLogTail();
  QThread::msleep(2500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_wifi_settings_page"));
  constexpr int kTileX = 470, kTileY = 487;
  ASSERT_TRUE(click(kTileX, kTileY));
  EXPECT_TRUE(waitUntil([&] { return logged(front, "wifi_scan.cgi") > 0; }, 20000))
      << "the dialog did not ask for the networks; the client's log ends with:\n"
      << clientLogTail();
  QThread::msleep(1500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_wifi_dialog"));
  // The camera sees more networks than a scan keeps: the note under the list says so.
  EXPECT_GT(shownWidget(QStringLiteral("wifiListCut"), 5000).width, 0) << "no note under the full list";

  // "Workshop": its password (the field has the keys), Return, then the check.
  constexpr int kWorkshopX = 700, kWorkshopY = 342, kCheckedX = 846, kCheckedY = 465;
  constexpr unsigned int kShift = 1;  // X's ShiftMask
  ASSERT_TRUE(click(kWorkshopX, kWorkshopY));
  QThread::msleep(1000);
  for (const char c : std::string("Shop-key-2024"))
    display_->pressKey(window_, static_cast<unsigned char>(c), c >= 'A' && c <= 'Z' ? kShift : 0);
  QThread::msleep(300);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_wifi_input"));
  display_->pressKey(window_, 0xff0d);  // Return
  QThread::msleep(1000);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_wifi_check"));
  ASSERT_TRUE(click(kCheckedX, kCheckedY));
  EXPECT_TRUE(waitUntil([&] { return logged(front, "set_wifi.cgi") > 0; }, 20000))
      << "the join was not sent; the client's log ends with:\n"
      << clientLogTail();
  EXPECT_EQ(logged(front, "ssid=Workshop"), 1u);
  EXPECT_EQ(logged(front, "Shop-key-2024"), 0u) << "the key stays out of camsim's log";
  // The camera leaves the old network unanswered and is reached again on the new one.
  EXPECT_TRUE(waitUntil([&] { return logged(front, "session_close") > 0; }, 20000));
  const size_t opened = logged(front, "session_open");
  EXPECT_TRUE(waitUntil([&] { return logged(front, "session_open") > opened; }, 40000))
      << "the camera was not reached again; the client's log ends with:\n"
      << clientLogTail();
  QThread::msleep(5000);
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_wifi_joined")).isEmpty());
}

// The gear's "系统设置": the settings dialog (80 % x 95 % of the window) shows each
// category on a click; its language row opens the language dialog, where English,
// Deutsch and 简体中文 in turn each go into the hand-over file at once; a click beside the
// card closes the language dialog and the settings dialog's close button closes it.
TEST_F(DemoEndToEndTest, TheGearsSystemSettingsShowEachCategoryAndTheLanguageDialogTurnsTheClient) {
  // From the home window's top left: the gear, then the menu's first row.
  constexpr int kGearFromRight = 140, kGearY = 20, kMenuRowFromRight = 86, kMenuRowY = 50;
  // From the settings dialog's top left: the category list and the language row.
  constexpr int kCategoryX = 75, kFirstCategoryY = 87, kCategoryStep = 44, kLanguageRowX = 271, kLanguageRowY = 125;
  // The language card over the settings dialog, 600 wide and centred, 24 below its top:
  // its rows, and a point beside it.
  constexpr int kRowX = 484, kEnglishY = 348, kDeutschY = 732, kSimplifiedY = 220, kBesideX = 60, kBesideY = 400;
  useRecordingUrlOpener();
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  const TestDisplay::Rect home = signIn(window_);
  ASSERT_GT(home.width, kLoginWidth);
  QThread::msleep(1500);  // the home page painted
  const QString handOver = home_.filePath("data/app_corvane_desktop/LangSync/main_window_language.txt");
  const auto handedOver = [&] {
    QFile file(handOver);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  };

  ASSERT_TRUE(display_->click(home.x + home.width - kGearFromRight, home.y + kGearY));
  QThread::msleep(800);
  ASSERT_TRUE(display_->click(home.x + home.width - kMenuRowFromRight, home.y + kMenuRowY));
  TestDisplay::WindowId settings = 0;
  TestDisplay::Rect box;
  ASSERT_TRUE(waitUntil([&] { return windowSized(int(home.width * 0.8), int(home.height * 0.95), &settings, &box); },
                        10000))
      << "no settings dialog; the client's log ends with:\n"
      << clientLogTail();
  // A file or folder chooser opened from the settings: its path typed, then Return (a
  // first may only close the completion list); true once it has closed.
  const auto chooser = [&]() -> TestDisplay::WindowId {
    for (const auto& shown : display_->windowsOf(client_->processId()))
      if (shown.id != window_ && shown.id != settings && display_->geometry(shown.id).width > 300) return shown.id;
    return 0;
  };
  const auto chooseByPath = [&](const QString& path, const char* shot) {
    TestDisplay::WindowId dialog = 0;
    if (!waitUntil([&] { return (dialog = chooser()) != 0; }, 10000)) return false;
    QThread::msleep(1500);
    testsupport::grabDisplayWindowPng(dialog, QString::fromLatin1(shot));
    // The name first, then its folder before it: a path typed whole opens completions.
    const QFileInfo file(path);
    display_->typeText(dialog, file.fileName().toStdString());
    display_->pressKey(dialog, 0xff50);  // Home
    display_->typeText(dialog, (file.absolutePath() + QLatin1Char('/')).toStdString());
    QThread::msleep(1000);
    const auto open = [&] {
      const auto shown = display_->windowsOf(client_->processId());
      return std::any_of(shown.begin(), shown.end(), [&](const TestDisplay::TopLevel& top) { return top.id == dialog; });
    };
    for (int attempt = 0; attempt < 2 && open(); ++attempt) {
      display_->pressKey(dialog, 0xff0d);  // Return
      waitUntil([&] { return !open(); }, 4000);
    }
    return !open();
  };
  // The account's avatar comes from cloudsim's object store (shown under "Account settings").
  EXPECT_TRUE(waitUntil([&] { return cloudRequests().contains("/objects/avatar_300001.jpg"); }, 10000))
      << "the avatar was not fetched; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(800);
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(display_->click(box.x + kCategoryX, box.y + kFirstCategoryY + kCategoryStep * i));
    QThread::msleep(900);  // the 300 ms scroll and its rest
    EXPECT_FALSE(
        testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_system_settings_%1").arg(i)).isEmpty());
  }
  {
    // "Account settings", the avatar: the demo's picture chosen, "OK" in the crop dialog
    // (its blue word), and the cropped picture reaches cloudsim's object store over HTTPS
    // in place of the account's old one.
    constexpr int kAvatarFromRight = 74, kAvatarY = 193;
    const QString stored = home_.filePath(QStringLiteral("data/app_corvane_desktop/demo/objects/avatar_300001.jpg"));
    const auto storedBytes = [&] {
      QFile file(stored);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = storedBytes();
    ASSERT_FALSE(before.isEmpty()) << stored.toStdString();
    ASSERT_TRUE(display_->click(box.x + kCategoryX, box.y + kFirstCategoryY + kCategoryStep));
    QThread::msleep(900);
    ASSERT_TRUE(display_->click(box.x + box.width - kAvatarFromRight, box.y + kAvatarY));
    ASSERT_TRUE(
        chooseByPath(home_.filePath(QStringLiteral("data/app_corvane_desktop/demo/pictures/demo-avatar.jpg")),
                     "demo_avatar_chooser"));
    // The crop dialog: 500 × 600, its "OK" the blue word at its bottom right.
    TestDisplay::WindowId crop = 0;
    TestDisplay::Rect cropBox;
    ASSERT_TRUE(waitUntil([&] { return windowSized(500, 600, &crop, &cropBox); }, 10000))
        << "no crop dialog\n" << clientLogTail();
    qint64 sumX = 0, sumY = 0, count = 0;
    const auto findOk = [&] {
      const QImage shot(testsupport::grabDisplayWindowPng(crop, QStringLiteral("demo_avatar_crop")));
      sumX = sumY = count = 0;
      for (int y = std::max(0, shot.height() - 60); y < shot.height(); ++y)
        for (int x = shot.width() / 2; x < shot.width(); ++x)
          if (const QColor c = shot.pixelColor(x, y); c.blue() > 200 && c.red() < 80 && c.green() > 90 && c.green() < 170) {
            sumX += x;
            sumY += y;
            ++count;
          }
      return count > 20;
    };
    ASSERT_TRUE(waitUntil(findOk, 10000)) << "no OK in the crop dialog";
    ASSERT_TRUE(display_->click(cropBox.x + int(sumX / count), cropBox.y + int(sumY / count)));
    EXPECT_TRUE(waitUntil([&] { return cloudRequests().contains("/objects/upload"); }, 20000))
        << "no upload reached cloudsim; the client's log ends with:\n" << clientLogTail();
    EXPECT_TRUE(waitUntil([&] {
      const QByteArray now = storedBytes();
      return !now.isEmpty() && now != before && now.startsWith("\xFF\xD8\xFF");
    }, 10000)) << "the object store still holds the old avatar";
    QThread::msleep(1500);
    EXPECT_FALSE(testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_avatar_uploaded")).isEmpty());
  }
  {
    // Back at the top, the wheel over the rows scrolls to the end: the list follows and
    // highlights "About" (its blue bar at the list's left edge).
    const auto barShown = [&](const QImage& shot, int index) {
      const QColor c = shot.pixelColor(1, kFirstCategoryY + kCategoryStep * index);
      return c.blue() > c.red() + 80;
    };
    ASSERT_TRUE(display_->click(box.x + kCategoryX, box.y + kFirstCategoryY));
    QThread::msleep(900);
    const QImage top(testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_system_settings_wheel_top")));
    EXPECT_TRUE(barShown(top, 0));
    ASSERT_TRUE(display_->scroll(box.x + box.width / 2, box.y + box.height / 2, 60));
    QImage end;
    EXPECT_TRUE(waitUntil([&] {
      end = QImage(testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_system_settings_wheel_end")));
      return barShown(end, 5) && !barShown(end, 0);
    }, 10000)) << "the wheel did not reach \"About\"";
  }
  {
    // "Check" under "About": this edition has no store, so the client says so in its
    // dark card in the middle of the settings window (not beneath it, in the main window).
    constexpr int kCheckFromRight = 58, kCheckY = 650;
    const auto darkInTheMiddle = [&](const char* shot) {
      const QImage picture(testsupport::grabDisplayWindowPng(settings, QString::fromLatin1(shot)));
      int dark = 0;
      for (int y = box.height / 2 - 20; y < box.height / 2 + 20; ++y)
        for (int x = box.width / 2 - 100; x < box.width / 2 + 100; ++x) dark += picture.pixelColor(x, y).lightness() < 60;
      return dark;
    };
    const int before = darkInTheMiddle("demo_system_settings_before_check");
    ASSERT_TRUE(display_->click(box.x + box.width - kCheckFromRight, box.y + kCheckY));
    EXPECT_TRUE(waitUntil([&] { return darkInTheMiddle("demo_system_settings_check") > before + 4000; }, 3000))
        << "no message over the settings window";
    QThread::msleep(2500);  // the message fades
  }
  {
    // The snapshots' "Set folder": a folder typed into the chooser, then "Move" (the
    // question's blue word): the account's snapshot folder becomes a link to it and
    // its file moves along.
    constexpr int kSetSnapshotsFromRight = 68, kSetSnapshotsY = 299;
    const QString chosen = home_.filePath(QStringLiteral("chosen-snapshots"));
    const QString fixed = home_.filePath(QStringLiteral("data/app_corvane_desktop/300001/Snapshots"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    // A snapshot taken earlier: the old folder holds a file, so the client asks whether
    // to move it along.
    {
      QFile earlier(fixed + QStringLiteral("/earlier.jpg"));
      ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
      earlier.write(QByteArray(4096, 'x'));
    }
    ASSERT_TRUE(display_->click(box.x + box.width - kSetSnapshotsFromRight, box.y + kSetSnapshotsY));
    ASSERT_TRUE(chooseByPath(chosen, "demo_folder_chooser"));
    QThread::msleep(1200);
    const QImage question(testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_folder_question")));
    qint64 sumX = 0, sumY = 0, count = 0;
    for (int y = 60; y < question.height() - 80; ++y)
      for (int x = question.width() / 2 - 220; x < question.width() / 2 + 220; ++x)
        if (const QColor c = question.pixelColor(x, y); c.blue() > 200 && c.red() < 80 && c.green() > 90 && c.green() < 170) {
          sumX += x;
          sumY += y;
          ++count;
        }
    ASSERT_GT(count, 60) << "no migrate button in the question";  // its blue word
    ASSERT_TRUE(display_->click(box.x + int(sumX / count), box.y + int(sumY / count)));
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(fixed).isSymLink() && QFileInfo(fixed).symLinkTarget() == chosen; }, 15000))
        << "readlink " << fixed.toStdString() << ": " << QFileInfo(fixed).symLinkTarget().toStdString() << "\n"
        << clientLogTail();
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(chosen + QStringLiteral("/earlier.jpg")); }, 10000))
        << "the earlier snapshot was not moved along";
    QThread::msleep(1500);
    EXPECT_FALSE(testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_folder_moved")).isEmpty());
  }
  {
    // At the end of "About": "User Agreement" shows the English document from the demo's
    // article host (cloudsim over HTTPS, its certificate from the configuration's extra
    // CA) in a card over the settings window; a click beside the card closes it.
    constexpr int kAgreementX = 228, kAgreementY = 676, kBesideCardX = 60, kBesideCardY = 400;
    const auto lightness = [&](const char* shot, int x, int y) {
      return QImage(testsupport::grabDisplayWindowPng(settings, QString::fromLatin1(shot))).pixelColor(x, y).lightness();
    };
    const int undimmed = lightness("demo_system_settings_about", kBesideCardX, kBesideCardY);
    ASSERT_TRUE(display_->click(box.x + kAgreementX, box.y + kAgreementY));
    EXPECT_TRUE(waitUntil([&] { return cloudRequests().contains("/articlePage/65dd97ac559bc0040f7f37b4"); }, 20000))
        << "the document was not fetched; the client's log ends with:\n" << clientLogTail();
    QThread::msleep(2500);  // the engine paints the page
    // The web view's surface makes Qt create the settings window's native window anew.
    ASSERT_TRUE(waitUntil([&] {
      return windowSized(int(home.width * 0.8), int(home.height * 0.95), &settings, &box) &&
             !testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_agreement")).isEmpty();
    }, 10000));
    EXPECT_LT(lightness("demo_agreement", kBesideCardX, kBesideCardY), undimmed) << "the card's barrier dims the window";
    EXPECT_EQ(lightness("demo_agreement", box.width / 2, box.height / 2), 255) << "the document's white page";
    ASSERT_TRUE(display_->click(box.x + kBesideCardX, box.y + kBesideCardY));
    EXPECT_TRUE(waitUntil([&] { return lightness("demo_agreement_closed", kBesideCardX, kBesideCardY) == undimmed; },
                          5000));
  }
  {
    // Above "About", the banner: its yellow button, found in a picture of the window.
    // A click hands the recording xdg-open the Wideview address, once.
    const QImage shot(testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_system_settings_banner")));
    qint64 sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (const QColor c = shot.pixelColor(x, y);
            std::abs(c.red() - 0xFF) < 8 && std::abs(c.green() - 0xD4) < 8 && std::abs(c.blue() - 0x4F) < 8) {
          sumX += x;
          sumY += y;
          ++count;
        }
    ASSERT_GT(count, 200) << "no banner button in the settings window";
    ASSERT_TRUE(display_->click(box.x + int(sumX / count), box.y + int(sumY / count)));
    const QString expected = QStringLiteral("https://127.0.0.1:%1/wideviewMobile/index").arg(cloudPort());
    EXPECT_TRUE(waitUntil([&] { return openedUrls().contains(expected); }, 10000))
        << "opened: " << openedUrls().join(QLatin1Char(' ')).toStdString() << "\n" << clientLogTail();
    QThread::msleep(1000);
    EXPECT_EQ(openedUrls(), QStringList{expected});
  }
  ASSERT_TRUE(display_->click(box.x + kCategoryX, box.y + kFirstCategoryY));
  QThread::msleep(900);
  ASSERT_TRUE(display_->click(box.x + kLanguageRowX, box.y + kLanguageRowY));
  // The language card is drawn over the settings dialog, 24 below its top.
  QThread::msleep(1500);
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_language_dialog")).isEmpty());
  const std::vector<std::pair<int, QString>> choices{
      {kEnglishY, QStringLiteral("en")}, {kDeutschY, QStringLiteral("de")}, {kSimplifiedY, QStringLiteral("zh,CN")}};
  for (const auto& [y, code] : choices) {
    ASSERT_TRUE(display_->click(box.x + kRowX, box.y + y));
    EXPECT_TRUE(waitUntil([&] { return handedOver() == code; }, 10000))
        << code.toStdString() << " was not handed over: \"" << handedOver().toStdString() << "\"";
    QThread::msleep(600);
    EXPECT_FALSE(
        testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_language_") + QString(code).replace(',', '_'))
            .isEmpty());
  }
  ASSERT_TRUE(display_->click(box.x + kBesideX, box.y + kBesideY));
  QThread::msleep(800);
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_system_settings_back")).isEmpty());
  ASSERT_TRUE(display_->click(box.x + box.width - 28, box.y + 28));
  EXPECT_TRUE(waitUntil([&] { return !windowSized(box.width, box.height, &settings, &box); }, 10000));
  EXPECT_FALSE(client_->waitForFinished(500)) << "the client ended; its log ends with:\n" << clientLogTail();
}

// Signed out: the login page's language button opens the language card over the login
// window; English turns the login page where it stands and is handed over, and a click
// beside the card closes it.
TEST_F(DemoEndToEndTest, TheLoginPagesLanguageButtonTurnsTheLoginPageToEnglish) {
  // The title row's buttons, 40 wide from the right: the file player, the language, the
  // close cross. The card (600 wide, centred, 24 from the top): its English row.
  constexpr int kLanguageX = kLoginWidth - 2 * 40 + 20, kLanguageY = 20, kEnglishX = 450, kEnglishY = 348;
  // A Chinese system: the client follows it until a language is chosen.
  extraEnvironment_.emplace_back(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
  extraEnvironment_.emplace_back(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8"));
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  TestDisplay::Rect login;
  ASSERT_TRUE(waitUntil([&] { return (login = display_->geometry(window_)).width == kLoginWidth; }, 15000));
  QThread::msleep(1500);  // the form filled and painted
  const QString handOver = home_.filePath("data/app_corvane_desktop/LangSync/main_window_language.txt");
  const auto handedOver = [&] {
    QFile file(handOver);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  };
  // The form's left column (the account field and the sign-in button) and its texts.
  const QRect form(480, 100, 380, 380);
  const QImage chinese(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_login_chinese")));
  ASSERT_TRUE(display_->click(login.x + kLanguageX, login.y + kLanguageY));
  QThread::msleep(1500);  // the card and its list
  const QImage card(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_login_language_dialog")));
  // The card's barrier dims the page beside it (the page's ground is near white).
  const auto dimmedBeside = [](const QImage& shot) { return shot.pixelColor(20, 540).lightness() < 180; };
  EXPECT_FALSE(dimmedBeside(chinese));
  EXPECT_TRUE(dimmedBeside(card)) << "no card over the login page";
  ASSERT_TRUE(display_->click(login.x + kEnglishX, login.y + kEnglishY));
  EXPECT_TRUE(waitUntil([&] { return handedOver() == QStringLiteral("en"); }, 10000))
      << "English was not handed over: \"" << handedOver().toStdString() << "\"\n" << clientLogTail();
  QThread::msleep(800);
  ASSERT_TRUE(display_->click(login.x + 20, login.y + 540));
  QImage english;
  EXPECT_TRUE(waitUntil([&] {
    english = QImage(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_login_english")));
    return !dimmedBeside(english);
  }, 5000)) << "the card did not close";
  EXPECT_NE(english.copy(form), chinese.copy(form)) << "the login form's texts did not turn";
  EXPECT_FALSE(client_->waitForFinished(500)) << "the client ended; its log ends with:\n" << clientLogTail();
}

}  // namespace

// The working-mode tab of the garage camera: a user selects "Garage battery" under
// "设备管理", opens the last tab, clicks the constant-power card (the camera gets work
// mode 3 and follows it: camsim logs its power mode), then the ECO card (back to a mode
// that sleeps when idle), and opens the plan dialog from the plan card's gear.
// An account with a name only (no phone or e-mail) may change its password here: a
// wrong current password is refused by the cloud and the client says so.
TEST_F(DemoEndToEndTest, TheNameOnlyAccountsPasswordChangeRefusesAWrongCurrentPassword) {
  constexpr int kAccountFieldX = 660, kAccountFieldY = 255, kPasswordFieldX = 560, kPasswordFieldY = 314;
  constexpr int kCategoryX = 75, kFirstCategoryY = 87, kCategoryStep = 44, kChangeFromRight = 54, kChangeY = 317;
  constexpr unsigned long kTab = 0xff09, kSpace = 0x20, kLetterA = 0x61;
  constexpr unsigned int kControl = 4;
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  TestDisplay::Rect login;
  ASSERT_TRUE(waitUntil([&] { return (login = display_->geometry(window_)).width == kLoginWidth; }, 15000));
  QThread::msleep(1500);  // the offered account filled in
  ASSERT_TRUE(display_->click(login.x + kAccountFieldX, login.y + kAccountFieldY));
  display_->pressKey(window_, kLetterA, kControl);
  display_->typeText(window_, "keeper01");
  ASSERT_TRUE(display_->click(login.x + kPasswordFieldX, login.y + kPasswordFieldY));
  display_->pressKey(window_, kLetterA, kControl);
  display_->typeText(window_, "Keeper-pass-3");
  QThread::msleep(500);
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_keeper_login")).isEmpty());
  const TestDisplay::Rect home = signIn(window_);
  ASSERT_GT(home.width, kLoginWidth) << clientLogTail();
  EXPECT_TRUE(cloudRequests().contains("keeper01"));
  QThread::msleep(1500);
  TestDisplay::WindowId settings = 0;
  TestDisplay::Rect box;
  ASSERT_TRUE(openSystemSettings(home, &settings, &box)) << "no settings dialog\n" << clientLogTail();
  QThread::msleep(800);
  ASSERT_TRUE(display_->click(box.x + kCategoryX, box.y + kFirstCategoryY + kCategoryStep));
  QThread::msleep(900);
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_keeper_account")).isEmpty());
  ASSERT_TRUE(display_->click(box.x + box.width - kChangeFromRight, box.y + kChangeY));
  QThread::msleep(1200);  // the card shown, its first field focused
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_keeper_password")).isEmpty());
  display_->typeText(settings, "Wrong-pass-9");
  display_->pressKey(settings, kTab);
  display_->typeText(settings, "Fresh-pass-4");
  display_->pressKey(settings, kTab);
  display_->typeText(settings, "Fresh-pass-4");
  display_->pressKey(settings, kTab);
  display_->pressKey(settings, kSpace);
  EXPECT_TRUE(waitUntil([&] { return cloudRequests().contains("/user/password/update"); }, 10000))
      << "no password change reached the cloud\n" << clientLogTail();
  EXPECT_TRUE(cloudRequests().contains("Wrong-pass-9")) << "the typed current password was not sent";
  // The refusal's message: a dark strip along the settings window's bottom edge.
  const auto darkAtTheBottom = [&](const char* shot) {
    const QImage picture(testsupport::grabDisplayWindowPng(settings, QString::fromLatin1(shot)));
    int dark = 0;
    for (int y = std::max(0, picture.height() - 30); y < picture.height(); ++y)
      for (int x = 0; x < std::min(picture.width(), 400); ++x) dark += picture.pixelColor(x, y).lightness() < 80;
    return dark;
  };
  EXPECT_TRUE(waitUntil([&] { return darkAtTheBottom("demo_keeper_wrong_password") > 8000; }, 5000))
      << "no refusal shown over the settings window";
}

TEST_F(DemoEndToEndTest, TheWorkingModeTabSwitchesTheGarageCameraBetweenConstantPowerAndEco) {
  constexpr int kRowX = 1100, kGarageY = 351;
  // The page's cards, in the window (the page starts below the top bar).
  constexpr int kCardX = 300, kConstantPowerY = 520, kEcoY = 400, kGearX = 884, kPlanY = 610;
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  const TestDisplay::Rect home = signIn(window_);
  ASSERT_GT(home.width, kLoginWidth);
  ASSERT_TRUE(firstSessionOpened());
  const auto click = [&](int x, int y) { return display_->click(home.x + x, home.y + y); };
  const std::string garage = "DEMO-000103-GARAGE";
  const auto logged = [this, &garage](const std::string& part) {
    size_t count = 0;
    for (const QByteArray& line : camsimLog().split('\n')) {
      const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
      if (entry.is_object() && entry.value("device", "") == garage && entry.dump().find(part) != std::string::npos)
        ++count;
    }
    return count;
  };
  ASSERT_TRUE(click(kDeviceManageTabX, kTabY));
  QThread::msleep(1500);
  ASSERT_TRUE(click(kRowX, kGarageY));
  std::vector<int> titles;
  ASSERT_TRUE(waitUntil([&] {
    titles = deviceTabTitleCentres(QImage(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_working_mode_tabs"))));
    return titles.size() == 5;
  }, 40000)) << titles.size() << " titles; the client's log ends with:\n" << clientLogTail();
  const size_t reads = logged("cmd=2310&command=1&");
  ASSERT_TRUE(click(titles.back(), 98));
  EXPECT_TRUE(waitUntil([&] { return logged("cmd=2310&command=1&") > reads; }, 30000))
      << "the page read no work mode; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(2500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_working_mode_garage"));

  ASSERT_TRUE(click(kCardX, kConstantPowerY));
  EXPECT_TRUE(waitUntil([&] { return logged("cmd=2310&command=2&work_mode=3&") > 0; }, 20000))
      << "no constant-power command; the client's log ends with:\n" << clientLogTail();
  EXPECT_TRUE(waitUntil([&] { return logged("\"mode\":\"constant_power\"") > 0; }, 5000));
  QThread::msleep(1000);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_working_mode_constant_power"));

  ASSERT_TRUE(click(kCardX, kEcoY));
  EXPECT_TRUE(waitUntil([&] { return logged("cmd=2310&command=2&work_mode=1&") > 0; }, 20000))
      << "no ECO command; the client's log ends with:\n" << clientLogTail();
  EXPECT_TRUE(waitUntil([&] { return logged("\"mode\":\"eco\"") > 0; }, 5000));
  QThread::msleep(1000);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_working_mode_eco"));

  // The gear opens the plan dialog, a window of its own (600 x 1000).
  ASSERT_TRUE(click(kGearX, kPlanY));
  TestDisplay::WindowId dialog = 0;
  EXPECT_TRUE(waitUntil([&] {
    for (const auto& top : display_->windowsOf(client_->processId()))
      if (top.id != window_ && display_->geometry(top.id).width == 600) dialog = top.id;
    return dialog != 0;
  }, 10000)) << "no plan dialog; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(1500);
  if (dialog) testsupport::grabDisplayWindowPng(dialog, QStringLiteral("demo_working_mode_plan_dialog"));
  ASSERT_NE(dialog, 0u);
  const TestDisplay::Rect box = display_->geometry(dialog);
  ASSERT_TRUE(display_->click(box.x + 300, box.y + 970));  // "继续添加"
  QThread::msleep(2000);
  // A new plan on Sunday (all day, power saving, as the editor starts): "周日", "保存".
  ASSERT_TRUE(display_->click(box.x + 57, box.y + 353));
  QThread::msleep(500);
  testsupport::grabDisplayWindowPng(dialog, QStringLiteral("demo_working_mode_plan_editor"));
  const size_t kept = logged("mode_plan3=");
  ASSERT_TRUE(display_->click(box.x + 300, box.y + 960));
  const auto held = [&] {
    for (const QByteArray& line : camsimLog().split('\n'))
      if (line.contains(garage.c_str()) && line.contains("mode_plan3=") && !line.contains("mode_plan3=-1&")) return true;
    return false;
  };
  EXPECT_TRUE(waitUntil([&] { return logged("mode_plan3=") > kept && held(); }, 20000))
      << "camsim got no third plan; the client's log ends with:\n" << clientLogTail();
  // The saved plan closes the dialog.
  EXPECT_TRUE(waitUntil([&] {
    const auto tops = display_->windowsOf(client_->processId());
    return std::none_of(tops.begin(), tops.end(), [&](const auto& top) { return top.id == dialog; });
  }, 10000));
}


// The external AI control of the Faldor edition: the switch under "其他" of the system
// settings, its risk question and guide, then the socket that the exported python client
// talks to, and the switch off again.
TEST_F(DemoEndToEndTest, TheAiSwitchOpensTheCommandSocketForTheExportedClient) {
  constexpr int kCategoryX = 75, kFirstCategoryY = 87, kCategoryStep = 44, kOtherCategory = 4;
  productName_ = QStringLiteral("Faldor");
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  // This edition's login card is centred: its button is in the middle of the window.
  constexpr int kFaldorSignInX = 450, kFaldorSignInY = 424;
  TestDisplay::Rect login;
  ASSERT_TRUE(waitUntil([&] { return (login = display_->geometry(window_)).width == kLoginWidth; }, 15000));
  QThread::msleep(1500);
  ASSERT_TRUE(display_->click(login.x + kFaldorSignInX, login.y + kFaldorSignInY));
  TestDisplay::Rect home;
  ASSERT_TRUE(waitUntil([&] { return (home = display_->geometry(window_)).width > kLoginWidth; }, 20000))
      << testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_ai_login")).toStdString();
  ASSERT_GT(home.width, kLoginWidth);
  QThread::msleep(1500);
  TestDisplay::WindowId settings = 0;
  TestDisplay::Rect box;
  ASSERT_TRUE(openSystemSettings(home, &settings, &box))
      << "no settings dialog; the client's log ends with:\n"
      << clientLogTail();
  QThread::msleep(800);
  ASSERT_TRUE(display_->click(box.x + kCategoryX, box.y + kFirstCategoryY + kCategoryStep * kOtherCategory));
  QThread::msleep(900);
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_ai_switch_off")).isEmpty());
  // "其他" scrolls to the end of the page's range: the switch sits where the About rows below leave it.
  constexpr int kTurnOnX = 694, kTurnOnY = 498, kCancelX = 474;
  const TestDisplay::Rect aiSwitch = settledWidget(QStringLiteral("aiCommandSwitch"));
  ASSERT_GT(aiSwitch.width, 0) << "the AI command switch is not shown";
  // The switch's centre in the dialog's own coordinates (the grabs are of the dialog).
  const int kSwitchX = aiSwitch.x + aiSwitch.width / 2 - box.x, kSwitchY = aiSwitch.y + aiSwitch.height / 2 - box.y;
  const QString socketPath = home_.filePath("runtime/tolmek_Faldor_ai_command");
  // The risk question's "Cancel" leaves the switch off and opens no socket.
  const QImage off(testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_ai_switch_off")));
  ASSERT_TRUE(display_->click(box.x + kSwitchX, box.y + kSwitchY));
  QThread::msleep(1200);
  ASSERT_TRUE(display_->click(box.x + kCancelX, box.y + kTurnOnY));
  QThread::msleep(1500);
  const QImage cancelled(testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_ai_cancelled")));
  EXPECT_EQ(cancelled.pixelColor(kSwitchX, kSwitchY), off.pixelColor(kSwitchX, kSwitchY)) << "the switch moved";
  EXPECT_FALSE(QFileInfo::exists(socketPath));
  ASSERT_TRUE(display_->click(box.x + kSwitchX, box.y + kSwitchY));
  QThread::msleep(1200);
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_ai_risk")).isEmpty());
  ASSERT_FALSE(QFileInfo::exists(socketPath));
  ASSERT_TRUE(display_->click(box.x + kTurnOnX, box.y + kTurnOnY));
  ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(socketPath); }, 10000))
      << "no AI command socket; the client's log ends with:\n" << clientLogTail();
  struct stat info {};
  ASSERT_EQ(::stat(socketPath.toLocal8Bit().constData(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  QThread::msleep(1500);  // the guide painted
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_ai_guide")).isEmpty());
  constexpr int kGuideOkX = 464, kGuideOkY = 481;
  ASSERT_TRUE(display_->click(box.x + kGuideOkX, box.y + kGuideOkY));
  QThread::msleep(800);
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_ai_switch_on")).isEmpty());

  // The client exported with the documents, as an agent's author would run it.
  const QString client = home_.filePath("data/app_corvane_desktop/AiCommandDocs/ai_command_pipe_client.py");
  ASSERT_TRUE(QFileInfo::exists(client));
  const auto ask = [&](const QString& line) {
    QProcess python;
    python.start(QStringLiteral("python3"), {client, QStringLiteral("--socket"), socketPath, line});
    // The client's UI thread answers while this test waits.
    EXPECT_TRUE(python.waitForFinished(20000)) << line.toStdString();
    const QByteArray out = python.readAllStandardOutput();
    auto reply = nlohmann::ordered_json::parse(out.toStdString(), nullptr, false);
    EXPECT_TRUE(reply.is_object()) << line.toStdString() << " -> " << out.toStdString()
                                   << python.readAllStandardError().toStdString();
    if (reply.is_object()) {
      EXPECT_TRUE(reply.contains("elapsedMs")) << out.toStdString();
      EXPECT_TRUE(reply.contains("logPath")) << out.toStdString();
    }
    return reply;
  };
  const auto skills = ask(QStringLiteral(R"({"action":"list_skills","requestId":"e1"})"));
  ASSERT_TRUE(skills.is_object());
  EXPECT_EQ(skills["code"], "ok");
  std::vector<std::string> actions;
  for (const auto& skill : skills["data"]["skills"]) actions.push_back(skill["action"]);
  EXPECT_EQ(actions, (std::vector<std::string>{"get_device_status", "list_devices", "list_skills", "open_live",
                                               "play_cloud_replay", "play_local_replay", "save_snapshot"}));

  // The recorder's channels and their names are known once its session has read them.
  nlohmann::ordered_json devices;
  const auto recorderChannelsRead = [&] {
    devices = ask(QStringLiteral(R"({"action":"list_devices","requestId":"e2"})"));
    for (const auto& device : devices["data"]["devices"]) {
      if (device["deviceName"] != "Recorder") continue;
      return device.value("channelCount", 0) == 8 && device["channels"][0]["deviceName"] == "01-Gate";
    }
    return false;
  };
  EXPECT_TRUE(waitUntil(recorderChannelsRead, 30000)) << devices.dump();
  ASSERT_TRUE(devices.is_object());
  // The list's order is the cloud's: the demo account's devices as the fixture holds them.
  std::vector<std::pair<std::string, std::string>> listed, expected;
  for (const auto& device : devices["data"]["devices"]) listed.emplace_back(device["deviceId"], device["deviceName"]);
  std::ifstream fixtureFile(DEMO_CLOUD_FIXTURE);
  const auto fixture = nlohmann::json::parse(fixtureFile, nullptr, false);
  ASSERT_TRUE(fixture.is_object()) << DEMO_CLOUD_FIXTURE;
  for (const auto& device : fixture["devices"]) {
    if (device.value("owner", 0) == 300001) expected.emplace_back(device["did"], device["record"]["name"]);
  }
  ASSERT_EQ(expected.size(), 6u);
  EXPECT_EQ(listed, expected) << devices.dump();
  EXPECT_EQ(devices["data"]["total"], listed.size());

  const auto gate = ask(QStringLiteral(R"({"action":"get_device_status","requestId":"e3","payload":{"deviceName":"recorder","channel":0}})"));
  ASSERT_TRUE(gate.is_object());
  EXPECT_EQ(gate["code"], "ok") << gate.dump();
  EXPECT_EQ(gate["data"]["deviceName"], "01-Gate") << gate.dump();
  EXPECT_EQ(gate["data"]["statusScope"], "nvr_channel");

  const auto broken = ask(QStringLiteral("{"));
  EXPECT_EQ(broken["code"], "invalid_request");

  // Each request left its received and sent lines in the log the replies name.
  QFile log(QString::fromStdString(gate.value("logPath", std::string())));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << gate.dump();
  std::map<std::string, std::set<std::string>> stagesById;
  for (const QByteArray& line : log.readAll().split('\n')) {
    const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
    if (entry.is_object()) stagesById[entry.value("requestId", "")].insert(entry.value("stage", ""));
  }
  for (const char* id : {"e1", "e2", "e3"}) {
    EXPECT_TRUE(stagesById[id].count("request.received")) << id;
    EXPECT_TRUE(stagesById[id].count("response.sent")) << id;
  }
  EXPECT_TRUE(stagesById[broken.value("requestId", std::string())].count("response.sent"));

  // The title bar's icon: a command through the socket raises its badge and, once it
  // is answered, shows its toast; a click on the icon lists it in the records dialog.
  const auto clickShown = [&](const QString& name) {
    TestDisplay::Rect at = shownWidget(name, 3000);
    if (at.width <= 0) at = shownWidget(name, 3000, widgetMapPath() + QStringLiteral(".sub-window"));
    return at.width > 0 && display_->click(at.x + at.width / 2, at.y + at.height / 2);
  };
  ASSERT_TRUE(clickShown(QStringLiteral("systemSettingsClose")));
  ASSERT_TRUE(waitUntil([&] { return !windowSized(int(home.width * 0.8), int(home.height * 0.95), &settings, &box); }, 10000));
  ASSERT_GT(shownWidget(QStringLiteral("aiCommandTitleBarStatusIcon")).width, 0);
  const auto iconListed = ask(QStringLiteral(R"({"action":"list_devices","requestId":"icon-1"})"));
  EXPECT_EQ(iconListed["code"], "ok") << iconListed.dump();
  EXPECT_GT(shownWidget(QStringLiteral("aiCommandBriefToast"), 4000).width, 0)
      << "no toast; the client's log ends with:\n" << clientLogTail();
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_ai_icon_toast")).isEmpty());
  ASSERT_TRUE(clickWidget(QStringLiteral("aiCommandTitleBarStatusIcon")));
  EXPECT_GT(shownWidget(QStringLiteral("aiCommandRecordRow"), 10000).width, 0)
      << "no records dialog; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(800);
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_ai_icon_records")).isEmpty());
  ASSERT_TRUE(clickWidget(QStringLiteral("alertAction0")));
  EXPECT_TRUE(waitUntil([&] { return shownWidget(QStringLiteral("aiCommandRecordRow"), 0).width == 0; }, 5000));

  // The media skills through the socket, on the pages a user would use: a second of
  // yesterday's card recording and that frame, a moment of yesterday's cloud recording,
  // the front door's live view and its snapshot, and a stop for each.
  const std::string frontDoor = "DEMO-000101-FRONT";
  const auto moves = [&](const QString& gridName, const QString& label) {
    const TestDisplay::Rect grid = shownWidget(gridName, 10000);
    if (grid.width <= 0) return false;
    // The first cell, inside its border and bars.
    const TestDisplay::Rect window = display_->geometry(window_);
    const QRect cell(grid.x - window.x + 8, grid.y - window.y + 30, grid.width / 2 - 16, grid.height / 2 - 60);
    return waitUntil([&] {
      const QImage first(testsupport::grabDisplayWindowPng(window_, label));
      QThread::msleep(300);
      const QImage second(testsupport::grabDisplayWindowPng(window_, label + QStringLiteral("_later")));
      return demo_e2e::stillCells(first, second, {cell}).empty();
    }, 20000);
  };
  const auto ok = [&](const nlohmann::ordered_json& reply) { return reply.is_object() && reply["code"] == "ok"; };
  // open_live leaves the tab as it is: the user goes back to the live view.
  ASSERT_TRUE(clickWidget(QStringLiteral("tab0")));
  const auto live = ask(QStringLiteral(R"({"action":"open_live","requestId":"m1","payload":{"deviceName":"Front door"}})"));
  EXPECT_TRUE(ok(live)) << live.dump();
  EXPECT_TRUE(moves(QStringLiteral("liveGrid"), QStringLiteral("demo_ai_open_live")))
      << "no moving live picture; the client's log ends with:\n" << clientLogTail();
  const auto snapshot = ask(QStringLiteral(R"({"action":"save_snapshot","requestId":"m2","payload":{"deviceName":"Front door"}})"));
  ASSERT_TRUE(ok(snapshot)) << snapshot.dump();
  const QString snapshotFile = QString::fromStdString(snapshot["data"].value("filePath", std::string()));
  const QString snapshotName = QFileInfo(snapshotFile).fileName();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^snapshot-\\d{20}-DEMO-000101-FRONT\\.jpg$")).match(snapshotName).hasMatch())
      << snapshotName.toStdString();
  QImageReader snapshotReader(snapshotFile);
  EXPECT_EQ(snapshotReader.format(), "jpeg");
  EXPECT_EQ(snapshotReader.size(), QSize(320, 180));
  const auto liveStop = ask(QStringLiteral(R"({"action":"open_live","requestId":"m3","payload":{"deviceName":"Front door","operation":"stop"}})"));
  EXPECT_TRUE(ok(liveStop)) << liveStop.dump();
  EXPECT_EQ(liveStop["data"]["wasPlaying"], true) << liveStop.dump();
  const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
  const size_t cardAsked = camsimEntries(frontDoor, "livestream.cgi?streamid=5&");
  const QDateTime localAsked = QDateTime::currentDateTime().addSecs(-1);
  const auto local = ask(QStringLiteral(R"({"action":"play_local_replay","requestId":"m4","payload":{"deviceName":"Front door","date":"%1","timeOfDay":"08:01:00"}})").arg(yesterday));
  EXPECT_TRUE(ok(local)) << local.dump();
  EXPECT_GT(camsimEntries(frontDoor, "livestream.cgi?streamid=5&"), cardAsked) << "the card's frame was not asked for";
  EXPECT_TRUE(moves(QStringLiteral("localGrid"), QStringLiteral("demo_ai_play_local_replay")))
      << "no moving card recording; the client's log ends with:\n" << clientLogTail();
  // The frame is asked for at once: the tab's own cover of the replay, asked a second
  // after the start, comes too.
  const QString cover = home_.filePath(QStringLiteral("data/app_corvane_desktop/300001/cacheCover/local_DEMO-000101-FRONT.jpg"));
  const auto frame = ask(QStringLiteral(R"({"action":"save_snapshot","requestId":"m5","payload":{"deviceName":"Front door","source":"local_replay"}})"));
  EXPECT_TRUE(ok(frame)) << frame.dump();
  EXPECT_EQ(QImageReader(QString::fromStdString(frame["data"].value("filePath", std::string()))).format(), "jpeg");
  EXPECT_EQ(frame["data"]["mode"], 1) << frame.dump();
  EXPECT_TRUE(waitUntil([&] { return QFileInfo(cover).lastModified() >= localAsked; }, 10000)) << "no cover of the replay";
  const auto localStop = ask(QStringLiteral(R"({"action":"play_local_replay","requestId":"m6","payload":{"deviceName":"Front door","operation":"stop"}})"));
  EXPECT_TRUE(ok(localStop)) << localStop.dump();
  EXPECT_EQ(localStop["data"]["wasPlaying"], true) << localStop.dump();

  const int addressesAsked = int(cloudRequests().count("/cloudarea/D004/file/url"));
  const auto cloud = ask(QStringLiteral(R"({"action":"play_cloud_replay","requestId":"m7","payload":{"deviceName":"Front door","playTime":"%1 10:01:00"}})").arg(yesterday));
  EXPECT_TRUE(ok(cloud)) << cloud.dump();
  EXPECT_GT(int(cloudRequests().count("/cloudarea/D004/file/url")), addressesAsked) << "cloudsim was not asked for the file";
  EXPECT_TRUE(moves(QStringLiteral("cloudGrid"), QStringLiteral("demo_ai_play_cloud_replay")))
      << "no moving cloud recording; the client's log ends with:\n" << clientLogTail();
  const auto cloudStop = ask(QStringLiteral(R"({"action":"play_cloud_replay","requestId":"m8","payload":{"deviceName":"Front door","operation":"stop"}})"));
  EXPECT_TRUE(ok(cloudStop)) << cloudStop.dump();
  EXPECT_EQ(cloudStop["data"]["wasPlaying"], true) << cloudStop.dump();

  EXPECT_GT(shownWidget(QStringLiteral("aiCommandBriefToast"), 4000).width, 0);
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_ai_media_title_bar")).isEmpty());
  // Back to the switch for the rest.
  ASSERT_TRUE(openSystemSettings(home, &settings, &box));
  QThread::msleep(800);
  ASSERT_TRUE(display_->click(box.x + kCategoryX, box.y + kFirstCategoryY + kCategoryStep * kOtherCategory));
  QThread::msleep(900);

  // Off again: the socket goes and a connect is refused.
  ASSERT_TRUE(display_->click(box.x + kSwitchX, box.y + kSwitchY));
  EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(socketPath); }, 10000));
  const int probe = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.toLocal8Bit().constData());
  EXPECT_NE(::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(probe);
  QThread::msleep(800);
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(settings, QStringLiteral("demo_ai_switch_off_again")).isEmpty());
  EXPECT_FALSE(client_->waitForFinished(500)) << "the client ended; its log ends with:\n" << clientLogTail();
}

// The NVR host's camera network and time rows: "设备管理" → "Recorder", the region cell
// opens its sheet and "EU" goes to the NVR with EU's channels; the zone cell opens its
// sheet and the third zone goes to the NVR as its code.
TEST_F(DemoEndToEndTest, TheNvrSettingsSendTheRegionAndTheTimeZoneChosenInTheirSheets) {
  constexpr int kNvrY = 486;
  constexpr int kRegionX = 150, kNetworkY = 628;  // "区域 FCC" of "摄像机网络信息", scrolled
  constexpr int kZoneX = 700, kTimeY = 725;       // "时区设置", scrolled
  // The sheets stand on the window's bottom edge, centred: 300 and 420 high, their rows
  // 56 high from 12 + 48 + 1 + 8 below their top.
  constexpr int kSheetX = 730, kEuY = 820 - 300 + 69 + 2 * 56 + 28, kThirdZoneY = 820 - 420 + 69 + 2 * 56 + 28;
  const std::string nvr = "DEMO-000105-NVR";
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  const TestDisplay::Rect home = signIn(window_);
  ASSERT_GT(home.width, kLoginWidth);
  ASSERT_TRUE(firstSessionOpened());
  const auto click = [&](int x, int y) { return display_->click(home.x + x, home.y + y); };
  const auto logged = [this](const std::string& device, const std::string& part) {
    size_t count = 0;
    for (const QByteArray& line : camsimLog().split('\n')) {
      const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
      if (entry.is_object() && entry.value("device", "") == device && entry.value("command", "").find(part) != std::string::npos)
        ++count;
    }
    return count;
  };
  ASSERT_TRUE(click(kDeviceManageTabX, kTabY));
  QThread::msleep(1500);
  const size_t reads = logged(nvr, "ap_getinfo");
  ASSERT_TRUE(clickDeviceManageRow("DEMO-000105-NVR"));
  EXPECT_TRUE(waitUntil([&] { return logged(nvr, "ap_getinfo") > reads; }, 40000))
      << "the NVR's access point was not read; the client's log ends with:\n"
      << clientLogTail();
  QThread::msleep(1500);
  // The page scrolled to its end, where the NVR's rows are.
  ASSERT_TRUE(display_->scroll(home.x + kRegionX, home.y + kNvrY, 15));
  QThread::msleep(1000);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_nvr_camera_network"));

  ASSERT_TRUE(click(kRegionX, kNetworkY));
  QThread::msleep(1000);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_nvr_region_sheet"));
  ASSERT_TRUE(click(kSheetX, kEuY));
  const std::string eu = R"({"ap_setinfo":{"zooe":2,"channel":13,"adaptive_channel":0,"channel_5g":165,"auto_5g":0}})";
  EXPECT_TRUE(waitUntil([&] { return logged(nvr, eu) == 1; }, 15000))
      << "camsim got no EU setting; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(3000);  // read back, then the toast goes
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_nvr_camera_network_eu"));

  ASSERT_TRUE(click(kZoneX, kTimeY));
  QThread::msleep(1000);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_nvr_time_zone_sheet"));
  ASSERT_TRUE(click(kSheetX, kThirdZoneY));
  EXPECT_TRUE(waitUntil([&] { return logged(nvr, R"({"time_set":{"time_zone":840}})") == 1; }, 15000))
      << "camsim got no zone; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(1500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_nvr_time_zone_set"));
  EXPECT_FALSE(client_->waitForFinished(500)) << "the client ended; its log ends with:\n" << clientLogTail();
}

// The cases that start on a camera's "监控功能" tab. One group: the cases share one
// signed-in client, each leaving its dialogs closed and the recorder selected, so that
// the next one's camera is a new selection.
class DemoMonitorTabTest : public SharedDemo<DemoEndToEndTest> {
 protected:
  static constexpr int kRowX = 1100, kNvrY = 486;
  // Signs in, opens "设备管理" and selects the device-list row at `rowY` (the camera
  // `device`), whose parameters are read.
  void selectCamera(int rowY, const std::string& device) {
    window_ = startDemo();
    ASSERT_NE(window_, 0u);
    const TestDisplay::Rect home = signIn(window_);
    ASSERT_GT(home.width, kLoginWidth);
    ASSERT_TRUE(firstSessionOpened());
    ASSERT_TRUE(display_->click(home.x + kDeviceManageTabX, home.y + kTabY));
    QThread::msleep(1500);
    const size_t reads = camsimEntries(device, "get_camera_params.cgi");
    ASSERT_TRUE(display_->click(home.x + kRowX, home.y + rowY));
    ASSERT_TRUE(waitUntil([&] { return camsimEntries(device, "get_camera_params.cgi") > reads; }, 40000))
        << device << " got no parameter read; the client's log ends with:\n" << clientLogTail();
  }
  // The same, then, once the camera's tabs have settled, its "监控功能" tab.
  void openMonitorTab(int rowY, const std::string& device) {
    ASSERT_NO_FATAL_FAILURE(selectCamera(rowY, device));
    ASSERT_GT(shownWidget(QStringLiteral("deviceTab3"), 40000).width, 0) << "the camera's tabs did not settle";
    QThread::msleep(1500);
    ASSERT_TRUE(clickWidget(QStringLiteral("deviceTab2"))) << "no monitor tab";
  }
  // The dialogs closed and the recorder selected: the next case's camera is then a new
  // selection that the client reads afresh.
  bool leaveForTheNextCase() override {
    if (!closeDialogs()) return false;
    const size_t reads = camsimEntries("DEMO-000105-NVR", "led_getstatus");
    const TestDisplay::Rect home = display_->geometry(window_);
    // The first click after a dialog closed may only bring the main window forward.
    for (int attempt = 0; attempt < 2; ++attempt) {
      QThread::msleep(500);
      if (display_->click(home.x + kRowX, home.y + kNvrY) &&
          waitUntil([&] { return camsimEntries("DEMO-000105-NVR", "led_getstatus") > reads; }, 15000))
        return true;
    }
    return false;
  }
  // The client's top-level window other than the main window (an open dialog's).
  TestDisplay::WindowId dialogWindow() const {
    TestDisplay::WindowId found = window_;
    for (const auto& top : display_->windowsOf(client_->processId()))
      if (top.id != window_) found = top.id;
    return found;
  }
};

// "设备管理" → "Doorbell" → "监控功能": the tab shows the doorbell's distance, humanoid
// judgement, cry and noise detection and detection-time rows; "智能侦测定时" opens the sheet, where "仅白天侦测"
// and "确定" give the camera one plan of 08:00 to 20:00 on every day.
TEST_F(DemoMonitorTabTest, TheMonitorTabGivesTheDoorbellADaytimeDetectionPlan) {
  constexpr int kBellY = 418;
  const std::string bell = "DEMO-000104-BELL";
  selectCamera(kBellY, bell);
  if (HasFatalFailure()) return;
  const TestDisplay::Rect home = display_->geometry(window_);
  const auto click = [&](int x, int y) { return display_->click(home.x + x, home.y + y); };
  const auto logged = [this, &bell](const std::string& part) {
    size_t count = 0;
    for (const QByteArray& line : camsimLog().split('\n')) {
      const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
      if (entry.is_object() && entry.value("device", "") == bell && entry.dump().find(part) != std::string::npos)
        ++count;
    }
    return count;
  };
  std::vector<int> titles;
  ASSERT_TRUE(waitUntil([&] {
    titles = deviceTabTitleCentres(QImage(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_monitor_tabs"))));
    return titles.size() == 4;
  }, 40000)) << titles.size() << " titles; the client's log ends with:\n" << clientLogTail();
  const size_t reads = logged("cmd=2017&command=11&mark=212&type=2&");
  ASSERT_TRUE(click(titles[2], 98));
  EXPECT_TRUE(waitUntil([&] { return logged("cmd=2017&command=11&mark=212&type=2&") > reads; }, 30000))
      << "the tab read no motion plans; the client's log ends with:\n" << clientLogTail();
  EXPECT_TRUE(waitUntil([&] { return logged("cmd=2106&command=3&") > 0; }, 10000));
  QThread::msleep(2000);
  // The human plan row (the first "智能侦测定时") opens the sheet.
  ASSERT_GT(shownWidget(QStringLiteral("HumanPlan"), 10000).width, 0)
      << "no plan row; the client's log ends with:\n" << clientLogTail();
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_monitor_doorbell"));
  ASSERT_TRUE(clickWidget(QStringLiteral("HumanPlan")));
  TestDisplay::WindowId sheet = 0;
  EXPECT_TRUE(waitUntil([&] {
    for (const auto& top : display_->windowsOf(client_->processId()))
      if (top.id != window_ && display_->geometry(top.id).width == 520) sheet = top.id;
    return sheet != 0;
  }, 10000)) << "no detection-time sheet; the client's log ends with:\n" << clientLogTail();
  ASSERT_NE(sheet, 0u);
  QThread::msleep(1000);
  const TestDisplay::Rect box = display_->geometry(sheet);
  ASSERT_TRUE(display_->click(box.x + 100, box.y + 150));  // "仅白天侦测"
  QThread::msleep(500);
  testsupport::grabDisplayWindowPng(sheet, QStringLiteral("demo_monitor_time_sheet"));
  ASSERT_TRUE(display_->click(box.x + box.width / 2, box.y + box.height - 36));  // "确定"
  // One plan word, then the other 20 slots empty, sent with the doorbell's alarm kind 5.
  const auto daytimeSent = [&] {
    for (const QByteArray& line : camsimLog().split('\n'))
      if (line.contains(bell.c_str()) && line.contains("motion_push_plan1=") && !line.contains("motion_push_plan1=-1&") &&
          line.contains("motion_push_plan2=-1&") && line.contains("motion_push_plan21=-1&") &&
          line.contains("motion_push_plan_enable=5&"))
        return true;
    return false;
  };
  EXPECT_TRUE(waitUntil(daytimeSent, 20000))
      << "camsim got no daytime plan; the client's log ends with:\n" << clientLogTail();
  EXPECT_TRUE(waitUntil([&] {
    const auto tops = display_->windowsOf(client_->processId());
    return std::none_of(tops.begin(), tops.end(), [&](const auto& top) { return top.id == sheet; });
  }, 10000));
  QThread::msleep(1000);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_monitor_daytime"));
}

// "设备管理" → "Doorbell" → "监控功能": cry detection shows what the camera reports (on,
// medium, 5 min); its reminder interval opens the choice dialog with 5 min marked, and
// "10min" sends the three values to camsim, after which the row shows 10 min.
TEST_F(DemoMonitorTabTest, TheDoorbellsCryDetectionTakesAnotherReminderInterval) {
  constexpr int kBellY = 418;
  const std::string bell = "DEMO-000104-BELL";
  openMonitorTab(kBellY, bell);
  if (HasFatalFailure()) return;
  ASSERT_GT(shownWidget(QStringLiteral("CryDetectionInterval"), 40000).width, 0)
      << "no cry detection settings; the client's log ends with:\n" << clientLogTail();
  EXPECT_TRUE(waitUntil([&] { return camsimEntries(bell, "cmd=4120&command=6&") > 0; }, 20000));
  QThread::msleep(1000);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_monitor_baby_care"));
  ASSERT_TRUE(clickWidget(QStringLiteral("CryDetectionInterval")));
  ASSERT_GT(shownWidget(QStringLiteral("careChoice600"), 20000).width, 0)
      << "no interval dialog; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(800);
  testsupport::grabDisplayWindowPng(dialogWindow(), QStringLiteral("demo_monitor_cry_interval_dialog"));
  ASSERT_TRUE(clickWidget(QStringLiteral("careChoice600")));
  EXPECT_TRUE(waitUntil([&] {
    return camsimEntries(bell, "cmd=4120&command=3&switch_flag=1&sensitivity=1&interval=600&") > 0;
  }, 20000)) << "camsim got no interval; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(1500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_monitor_cry_interval_set"));
  EXPECT_FALSE(client_->waitForFinished(500)) << "the client ended; its log ends with:\n" << clientLogTail();
}

// "设备管理" → "Garage battery" (woken) → "监控功能": a PIR battery camera without AI detection
// gets the alarm switch on top and the list of such cameras with its alarm on: the
// distance, the humanoid judgement and the human detection-time row, but no sensitivity
// (battery), no motion type and no motion detection-time row.
TEST_F(DemoMonitorTabTest, TheBatteryCamerasTabIsTheListOfAPirCamera) {
  constexpr int kGarageY = 351;
  const std::string garage = "DEMO-000103-GARAGE";
  openMonitorTab(kGarageY, garage);
  if (HasFatalFailure()) return;
  ASSERT_GT(shownWidget(QStringLiteral("AlarmType"), 40000).width, 0)
      << "no alarm switch; the client's log ends with:\n" << clientLogTail();
  // The PIR alarm settings (level and distance) are read for the switch.
  EXPECT_TRUE(waitUntil([&] { return camsimEntries(garage, "cmd=2106&command=3&") > 0; }, 20000))
      << "the alarm settings were not read; the client's log ends with:\n" << clientLogTail();
  for (const char* row : {"DetectionRange", "HumanoidDetection", "HumanPlan"})
    EXPECT_GT(shownWidget(QString::fromLatin1(row), 20000).width, 0) << row;
  for (const char* row : {"MotionCell", "MotionPlan", "HumanSensitivity", "MotionSensitivity"})
    EXPECT_EQ(shownWidget(QString::fromLatin1(row), 500).width, 0) << row;
  QThread::msleep(1500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_monitor_pir_battery"));
  EXPECT_FALSE(client_->waitForFinished(500)) << "the client ended; its log ends with:\n" << clientLogTail();
}

// "设备管理" → "Front door" → "监控功能": the frequency row opens the dialog of its trigger
// intervals (list 2) and the siren row the siren dialog; then "Garage battery" (its PIR
// alarm records 15 s clips; it has no trigger interval): the record-length row opens its
// dialog and the frequency row the dialog of detection levels (list 1). Each dialog is a
// window of its own, closed by its close button.
TEST_F(DemoMonitorTabTest, TheMonitorTabsOpenTheirAlarmDialogs) {
  constexpr int kFrontY = 215, kGarageY = 351;
  openMonitorTab(kFrontY, "DEMO-000101-FRONT");
  if (HasFatalFailure()) return;
  const TestDisplay::Rect home = display_->geometry(window_);
  // Scrolls the tab (in its left margin, away from the sliders) until the row is inside
  // it, then clicks the row.
  const auto clickRow = [&](const QString& row) {
    for (int tries = 0; tries < 12; ++tries) {
      const TestDisplay::Rect page = shownWidget(QStringLiteral("deviceMonitorScroll"), 5000);
      const TestDisplay::Rect at = shownWidget(row, 5000);
      if (page.width == 0 || at.width == 0) return false;
      const int middle = at.y + at.height / 2;
      if (middle > page.y + 10 && middle < page.y + page.height - 10) return display_->click(at.x + at.width / 2, middle);
      EXPECT_TRUE(display_->scroll(page.x + 8, page.y + page.height / 2, middle < page.y ? -2 : 2));
      QThread::msleep(800);  // the page scrolls and the map follows
    }
    return false;
  };
  // Opens the dialog of a row, takes its picture and closes it.
  const auto openAndClose = [&](const QString& row, const QString& dialog, const QString& shot) {
    ASSERT_TRUE(clickRow(row)) << row.toStdString() << " not reached";
    ASSERT_GT(shownWidget(dialog, 15000).width, 0)
        << dialog.toStdString() << " did not open; the client's log ends with:\n" << clientLogTail();
    QThread::msleep(800);
    testsupport::grabDisplayWindowPng(dialogWindow(), shot);
    ASSERT_TRUE(clickWidget(QStringLiteral("dialogClose")));
    EXPECT_TRUE(waitUntil([&] { return shownWidget(dialog, 0).width == 0; }, 5000)) << dialog.toStdString();
    QThread::msleep(500);
  };
  ASSERT_GT(shownWidget(QStringLiteral("FrequencyDetection"), 40000).width, 0)
      << "no frequency row; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(1500);
  openAndClose(QStringLiteral("FrequencyDetection"), QStringLiteral("frequencyDialog"),
               QStringLiteral("demo_monitor_frequency_intervals"));
  if (HasFatalFailure()) return;
  openAndClose(QStringLiteral("SirenWidget"), QStringLiteral("sirenDialog"), QStringLiteral("demo_monitor_siren_dialog"));
  if (HasFatalFailure()) return;

  // The battery camera (woken first) has five tabs.
  ASSERT_TRUE(display_->click(home.x + kRowX, home.y + kGarageY));
  ASSERT_GT(shownWidget(QStringLiteral("deviceTab4"), 40000).width, 0) << "the battery camera's tabs did not settle";
  QThread::msleep(1500);
  ASSERT_TRUE(clickWidget(QStringLiteral("deviceTab2"))) << "no monitor tab";
  ASSERT_GT(shownWidget(QStringLiteral("VideoTime"), 40000).width, 0)
      << "no record-length row; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(1500);
  openAndClose(QStringLiteral("VideoTime"), QStringLiteral("videoTimeDialog"),
               QStringLiteral("demo_monitor_record_length_dialog"));
  if (HasFatalFailure()) return;
  ASSERT_GT(shownWidget(QStringLiteral("LevelSport"), 20000).width, 0)
      << "no detection-level row; the client's log ends with:\n" << clientLogTail();
  openAndClose(QStringLiteral("LevelSport"), QStringLiteral("frequencyDialog"), QStringLiteral("demo_monitor_frequency_levels"));
  EXPECT_FALSE(client_->waitForFinished(500)) << "the client ended; its log ends with:\n" << clientLogTail();
}

// Front door's monitor tab as a user works it: the detection-area editor (drawn, saved,
// read back) and the detection-time plans (one added from the plan list), with what
// camsim was sent and keeps.
class DemoFrontDoorMonitorTest : public DemoEndToEndTest {
 protected:
  static constexpr int kRowX = 1100, kFrontY = 215, kGardenY = 283;
  const std::string front = "DEMO-000101-FRONT", garden = "DEMO-000102-GARDEN";
  const std::string planRead = "cmd=2017&command=11&mark=212&type=2&";

  void signInToHome() {
    window_ = startDemo();
    ASSERT_NE(window_, 0u);
    homeRect_ = signIn(window_);
    ASSERT_GT(homeRect_.width, kLoginWidth);
    ASSERT_TRUE(firstSessionOpened());
  }
  bool click(int x, int y) { return display_->click(homeRect_.x + x, homeRect_.y + y); }

  // What camsim keeps for Front door (its family values).
  nlohmann::json heldValues() {
    EXPECT_TRUE(camsimControl({{"cmd", "family_values"}, {"device", front}}));
    nlohmann::json held;
    EXPECT_TRUE(waitUntil([&] {
      for (const QByteArray& line : camsimLog().split('\n')) {
        const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
        if (entry.is_object() && entry.value("event", "") == "family_values" && entry.value("device", "") == front)
          held = entry["values"];
      }
      return held.is_object();
    }, 10000)) << "camsim logged no family values";
    return held;
  }

  // ---- The detection-area editor.

  // The zone writes of one sensor sent to Front door: their row words.
  std::vector<std::vector<int64_t>> zoneWrites(int sensor) const {
    std::vector<std::vector<int64_t>> writes;
    const std::string marker = "&sensor=" + std::to_string(sensor) + "&";
    for (const QByteArray& line : camsimLog().split('\n')) {
      const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
      if (!entry.is_object() || entry.value("device", "") != front) continue;
      const std::string text = entry.value("command", "");
      const bool write = text.find("cmd=2123&command=0&") != std::string::npos ||
                         text.find("cmd=2123&command=2&") != std::string::npos;
      if (!write || text.find(marker) == std::string::npos) continue;
      std::vector<int64_t> rows;
      for (int row = 0; row < 18; ++row) {
        const std::string key = "reign" + std::to_string(row) + "=";
        const size_t at = text.find(key);
        rows.push_back(at == std::string::npos ? -1 : std::atoll(text.c_str() + at + key.size()));
      }
      writes.push_back(rows);
    }
    return writes;
  }
  size_t zoneReads() const {
    return camsimEntries(front, "cmd=2123&command=1&sensor=1&") + camsimEntries(front, "cmd=2123&command=3&sensor=1&");
  }
  // "设备管理" → "Front door" → "监控功能" → "绘制侦测区域": the grid editor once it read the
  // second picture's zone.
  TestDisplay::Rect openEditor() {
    EXPECT_TRUE(click(kDeviceManageTabX, kTabY));
    QThread::msleep(1500);
    EXPECT_TRUE(clickDeviceManageRow("DEMO-000101-FRONT"));
    EXPECT_GT(shownWidget(QStringLiteral("deviceTab3"), 40000).width, 0) << "the camera's tabs did not settle";
    QThread::msleep(1500);
    EXPECT_TRUE(clickWidget(QStringLiteral("deviceTab2"))) << "no monitor tab";
    // The area row shows while detection is on (the demo's Front door has it on); with it
    // off, the user turns it on with the alarm switch first.
    bool rowShown = settledWidget(QStringLiteral("RegionalCell"), 20000).width > 0;
    if (!rowShown) {
      const TestDisplay::Rect alarm = settledWidget(QStringLiteral("AlarmType"), 5000);
      if (alarm.width > 0) {
        EXPECT_TRUE(display_->click(alarm.x + alarm.width - 24, alarm.y + alarm.height / 2));
      }
      rowShown = settledWidget(QStringLiteral("RegionalCell"), 40000).width > 0;
    }
    testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_detection_area_tab"));
    EXPECT_TRUE(rowShown) << camsimEntries(front, "support_motionArea") << " status entries; no detection-area row; "
                          << "the client's log ends with:\n" << clientLogTail();
    const size_t reads = zoneReads();
    EXPECT_TRUE(clickWidget(QStringLiteral("RegionalCell")));
    EXPECT_TRUE(waitUntil([&] { return zoneReads() > reads; }, 20000))
        << "the editor read no zone of the second picture; the client's log ends with:\n" << clientLogTail();
    return settledWidget(QStringLiteral("detectionGridEditor"), 20000);
  }
  // The dialog's own window (1100 wide), to grab.
  TestDisplay::WindowId areaDialogWindow() const {
    TestDisplay::WindowId found = 0;
    waitUntil([&] {
      for (const auto& top : display_->windowsOf(client_->processId()))
        if (top.id != window_ && display_->geometry(top.id).width == 1100) found = top.id;
      return found != 0;
    }, 10000);
    return found;
  }
  // Answers the yes-or-no question that opens over the dialog (a layer of its window)
  // with "确定".
  bool confirmQuestion(TestDisplay::WindowId over) {
    TestDisplay::Rect confirm;
    const bool found = waitUntil([&] {
      confirm = shownWidget(QStringLiteral("confirm"), 0);
      if (confirm.width == 0) return false;
      for (const auto& top : display_->windowsOf(client_->processId())) {
        if (top.id != over) continue;
        const TestDisplay::Rect box = display_->geometry(top.id);
        if (confirm.x >= box.x && confirm.y >= box.y && confirm.x < box.x + box.width && confirm.y < box.y + box.height)
          return true;
      }
      return false;
    }, 10000);
    QThread::msleep(300);
    return found && display_->click(confirm.x + confirm.width / 2, confirm.y + confirm.height / 2);
  }
  // In the open editor: a loop on the second picture, the live picture turned on behind
  // the grid (it moves), then Save and "确定". Camsim is sent both pictures' rows (the
  // first as read, the second with the loop's cells) and the dialog closes. Answers the
  // rows sent per picture.
  std::vector<std::vector<int64_t>> drawLoopOverTheLivePictureAndSave(const TestDisplay::Rect& editor) {
    const TestDisplay::WindowId dialog = areaDialogWindow();
    EXPECT_NE(dialog, 0u) << "no dialog window";
    if (dialog == 0 || !clickWidget(QStringLiteral("detectionAreaSensor1"))) {
      ADD_FAILURE() << "no chip of the second picture";
      return {};
    }
    QThread::msleep(500);
    // A loop around the middle of the picture, open at its end: the chord closes it.
    const auto at = [&](double fx, double fy) {
      return std::pair<int, int>(editor.x + int(editor.width * fx), editor.y + int(editor.height * fy));
    };
    EXPECT_TRUE(display_->stroke({at(0.25, 0.25), at(0.6, 0.25), at(0.6, 0.65), at(0.25, 0.65), at(0.25, 0.32)}));
    QThread::msleep(500);
    testsupport::grabDisplayWindowPng(dialog, QStringLiteral("demo_detection_area_drawn"));

    // The live picture behind the grid: Front door does not play yet, so the question.
    const size_t starts = camsimEntries(front, "livestream.cgi?streamid=10");
    EXPECT_TRUE(clickWidget(QStringLiteral("detectionAreaBackgroundSwitch")));
    EXPECT_TRUE(confirmQuestion(dialog)) << "no question before the live preview starts";
    EXPECT_TRUE(waitUntil([&] { return camsimEntries(front, "livestream.cgi?streamid=10") > starts; }, 15000))
        << "camsim got no stream start of Front door; the client's log ends with:\n" << clientLogTail();
    // Two grabs a second apart differ inside the grid once the picture is behind it.
    const auto gridOf = [&](const QString& name) {
      const QImage shot(testsupport::grabDisplayWindowPng(dialog, name));
      const TestDisplay::Rect box = display_->geometry(dialog);
      return shot.copy(editor.x - box.x, editor.y - box.y, editor.width, editor.height);
    };
    EXPECT_TRUE(waitUntil([&] {
      const QImage first = gridOf(QStringLiteral("demo_detection_area_live_1"));
      QThread::msleep(1000);
      const QImage second = gridOf(QStringLiteral("demo_detection_area_live_2"));
      // A picture: many lit samples (the grid without one is black under its lines), and
      // they change.
      int changed = 0, lit = 0, samples = 0;
      for (int y = 2; y < first.height() && y < second.height(); y += 4)
        for (int x = 2; x < first.width() && x < second.width(); x += 4) {
          ++samples;
          if (qGray(second.pixel(x, y)) > 70) ++lit;
          if (first.pixel(x, y) != second.pixel(x, y)) ++changed;
        }
      return samples > 0 && lit > samples / 5 && changed > samples / 20;
    }, 25000)) << "no moving picture behind the grid; the client's log ends with:\n" << clientLogTail();

    // Save, confirm: both pictures' rows go out.
    EXPECT_TRUE(clickWidget(QStringLiteral("detectionAreaSave")));
    EXPECT_TRUE(confirmQuestion(dialog)) << "no question before the save";
    EXPECT_TRUE(waitUntil([&] { return !zoneWrites(1).empty(); }, 20000))
        << "camsim got no zone of the second picture; the client's log ends with:\n" << clientLogTail();
    const auto firstWrites = zoneWrites(0);
    const auto secondWrites = zoneWrites(1);
    if (firstWrites.size() != 1u || secondWrites.empty()) {
      ADD_FAILURE() << firstWrites.size() << " writes of the first picture, " << secondWrites.size() << " of the second";
      return {};
    }
    std::vector<int64_t> seeded(18, 0x3fffff);
    for (int row = 0; row < 4; ++row) seeded[row] = 0xffff;
    EXPECT_EQ(firstWrites[0], seeded) << "the first picture's grid goes back as it was read";
    const std::vector<int64_t> loop = secondWrites.front();
    // Cell (row 8, column 9) lies inside the loop; the bottom-right one outside.
    EXPECT_EQ(loop[8] & (int64_t{1} << (21 - 9)), 0) << loop[8];
    EXPECT_EQ(loop[17], 0x3fffff);
    EXPECT_EQ(loop[0], 0x3fffff);
    EXPECT_TRUE(waitUntil([&] {
      const auto tops = display_->windowsOf(client_->processId());
      return std::none_of(tops.begin(), tops.end(), [&](const auto& top) { return top.id == dialog; });
    }, 10000)) << "the dialog stayed open after the save";
    return {firstWrites[0], loop};
  }
  // "Garden pan-tilt" in the device list, once camsim saw it asked.
  void selectGarden() {
    const size_t gardenReads = camsimEntries(garden, "get_camera_params.cgi");
    ASSERT_TRUE(click(kRowX, kGardenY));
    EXPECT_TRUE(waitUntil([&] { return camsimEntries(garden, "get_camera_params.cgi") > gardenReads; }, 40000))
        << "Garden pan-tilt was not selected; the client's log ends with:\n" << clientLogTail();
    QThread::msleep(1500);
  }
  // The editor opened again shows the second picture's loop painted (read from camsim).
  void expectTheLoopReadBack() {
    const TestDisplay::Rect editor = openEditor();
    ASSERT_GT(editor.width, 0) << "no grid editor the second time";
    ASSERT_TRUE(clickWidget(QStringLiteral("detectionAreaSensor1")));
    QThread::msleep(800);
    const TestDisplay::WindowId again = areaDialogWindow();
    ASSERT_NE(again, 0u);
    const QImage shot(testsupport::grabDisplayWindowPng(again, QStringLiteral("demo_detection_area_reopened")));
    const TestDisplay::Rect box = display_->geometry(again);
    const auto cellCentre = [&](int row, int column) {
      return shot.pixelColor(editor.x - box.x + int((column + 0.5) * editor.width / 22),
                             editor.y - box.y + int((row + 0.5) * editor.height / 18));
    };
    EXPECT_GT(cellCentre(8, 9).green(), 60) << "the loop's cell shows painted";
    EXPECT_LT(cellCentre(17, 20).green(), 40) << "a cell outside the loop shows watched";
  }

  // ---- The detection-time plans.

  // Every shown widget called `name`, left to right (the map may list a dialog twice:
  // one place counts once).
  std::vector<TestDisplay::Rect> allShown(const QString& name) const {
    std::set<std::tuple<int, int, int, int>> places;
    QFile file(widgetMapPath());
    if (file.open(QIODevice::ReadOnly)) {
      for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 5 && parts[0] == name.toUtf8() && parts[3].toInt() > 0)
          places.insert({parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt()});
      }
    }
    std::vector<TestDisplay::Rect> found;
    for (const auto& [x, y, width, height] : places) found.push_back({x, y, width, height});
    return found;
  }
  // A picture of the client's newest window other than the main one (the plan dialog).
  QString grabPlanDialog(const QString& shot) const {
    const auto tops = display_->windowsOf(client_->processId());
    for (auto top = tops.rbegin(); top != tops.rend(); ++top)
      if (top->id != window_ && display_->geometry(top->id).width == 600)
        return testsupport::grabDisplayWindowPng(top->id, shot);
    return QString();
  }
  // The tab scrolled to its end, where the detection-time row is its last.
  void scrollToEnd() {
    const TestDisplay::Rect page = shownWidget(QStringLiteral("deviceMonitorScroll"));
    // In the page's left margin: a wheel over a row's slider would move the slider.
    EXPECT_TRUE(display_->scroll(page.x + 8, page.y + page.height / 2, 20));
    // The page scrolled and the map followed: the row stands still inside the page (a
    // fixed 1.5 s was too short for a loaded machine, whose picture of the row was then
    // cut from where the row had been).
    EXPECT_TRUE(waitUntil([&] {
      const TestDisplay::Rect row = settledWidget(QStringLiteral("MotionPlan"), 3000);
      return row.width > 0 && row.y >= page.y && row.y + row.height <= page.y + page.height;
    }, 15000)) << "the detection-time row did not come to rest inside the page";
  }
  // The detection-time row's value, as the window shows it.
  QImage rowValue(const QString& shot) {
    scrollToEnd();
    const TestDisplay::Rect row = shownWidget(QStringLiteral("MotionPlan"));
    for (const TestDisplay::Rect& value : allShown(QStringLiteral("rowValue")))
      if (value.y >= row.y && value.y + value.height <= row.y + row.height)
        return QImage(testsupport::grabDisplayWindowPng(window_, shot))
            .copy(value.x - homeRect_.x, value.y - homeRect_.y, value.width, value.height);
    return QImage();
  }
  void openMonitorTab(int y) {
    const size_t reads = camsimEntries(front, planRead);
    EXPECT_TRUE(click(kRowX, y));
    EXPECT_GT(shownWidget(QStringLiteral("deviceTab3"), 40000).width, 0) << "the camera's tabs did not settle";
    QThread::msleep(1000);
    EXPECT_TRUE(clickWidget(QStringLiteral("deviceTab2"))) << "no monitor tab";
    EXPECT_TRUE(waitUntil([&] { return camsimEntries(front, planRead) > reads; }, 30000))
        << "the tab read no motion plans; the client's log ends with:\n" << clientLogTail();
  }
  // "智能侦测定时" → "自定义时间段": the plan list.
  void openPlanList() {
    scrollToEnd();
    EXPECT_TRUE(clickWidget(QStringLiteral("MotionPlan"))) << "no detection-time row";
    EXPECT_TRUE(clickWidget(QStringLiteral("detectionOption3"))) << "no detection-time sheet";
    EXPECT_GT(shownWidget(QStringLiteral("planListAddBar"), 15000).width, 0)
        << "no plan list; the client's log ends with:\n" << clientLogTail();
    QThread::msleep(1000);
  }
  // Turns a wheel of the open time sheet by `steps` and confirms.
  void setTime(const QString& row, int hourSteps, int minuteSteps) {
    ASSERT_TRUE(clickWidget(row));
    for (const auto& [wheel, steps] : {std::pair{QStringLiteral("hourWheel"), hourSteps},
                                       std::pair{QStringLiteral("minuteWheel"), minuteSteps}}) {
      if (steps == 0) continue;
      const TestDisplay::Rect at = shownWidget(wheel);
      ASSERT_GT(at.width, 0) << "no time sheet";
      for (int i = 0; i < std::abs(steps); ++i) {
        ASSERT_TRUE(display_->scroll(at.x + at.width / 2, at.y + at.height / 2, steps > 0 ? 1 : -1));
        QThread::msleep(60);
      }
    }
    QThread::msleep(600);
    ASSERT_TRUE(clickWidget(QStringLiteral("timeSheetConfirm")));
    EXPECT_TRUE(waitUntil([&] { return shownWidget(QStringLiteral("planTimeSheet"), 0).width == 0; }, 5000));
  }
  // On the shown monitor tab: the plan list of the camera's three plans; "继续添加",
  // 10:00-12:00 on Monday and "存储" send the four plan words and 17 empty slots, which
  // camsim then holds, and close the dialog; "确定" closes the sheet and the row reads as
  // before. Answers that row's picture.
  QImage addAMondayPlan() {
    const QImage before = rowValue(QStringLiteral("demo_monitor_front_door"));
    openPlanList();
    EXPECT_EQ(allShown(QStringLiteral("planCell")).size(), 3u);
    grabPlanDialog(QStringLiteral("demo_monitor_plan_list"));
    if (!clickWidget(QStringLiteral("planListAddMore")) || shownWidget(QStringLiteral("planSave")).width == 0) {
      ADD_FAILURE() << "no plan editor";
      return before;
    }
    QThread::msleep(800);
    setTime(QStringLiteral("planStartRow"), 10, 0);   // 00:00 → 10:00
    setTime(QStringLiteral("planEndRow"), -11, 1);    // 23:59 → 12:00
    const auto chips = allShown(QStringLiteral("weekChip"));  // Sunday first
    if (chips.size() != 7u) {
      ADD_FAILURE() << chips.size() << " weekday chips";
      return before;
    }
    EXPECT_TRUE(display_->click(chips[1].x + chips[1].width / 2, chips[1].y + chips[1].height / 2));
    QThread::msleep(500);
    grabPlanDialog(QStringLiteral("demo_monitor_plan_edit"));
    EXPECT_TRUE(clickWidget(QStringLiteral("planSave")));

    // The words sent: the three plans, the new one, then empty slots up to 21.
    const int64_t added = 600 | (int64_t{720} << 12) | (int64_t{1} << 25);
    const std::vector<int64_t> expected{2135622112, 1041663272, 1076937424, added};
    std::string sent;
    EXPECT_TRUE(waitUntil([&] {
      for (const QByteArray& line : camsimLog().split('\n'))
        if (line.contains(front.c_str()) && line.contains("cmd=2017&command=2&") && line.contains("motion_push_plan4="))
          sent = line.toStdString();
      return !sent.empty();
    }, 20000)) << "camsim got no plans; the client's log ends with:\n" << clientLogTail();
    for (size_t slot = 1; slot <= 21; ++slot) {
      const std::string word = slot <= expected.size() ? std::to_string(expected[slot - 1]) : "-1";
      EXPECT_NE(sent.find("motion_push_plan" + std::to_string(slot) + "=" + word + "&"), std::string::npos)
          << "slot " << slot << " in " << sent;
    }
    const nlohmann::json held = heldValues();
    for (size_t slot = 1; slot <= 21; ++slot) {
      const std::string word = slot <= expected.size() ? std::to_string(expected[slot - 1]) : "-1";
      EXPECT_EQ(held.value("plan/212/2/motion_push_plan" + std::to_string(slot), "-1"), word) << "slot " << slot;
    }
    // A stored plan closes the plan dialog.
    EXPECT_TRUE(waitUntil([&] { return shownWidget(QStringLiteral("planListAddBar"), 0).width == 0; }, 10000))
        << "the plan dialog stayed open";
    QThread::msleep(3000);  // the saved toast goes
    // The detection-time sheet is still open under it, marking "自定义时间段": "确定".
    testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_monitor_plan_added_sheet"));
    EXPECT_TRUE(clickWidget(QStringLiteral("sheetOk")));
    EXPECT_TRUE(waitUntil([&] { return shownWidget(QStringLiteral("detectionTimeSheet"), 0).width == 0; }, 10000));
    QThread::msleep(1000);
    EXPECT_EQ(rowValue(QStringLiteral("demo_monitor_plan_added")), before) << "the detection-time row reads otherwise";
    return before;
  }
  // On the shown monitor tab: the row reads as `before` and the plan list shows the four
  // plans camsim answers.
  void expectFourPlansReadBack(const QImage& before) {
    const QImage after = rowValue(QStringLiteral("demo_monitor_front_door_again"));
    EXPECT_FALSE(after.isNull());
    EXPECT_EQ(after, before) << "the detection-time row reads otherwise";
    openPlanList();
    EXPECT_EQ(allShown(QStringLiteral("planCell")).size(), 4u);
    grabPlanDialog(QStringLiteral("demo_monitor_plan_list_again"));
  }

  TestDisplay::Rect homeRect_;
};

// "设备管理" → "Front door" → "监控功能" (motion detection turned on) → "绘制侦测区域": on the
// second picture the user draws a loop, turns the live picture on behind the grid (the question confirmed: the
// live page starts Front door, whose picture then moves behind the grid), saves and
// confirms. Camsim is sent both pictures' 18 row words: the first exactly as read (its
// painted corner), the second with the loop's cells painted. After "Garden pan-tilt" and
// "Front door" again, the editor reads them back and shows the loop's cells painted.
TEST_F(DemoFrontDoorMonitorTest, FrontDoorsDetectionAreaIsDrawnOverTheLivePictureAndSaved) {
  signInToHome();
  if (HasFatalFailure()) return;
  const TestDisplay::Rect editor = openEditor();
  ASSERT_GT(editor.width, 0) << "no grid editor";
  ASSERT_EQ(drawLoopOverTheLivePictureAndSave(editor).size(), 2u);
  QThread::msleep(1500);

  // Another camera, then Front door again: the editor reads the second picture back.
  selectGarden();
  if (HasFatalFailure()) return;
  expectTheLoopReadBack();
}

// "设备管理" → "Front door" → "TF卡录像": the tab reads the card and both plan lists and shows
// the card's state with its bar; then "录像模式" → "计划录像" → "添加定时计划": a plan saved in
// the record-plan dialog goes to the camera behind its two plans, camsim holds it and the
// tab lists three plans.
TEST_F(DemoEndToEndTest, TheCardRecordingTabShowsFrontDoorsCard) {
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  const TestDisplay::Rect home = signIn(window_);
  ASSERT_GT(home.width, kLoginWidth);
  ASSERT_TRUE(firstSessionOpened());
  const auto click = [&](int x, int y) { return display_->click(home.x + x, home.y + y); };
  const std::string front = "DEMO-000101-FRONT";
  const auto logged = [this, &front](const std::string& part) {
    size_t count = 0;
    for (const QByteArray& line : camsimLog().split('\n')) {
      const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
      if (entry.is_object() && entry.value("device", "") == front && entry.dump().find(part) != std::string::npos)
        ++count;
    }
    return count;
  };
  ASSERT_TRUE(click(kDeviceManageTabX, kTabY));
  QThread::msleep(1500);
  // A click on the row while the list rebuilds is lost: the row is clicked again.
  std::vector<int> titles;
  for (int press = 0; press < 3 && titles.size() != 4; ++press) {
    ASSERT_TRUE(clickDeviceManageRow("DEMO-000101-FRONT"));
    waitUntil([&] {
      titles = deviceTabTitleCentres(QImage(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_tf_tabs"))));
      return titles.size() == 4;  // a mains camera: no working-mode tab
    }, 15000);
  }
  ASSERT_EQ(titles.size(), 4u) << "the client's log ends with:\n" << clientLogTail();
  const size_t reads = logged("get_record.cgi");
  ASSERT_TRUE(click(titles[3], 98));
  EXPECT_TRUE(waitUntil([&] { return logged("get_record.cgi") > reads; }, 30000))
      << "the tab read no card; the client's log ends with:\n" << clientLogTail();
  EXPECT_TRUE(waitUntil([&] { return logged("mark=212&type=3&") > 0 && logged("mark=212&type=1&") > 0; }, 10000))
      << "the tab read no plans; the client's log ends with:\n" << clientLogTail();
  EXPECT_GT(settledWidget(QStringLiteral("tfStatusLine"), 20000).width, 0)
      << "no card status; the client's log ends with:\n" << clientLogTail();
  EXPECT_GT(shownWidget(QStringLiteral("tfStatusBar"), 1000).width, 0);
  EXPECT_GT(shownWidget(QStringLiteral("tfFormatButton"), 1000).width, 0);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_tf_front_door"));

  const auto clickRect = [&](const TestDisplay::Rect& box) {
    return box.width > 0 && display_->click(box.x + box.width / 2, box.y + box.height / 2);
  };
  // "录像模式" → "计划录像": the timed plans go back as read, with recording by plan on.
  ASSERT_TRUE(clickRect(settledWidget(QStringLiteral("tfRecordCell"), 20000)))
      << "no recording-mode row; the client's log ends with:\n" << clientLogTail();
  std::vector<TestDisplay::Rect> choices;
  ASSERT_TRUE(waitUntil([&] {
    choices = shownInReadingOrder(QStringLiteral("sheetAction"));
    return choices.size() >= 4;
  }, 10000)) << "no recording-type sheet";
  QThread::msleep(500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_tf_record_types"));
  const size_t planWrites = logged("&record_plan1=");
  ASSERT_TRUE(clickRect(choices[2]));  // "计划录像"
  EXPECT_TRUE(waitUntil([&] { return logged("&record_plan1=") > planWrites; }, 20000))
      << "camsim got no timed plans; the client's log ends with:\n" << clientLogTail();

  // "添加定时计划": Sunday, 00:00 to 23:59, saved.
  ASSERT_TRUE(clickRect(settledWidget(QStringLiteral("tfAddTimedPlan"), 20000)))
      << "no add row; the client's log ends with:\n" << clientLogTail();
  ASSERT_GT(settledWidget(QStringLiteral("actionPlanSave"), 20000).width, 0) << "no record-plan dialog";
  const auto chips = shownInReadingOrder(QStringLiteral("actionPlanChip"));  // Sunday first
  ASSERT_EQ(chips.size(), 7u);
  ASSERT_TRUE(clickRect(chips[0]));
  QThread::msleep(500);
  for (const auto& top : display_->windowsOf(client_->processId()))
    if (top.id != window_) testsupport::grabDisplayWindowPng(top.id, QStringLiteral("demo_tf_record_plan_dialog"));
  ASSERT_TRUE(clickWidget(QStringLiteral("actionPlanSave")));
  const int64_t added = 0 | (int64_t{23 * 60 + 59} << 12) | (int64_t{1} << 24);
  const std::vector<int64_t> expected{1041663272, 1076937424, added};
  EXPECT_TRUE(waitUntil([&] { return logged("&record_plan3=" + std::to_string(added) + "&") > 0; }, 20000))
      << "camsim got no new plan; the client's log ends with:\n" << clientLogTail();
  ASSERT_TRUE(camsimControl({{"cmd", "family_values"}, {"device", front}}));
  nlohmann::json held;
  EXPECT_TRUE(waitUntil([&] {
    for (const QByteArray& line : camsimLog().split('\n')) {
      const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
      if (entry.is_object() && entry.value("event", "") == "family_values" && entry.value("device", "") == front)
        held = entry["values"];
    }
    return held.is_object();
  }, 10000)) << "camsim logged no family values";
  for (size_t slot = 1; slot <= 21; ++slot) {
    const std::string word = slot <= expected.size() ? std::to_string(expected[slot - 1]) : "-1";
    EXPECT_EQ(held.value("plan/212/3/record_plan" + std::to_string(slot), "-1"), word) << "slot " << slot;
  }
  EXPECT_EQ(held.value("plan/212/3/record_plan_enable", ""), "1");
  // The dialog closes and the tab lists the new plan.
  EXPECT_TRUE(waitUntil([&] { return shownWidget(QStringLiteral("actionPlanSave"), 0).width == 0; }, 10000))
      << "the record-plan dialog stayed open";
  EXPECT_GT(shownWidget(QStringLiteral("tfPlanRow2"), 10000).width, 0) << "the tab lists no third plan";
  QThread::msleep(1000);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_tf_plan_added"));
}

// "设备管理" → "Recorder" → "Gate" → "录像设置" → "录像模式" → "计划录像": two cells tapped in the
// hour grid and "保存" send the day-major grid, which the NVR then holds.
TEST_F(DemoEndToEndTest, TheRecorderGatesHourGridIsSavedFromTheRecordingTab) {
  constexpr int kRowX = 1100, kNvrY = 486, kUnfoldX = 1397, kGateY = 552;
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  const TestDisplay::Rect home = signIn(window_);
  ASSERT_GT(home.width, kLoginWidth);
  ASSERT_TRUE(firstSessionOpened());
  const auto click = [&](int x, int y) { return display_->click(home.x + x, home.y + y); };
  const auto clickWidget = [&](const TestDisplay::Rect& box) {
    return box.width > 0 && display_->click(box.x + box.width / 2, box.y + box.height / 2);
  };
  const std::string nvr = "DEMO-000105-NVR";
  const auto sent = [this, &nvr](const std::string& part) {
    std::vector<std::string> found;
    for (const QByteArray& line : camsimLog().split('\n')) {
      const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
      if (entry.is_object() && entry.value("device", "") == nvr && entry.value("command", "").find(part) != std::string::npos)
        found.push_back(entry.value("command", ""));
    }
    return found;
  };
  ASSERT_TRUE(click(kDeviceManageTabX, kTabY));
  QThread::msleep(1500);
  ASSERT_TRUE(clickDeviceManageRow("DEMO-000105-NVR"));
  QThread::msleep(1500);
  ASSERT_TRUE(click(kUnfoldX, kNvrY));
  QThread::msleep(1500);
  ASSERT_TRUE(click(kRowX, kGateY));
  std::vector<int> titles;
  ASSERT_TRUE(waitUntil([&] {
    titles = deviceTabTitleCentres(QImage(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_nvr_tf_tabs"))));
    return titles.size() == 4;
  }, 40000)) << titles.size() << " titles; the client's log ends with:\n" << clientLogTail();
  ASSERT_TRUE(click(titles[3], 98));
  EXPECT_TRUE(waitUntil([&] { return !sent("\"ipc_getrecconf\":{\"chn\":0}").empty(); }, 30000))
      << "the tab read no channel settings; the client's log ends with:\n" << clientLogTail();
  const TestDisplay::Rect mode = settledWidget(QStringLiteral("nvrRecordMode"), 20000);
  QThread::msleep(1000);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_nvr_tf_gate"));
  ASSERT_TRUE(clickWidget(mode)) << "no mode row; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(1000);
  std::vector<TestDisplay::Rect> choices;
  ASSERT_TRUE(waitUntil([&] {
    choices.clear();
    QFile file(widgetMapPath());
    if (!file.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QList<QByteArray> parts = line.split(' ');
      if (parts.size() == 5 && parts[0] == "sheetAction" && parts[3].toInt() > 0)
        choices.push_back({parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt()});
    }
    return choices.size() >= 4;
  }, 10000));
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_nvr_tf_mode_sheet"));
  ASSERT_TRUE(clickWidget(choices[2]));  // "计划录像"
  // Monday 00 is cell 1 of the dialog's grid; Sunday 03 is cell 21.
  const TestDisplay::Rect monday = settledWidget(QStringLiteral("nvrPlanCell1"), 20000);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_nvr_tf_grid"));
  ASSERT_TRUE(clickWidget(monday)) << "no grid dialog; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(300);
  ASSERT_TRUE(clickWidget(shownWidget(QStringLiteral("nvrPlanCell21"))));
  QThread::msleep(300);
  ASSERT_TRUE(clickWidget(shownWidget(QStringLiteral("nvrPlanSave"))));
  // The fixture's grid: continuous 08-18 Monday to Friday, event 10-16 at the weekend.
  std::string grid(168, 'f');
  for (int day = 1; day <= 5; ++day)
    for (int hour = 8; hour < 18; ++hour) grid[day * 24 + hour] = '0';
  for (int day : {0, 6})
    for (int hour = 10; hour < 16; ++hour) grid[day * 24 + hour] = '1';
  grid[24] = '0';
  grid[3] = '0';
  const std::string expected = R"({"ipc_setrecconf":{"chn":0,"rec_mode":2,"rec_cus":")" + grid + R"(","audio_enable":1}})";
  EXPECT_TRUE(waitUntil([&] {
    const auto sets = sent("ipc_setrecconf");
    return !sets.empty() && sets.back() == expected;
  }, 20000)) << "the NVR got no grid; sent:\n" << (sent("ipc_setrecconf").empty() ? "" : sent("ipc_setrecconf").back());
  EXPECT_TRUE(waitUntil([&] { return sent("\"ipc_getrecconf\":{\"chn\":0}").size() >= 2; }, 10000));
  QThread::msleep(1000);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_nvr_tf_grid_saved"));
  for (const auto& top : display_->windowsOf(client_->processId()))
    if (top.id != window_) testsupport::grabDisplayWindowPng(top.id, QStringLiteral("demo_nvr_tf_grid_dialog"));

  // Closed and opened again, the dialog shows the hours the NVR reports: the two tapped
  // cells filled as the fixture's continuous hours are, Sunday 00 and Monday 01 empty.
  ASSERT_TRUE(clickWidget(shownWidget(QStringLiteral("nvrPlanClose"))));
  ASSERT_TRUE(waitUntil([&] { return shownWidget(QStringLiteral("nvrPlanSave"), 0).width == 0; }, 10000))
      << "the grid dialog stayed open";
  QThread::msleep(1000);
  ASSERT_TRUE(clickWidget(settledWidget(QStringLiteral("nvrRecordMode"), 10000)));
  ASSERT_TRUE(waitUntil([&] {
    choices = shownInReadingOrder(QStringLiteral("sheetAction"));
    return choices.size() >= 4;
  }, 10000)) << "no mode sheet the second time";
  ASSERT_TRUE(clickWidget(choices[2]));  // "计划录像"
  ASSERT_GT(settledWidget(QStringLiteral("nvrPlanCell1"), 20000).width, 0) << "no grid dialog the second time";
  QThread::msleep(500);
  TestDisplay::WindowId reopened = 0;
  for (const auto& top : display_->windowsOf(client_->processId()))
    if (top.id != window_) reopened = top.id;
  ASSERT_NE(reopened, 0u);
  const QImage shot(testsupport::grabDisplayWindowPng(reopened, QStringLiteral("demo_nvr_tf_grid_reopened")));
  const TestDisplay::Rect box = display_->geometry(reopened);
  const auto cellColour = [&](int index) {
    const TestDisplay::Rect cell = shownWidget(QStringLiteral("nvrPlanCell%1").arg(index), 2000);
    EXPECT_GT(cell.width, 0) << "cell " << index << " not shown";
    return shot.pixelColor(cell.x - box.x + cell.width / 2, cell.y - box.y + cell.height / 2);
  };
  const QColor continuous = cellColour(57);  // Monday 08, continuous in the fixture
  const QColor empty = cellColour(0);        // Sunday 00
  EXPECT_NE(continuous, empty);
  EXPECT_EQ(cellColour(1), continuous) << "Monday 00";
  EXPECT_EQ(cellColour(21), continuous) << "Sunday 03";
  EXPECT_EQ(cellColour(8), empty) << "Monday 01";
}

// "设备管理" → "Garden pan-tilt" → "监控功能": the frequency row names the camera's trigger
// interval (300 s: "中"); its dialog's first choice sends 60 s, which camsim keeps.
// A mains camera: the list connects it at once and no wake-up state marks it as a battery
// camera, so the tab's load reads its trigger interval (the failure names the reads seen).
TEST_F(DemoMonitorTabTest, TheGardenCamerasMonitorTabSetsItsDetectionFrequency) {
  constexpr int kGardenY = 283;
  const std::string garden = "DEMO-000102-GARDEN";
  const auto logged = [this](const std::string& device, const std::string& part) { return camsimEntries(device, part); };
  // The tabs settle once the camera's details are in (four tabs), then "监控功能".
  openMonitorTab(kGardenY, garden);
  if (HasFatalFailure()) return;
  const bool rowShown = shownWidget(QStringLiteral("FrequencyDetection"), 40000).width > 0;
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_monitor_garden_tab"));
  ASSERT_TRUE(rowShown) << logged(garden, "cmd=2017&command=11&") << " plan reads, " << logged(garden, "cmd=2311&command=1&")
                        << " interval reads, " << logged(garden, "cmd=2106&command=3&") << " check reads, "
      << "no frequency row; the client's log ends with:\n"
      << clientLogTail();
  EXPECT_TRUE(waitUntil([&] { return logged(garden, "cmd=2311&command=1&") > 0; }, 20000));
  QThread::msleep(1500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_monitor_garden"));
  ASSERT_TRUE(clickWidget(QStringLiteral("FrequencyDetection")));
  ASSERT_GT(shownWidget(QStringLiteral("frequencyOption0"), 20000).width, 0)
      << "no frequency dialog; the client's log ends with:\n"
      << clientLogTail();
  QThread::msleep(800);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_monitor_frequency_dialog"));
  ASSERT_TRUE(clickWidget(QStringLiteral("frequencyOption0")));
  EXPECT_TRUE(waitUntil([&] { return logged(garden, "cmd=2311&command=2&trigger_interval=60&") > 0; }, 20000))
      << "camsim got no interval; the client's log ends with:\n"
      << clientLogTail();
  QThread::msleep(1000);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_monitor_frequency_set"));
  EXPECT_FALSE(client_->waitForFinished(500)) << "the client ended; its log ends with:\n" << clientLogTail();
}

// "设备管理" → "Garden pan-tilt" → "监控功能" → "人形框定": the framing dialog explains the
// function over its picture; its switch sends framing on to camsim and then shows what the
// camera answered; the zoom tracking row opens its own dialog with the animation.
TEST_F(DemoMonitorTabTest, TheGardenCamerasFramingDialogSwitchesFramingOn) {
  constexpr int kGardenY = 283;
  const std::string garden = "DEMO-000102-GARDEN";
  openMonitorTab(kGardenY, garden);
  if (HasFatalFailure()) return;
  ASSERT_GT(shownWidget(QStringLiteral("HumanFramCell"), 40000).width, 0)
      << "no framing row; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(1500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_monitor_garden_follow_rows"));
  ASSERT_TRUE(clickWidget(QStringLiteral("HumanFramCell")));
  ASSERT_GT(shownWidget(QStringLiteral("followSwitch"), 20000).width, 0)
      << "no framing dialog; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(800);
  testsupport::grabDisplayWindowPng(dialogWindow(), QStringLiteral("demo_monitor_framing_dialog"));
  ASSERT_TRUE(clickWidget(QStringLiteral("followSwitch")));
  EXPECT_TRUE(waitUntil([&] { return camsimEntries(garden, "cmd=2126&command=0&bHumanoidFrame=1&") > 0; }, 20000))
      << "camsim got no framing switch; the client's log ends with:\n" << clientLogTail();
  // The spinner for the answer and 500 ms, then the switch the camera's answer set.
  QThread::msleep(2500);
  testsupport::grabDisplayWindowPng(dialogWindow(), QStringLiteral("demo_monitor_framing_on"));
  ASSERT_TRUE(clickWidget(QStringLiteral("dialogClose")));
  QThread::msleep(800);
  ASSERT_TRUE(clickWidget(QStringLiteral("ZoomTrackCell")));
  ASSERT_GT(shownWidget(QStringLiteral("zoomTrackDialog"), 20000).width, 0)
      << "no zoom tracking dialog; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(1000);
  testsupport::grabDisplayWindowPng(dialogWindow(), QStringLiteral("demo_monitor_zoom_dialog"));
  EXPECT_FALSE(client_->waitForFinished(500)) << "the client ended; its log ends with:\n" << clientLogTail();
}

// "设备管理" → "Front door" → "监控功能" → "智能侦测定时" → "自定义时间段": the plan list of
// the camera's three plans; "继续添加", 10:00-12:00 on Monday and "存储" send the four
// plan words and 17 empty slots, which camsim then holds, and close the dialog; "确定"
// closes the sheet. After another device and Front door again, the row still reads
// "自定义时间段" and the list shows the four plans camsim answers.
TEST_F(DemoFrontDoorMonitorTest, FrontDoorAddsADetectionPlanThatTheCameraKeeps) {
  signInToHome();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(click(kDeviceManageTabX, kTabY));
  QThread::msleep(1500);
  openMonitorTab(kFrontY);
  QThread::msleep(2000);
  const QImage before = addAMondayPlan();

  // Another device, then Front door again: the row and the list come from the camera.
  selectGarden();
  if (HasFatalFailure()) return;
  QThread::msleep(500);
  openMonitorTab(kFrontY);
  QThread::msleep(2000);
  expectFourPlansReadBack(before);
  EXPECT_EQ(camsimEntries(front, "motion_sensitivity="), 0u) << "a sensitivity went to the camera";
  EXPECT_FALSE(client_->waitForFinished(500)) << "the client ended; its log ends with:\n" << clientLogTail();
}

// One visit to Front door's monitor tab: the user draws a loop on the second picture over
// the live picture and saves it, then adds a Monday plan under "智能侦测定时" →
// "自定义时间段". Camsim keeps exactly the row words and the plan words sent; after
// "Garden pan-tilt" and "Front door" again the editor shows the loop's cells and the plan
// list the four plans, both read from camsim.
TEST_F(DemoFrontDoorMonitorTest, FrontDoorsAreaAndDetectionPlanAreBothKeptAndReadBack) {
  signInToHome();
  if (HasFatalFailure()) return;
  const TestDisplay::Rect editor = openEditor();
  ASSERT_GT(editor.width, 0) << "no grid editor";
  const auto sent = drawLoopOverTheLivePictureAndSave(editor);
  ASSERT_EQ(sent.size(), 2u);
  QThread::msleep(1500);
  const QImage before = addAMondayPlan();

  // Camsim keeps both pictures' rows as sent (the people's zone on this low-power camera,
  // else the motion zone).
  const bool people = camsimEntries(front, "cmd=2123&command=2&") > 0;
  const std::string kind = people ? "zone/2/" : "zone/0/";
  const std::string prefix = people ? "pd_reign" : "md_reign";
  const nlohmann::json held = heldValues();
  for (int sensor = 0; sensor < 2; ++sensor)
    for (int row = 0; row < 18; ++row)
      EXPECT_EQ(held.value(kind + std::to_string(sensor) + "/" + prefix + std::to_string(row), "none"),
                std::to_string(sent[sensor][row]))
          << "picture " << sensor + 1 << ", row " << row;

  selectGarden();
  if (HasFatalFailure()) return;
  expectTheLoopReadBack();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(clickWidget(QStringLiteral("detectionAreaCancel")));
  QThread::msleep(1000);
  expectFourPlansReadBack(before);
  EXPECT_FALSE(client_->waitForFinished(500)) << "the client ended; its log ends with:\n" << clientLogTail();
}

class DemoLiveExtensionTest : public DemoLiveTest {
 protected:
  // Signs in, presses the toolbar's "创建直播扩展窗口" and waits for the child's window
  // and its admission (the main window's first scene of its range, page 0 of 8 x 8).
  // `playAll` false: signed in with nothing playing.
  qint64 openExtensionWindow(bool playAll = true) {
    if (playAll) {
      signInAndPlayAll();
    } else {
      window_ = startDemo();
      EXPECT_NE(window_, 0u);
      home_rect_ = signIn(window_);
      EXPECT_TRUE(firstSessionOpened());
    }
    QThread::msleep(1000);
    testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_live_extension_toolbar"));
    EXPECT_TRUE(clickWidget(QStringLiteral("createExtensionWindow")));
    const qint64 child = firstChild("--live-extension-window");
    EXPECT_NE(child, 0) << "no live extension window started; the client's log ends with:\n" << clientLogTail();
    if (child == 0) return 0;
    std::vector<TestDisplay::TopLevel> windows;
    EXPECT_TRUE(waitUntil([&] { return !(windows = display_->windowsOf(child)).empty(); }, 15000));
    extension_window_ = windows.empty() ? 0 : windows.back().id;
    EXPECT_TRUE(waitUntil([&] { return !clientLogMatching({"获取分页场景租约 key=0:64:64:11:0"}).empty(); }, 15000))
        << clientLogTail();
    return child;
  }
  // Presses "创建直播扩展窗口" again and answers window `id`'s process (0 when none
  // started within 15 s).
  qint64 openAnotherExtensionWindow(int id) {
    EXPECT_TRUE(clickWidget(QStringLiteral("createExtensionWindow")));
    const QString argument = QStringLiteral("--live-extension-id=%1").arg(id);
    qint64 found = 0;
    waitUntil(
        [&] {
          for (const qint64 pid : subWindowsOf(client_->processId(), "--live-extension-window"))
            if (argumentsOf(pid).contains(argument)) found = pid;
          return found != 0;
        },
        15000);
    EXPECT_NE(found, 0) << "no live extension window " << id << "; the client's log ends with:\n" << clientLogTail();
    return found;
  }
  // The top level of a window process, once it shows one (it changes when the window
  // is brought forward); 0 when none shows within 15 s.
  TestDisplay::WindowId topLevelOf(qint64 pid) {
    std::vector<TestDisplay::TopLevel> windows;
    waitUntil([&] { return !(windows = display_->windowsOf(pid)).empty(); }, 15000);
    return windows.empty() ? 0 : windows.back().id;
  }
  // The client's first child started with `flag`, once there is one (0 after 15 s).
  qint64 firstChild(const char* flag) const {
    qint64 child = 0;
    waitUntil(
        [&] {
          const auto found = subWindowsOf(client_->processId(), flag);
          child = found.empty() ? 0 : found.front();
          return child != 0;
        },
        15000);
    return child;
  }
  TestDisplay::WindowId extension_window_ = 0;
  // How long a press in the window may take to reach the client's log: a loaded machine
  // (load 27) took over 10 s once.
  static constexpr int kPressLoggedMs = 20000;
  // The widget map of extension window `id` (1 unless named), and of window 1's sub
  // render window `number`.
  QString extensionMap(int id = 1) const { return widgetMapPath() + QStringLiteral(".live-extension-%1").arg(id); }
  QString extensionSubWindowMap(int number) const { return extensionMap() + QStringLiteral("-sub-window-%1").arg(number); }

  // Presses the window's `button`, waits for the client's log line `logged` (unless
  // null) and for a grab of the window whose grid differs from `before`'s (the toolbars
  // change with the pointer's hover alone); answers that grab.
  QImage pressInTheWindow(const QString& button, const char* logged, const QString& screenshot, const QImage& before) {
    EXPECT_TRUE(clickWidget(button, extensionMap())) << button.toStdString();
    if (logged != nullptr) {
      EXPECT_TRUE(waitUntil([&] { return !clientLogMatching({logged}).empty(); }, kPressLoggedMs)) << clientLogTail();
    }
    const TestDisplay::Rect grid = shownWidget(QStringLiteral("extensionWindowGrid"), 10000, extensionMap());
    const TestDisplay::Rect frame = display_->geometry(extension_window_);
    const QRect gridInWindow(grid.x - frame.x, grid.y - frame.y, grid.width, grid.height);
    QImage after;
    EXPECT_TRUE(waitUntil(
        [&] {
          after = QImage(testsupport::grabDisplayWindowPng(extension_window_, screenshot));
          // A page's cell numbers alone are a small part of the grid.
          return !after.isNull() && demo_e2e::stillCells(before, after, {gridInWindow}, {24, 0.0001}).empty();
        },
        10000))
        << "the window's grid did not change after " << button.toStdString();
    return after;
  }

  // Presses the window's "开启子渲染窗口" and answers the sub render window the main
  // process started (0 when none did within 15 s).
  qint64 openExtensionSubWindow() {
    EXPECT_TRUE(clickWidget(QStringLiteral("extensionOpenSubWindow"), extensionMap()));
    const qint64 sub = firstChild("--sub-window");
    EXPECT_NE(sub, 0) << "no sub render window started; the client's log ends with:\n" << clientLogTail();
    return sub;
  }

  // The centre of the avatar in device `id`'s row of the main window's list (screen
  // coordinates), once the map shows it.
  std::optional<QPoint> avatarOf(const QString& id) const { return rowPartOf(id, "deviceAvatar"); }
  // The centre of the widget named `part` in device `id`'s row of the main window's list.
  std::optional<QPoint> rowPartOf(const QString& id, const char* part) const {
    const TestDisplay::Rect row = shownWidget(id);
    if (row.width <= 0) return std::nullopt;
    const QRect rowBox(row.x, row.y, row.width, row.height);
    QFile file(widgetMapPath());
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QList<QByteArray> parts = line.split(' ');
      if (parts.size() != 5 || parts[0] != part) continue;
      const QRect shown(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt());
      if (rowBox.contains(shown.center())) return shown.center();
    }
    return std::nullopt;
  }

  // The user moves extension window `id` (its top level `window`) to `x, y` with that
  // size; answers its grid on the screen once the window's map shows it there (empty
  // when it never does).
  QRect placeExtensionWindow(int id, TestDisplay::WindowId window, int x, int y, int width, int height) {
    display_->placeWindow(window, x, y, width, height);
    QThread::msleep(1500);  // the page follows the size and the map the move
    const TestDisplay::Rect frame = display_->geometry(window);
    const QRect box(frame.x, frame.y, frame.width, frame.height);
    TestDisplay::Rect grid;
    const bool placed = waitUntil(
        [&] {
          grid = shownWidget(QStringLiteral("extensionWindowGrid"), 1000, extensionMap(id));
          return grid.width > 0 && box.contains(QPoint(grid.x, grid.y));
        },
        10000);
    return placed ? QRect(grid.x, grid.y, grid.width, grid.height) : QRect();
  }

  // The user's drag (a 300 ms hold on the row's avatar, moves, the release at `to`) of
  // `device` from the main window's list; true once camsim logs a new stream start of it.
  // A loaded machine can hand the client the hold late, so that the moves come before a
  // drag began and nothing is dropped: as a user would, the drag is made once more.
  ::testing::AssertionResult dragToStart(const std::string& device, QPoint to) {
    const std::optional<QPoint> from = avatarOf(QString::fromStdString(device));
    if (!from) return ::testing::AssertionFailure() << "no avatar of " << device << " in the widget map";
    const size_t starts = camsimEntries(device, kStreamStart);
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!display_->drag(from->x(), from->y(), to.x(), to.y(), 300)) return ::testing::AssertionFailure() << "no XTEST";
      if (waitUntil([&] { return camsimEntries(device, kStreamStart) > starts; }, 15000))
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "camsim got no stream start of " << device << "; the client's log:\n"
                                         << clientLogMatching({"拖放", "drag", "Drag", "dropPreview", "直播扩展"});
  }
  // Waits for the client's log line of a picture landing in a window's cell.
  ::testing::AssertionResult landedAt(int window, int position) const {
    const std::string line = "扩展窗口纹理落位 window=" + std::to_string(window) + " position=" + std::to_string(position) + " ";
    if (waitUntil([&] { return !clientLogMatching({line.c_str()}).empty(); }, 20000)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << line << "\"; the client's log:\n"
                                         << clientLogMatching({"扩展窗口", "LivePlayOK", "dropPreview"});
  }
  static constexpr const char* kStreamStop = "livestream.cgi?streamid=16";
};

// The window is a child of the client with "--live-extension-window" whose arguments
// hold no token, showing a window of its own beside the main one; the main toolbar
// shows its chip; its layout toolbar turns it to 2 × 2 and its batch toolbar takes the
// cell numbers off; closing the main window ends it.
TEST_F(DemoLiveExtensionTest, TheCreateButtonOpensAWindowThatEndsWithTheMainWindow) {
  const qint64 child = openExtensionWindow();
  ASSERT_NE(child, 0);
  const QStringList arguments = argumentsOf(child);
  EXPECT_TRUE(arguments.filter(QStringLiteral("--live-extension-token")).isEmpty()) << arguments.join(' ').toStdString();
  EXPECT_EQ(arguments.filter(QStringLiteral("--live-extension-id=1")).size(), 1);
  QThread::msleep(1500);
  const QImage eightByEight(testsupport::grabDisplayWindowPng(extension_window_, QStringLiteral("demo_live_extension_window")));
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_live_extension_main"));
  // Its layout toolbar's 2 x 2 button asks the main window for the 2 x 2 scene of the
  // window's range.
  const QImage twoByTwo = pressInTheWindow(QStringLiteral("extensionLayout1"), "获取分页场景租约 key=0:64:64:1:0",
                                           QStringLiteral("demo_live_extension_2x2"), eightByEight);
  // Its next page asks for page 1 of the 2 x 2 scene: the cells' numbers go on to 69-72.
  const QImage pageTwo = pressInTheWindow(QStringLiteral("extensionNextPage"), "获取分页场景租约 key=0:64:64:1:1",
                                          QStringLiteral("demo_live_extension_2x2_page_1"), twoByTwo);
  // The batch toolbar's numbers switch takes the global numbers off the cells.
  pressInTheWindow(QStringLiteral("extensionIndexSwitch"), nullptr, QStringLiteral("demo_live_extension_numbers_off"),
                   pageTwo);

  display_->requestClose(window_);
  EXPECT_TRUE(waitUntil([&] { return argumentsOf(child).isEmpty(); }, 5000)) << "the window outlived the main window";
  EXPECT_TRUE(clientEnds(15000));
}

// The window's "开启子渲染窗口" button opens a sub render window of the window's page (a child
// of the main process); closing the main window ends both.
TEST_F(DemoLiveExtensionTest, ItsSubRenderButtonOpensASubWindowThatEndsWithTheMainWindow) {
  const qint64 child = openExtensionWindow();
  ASSERT_NE(child, 0);
  QThread::msleep(1500);
  const qint64 sub = openExtensionSubWindow();
  ASSERT_NE(sub, 0);
  EXPECT_TRUE(waitUntil([&] { return !clientLogMatching({"直播扩展窗口 1 子渲染 1进程已启动"}).empty(); }, kPressLoggedMs))
      << clientLogTail();
  // Fed over the main process's render pipe with a lease of the window's page, numbered 1.
  const QJsonObject subArguments = subWindowArguments(argumentsOf(sub));
  EXPECT_EQ(subArguments.value("pipName").toString(), QStringLiteral("preview.renderpipe.%1").arg(client_->processId()));
  EXPECT_GT(subArguments.value("fromSceneTextureId").toInteger(), 0);
  EXPECT_TRUE(subArguments.value("title").toString().endsWith(QLatin1String(" 1")))
      << subArguments.value("title").toString().toStdString();
  // Its widget map is its own: the main window's still lists the main toolbar.
  EXPECT_GT(shownWidget(QStringLiteral("rootNavigator"), 15000, extensionSubWindowMap(1)).width, 0);
  QThread::msleep(500);
  EXPECT_GT(shownWidget(QStringLiteral("createExtensionWindow"), 0).width, 0) << "the main window's map was overwritten";

  display_->requestClose(window_);
  EXPECT_TRUE(waitUntil([&] { return argumentsOf(child).isEmpty() && argumentsOf(sub).isEmpty(); }, 5000))
      << "a window outlived the main window";
  EXPECT_TRUE(clientEnds(15000));
}

// A main window killed without its exit road takes its extension window and the
// window's sub render window along.
TEST_F(DemoLiveExtensionTest, KillingTheClientEndsItsExtensionWindow) {
  const qint64 child = openExtensionWindow();
  ASSERT_NE(child, 0);
  QThread::msleep(1000);
  const qint64 sub = openExtensionSubWindow();
  ASSERT_NE(sub, 0);
  ::kill(pid_t(client_->processId()), SIGKILL);
  ASSERT_TRUE(client_->waitForFinished(5000));
  EXPECT_TRUE(waitUntil([&] { return argumentsOf(child).isEmpty(); }, 5000)) << "the window outlived the main window";
  EXPECT_TRUE(waitUntil([&] { return argumentsOf(sub).isEmpty(); }, 5000)) << "the sub window outlived the main window";
}

// The user's drag of "Front door" (not playing) from the main window's list onto the
// first cell of extension window 1 (2 x 2): the press held 300 ms on the row's avatar,
// moves, the release over the cell. Camsim is asked for its stream, the texture lands at
// position 64 and the cell's picture moves. A drag of "Garden pan-tilt" onto that taken
// cell says "拖放开播失败" and starts nothing.
TEST_F(DemoLiveExtensionTest, FrontDoorDraggedFromTheListPlaysInTheWindowAndATakenCellRefusesTheNext) {
  const std::string front = "DEMO-000101-FRONT", garden = "DEMO-000102-GARDEN";
  const std::string start = kStreamStart;
  const qint64 child = openExtensionWindow(false);
  ASSERT_NE(child, 0);
  ASSERT_TRUE(clickWidget(QStringLiteral("extensionLayout1"), extensionMap()));
  EXPECT_TRUE(waitUntil([&] { return !clientLogMatching({"获取分页场景租约 key=0:64:64:1:0"}).empty(); }, kPressLoggedMs))
      << clientLogTail();
  QThread::msleep(1000);
  const std::optional<QPoint> from = avatarOf(QString::fromStdString(front));
  ASSERT_TRUE(from) << "no avatar of Front door in the widget map";
  // The user moves the window off the device list: smaller, over the main window's
  // lower left, where the list is not.
  const QRect grid = placeExtensionWindow(1, extension_window_, 0, 460, std::max(480, from->x() - 60), 600);
  const TestDisplay::Rect frame = display_->geometry(extension_window_);
  const QRect extensionBox(frame.x, frame.y, frame.width, frame.height);
  ASSERT_FALSE(extensionBox.contains(*from)) << "the extension window covers the device list: " << frame.x << ","
                                             << frame.y << " " << frame.width << "x" << frame.height << ", avatar at "
                                             << from->x() << "," << from->y();
  ASSERT_FALSE(grid.isEmpty());
  const QRect firstCell(grid.x(), grid.y(), grid.width() / 2, grid.height() / 2);
  const QImage empty(testsupport::grabDisplayWindowPng(extension_window_, QStringLiteral("demo_live_extension_drop_before")));

  EXPECT_TRUE(dragToStart(front, firstCell.center()));
  // At position 64: the window's first (the picture's arrival, not the start, logs it;
  // the client's log is busy with the recorder's traffic meanwhile).
  EXPECT_TRUE(landedAt(1, 64));
  // The cell (in the window's own pixels) shows a picture where it was empty, and that
  // picture moves between two grabs a second apart.
  const QRect cellInWindow = firstCell.translated(-frame.x, -frame.y).adjusted(8, 8, -8, -8);
  // The drop brings the window forward for the played camera (for a moment always on
  // top): X11 then gives the window a new id, which the grabs follow.
  const bool moving = waitUntil(
      [&] {
        if (const auto tops = display_->windowsOf(child); !tops.empty()) extension_window_ = tops.back().id;
        const QImage first(testsupport::grabDisplayWindowPng(extension_window_, QStringLiteral("demo_live_extension_drop_1")));
        if (!demo_e2e::stillCells(empty, first, {cellInWindow}).empty()) return false;
        QThread::msleep(1000);
        const QImage second(testsupport::grabDisplayWindowPng(extension_window_, QStringLiteral("demo_live_extension_drop_2")));
        return demo_e2e::stillCells(first, second, {cellInWindow}).empty();
      },
      15000);
  EXPECT_TRUE(moving) << "the dropped cell shows no moving picture; the client's log ends with:\n" << clientLogTail();

  // The taken cell refuses the next device: a notice, and no stream of it.
  const std::optional<QPoint> second = avatarOf(QString::fromStdString(garden));
  ASSERT_TRUE(second) << "no avatar of Garden pan-tilt in the widget map";
  const size_t gardenStarts = camsimEntries(garden, start);
  ASSERT_TRUE(display_->drag(second->x(), second->y(), firstCell.center().x(), firstCell.center().y(), 300));
  EXPECT_GT(shownWidget(QStringLiteral("overlayText"), 10000, extensionMap()).width, 0)
      << "no notice in the extension window; the client's log ends with:\n" << clientLogTail();
  testsupport::grabDisplayWindowPng(extension_window_, QStringLiteral("demo_live_extension_drop_refused"));
  QThread::msleep(1500);
  EXPECT_EQ(camsimEntries(garden, start), gardenStarts) << "the refused drop started Garden pan-tilt";

  display_->requestClose(window_);
  EXPECT_TRUE(waitUntil([&] { return argumentsOf(child).isEmpty(); }, 5000)) << "the window outlived the main window";
  EXPECT_TRUE(clientEnds(15000));
}

// In the edition that shares pages ("Ruvo Pro"), an extension window's "分享当前页" opens
// the share creation dialog in the window; its "创建分享" has the main window create the
// share of the window's page (with Front door dragged into it): the window shows the
// invite code of the private share and then "分享已创建", its button turns to
// "当前页分享中", and the main window's share management lists the share.
class DemoLiveExtensionShareTest : public DemoLiveExtensionTest {
 protected:
  void SetUp() override {
    DemoLiveExtensionTest::SetUp();
    if (IsSkipped()) return;
    productName_ = QStringLiteral("Ruvo Pro");
  }
  // Clicks the named control of the process whose map is `mapPath` until `shows` is on
  // screen in that map (at most four tries: a toolbar rebuilt between press and release
  // takes no click).
  bool clickUntilShown(const QString& name, const QString& shows, const QString& mapPath) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      const TestDisplay::Rect at = shownWidget(name, 5000, mapPath);
      if (at.width > 0) display_->click(at.x + at.width / 2, at.y + at.height / 2);
      if (shownWidget(shows, 3000, mapPath).width > 0) return true;
    }
    return false;
  }
};

TEST_F(DemoLiveExtensionShareTest, AWindowsShareButtonCreatesTheShareOfItsPageThroughTheMainWindow) {
  const std::string front = "DEMO-000101-FRONT";
  // This edition's login page is found by name.
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  ASSERT_TRUE(waitUntil([&] { return display_->geometry(window_).width == kLoginWidth; }, 15000));
  QThread::msleep(1500);
  ASSERT_TRUE(clickWidget(QStringLiteral("loginButton")));
  ASSERT_TRUE(waitUntil([&] { return (home_rect_ = display_->geometry(window_)).width > kLoginWidth; }, 20000))
      << clientLogTail();
  ASSERT_TRUE(firstSessionOpened());
  QThread::msleep(1000);
  ASSERT_TRUE(clickWidget(QStringLiteral("createExtensionWindow")));
  const qint64 child = firstChild("--live-extension-window");
  ASSERT_NE(child, 0) << clientLogTail();
  extension_window_ = topLevelOf(child);
  ASSERT_NE(extension_window_, 0u);
  ASSERT_TRUE(waitUntil([&] { return !clientLogMatching({"获取分页场景租约 key=0:64:64:11:0"}).empty(); }, 15000))
      << clientLogTail();
  ASSERT_TRUE(clickWidget(QStringLiteral("extensionLayout1"), extensionMap()));
  ASSERT_TRUE(waitUntil([&] { return !clientLogMatching({"获取分页场景租约 key=0:64:64:1:0"}).empty(); }, kPressLoggedMs))
      << clientLogTail();
  QThread::msleep(1000);
  const std::optional<QPoint> from = avatarOf(QString::fromStdString(front));
  ASSERT_TRUE(from) << "no avatar of Front door in the widget map";
  const QRect grid = placeExtensionWindow(1, extension_window_, 0, 100, std::max(640, from->x() - 60), 960);  // room for the dialog
  ASSERT_FALSE(grid.isEmpty());
  ASSERT_TRUE(dragToStart(front, QRect(grid.x(), grid.y(), grid.width() / 2, grid.height() / 2).center()));
  EXPECT_TRUE(landedAt(1, 64));
  if (const auto tops = display_->windowsOf(child); !tops.empty()) extension_window_ = tops.back().id;

  // The window's share button: the creation dialog in the window, with its default title.
  ASSERT_TRUE(clickUntilShown(QStringLiteral("extensionShareCurrentPage"), QStringLiteral("titleField"), extensionMap()))
      << "no share creation dialog in the window; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(800);
  testsupport::grabDisplayWindowPng(extension_window_, QStringLiteral("demo_live_extension_share_create"));
  ASSERT_TRUE(clickWidget(QStringLiteral("confirm"), extensionMap()));
  // A private share: its invite code shows in the window.
  ASSERT_GT(shownWidget(QStringLiteral("inviteCodeText"), 15000, extensionMap()).width, 0)
      << "no invite code in the window; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(800);
  testsupport::grabDisplayWindowPng(extension_window_, QStringLiteral("demo_live_extension_share_invite"));
  ASSERT_TRUE(clickWidget(QStringLiteral("close"), extensionMap()));
  QThread::msleep(1500);
  testsupport::grabDisplayWindowPng(extension_window_, QStringLiteral("demo_live_extension_share_created"));

  // The main window knows the share: its management lists it.
  display_->raiseWindow(window_);
  QThread::msleep(500);
  ASSERT_TRUE(clickUntilShown(QStringLiteral("pageShareManagement"), QStringLiteral("sessionItem"), widgetMapPath()))
      << "share management lists no share; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(800);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_live_extension_share_management"));

  display_->requestClose(window_);
  EXPECT_TRUE(clientEnds(20000));
}

// The demo's fleet with 52 more cameras: 51 of them online, so that play all fills the
// main window's 64 cells (56 cameras and the recorder's 8 channels), and the last one
// offline until the test brings it up. The rooms' cloud entries are copies of the garden
// camera's, their camsim entries small plain cameras (160 x 90 at 5 fps).
class DemoLiveExtensionFullMainTest : public DemoLiveExtensionTest {
 protected:
  static constexpr int kRooms = 52;
  void SetUp() override {
    DemoLiveExtensionTest::SetUp();
    if (IsSkipped()) return;
    const QString from = QFileInfo(QStringLiteral(DEMO_RUN_SCRIPT)).dir().filePath(QStringLiteral("../fixtures"));
    const QString to = home_.filePath(QStringLiteral("fixtures"));
    ASSERT_TRUE(QDir().mkpath(to));
    const auto read = [](const QString& path) {
      QFile file(path);
      return file.open(QIODevice::ReadOnly) ? nlohmann::json::parse(file.readAll().toStdString(), nullptr, false)
                                            : nlohmann::json();
    };
    const auto write = [](const QString& path, const nlohmann::json& json) {
      QFile file(path);
      return file.open(QIODevice::WriteOnly) && file.write(QByteArray::fromStdString(json.dump(1))) > 0;
    };
    nlohmann::json cloud = read(from + QStringLiteral("/demo-cloud.json"));
    nlohmann::json cameras = read(from + QStringLiteral("/demo-camsim.json"));
    ASSERT_TRUE(cloud.is_object() && cameras.is_object());
    nlohmann::json garden;
    for (const auto& device : cloud["devices"])
      if (device.value("did", "") == "DEMO-000102-GARDEN") garden = device;
    ASSERT_TRUE(garden.is_object());
    garden.erase("cloud");
    for (int room = 1; room <= kRooms; ++room) {
      char id[32], name[16];
      std::snprintf(id, sizeof id, "DEMO-%06d-ROOM", 200 + room);
      std::snprintf(name, sizeof name, "Room %02d", room);
      const std::string password = std::string("Room-") + std::to_string(1000 + room);
      nlohmann::json entry = garden;
      entry["did"] = id;
      entry["p2pDid"] = id;
      entry["record"]["name"] = name;
      entry["record"]["info"]["nickname"] = name;
      entry["passwords"]["securityPwd"]["plain"] = password;
      cloud["devices"].push_back(entry);
      cameras["devices"].push_back({{"id", id},
                                    {"kind", "camera"},
                                    {"password", password},
                                    {"lan", {{"address", "192.168.51." + std::to_string(room)}}},
                                    {"status", {{"alias", name}, {"sys_ver", "3.2.1"}, {"support_low_power", 0}}},
                                    {"media", {{"width", 160}, {"height", 90}, {"fps", 5}, {"tone_hz", 300 + room * 7}}}});
      if (room == kRooms) cameras["devices"].back()["wake_state"] = "offline";
    }
    ASSERT_TRUE(write(to + QStringLiteral("/demo-cloud.json"), cloud));
    ASSERT_TRUE(write(to + QStringLiteral("/demo-camsim.json"), cameras));
    extraEnvironment_.emplace_back(QStringLiteral("CORVANE_DEMO_FIXTURES"), to);
  }
};

TEST_F(DemoLiveExtensionFullMainTest, WithTheMainWindowsCellsTakenTheNextCameraOpensWindowOneAfterCreateAndPlaysAt64) {
  const std::string late = "DEMO-000252-ROOM";
  ASSERT_NO_FATAL_FAILURE(signInAndPlayAll());
  size_t last = 0;
  int still = 0;
  ASSERT_TRUE(waitUntil([&] {
    const size_t now = camsimLog().count(kStreamStart);
    still = now == last ? still + 1 : 0;
    last = now;
    return now >= 56 && still >= 10;
  }, 150000)) << "play all did not come to rest; camsim logged " << last << " stream starts";
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_live_full_main"));
  // Play all started every online camera and the recorder's channels; the offline room none.
  std::set<std::string> started;
  for (const QByteArray& line : camsimLog().split('\n')) {
    const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
    if (entry.is_object() && entry.dump().find(kStreamStart) != std::string::npos) started.insert(entry.value("device", ""));
  }
  EXPECT_EQ(started.size(), 56u);
  EXPECT_EQ(camsimEntries(late, kStreamStart), 0u);
  EXPECT_TRUE(subWindowsOf(client_->processId(), "--live-extension-window").empty()) << "play all opened a window";
  ASSERT_TRUE(camsimControl({{"cmd", "set_wake_state"}, {"device", late}, {"state", "online"}}));

  // The user finds the room in the list and starts it: the question, then "创建".
  ASSERT_TRUE(click(1150, 105));  // "Search devices"
  QThread::msleep(300);
  display_->typeText(window_, "Room 52");
  QThread::msleep(1500);
  const std::optional<QPoint> avatar = avatarOf(QString::fromStdString(late));
  ASSERT_TRUE(avatar) << "the search shows no row of " << late;
  // The list learns that the room is up at its refresh; the row's preview button shows
  // while the pointer is over its avatar once the room is online.
  ASSERT_TRUE(click(1380, 105));  // the list's refresh
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_live_full_main_search"));
  ASSERT_TRUE(waitUntil([&] {
    display_->pointTo(avatar->x(), avatar->y() + 12);
    QThread::msleep(300);
    display_->pointTo(avatar->x(), avatar->y());
    QThread::msleep(500);
    return rowPartOf(QString::fromStdString(late), "previewButton").has_value();
  }, 60000)) << "the room's row offers no preview; the client's log:\n" << clientLogMatching({late.c_str()});
  ASSERT_TRUE(display_->click(avatar->x(), avatar->y()));
  const TestDisplay::Rect create = settledWidget(QStringLiteral("create"), 30000);
  ASSERT_GT(create.width, 0) << "no question; the client's log:\n" << clientLogMatching({"扩展窗口", late.c_str()});
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_live_full_main_question"));
  ASSERT_TRUE(display_->click(create.x + create.width / 2, create.y + create.height / 2));

  // Window 1, the real window process, plays the room at position 64, its first cell.
  const qint64 child = firstChild("--live-extension-window");
  ASSERT_NE(child, 0) << clientLogTail();
  EXPECT_TRUE(argumentsOf(child).contains(QStringLiteral("--live-extension-id=1")));
  EXPECT_TRUE(waitUntil([&] { return camsimEntries(late, kStreamStart) > 0; }, 30000))
      << "camsim got no stream start of " << late << "; the client's log:\n" << clientLogMatching({"扩展窗口"});
  EXPECT_TRUE(landedAt(1, 64));
  extension_window_ = topLevelOf(child);
  ASSERT_NE(extension_window_, 0u);
  const TestDisplay::Rect frame = display_->geometry(extension_window_);
  const TestDisplay::Rect grid = shownWidget(QStringLiteral("extensionWindowGrid"), 10000, extensionMap());
  ASSERT_GT(grid.width, 0);
  // The 8 x 8 grid's first cell shows a moving picture.
  const QRect cell(grid.x - frame.x + 2, grid.y - frame.y + 2, grid.width / 8 - 4, grid.height / 8 - 4);
  const bool moving = waitUntil([&] {
    if (const auto tops = display_->windowsOf(child); !tops.empty()) extension_window_ = tops.back().id;
    const QImage first(testsupport::grabDisplayWindowPng(extension_window_, QStringLiteral("demo_live_full_main_window_1")));
    QThread::msleep(1000);
    const QImage second(testsupport::grabDisplayWindowPng(extension_window_, QStringLiteral("demo_live_full_main_window_2")));
    return demo_e2e::stillCells(first, second, {cell}, {24, 0.002}).empty();
  }, 20000);
  EXPECT_TRUE(moving) << "window 1's first cell shows no moving picture";

  display_->requestClose(window_);
  EXPECT_TRUE(waitUntil([&] { return argumentsOf(child).isEmpty(); }, 5000)) << "the window outlived the main window";
  EXPECT_TRUE(clientEnds(20000));
}

// The demo's road through an extension window: "Front door" (not playing) dragged from
// the list into window 1 plays there, the window's "开启子渲染窗口" opens a sub render window
// of its page, and closing the main window ends every process the client started: the
// windows within 5 s of the close, the backend and its simulators within 5 s of the
// client's end (read from /proc, not from the client's log).
TEST_F(DemoLiveExtensionTest, FrontDoorDraggedIntoAWindowAndItsSubRenderWindowAllEndWithTheMainWindow) {
  const std::string front = "DEMO-000101-FRONT";
  const qint64 child = openExtensionWindow(false);
  ASSERT_NE(child, 0);
  ASSERT_TRUE(clickWidget(QStringLiteral("extensionLayout1"), extensionMap()));
  EXPECT_TRUE(waitUntil([&] { return !clientLogMatching({"获取分页场景租约 key=0:64:64:1:0"}).empty(); }, kPressLoggedMs))
      << clientLogTail();
  QThread::msleep(1000);
  const std::optional<QPoint> from = avatarOf(QString::fromStdString(front));
  ASSERT_TRUE(from) << "no avatar of Front door in the widget map";
  const QRect grid = placeExtensionWindow(1, extension_window_, 0, 460, std::max(480, from->x() - 60), 600);
  ASSERT_FALSE(grid.isEmpty());
  ASSERT_TRUE(dragToStart(front, QRect(grid.topLeft(), grid.size() / 2).center()));
  EXPECT_TRUE(landedAt(1, 64));

  const qint64 sub = openExtensionSubWindow();
  ASSERT_NE(sub, 0);
  EXPECT_TRUE(waitUntil([&] { return !clientLogMatching({"直播扩展窗口 1 子渲染 1进程已启动"}).empty(); }, kPressLoggedMs))
      << clientLogTail();
  // The backend's processes end once it sees the client gone; every other one is a
  // window of the client's.
  const std::vector<qint64> backend = backendPids();
  ASSERT_FALSE(backend.empty());
  std::vector<qint64> backendTree = descendantsOf(backend.front());
  backendTree.push_back(backend.front());
  const std::vector<qint64> everyChild = descendantsOf(client_->processId());
  std::vector<qint64> windows;
  for (const qint64 pid : everyChild)
    if (std::find(backendTree.begin(), backendTree.end(), pid) == backendTree.end()) windows.push_back(pid);
  EXPECT_NE(std::find(windows.begin(), windows.end(), child), windows.end());
  EXPECT_NE(std::find(windows.begin(), windows.end(), sub), windows.end());
  const auto running = [](const std::vector<qint64>& pids) {
    std::string left;
    for (const qint64 pid : pids)
      if (!argumentsOf(pid).isEmpty()) left += std::to_string(pid) + " " + argumentsOf(pid).join(' ').left(120).toStdString() + "\n";
    return left;
  };

  display_->requestClose(window_);
  EXPECT_TRUE(waitUntil([&] { return running(windows).empty(); }, 5000)) << "still running 5 s after the close:\n"
                                                                          << running(windows);
  ASSERT_TRUE(clientEnds(15000))
      << "the client did not end; its threads:\n" << threadsOf(client_->processId()) << "its log ends with:\n"
      << clientLogTail(30);
  EXPECT_TRUE(waitUntil([&] { return running(everyChild).empty(); }, 5000)) << "still running 5 s after the client:\n"
                                                                             << running(everyChild);
}

// Two windows, both real processes. "Front door" dropped on cell 9 of window 2 (2 x 2,
// its page 2) plays at position 136, "Garden pan-tilt" in window 1 at 64. With window 2
// back on page 0 and window 1 and the main window raised over it, selecting Front door
// in the list turns window 2 to page 2 and brings it forward. Window 2's close asks
// first: "取消" keeps it and its stream; "关闭" stops Front door (camsim logs the stop),
// ends the window and leaves window 1 playing.
TEST_F(DemoLiveExtensionTest, SelectingAWindowsDeviceRevealsItsPageAndClosingTheWindowStopsOnlyItsStreams) {
  const std::string front = "DEMO-000101-FRONT", garden = "DEMO-000102-GARDEN";
  const qint64 first = openExtensionWindow(false);
  ASSERT_NE(first, 0);
  QThread::msleep(1000);
  const std::optional<QPoint> avatar = avatarOf(QString::fromStdString(front));
  ASSERT_TRUE(avatar) << "no avatar of Front door in the widget map";
  const int width = std::max(480, avatar->x() - 60);
  // Window 1 over the main window's top left, window 2 below it: neither covers the
  // list, and window 1 leaves the main toolbar's create button free.
  const QRect firstGrid = placeExtensionWindow(1, extension_window_, 0, 0, width, 440);
  ASSERT_FALSE(firstGrid.isEmpty());
  const qint64 second = openAnotherExtensionWindow(2);
  ASSERT_NE(second, 0);
  EXPECT_TRUE(waitUntil([&] { return !clientLogMatching({"获取分页场景租约 key=0:128:64:11:0"}).empty(); }, 15000))
      << clientLogTail();
  TestDisplay::WindowId secondTop = topLevelOf(second);
  ASSERT_NE(secondTop, 0u);
  const QRect secondGrid = placeExtensionWindow(2, secondTop, 0, 460, width, 600);
  ASSERT_FALSE(secondGrid.isEmpty());
  const auto leased = [&](const char* key) {
    return waitUntil([&] { return !clientLogMatching({key}).empty(); }, kPressLoggedMs);
  };
  ASSERT_TRUE(clickWidget(QStringLiteral("extensionLayout1"), extensionMap(2)));
  ASSERT_TRUE(leased("获取分页场景租约 key=0:128:64:1:0")) << clientLogTail();
  ASSERT_TRUE(clickWidget(QStringLiteral("extensionNextPage"), extensionMap(2)));
  ASSERT_TRUE(leased("获取分页场景租约 key=0:128:64:1:1")) << clientLogTail();
  ASSERT_TRUE(clickWidget(QStringLiteral("extensionNextPage"), extensionMap(2)));
  ASSERT_TRUE(leased("获取分页场景租约 key=0:128:64:1:2")) << clientLogTail();
  QThread::msleep(1000);  // the page's cells laid out

  // Page 2's first cell is the window's ninth, position 128 + 8.
  ASSERT_TRUE(dragToStart(front, QRect(secondGrid.topLeft(), secondGrid.size() / 2).center()));
  EXPECT_TRUE(landedAt(2, 136));
  ASSERT_TRUE(dragToStart(garden, QRect(firstGrid.topLeft(), firstGrid.size() / 8).center()));
  EXPECT_TRUE(landedAt(1, 64));

  ASSERT_TRUE(clickWidget(QStringLiteral("extensionPreviousPage"), extensionMap(2)));
  QThread::msleep(1000);
  ASSERT_TRUE(clickWidget(QStringLiteral("extensionPreviousPage"), extensionMap(2)));
  const size_t pageTwoLeases = clientLogCount("获取分页场景租约 key=0:128:64:1:2");
  ASSERT_TRUE(waitUntil([&] { return clientLogCount("获取分页场景租约 key=0:128:64:1:0") > 1; }, kPressLoggedMs))
      << clientLogTail();
  QThread::msleep(1000);
  secondTop = topLevelOf(second);
  const TestDisplay::WindowId firstTop = topLevelOf(first);
  display_->raiseWindow(firstTop);
  display_->raiseWindow(window_);
  ASSERT_TRUE(waitUntil([&] { return display_->stackingIndex(secondTop) < display_->stackingIndex(firstTop); }, 5000));

  // The user selects Front door's row (its id, clear of the avatar's preview button).
  const std::optional<QPoint> row = rowPartOf(QString::fromStdString(front), "deviceId");
  ASSERT_TRUE(row) << "no id label in Front door's row";
  // (The drop revealed it once already.)
  const std::string revealed = "列表定位直播扩展窗口 device=DEMO-000101-FRONT channel=-1 window=2 position=136 page=2";
  const size_t reveals = clientLogCount(revealed);
  ASSERT_TRUE(display_->click(row->x(), row->y()));
  EXPECT_TRUE(waitUntil([&] { return clientLogCount(revealed) > reveals; }, kPressLoggedMs))
      << clientLogMatching({"定位直播扩展窗口", "扩展窗口"});
  EXPECT_GT(clientLogCount("获取分页场景租约 key=0:128:64:1:2"), pageTwoLeases) << "window 2 stayed on page 0";
  // Brought forward: window 2's top level (X11 gives it a new one) above window 1 and the
  // main window.
  EXPECT_TRUE(waitUntil(
      [&] {
        const auto tops = display_->windowsOf(second);
        if (!tops.empty()) secondTop = tops.back().id;
        const int at = display_->stackingIndex(secondTop);
        return at > display_->stackingIndex(topLevelOf(first)) && at > display_->stackingIndex(window_);
      },
      10000))
      << "window 2 was not brought forward";
  testsupport::grabDisplayWindowPng(secondTop, QStringLiteral("demo_live_extension_revealed"));

  // Closing window 2 asks first; "取消" keeps it.
  QThread::msleep(1500);  // past the moment the reveal keeps it on top
  secondTop = topLevelOf(second);
  const size_t frontStops = camsimEntries(front, kStreamStop);
  const size_t gardenStops = camsimEntries(garden, kStreamStop);
  display_->requestClose(secondTop);
  ASSERT_TRUE(clickWidget(QStringLiteral("alertAction0"), extensionMap(2)))
      << "no close question in window 2; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(1500);
  EXPECT_FALSE(argumentsOf(second).isEmpty()) << "\"取消\" ended the window";
  EXPECT_EQ(camsimEntries(front, kStreamStop), frontStops) << "\"取消\" stopped Front door";

  // "关闭" stops window 2's stream and ends it; window 1 plays on.
  display_->requestClose(topLevelOf(second));
  QThread::msleep(500);  // the question's buttons listed again
  ASSERT_TRUE(clickWidget(QStringLiteral("alertAction1"), extensionMap(2)));
  EXPECT_TRUE(waitUntil([&] { return camsimEntries(front, kStreamStop) > frontStops; }, 10000))
      << "camsim got no stop of Front door; the client's log:\n" << clientLogMatching({"扩展窗口", "直播扩展"});
  EXPECT_TRUE(waitUntil([&] { return argumentsOf(second).isEmpty(); }, 5000)) << "window 2 did not end";
  // The main side stopped what window 2 had registered, and only that.
  EXPECT_TRUE(waitUntil(
      [&] { return clientLogCount("关闭直播扩展窗口并停止登记设备 window=2 normal=[DEMO-000101-FRONT] nvr={}") == 1; },
      kPressLoggedMs))
      << clientLogMatching({"关闭直播扩展窗口"});
  QThread::msleep(1000);
  EXPECT_EQ(camsimEntries(garden, kStreamStop), gardenStops) << "closing window 2 stopped window 1's camera";
  EXPECT_FALSE(argumentsOf(first).isEmpty());
  testsupport::grabDisplayWindowPng(topLevelOf(first), QStringLiteral("demo_live_extension_window_1_after_close"));

  display_->requestClose(window_);
  EXPECT_TRUE(waitUntil([&] { return argumentsOf(first).isEmpty(); }, 5000)) << "window 1 outlived the main window";
  EXPECT_TRUE(clientEnds(15000));
}

// "设备管理" → "Garage battery" → "健康" → "电源信息": the battery help page of the mobile
// web host (cloudsim) in its dialog; the client lives on and the cross closes it.
TEST_F(DemoEndToEndTest, TheBatteryCamerasPowerInformationShowsTheBatteryPage) {
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  const TestDisplay::Rect home = signIn(window_);
  ASSERT_GT(home.width, kLoginWidth);
  ASSERT_TRUE(firstSessionOpened());
  ASSERT_TRUE(display_->click(home.x + kDeviceManageTabX, home.y + kTabY));
  ASSERT_TRUE(clickDeviceManageRow("DEMO-000103-GARAGE")) << "no row of Garage battery";
  // The tab and the row clicked once they stand still.
  ASSERT_TRUE(clickSettled(QStringLiteral("deviceTab1"))) << "no health tab";
  ASSERT_TRUE(clickSettled(QStringLiteral("healthBatteryInfo"))) << "no power information row";
  ASSERT_GT(shownWidget(QStringLiteral("batteryWebView"), 20000).width, 0)
      << "no battery page; the client's log ends with:\n"
      << clientLogTail();
  QThread::msleep(4000);  // the page loads and shows
  EXPECT_TRUE(cloudRequests().contains("/deviceBatteryLevel_h5/index")) << "the page was not asked for";
  // The whole screen: the dialog is a window of its own over the main window.
  const QImage shot(testsupport::grabDisplayWindowPng(0, QStringLiteral("demo_battery_page")));
  const TestDisplay::Rect page = shownWidget(QStringLiteral("batteryWebView"), 0);
  ASSERT_FALSE(shot.isNull());
  ASSERT_GT(page.width, 20);
  EXPECT_GT(qGray(shot.pixel(page.x + 10, page.y + 10)), 200) << "the page's white is not on the screen";
  EXPECT_FALSE(client_->waitForFinished(500)) << "the client ended; its log ends with:\n" << clientLogTail();
  ASSERT_TRUE(clickWidget(QStringLiteral("batteryWebClose")));
  EXPECT_TRUE(waitUntil([&] { return shownWidget(QStringLiteral("batteryWebView"), 0).width == 0; }, 5000));
  EXPECT_FALSE(client_->waitForFinished(1500)) << "the client ended; its log ends with:\n" << clientLogTail();
}

// "设备管理" → "Front door" → "健康" → "固件": once the offer came, "立即升级",
// "我知道了", "后台升级" sends the camera the download of the offered file and
// the list's row shows the upgrade mask until the camera is back on 3.2.2.
TEST_F(DemoEndToEndTest, FrontDoorUpgradesItsFirmwareFromTheInformationPage) {
  const std::string front = "DEMO-000101-FRONT";
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  const TestDisplay::Rect home = signIn(window_);
  ASSERT_GT(home.width, kLoginWidth);
  ASSERT_TRUE(firstSessionOpened());
  const auto click = [&](int x, int y) { return display_->click(home.x + x, home.y + y); };
  const auto logged = [this](const std::string& device, const std::string& part) {
    size_t count = 0;
    for (const QByteArray& line : camsimLog().split('\n')) {
      const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
      if (entry.is_object() && entry.value("device", "") == device && entry.dump().find(part) != std::string::npos)
        ++count;
    }
    return count;
  };
  ASSERT_TRUE(click(kDeviceManageTabX, kTabY));
  QThread::msleep(1500);
  ASSERT_TRUE(clickDeviceManageRow("DEMO-000101-FRONT"));
  ASSERT_TRUE(clickWidget(QStringLiteral("deviceTab1"))) << "no health tab";
  ASSERT_GT(shownWidget(QStringLiteral("firmwareRow"), 20000).width, 0)
      << "no firmware row; the client's log ends with:\n"
      << clientLogTail();
  QThread::msleep(1500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_health_front_door"));
  ASSERT_TRUE(clickWidget(QStringLiteral("firmwareRow")));
  ASSERT_GT(shownWidget(QStringLiteral("upgradeNow"), 40000).width, 0)
      << "no newer firmware offered; the client's log ends with:\n"
      << clientLogTail();
  ASSERT_TRUE(clickWidget(QStringLiteral("upgradeNow")));
  ASSERT_TRUE(clickWidget(QStringLiteral("firmwareAcknowledge")));
  ASSERT_TRUE(clickWidget(QStringLiteral("upgradeInBackground")));
  EXPECT_TRUE(waitUntil([&] { return logged(front, "front-3.2.2.bin") > 0; }, 20000))
      << "the camera got no download; the client's log ends with:\n"
      << clientLogTail();
  ASSERT_TRUE(clickWidget(QStringLiteral("firmwareClose")));
  const TestDisplay::Rect mask = shownWidget(QStringLiteral("firmwareUpgradeMask"), 10000);
  ASSERT_GT(mask.width, 0) << "no upgrade mask";
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_health_front_door_upgrading"));
  // "固件升级中..." with a percentage that rises: a later picture of the bar and the
  // percentage under it (the mask's middle, apart from the row's spinner) differs.
  const auto maskPicture = [&](const QString& name) {
    return QImage(testsupport::grabDisplayWindowPng(0, name))
        .copy(mask.x + mask.width / 2 - 80, mask.y + mask.height / 2 - 4, 160, 32);
  };
  const QImage before = maskPicture(QStringLiteral("demo_front_door_mask_1"));
  ASSERT_FALSE(before.isNull());
  EXPECT_TRUE(waitUntil([&] { return maskPicture(QStringLiteral("demo_front_door_mask_2")) != before; }, 30000))
      << "the mask's percentage did not move";
  EXPECT_TRUE(waitUntil([&] { return cloudRequests().contains("front-3.2.2.bin"); }, 20000))
      << "cloudsim logged no transfer of the file";
  // The camera restarts on the new version: the mask goes, and with 3.2.2 installed the
  // offer is no longer newer, so the row's red dot goes too.
  EXPECT_TRUE(waitUntil([&] { return shownWidget(QStringLiteral("firmwareUpgradeMask"), 0).width == 0; }, 180000))
      << "the upgrade did not end; the client's log ends with:\n"
      << clientLogTail();
  EXPECT_TRUE(waitUntil([&] { return shownWidget(QStringLiteral("firmwareDot"), 0).width == 0; }, 60000))
      << "still offered newer firmware; the client's log ends with:\n"
      << clientLogTail();
  QThread::msleep(800);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_health_front_door_upgraded"));
  EXPECT_FALSE(client_->waitForFinished(500)) << "the client ended; its log ends with:\n" << clientLogTail();
}

// The "Ruvo Pro" edition's login page offers "接收分享": the receiver page opens over
// it on its join workspace with discovery off (so the demo browses nothing on the
// machine's network), and its back button returns to the login page.
class DemoPageShareGuestTest : public DemoEndToEndTest {
 protected:
  void SetUp() override {
    DemoEndToEndTest::SetUp();
    if (IsSkipped()) return;
    productName_ = QStringLiteral("Ruvo Pro");
  }
};

TEST_F(DemoPageShareGuestTest, TheLoginPagesReceiverButtonOpensTheJoinWorkspaceWithDiscoveryOff) {
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  ASSERT_TRUE(waitUntil([&] { return display_->geometry(window_).width == kLoginWidth; }, 15000));
  QThread::msleep(1500);  // the form filled and painted
  ASSERT_TRUE(clickWidget(QStringLiteral("pageShareGuestButton"))) << clientLogTail();
  ASSERT_GT(settledWidget(QStringLiteral("pageShareJoinWorkspace")).width, 0) << clientLogTail();
  for (const char* shown : {"pageShareBack", "discoverySwitch", "inviteCodeField", "inviteJoin", "sharesTabBar"})
    EXPECT_GT(shownWidget(QString::fromLatin1(shown), 3000).width, 0) << shown;
  // Discovery off: no refresh button, the public list's empty state, no join running.
  EXPECT_EQ(shownWidget(QStringLiteral("discoveryRefresh"), 0).width, 0);
  EXPECT_EQ(shownWidget(QStringLiteral("joinCancel"), 0).width, 0);
  EXPECT_GT(shownWidget(QStringLiteral("pageShareGuestEmptyState"), 3000).width, 0);
  QThread::msleep(500);
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_page_share_guest_join")).isEmpty());
  ASSERT_TRUE(clickWidget(QStringLiteral("pageShareBack")));
  EXPECT_GT(settledWidget(QStringLiteral("pageShareGuestButton")).width, 0) << clientLogTail();
  EXPECT_EQ(shownWidget(QStringLiteral("pageShareJoinWorkspace"), 0).width, 0);
}
