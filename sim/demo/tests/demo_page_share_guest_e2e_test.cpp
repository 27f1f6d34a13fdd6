// Page share from end to end, as two people on one LAN use it: the demo client signed in
// and sharing its live page in the test LAN's host namespace, the standalone receiver
// window in the peer namespace, both on the test display and both driven by clicks.
#include <gtest/gtest.h>

#include <QDirIterator>

#include "core/kv_store.h"
#include "core/secret_protector.h"
#include "demo_e2e_fixture.h"
#include "jack_sound_fixture.h"
#include "lan_namespaces.h"

namespace demo_e2e {
namespace {

using test_support::LanNamespaces;

constexpr int kGuestCasePlayAllX = 145, kGuestCasePlayAllY = 767;
constexpr const char* kGuestPrivatePassword = "demo-share-1";
constexpr const char* kGuestPublicTitle = "Lobby";
constexpr const char* kGuestPrivateTitle = "Back office";
// The demo account's password (sim/fixtures/demo-cloud.json).
constexpr const char* kDemoPassword = "Demo-pass-1";
// The demo's cameras and the tones their sound carries (sim/fixtures/demo-camsim.json).
struct CameraTone {
  const char* device;
  double hz;
};
constexpr CameraTone kCameraTones[] = {
    {"DEMO-000101-FRONT", 440}, {"DEMO-000102-GARDEN", 523}, {"DEMO-000103-GARAGE", 659}, {"DEMO-000104-BELL", 784}};
// The receiver's window beside the sender's: the sender keeps the left of the screen.
constexpr int kGuestWindowX = 820, kGuestWindowY = 40, kGuestWindowWidth = 1090, kGuestWindowHeight = 760;

class DemoPageShareGuestEndToEndTest : public DemoEndToEndTest {
 protected:
  void SetUp() override {
    DemoEndToEndTest::SetUp();
    if (IsSkipped()) return;
    productName_ = QStringLiteral("Ruvo Pro");
    ASSERT_TRUE(receiverHome_.isValid());
  }

  void TearDown() override {
    if (receiver_ && receiver_->state() != QProcess::NotRunning) {
      if (receiverWindow_ != 0) display_->requestClose(receiverWindow_);
      if (!receiver_->waitForFinished(10000)) {
        receiver_->kill();
        receiver_->waitForFinished(5000);
      }
    }
    DemoEndToEndTest::TearDown();
  }

  QString receiverMap() const { return receiverHome_.filePath("widget-map.txt"); }
  QString receiverFolder() const { return receiverHome_.filePath("data/app_corvane_desktop/page_share_receiver"); }

  // The receiver window, started in the peer namespace with a home of its own.
  TestDisplay::WindowId startReceiver(const LanNamespaces& spaces) {
    const QProcessEnvironment env = clientEnvironment(receiverHome_.path(), productName_, receiverMap());
    receiver_ = std::make_unique<QProcess>();
    receiver_->setProcessEnvironment(env);
    receiver_->setProcessChannelMode(QProcess::MergedChannels);
    testsupport::endsWithParent(*receiver_, [] {
      rlimit noCore{0, 0};
      (void)setrlimit(RLIMIT_CORE, &noCore);
    });
    QStringList command = spaces.execPrefix(LanNamespaces::Side::peer);
    command << QStringLiteral(DEMO_BIN_DIR "/app_corvane_desktop") << QStringLiteral("--page-share-receiver");
    receiver_->start(command.takeFirst(), command);
    EXPECT_TRUE(receiver_->waitForStarted(5000));
    std::vector<TestDisplay::TopLevel> windows;
    const bool shown =
        waitUntil([&] { return !(windows = display_->windowsOf(receiver_->processId())).empty(); }, kClientWindowMs);
    EXPECT_TRUE(shown) << receiver_->readAll().toStdString();
    if (!shown) return 0;
    receiverWindow_ = windows.back().id;
    EXPECT_TRUE(QString::fromStdString(windows.back().title).endsWith(QLatin1String(" - Local Test")))
        << windows.back().title;
    display_->placeWindow(receiverWindow_, kGuestWindowX, kGuestWindowY, kGuestWindowWidth, kGuestWindowHeight);
    waitUntil([&] { return display_->geometry(receiverWindow_).x == kGuestWindowX; }, 5000);
    return receiverWindow_;
  }

  // Brings `window` to the front, then clicks the named widget of its map: the two
  // windows overlap on the display.
  bool clickIn(TestDisplay::WindowId window, const QString& name, const QString& mapPath, int timeoutMs = 15000) {
    display_->raiseWindow(window);
    QThread::msleep(300);
    const TestDisplay::Rect at = settledWidgetOf(name, mapPath, timeoutMs);
    return at.width > 0 && display_->click(at.x + at.width / 2, at.y + at.height / 2);
  }
  bool clickSender(const QString& name, int timeoutMs = 15000) { return clickIn(window_, name, {}, timeoutMs); }
  bool clickReceiver(const QString& name, int timeoutMs = 15000) {
    return clickIn(receiverWindow_, name, receiverMap(), timeoutMs);
  }
  TestDisplay::Rect settledWidgetOf(const QString& name, const QString& mapPath, int timeoutMs) const {
    TestDisplay::Rect last;
    TestDisplay::Rect now;
    const bool settled = waitUntil(
        [&] {
          now = shownWidget(name, 0, mapPath);
          const bool same = now.width > 0 && now.x == last.x && now.y == last.y && now.width == last.width &&
                            now.height == last.height;
          last = now;
          if (!same) QThread::msleep(250);
          return same;
        },
        timeoutMs);
    return settled ? now : TestDisplay::Rect{};
  }
  // How many widgets of that name the receiver shows.
  int receiverCount(const QString& name) const {
    QFile file(receiverMap());
    if (!file.open(QIODevice::ReadOnly)) return 0;
    int count = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QList<QByteArray> parts = line.split(' ');
      if (parts.size() == 5 && parts[0] == name.toUtf8() && parts[3].toInt() > 0) ++count;
    }
    return count;
  }
  // The second tab of the join workspace ("连接历史"): the tabs sit at the bar's left,
  // each about 170 wide.
  bool clickHistoryTab() {
    display_->raiseWindow(receiverWindow_);
    QThread::msleep(300);
    const TestDisplay::Rect bar = settledWidgetOf(QStringLiteral("sharesTabBar"), receiverMap(), 15000);
    return bar.width > 0 && display_->click(bar.x + 250, bar.y + bar.height / 2) &&
           receiverShows(QStringLiteral("connectionHistory"), 5000);
  }
  // The first tab ("公开分享").
  bool clickPublicTab() {
    display_->raiseWindow(receiverWindow_);
    QThread::msleep(300);
    const TestDisplay::Rect bar = settledWidgetOf(QStringLiteral("sharesTabBar"), receiverMap(), 15000);
    return bar.width > 0 && display_->click(bar.x + 85, bar.y + bar.height / 2);
  }
  bool receiverShows(const QString& name, int timeoutMs = 15000) const {
    return settledWidgetOf(name, receiverMap(), timeoutMs).width > 0;
  }
  bool receiverHides(const QString& name, int timeoutMs = 15000) const {
    return waitUntil([&] { return shownWidget(name, 0, receiverMap()).width == 0; }, timeoutMs);
  }
  QImage shotOf(TestDisplay::WindowId window, const QString& name) {
    display_->raiseWindow(window);
    QThread::msleep(400);
    return QImage(testsupport::grabDisplayWindowPng(window, name));
  }

  // Hovers the first cell, clicks its bar's button (listen or talk) and allows the
  // request in the sender's management dialog, which opens on it; true once the
  // receiver's button shows the allowed state.
  bool requestAudio(const QString& button, const QString& shot) {
    display_->raiseWindow(receiverWindow_);
    QThread::msleep(300);
    const TestDisplay::Rect cell = settledWidgetOf(QStringLiteral("audioCell0"), receiverMap(), 15000);
    if (cell.width <= 0) return false;
    display_->pointTo(cell.x + cell.width / 2, cell.y + cell.height / 2);
    const TestDisplay::Rect at = settledWidgetOf(button, receiverMap(), 5000);
    if (at.width <= 0 || !display_->click(at.x + at.width / 2, at.y + at.height / 2)) return false;
    shotOf(receiverWindow_, shot + "_receiver");
    if (settledWidget(QStringLiteral("requestText"), 30000).width <= 0) return false;
    shotOf(window_, shot + "_sender");
    if (!clickSender(QStringLiteral("approve"))) return false;
    const bool resolved = waitUntil([&] { return shownWidget(QStringLiteral("requestText"), 0).width == 0; }, 15000);
    closeSenderDialog();
    return resolved;
  }

  // Once the login has gone, the home window at the screen's left; play-all once a camera
  // connected.
  void playAllOnTheHomePage() {
    TestDisplay::Rect home;
    ASSERT_TRUE(waitUntil([&] { return (home = display_->geometry(window_)).width > kLoginWidth; }, 20000))
        << clientLogTail();
    display_->placeWindow(window_, 0, 0, home.width, home.height);
    waitUntil([&] { return display_->geometry(window_).x == 0; }, 5000);
    home_ = display_->geometry(window_);
    ASSERT_TRUE(firstSessionOpened());
    QThread::msleep(500);
    ASSERT_TRUE(display_->click(home_.x + kGuestCasePlayAllX, home_.y + kGuestCasePlayAllY));
  }

  // Signs in by the edition's sign-in button and presses play-all once a camera connected.
  void signInAndPlayAll() {
    window_ = startDemo();
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(waitUntil([&] { return display_->geometry(window_).width == kLoginWidth; }, 15000));
    QThread::msleep(1500);  // the form filled and painted
    ASSERT_TRUE(clickWidget(QStringLiteral("loginButton")));
    ASSERT_NO_FATAL_FAILURE(playAllOnTheHomePage());
  }

  // The window of a new run on the same home: the account is offered, the password typed.
  void signInAgainAndPlayAll() {
    window_ = startDemo();
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(waitUntil([&] { return display_->geometry(window_).width == kLoginWidth; }, 15000));
    QThread::msleep(1500);  // the form filled and painted
    ASSERT_TRUE(clickSender(QStringLiteral("passwordInput")));
    display_->pressKey(window_, 0xff57);                               // End
    for (int i = 0; i < 40; ++i) display_->pressKey(window_, 0xff08);  // BackSpace
    display_->typeText(window_, kDemoPassword);
    shotOf(window_, QStringLiteral("demo_guest_e2e_18a_sender_login_again"));
    ASSERT_TRUE(clickWidget(QStringLiteral("loginButton")));
    ASSERT_NO_FATAL_FAILURE(playAllOnTheHomePage());
  }

  // Clicks the sender's named control until `shows` is on screen (the live toolbar is
  // built anew while the cells start, and a click on a replaced button does nothing).
  bool clickSenderUntilShown(const QString& name, const QString& shows) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (clickSender(name, 5000) && settledWidget(shows, 3000).width > 0) return true;
    }
    return false;
  }

  // The share dialog's title replaced by `title`, with its switches clicked.
  void fillShareDialog(const char* title, std::initializer_list<const char*> switches) {
    ASSERT_TRUE(clickSenderUntilShown(QStringLiteral("shareCurrentPage"), QStringLiteral("titleField")))
        << clientLogTail();
    ASSERT_TRUE(clickSender(QStringLiteral("titleField")));
    display_->pressKey(window_, 0xff57);                               // End
    for (int i = 0; i < 40; ++i) display_->pressKey(window_, 0xff08);  // BackSpace
    display_->typeText(window_, title);
    for (const char* name : switches) ASSERT_TRUE(clickSender(QString::fromLatin1(name))) << name;
  }

  // Closes the sender's dialog when one shows ("关闭"); the invite dialog may have closed
  // itself after its code was copied.
  void closeSenderDialog() {
    if (shownWidget(QStringLiteral("close"), 2000).width > 0) clickSender(QStringLiteral("close"), 2000);
    QThread::msleep(800);
  }

  static QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  }
  QString clipboard() const {
    return run(QStringLiteral("xclip"),
               {QStringLiteral("-display"), qEnvironmentVariable("CORVANE_TEST_DISPLAY"), QStringLiteral("-o"),
                QStringLiteral("-selection"), QStringLiteral("clipboard")});
  }

  // The receiver's log lines, decoded.
  std::vector<std::string> receiverLogLines() const {
    return decodedLogLines(receiverFolder(), QStringLiteral("KQLogPageShareReceiver-*.log"));
  }
  std::string receiverLogTail(size_t count = 60) const { return lastLines(receiverLogLines(), count); }
  std::string receiverLogMatching(std::initializer_list<const char*> texts) const {
    return linesMatching(receiverLogLines(), texts);
  }

  // The receiver's connected video changes between two grabs a second apart.
  bool receiverPictureMoves(const QString& shot, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    do {
      const TestDisplay::Rect video = shownWidget(QStringLiteral("videoSurface"), 5000, receiverMap());
      const TestDisplay::Rect window = display_->geometry(receiverWindow_);
      if (video.width > 0) {
        const QRect inside(video.x - window.x + 4, video.y - window.y + 4, video.width - 8, video.height - 8);
        const QImage first = shotOf(receiverWindow_, shot + "_1");
        QThread::msleep(1000);
        const QImage second(testsupport::grabDisplayWindowPng(receiverWindow_, shot + "_2"));
        if (demo_e2e::stillCells(first, second, {inside}).empty()) return true;
      }
      QThread::msleep(500);
    } while (timer.elapsed() < timeoutMs);
    return false;
  }

  testsupport::JackSoundFixture jack_;
  QTemporaryDir receiverHome_;
  std::unique_ptr<QProcess> receiver_;
  TestDisplay::WindowId receiverWindow_ = 0;
  TestDisplay::Rect home_;
};

// The sender shares its page publicly (listening, talk and long-term authorization
// allowed) and a second page privately with a password; the receiver finds the public
// share, joins it once the sender allows it, sees the page move under the layout's
// overlay, hears a cell's camera and talks to it once each is allowed, and leaves; a
// restored share lets the history's entry in without asking; the
// private share's copied code and password connect at once. Neither side's log holds a
// secret, and the receiver's history is stored protected.
TEST_F(DemoPageShareGuestEndToEndTest, AReceiverOnTheLanFindsJoinsAndRejoinsTheSharesOfTheSignedInClient) {
  CORVANE_LAN_NAMESPACES(spaces);
  // The client, the backend and the sims it starts live in the host namespace.
  ASSERT_TRUE(spaces->enterHost());
  ASSERT_NO_FATAL_FAILURE(signInAndPlayAll());
  QThread::msleep(3000);
  shotOf(window_, QStringLiteral("demo_guest_e2e_01_playing"));

  // The public share of the first page.
  ASSERT_NO_FATAL_FAILURE(
      fillShareDialog(kGuestPublicTitle, {"publicSwitch", "listenSwitch", "talkSwitch", "persistentSwitch"}));
  shotOf(window_, QStringLiteral("demo_guest_e2e_02_public_dialog"));
  ASSERT_TRUE(clickShareDialogConfirm());
  QThread::msleep(1500);
  shotOf(window_, QStringLiteral("demo_guest_e2e_03_public_created"));
  // A dialog the creation left (the code of the share) is closed as a user would.
  closeSenderDialog();

  // The private share of the second page, with a password; its code copied.
  ASSERT_TRUE(clickSender(QStringLiteral("pageForward"))) << clientLogTail();
  QThread::msleep(3000);
  ASSERT_NO_FATAL_FAILURE(fillShareDialog(kGuestPrivateTitle, {"passwordSwitch"}));
  ASSERT_TRUE(clickSender(QStringLiteral("passwordField")));
  display_->typeText(window_, kGuestPrivatePassword);
  shotOf(window_, QStringLiteral("demo_guest_e2e_04_private_dialog"));
  ASSERT_TRUE(clickShareDialogConfirm());
  ASSERT_GT(settledWidget(QStringLiteral("inviteQr")).width, 0) << clientLogTail();
  shotOf(window_, QStringLiteral("demo_guest_e2e_05_private_invite"));
  ASSERT_TRUE(clickSender(QStringLiteral("copy")));
  QString invite;
  ASSERT_TRUE(waitUntil([&] { return (invite = clipboard()).startsWith(QLatin1String("torvik-share.1.")); }, 10000))
      << invite.toStdString();
  closeSenderDialog();

  // The receiver's sound card: a JACK server that records its output and plays its
  // microphone (the receiver started after it inherits its settings).
  std::string jackError;
  ASSERT_TRUE(jack_.start(&jackError)) << jackError;

  // The receiver turns discovery on and finds the public share (not the private one).
  ASSERT_NE(startReceiver(*spaces), 0u);
  ASSERT_TRUE(receiverShows(QStringLiteral("discoverySwitch"))) << receiverLogTail();
  shotOf(receiverWindow_, QStringLiteral("demo_guest_e2e_06_receiver_join"));
  ASSERT_TRUE(clickReceiver(QStringLiteral("discoverySwitch")));
  ASSERT_TRUE(receiverShows(QStringLiteral("publicShareJoin"), 40000)) << receiverLogTail();
  QThread::msleep(1000);
  shotOf(receiverWindow_, QStringLiteral("demo_guest_e2e_07_receiver_list"));
  EXPECT_EQ(receiverCount(QStringLiteral("publicShareItem")), 1) << "only the public share is listed";

  // The join waits for the sender, whose management dialog opens on the request.
  ASSERT_TRUE(clickReceiver(QStringLiteral("publicShareJoin")));
  ASSERT_TRUE(receiverShows(QStringLiteral("joinProgressText"))) << receiverLogTail();
  ASSERT_GT(settledWidget(QStringLiteral("approve"), 30000).width, 0) << clientLogTail();
  shotOf(receiverWindow_, QStringLiteral("demo_guest_e2e_08_receiver_waiting"));
  shotOf(window_, QStringLiteral("demo_guest_e2e_09_sender_request"));
  ASSERT_TRUE(clickSender(QStringLiteral("approve")));
  EXPECT_GT(settledWidget(QStringLiteral("connectedReceiver"), 20000).width, 0) << clientLogTail();
  shotOf(window_, QStringLiteral("demo_guest_e2e_10_sender_connected"));
  closeSenderDialog();

  // Connected: the page moves under the overlay of the shared 3 x 3 layout.
  ASSERT_TRUE(receiverShows(QStringLiteral("connectedWorkspace"), 30000)) << receiverLogTail();
  EXPECT_TRUE(receiverShows(QStringLiteral("deviceAudioOverlay"), 60000)) << receiverLogTail();
  EXPECT_TRUE(receiverPictureMoves(QStringLiteral("demo_guest_e2e_11_receiver_video"), 60000)) << receiverLogTail();

  // "申请监听" on the page's first cell, allowed at the sender: the receiver's sound
  // card plays that camera's tone (the cameras take the first cells in the order they
  // connected, so the tone says which camera it is).
  jack_.clearRecording();
  QThread::msleep(2000);
  EXPECT_LT(testsupport::ToneLevel(jack_.recorded()), 0.02) << "nothing is heard before listening";
  ASSERT_TRUE(requestAudio(QStringLiteral("audioListenButton"), QStringLiteral("demo_guest_e2e_11b_listen")))
      << receiverLogTail();
  jack_.clearRecording();
  QThread::msleep(3000);
  const std::vector<float> heard = jack_.recorded();
  EXPECT_GT(testsupport::ToneLevel(heard), 0.02) << receiverLogTail();
  const double heardHz = testsupport::ToneFrequency(heard, testsupport::JackSoundFixture::kRate);
  const auto camera = std::find_if(std::begin(kCameraTones), std::end(kCameraTones),
                                   [&](const CameraTone& tone) { return std::abs(tone.hz - heardHz) < 10; });
  ASSERT_NE(camera, std::end(kCameraTones)) << "the first cell's sound is no camera's tone: " << heardHz << " Hz";

  // "申请对讲", allowed: the receiver's microphone (a 1 kHz tone) reaches that camera,
  // whose log shows the talk packets.
  jack_.feedTone(1000);
  const size_t talkBefore = camsimEntries(camera->device, "\"talk\"");
  ASSERT_TRUE(requestAudio(QStringLiteral("audioTalkButton"), QStringLiteral("demo_guest_e2e_11c_talk")))
      << receiverLogTail();
  EXPECT_TRUE(waitUntil([&] { return camsimEntries(camera->device, "\"talk\"") > talkBefore + 5; }, 20000))
      << camera->device << "\n"
      << camsimLog().right(3000).toStdString();
  jack_.feedTone(0);

  // "断开连接": back to the join workspace; the entry is in the history.
  ASSERT_TRUE(clickReceiver(QStringLiteral("pageShareDisconnect")));
  ASSERT_TRUE(receiverShows(QStringLiteral("pageShareJoinWorkspace"))) << receiverLogTail();
  EXPECT_TRUE(receiverHides(QStringLiteral("connectedWorkspace")));
  shotOf(receiverWindow_, QStringLiteral("demo_guest_e2e_12_receiver_left"));

  // The sender stops and restores the public share; the history's entry joins it at once.
  ASSERT_TRUE(clickSenderUntilShown(QStringLiteral("pageShareManagement"), QStringLiteral("sessionItem")));
  const auto sessions = shownInReadingOrder(QStringLiteral("stop"));
  ASSERT_EQ(sessions.size(), 2u) << "both shares run";
  // The first item is the older share, the public one.
  ASSERT_TRUE(display_->click(sessions.front().x + sessions.front().width / 2,
                              sessions.front().y + sessions.front().height / 2));
  ASSERT_GT(settledWidget(QStringLiteral("restore"), 15000).width, 0) << clientLogTail();
  shotOf(window_, QStringLiteral("demo_guest_e2e_13_sender_stopped"));
  ASSERT_TRUE(clickSender(QStringLiteral("restore")));
  ASSERT_TRUE(waitUntil([&] { return shownInReadingOrder(QStringLiteral("stop")).size() == 2; }, 15000))
      << clientLogTail();
  closeSenderDialog();
  ASSERT_TRUE(clickHistoryTab());
  ASSERT_TRUE(clickReceiver(QStringLiteral("historyJoin"))) << receiverLogTail();
  ASSERT_TRUE(receiverShows(QStringLiteral("connectedWorkspace"), 30000)) << receiverLogTail();
  EXPECT_EQ(shownWidget(QStringLiteral("approve"), 0).width, 0) << "no request reached the sender";
  EXPECT_TRUE(receiverPictureMoves(QStringLiteral("demo_guest_e2e_14_receiver_history_video"), 60000));
  ASSERT_TRUE(clickReceiver(QStringLiteral("pageShareDisconnect")));
  ASSERT_TRUE(receiverShows(QStringLiteral("pageShareJoinWorkspace"))) << receiverLogTail();

  // The private share's code, pasted, and its password: connected without approval.
  ASSERT_TRUE(clickReceiver(QStringLiteral("invitePaste")));
  ASSERT_TRUE(clickReceiver(QStringLiteral("inviteJoin")));
  ASSERT_TRUE(receiverShows(QStringLiteral("sharePasswordField"))) << receiverLogTail();
  ASSERT_TRUE(clickReceiver(QStringLiteral("sharePasswordField")));
  display_->typeText(receiverWindow_, kGuestPrivatePassword);
  shotOf(receiverWindow_, QStringLiteral("demo_guest_e2e_15_receiver_password"));
  ASSERT_TRUE(clickReceiver(QStringLiteral("join")));
  QThread::msleep(1500);
  shotOf(receiverWindow_, QStringLiteral("demo_guest_e2e_15a_receiver_private_joining"));
  const bool privateJoined = receiverShows(QStringLiteral("connectedWorkspace"), 30000);
  shotOf(receiverWindow_, QStringLiteral("demo_guest_e2e_15b_receiver_private_joined"));
  if (!privateJoined) QThread::msleep(3000);  // the logs written
  ASSERT_TRUE(privateJoined) << receiverLogMatching({"加入", "分享码", "invite", "endpoint"})
                             << clientLogMatching({"分页分享加入判定", "分享码", "邀请"});
  EXPECT_EQ(shownWidget(QStringLiteral("approve"), 0).width, 0) << "an invite asks no approval";
  EXPECT_TRUE(receiverPictureMoves(QStringLiteral("demo_guest_e2e_16_receiver_private_video"), 60000));
  ASSERT_TRUE(clickReceiver(QStringLiteral("pageShareDisconnect")));
  ASSERT_TRUE(receiverShows(QStringLiteral("pageShareJoinWorkspace"))) << receiverLogTail();
  ASSERT_TRUE(clickHistoryTab());
  QThread::msleep(800);
  shotOf(receiverWindow_, QStringLiteral("demo_guest_e2e_17_receiver_history"));

  // The sender's window closes as a user closes it; the client and its backend end. Started
  // again on the same home, it signs in (the password typed anew), and its management
  // dialog lists both shares stopped by the exit.
  const std::vector<qint64> firstBackend = backendPids();
  ASSERT_FALSE(firstBackend.empty());
  display_->requestClose(window_);
  ASSERT_TRUE(clientEnds(30000)) << clientLogTail();
  ASSERT_TRUE(waitUntil([&] { return std::none_of(firstBackend.begin(), firstBackend.end(), [this](qint64 pid) {
                                 return alive(pid);
                               }); }, 20000))
      << "the backend ends with the window";
  ASSERT_NO_FATAL_FAILURE(signInAgainAndPlayAll());
  QThread::msleep(3000);
  shotOf(window_, QStringLiteral("demo_guest_e2e_18_sender_started_again"));
  ASSERT_TRUE(clickSenderUntilShown(QStringLiteral("pageShareManagement"), QStringLiteral("sessionItem")));
  std::vector<TestDisplay::Rect> restorable;
  ASSERT_TRUE(waitUntil([&] { return (restorable = shownInReadingOrder(QStringLiteral("restore"))).size() == 2; }, 15000))
      << "both shares stopped by the exit: " << restorable.size() << "\n" << clientLogTail();
  EXPECT_TRUE(shownInReadingOrder(QStringLiteral("stop")).empty());
  shotOf(window_, QStringLiteral("demo_guest_e2e_19_sender_stopped_by_exit"));
  ASSERT_TRUE(display_->click(restorable.front().x + restorable.front().width / 2,
                              restorable.front().y + restorable.front().height / 2));
  ASSERT_TRUE(waitUntil([&] { return shownInReadingOrder(QStringLiteral("stop")).size() == 1; }, 15000))
      << clientLogTail();
  shotOf(window_, QStringLiteral("demo_guest_e2e_20_sender_restored"));
  closeSenderDialog();

  // The restarted sender has a new id: the receiver finds the share in its public list and
  // joins it after the sender allows it.
  // The list may still hold the exited sender's entry beside the new one (its
  // announcement outlives it); discovery turned off and on again, as a user does, lists
  // only the senders that answer.
  ASSERT_TRUE(clickPublicTab());
  ASSERT_TRUE(receiverShows(QStringLiteral("publicShareJoin"), 60000)) << receiverLogTail();
  QThread::msleep(1000);
  shotOf(receiverWindow_, QStringLiteral("demo_guest_e2e_21_receiver_list_again"));
  ASSERT_TRUE(clickReceiver(QStringLiteral("discoverySwitch")));
  ASSERT_TRUE(receiverHides(QStringLiteral("publicShareItem"))) << receiverLogTail();
  ASSERT_TRUE(clickReceiver(QStringLiteral("discoverySwitch")));
  EXPECT_TRUE(waitUntil([&] { return receiverCount(QStringLiteral("publicShareItem")) == 1; }, 60000))
      << receiverCount(QStringLiteral("publicShareItem")) << " listed\n" << receiverLogTail();
  ASSERT_TRUE(receiverShows(QStringLiteral("publicShareJoin"), 30000)) << receiverLogTail();
  QThread::msleep(1000);
  shotOf(receiverWindow_, QStringLiteral("demo_guest_e2e_21b_receiver_list_rescanned"));
  ASSERT_TRUE(clickReceiver(QStringLiteral("publicShareJoin")));
  ASSERT_GT(settledWidget(QStringLiteral("approve"), 30000).width, 0) << clientLogTail();
  shotOf(window_, QStringLiteral("demo_guest_e2e_22_sender_request_again"));
  ASSERT_TRUE(clickSender(QStringLiteral("approve")));
  EXPECT_GT(settledWidget(QStringLiteral("connectedReceiver"), 20000).width, 0) << clientLogTail();
  closeSenderDialog();
  ASSERT_TRUE(receiverShows(QStringLiteral("connectedWorkspace"), 30000)) << receiverLogTail();
  EXPECT_TRUE(receiverPictureMoves(QStringLiteral("demo_guest_e2e_23_receiver_video_again"), 60000))
      << receiverLogTail();
  ASSERT_TRUE(clickReceiver(QStringLiteral("pageShareDisconnect")));
  ASSERT_TRUE(receiverShows(QStringLiteral("pageShareJoinWorkspace"))) << receiverLogTail();

  // The receiver closes; neither log holds the password, the code, a token or an offer.
  display_->requestClose(receiverWindow_);
  ASSERT_TRUE(receiver_->waitForFinished(15000));
  EXPECT_EQ(receiver_->exitCode(), 0);
  std::vector<std::string> receiverLog = receiverLogLines();
  std::vector<std::string> senderLog = clientLogLines();
  ASSERT_FALSE(receiverLog.empty());
  for (const std::vector<std::string>* log : {&receiverLog, &senderLog}) {
    for (const std::string& line : *log) {
      EXPECT_EQ(line.find(kGuestPrivatePassword), std::string::npos) << line;
      EXPECT_EQ(line.find(invite.toStdString()), std::string::npos) << line;
      EXPECT_EQ(line.find("accessToken"), std::string::npos) << line;
      EXPECT_EQ(line.find("persistentToken"), std::string::npos) << line;
      EXPECT_EQ(line.find("a=fingerprint"), std::string::npos) << line;
      EXPECT_EQ(line.find("m=video"), std::string::npos) << line;
    }
  }
  // The history is in the receiver's settings box, protected, and no file there holds
  // the shares' titles or the code in the clear.
  {
    std::string error;
    const auto box =
        core::KvStore::open(QDir(receiverFolder()).filePath("RUVAppSettings.sqlite").toStdString(), &error);
    ASSERT_TRUE(box) << error;
    const std::optional<std::string> history = box->getString("page_share_guest_connection_history");
    ASSERT_TRUE(history) << "no history stored";
    EXPECT_TRUE(core::SecretProtector::isProtected(*history)) << history->substr(0, 40);
  }
  for (QDirIterator files(receiverFolder(), QDir::Files, QDirIterator::Subdirectories); files.hasNext();) {
    QFile file(files.next());
    if (file.fileName().endsWith(QLatin1String(".log")) || !file.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains(kGuestPublicTitle)) << file.fileName().toStdString();
    EXPECT_FALSE(bytes.contains(kGuestPrivateTitle)) << file.fileName().toStdString();
    EXPECT_FALSE(bytes.contains(invite.toUtf8())) << file.fileName().toStdString();
  }
}

}  // namespace
}  // namespace demo_e2e
