// The receiver page's connection history grid and usage guide over a real guest service
// on a scripted environment (a temporary settings box, a browse that knows two senders,
// sockets that record where they were asked to connect and fail) and a scripted page:
// the grid's geometry and moves, the entries' texts and stars, the join order, the
// removal, the time format and the guide's two arrangements; light and dark screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <memory>

#include "chinese_texts.h"
#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "core/secret_protector.h"
#include "dialog_world.h"
#include "page_share/page_share_invite_code.h"
#include "page_share/page_share_lan_crypto.h"
#include "page_share_guest_known_browse.h"
#include "page_share_guest_unavailable_media.h"
#include "pages/page_share_guest/history/page_share_guest_history_grid_layout.h"
#include "pages/page_share_guest/history/page_share_guest_history_item.h"
#include "pages/page_share_guest/history/page_share_guest_history_texts.h"
#include "pages/page_share_guest/history/page_share_guest_history_view.h"
#include "pages/page_share_guest/history/page_share_guest_usage_guide.h"
#include "pages/page_share_guest/page_share_guest_page_context.h"
#include "services/page_share_guest/page_share_guest_connection_history.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "shell/brand/app_theme_mode.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "widgets/message_dialog/message_dialog.h"

namespace pages {
namespace {

using namespace std::chrono_literals;
using page_share::PageShareJoinStatus;
using page_share::PageShareLanEndpoint;
using page_share::PageSharePublicSummary;
using services::PageShareGuestHistoryEntry;

// A sender on the scripted LAN: a real key, so that its announcement reads.
PageShareLanEndpoint senderAt(int port) {
  // Creates a fresh key on each call, so two calls give two different senders, and an id can't be
  // written into a test as a constant.
  auto handshake = page_share::PageShareLanClientHandshake::create();
  EXPECT_TRUE(handshake.ok());
  const std::string key = handshake.value->clientPublicKey();
  // The sender id is derived from the key, so id and key agree wherever both are read. The port is
  // what later tells the tests which route a join took.
  return {*page_share::fingerprintPublicKey(key).value, key, "127.0.0.1", port};
}

// The page's operations, scripted: password answers in order, messages recorded.
class ScriptedPage final : public PageShareGuestPageContext {
 public:
  // Keeps a reference only, so the service has to outlive the page; TearDown() releases them in
  // that order.
  explicit ScriptedPage(services::PageShareGuestService& service) : service_(service) {}
  // Counts the prompt before looking for an answer, so an unexpected prompt shows up in the count
  // too. With nothing scripted it answers nullopt, just like a cancelled prompt.
  QCoro::Task<std::optional<QString>> requestPassword() override {
    ++prompts;
    std::optional<QString> answer;
    if (!passwords.empty()) {
      answer = passwords.front();
      passwords.pop_front();
    }
    co_return answer;
  }
  // Returns a text built from the status itself, so a test can see which status was reported
  // without depending on the translated wording.
  QString joinStatusLabel(PageShareJoinStatus status) const override {
    return QStringLiteral("label:") + QString::fromStdString(page_share::pageShareEnumText(status));
  }
  void showMessage(const QString& text) override { messages << text; }
  bool isJoining() const override { return service_.isJoiningState(); }
  bool isShown() const override { return shown; }
  // Ignores the icon and sets no object name. The label carries the text, which is enough to
  // compare what the grid handed over.
  QWidget* buildEmptyState(const QIcon&, const QString& text, QWidget* parent) override {
    return new QLabel(text, parent);
  }

  // The two kinds of emptiness differ: an empty deque means nothing was scripted, while a nullopt
  // inside it is a scripted cancel. Answers are consumed from the front.
  std::deque<std::optional<QString>> passwords;
  int prompts = 0;
  QStringList messages;
  // Set to false by a test to play a page that has gone away while a join is still running.
  bool shown = true;

 private:
  services::PageShareGuestService& service_;
};

// Fixture that owns the whole world of one test: the fake clock, the encrypted settings box, the
// service and the page. SetUp() builds them from the bottom up and TearDown() takes them apart
// from the top down, because the service's environment reads this fixture's members through
// captured `this`.
class HistoryTest : public widgets::dialog_test::DialogWorld {
 protected:
  void SetUp() override {
    DialogWorld::SetUp();
    window->resize(900, 640);
    ASSERT_TRUE(dir_.isValid());
    box_ = core::KvStore::open(dir_.filePath("settings.sqlite").toStdString());
    protector_ = core::SecretProtector::open(dir_.filePath("secret.key").toStdString());
    ASSERT_TRUE(box_ && protector_);
    services::PageShareGuestEnvironment environment;
    // Reads the member at the time of the call rather than copying a pointer now, so the box has
    // to stay open for as long as the service lives.
    environment.settingsBox = [this] { return box_.get(); };
    environment.preferences = []() -> const core::KvStore* { return nullptr; };
    environment.protector = [this] { return protector_; };
    environment.userProvider = []() -> model::IUserProvider* { return nullptr; };
    environment.hostName = [] { return QStringLiteral("test-receiver"); };
    // Reports both senders with their own ports, 41001 and 41002. A join that finds its sender
    // through the browse therefore dials one of these two, which sets it apart from a join through
    // a listed endpoint.
    environment.startBrowse = [this](page_share::mdns::MdnsBrowser::Handlers, std::string*) {
      ++browses;
      std::vector<page_share::mdns::MdnsService> known{services::guest_test::announcementOf(senderA),
                                                       services::guest_test::announcementOf(senderB)};
      return std::unique_ptr<services::PageShareGuestBrowse>(
          std::make_unique<services::guest_test::KnownBrowse>(known));
    };
    // Succeeds with an empty list, so a query adds no share of its own; the join test puts its
    // listed share into the state by hand.
    environment.queryList = [](PageShareLanEndpoint) -> QCoro::Task<services::PageShareGuestPublicListAnswer> {
      co_return services::PageShareGuestPublicListAnswer::success({});
    };
    // Takes the endpoint by value because a coroutine may outlive the caller's argument. After the
    // wait it touches only locals, not the fixture.
    environment.connectSocket =
        [this](PageShareLanEndpoint endpoint) -> QCoro::Task<services::PageShareGuestSignalSocket::Result> {
      // Recorded before the optional wait, so a test can take a new entry here as the sign that a
      // join has reached its socket and is still running.
      connects.push_back(endpoint.port);
      if (connectHeld) {
        // A copy, which waits for the same completion. The test can then put a new completer into
        // `connectHeld` without pulling this one away from a suspended connect.
        const page_share::PageShareCompleter<bool> held = *connectHeld;
        co_await held.wait();
      }
      // No connect ever succeeds here. Each join that gets this far ends in a failure status,
      // which is why the tests judge joins by port and message and need no working media.
      co_return services::PageShareGuestSignalSocket::Result::failure(
          page_share::PageShareError::state("connection refused"));
    };
    environment.media = std::make_shared<services::PageShareGuestUnavailableMediaPort>();
    service = std::make_unique<services::PageShareGuestService>(std::move(environment));
    page = std::make_unique<ScriptedPage>(*service);
  }
  void TearDown() override {
    // Closes dialogs one by one and lets the event loop turn after each, so that whatever waited
    // for the dialog's answer can finish while the view, page and service still exist.
    while (auto* dialog = shownDialog()) {
      dialog->reject();
      settle();
    }
    // The view was given references to both the page and the service, so it goes first. Both
    // widget pointers are QPointers: if a test has deleted the widget already, this deletes null
    // and does nothing.
    delete view.data();
    delete guide.data();
    page.reset();
    // Must happen here and not in the destructor. The box and the protector are declared after the
    // service, so C++ would destroy them before it, and the environment's lambdas would read dead
    // members.
    service.reset();
    DialogWorld::TearDown();
  }

  // Stores `entries` as the receiver's history and lets the service read it.
  void remember(const std::vector<PageShareGuestHistoryEntry>& entries) {
    // Writes the history in the same protected JSON form the service reads, so the entries pass
    // through real decoding and sorting instead of being put into the state directly.
    ASSERT_TRUE(box_->set(services::kPageShareGuestConnectionHistoryKey,
                          *protector_->protect(services::pageShareGuestHistoryToJson(entries))));
    bool done = false;
    // Loading is asynchronous. The flag lives in this frame, so the loop below has to see it set
    // before the helper returns.
    service->initialize().then([&] { done = true; });
    ASSERT_TRUE(run([&] { return done; }));
  }
  // The grid on the window's page, `width` wide.
  void showGrid(int width = 806) {
    // The parent is the window's page widget, so coordinates are relative to that. At the default
    // width of 806 the entries get 800, as 6 are kept for the scroll bar.
    view = new PageShareGuestHistoryView(*service, *page, window->findChild<QWidget*>(QStringLiteral("page")));
    view->setGeometry(20, 90, width, 480);
    view->show();
    settle();
  }
  // Turns the event loop and the clock in small steps until `done`.
  template <typename Done>
  bool run(Done done) {
    // At most 2000 steps of 10 ms, which is 20 seconds of fake time. The condition is tested
    // before the clock moves, so one that already holds costs no time. Tests also pass a condition
    // that is never true, to let the full 20 seconds go by and show that nothing else happens.
    for (int i = 0; i < 2000; ++i) {
      QApplication::processEvents();
      if (done()) return true;
      clock.advance(10ms);
    }
    return false;
  }
  PageShareGuestHistoryItem* item(size_t index) const {
    // An index past the end gives null instead of undefined behaviour, so a test can assert on the
    // missing entry.
    const auto items = view->items();
    return index < items.size() ? items[index] : nullptr;
  }
  static QString textOf(QWidget* within, const char* name) {
    auto* label = within->findChild<QLabel*>(QString::fromLatin1(name));
    // The marker keeps a missing label apart from a label with empty text; a comparison then fails
    // with a readable value.
    return label ? label->text() : QStringLiteral("<none>");
  }
  static QToolButton* buttonOf(QWidget* within, const char* name) {
    return within->findChild<QToolButton*>(QString::fromLatin1(name));
  }
  std::vector<PageShareGuestHistoryEntry> stored() const {
    // Reads the box again through a separate history object, so the result is what was really
    // saved and not what the service holds in memory. It needs the same protector to decode it.
    services::PageShareGuestConnectionHistory reading(*box_, protector_);
    reading.load();
    return reading.entries();
  }

  core::FakeClock clock;
  // Declared after the clock it installs, so it is destroyed before it, and both come before the
  // service, which is destroyed earlier still.
  core::ScopedClock scopedClock{clock};
  PageShareLanEndpoint senderA = senderAt(41001);
  PageShareLanEndpoint senderB = senderAt(41002);
  std::unique_ptr<services::PageShareGuestService> service;
  std::unique_ptr<ScriptedPage> page;
  // Guards against widgets that go away during a test: the pointer turns null by itself, whoever
  // deletes the widget.
  QPointer<PageShareGuestHistoryView> view;
  QPointer<PageShareGuestUsageGuide> guide;
  int browses = 0;
  std::vector<int> connects;
  // Without a value a connect fails at once. With a value it stays pending until the test calls
  // complete(), which keeps a join running for as long as the test needs.
  std::optional<page_share::PageShareCompleter<bool>> connectHeld;

 private:
  // The first of the three storage members, so it is destroyed last of them: the box has closed
  // its file by the time the directory is removed.
  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> box_;
  std::shared_ptr<const core::SecretProtector> protector_;
};

int64_t localMs(int month, int day, int hour, int minute) {
  // QDateTime built from a date and a time means local time. 5 March, 9:07 therefore reads "03-05
  // 09:07" in whatever time zone the test runs.
  return QDateTime(QDate(2026, month, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

PageShareGuestHistoryEntry shareOf(const PageShareLanEndpoint& sender, int n, int64_t at) {
  // `n` makes both session id and title distinct: 2 gives "session-2-0123456789abcdef" and "Share
  // 2". Token and invite code are not set here, so the entry starts with neither.
  PageShareGuestHistoryEntry e;
  e.senderInstanceId = sender.senderInstanceId;
  e.sessionId = "session-" + std::to_string(n) + "-0123456789abcdef";
  e.title = "Share " + std::to_string(n);
  e.senderDisplayName = "Front desk";
  e.lastConnectedAtMs = at;
  return e;
}

// `e` as a share that is private or not, asks for a password or not, and holds a
// persistent access token or not.
PageShareGuestHistoryEntry withAccess(PageShareGuestHistoryEntry e, bool isPrivate, bool password, bool token) {
  e.isPrivate = isPrivate;
  e.requiresPassword = password;
  // Left untouched when false, so a token the entry already had would stay.
  if (token) e.persistentAccessToken = "persistent_token_0123456789";
  return e;
}

// --- grid ---------------------------------------------------------------------------

TEST(HistoryGridLayoutTest, WidthsRowsAndPlacesFollowTheOfferedWidth) {
  struct Case {
    int offered;
    int count;
    int content;
    int column;
    int height;
  };
  // The expected values follow one calculation. Content is the offered width less 6, and a column
  // is half of what remains after a gap of 10, never below 0. For 808 that is 802, then (802 - 10)
  // / 2 = 396. Five entries need three rows: 3 * 98 + 2 * 10 = 314.
  const std::vector<Case> cases{
      {806, 3, 800, 395, 206},  // two rows: 98 + 10 + 98
      {806, 1, 800, 395, 98},   {806, 2, 800, 395, 98}, {806, 4, 800, 395, 206}, {806, 5, 800, 395, 314},
      {7, 1, 1, 0, 98},         // just above 6
      {6, 1, 6, 0, 98},         // 6 and below: the width as offered
      {16, 1, 10, 0, 98},       // content 10: no column
      {17, 1, 11, 0, 98},       {808, 2, 802, 396, 98},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.offered) + " wide, " + std::to_string(c.count) + " entries");
    const auto grid = PageShareGuestHistoryGridLayout::of(c.offered, c.count);
    EXPECT_EQ(grid.contentWidth, c.content);
    EXPECT_EQ(grid.columnWidth, c.column);
    EXPECT_EQ(grid.height, c.height);
  }
  const auto grid = PageShareGuestHistoryGridLayout::of(806, 3);
  // Entries fill a row from left to right before the next one starts. The second begins at 395 +
  // 10 = 405, and the third at 98 + 10 = 108 down.
  EXPECT_EQ(grid.entryRect(0), QRect(0, 0, 395, 98));
  EXPECT_EQ(grid.entryRect(1), QRect(405, 0, 395, 98));
  EXPECT_EQ(grid.entryRect(2), QRect(0, 108, 395, 98));
}

TEST_F(HistoryTest, ThreeEntriesMakeTwoRowsWithAnAlwaysVisibleScrollBar) {
  remember({shareOf(senderA, 1, localMs(3, 5, 9, 9)), shareOf(senderA, 2, localMs(3, 5, 9, 8)),
            shareOf(senderB, 3, localMs(3, 5, 9, 7))});
  showGrid(806);
  ASSERT_EQ(view->items().size(), 3u);
  EXPECT_EQ(textOf(item(0), "historyTitle"), "Share 1");
  EXPECT_EQ(item(0)->geometry(), QRect(0, 0, 395, 98));
  EXPECT_EQ(item(1)->geometry(), QRect(405, 0, 395, 98));
  EXPECT_EQ(item(2)->geometry(), QRect(0, 108, 395, 98));
  QWidget* canvas = view->scrollArea()->widget();
  EXPECT_EQ(canvas->size(), QSize(800, 206 + kHistoryGridMargin));
  // Everything fits, and the bar is shown all the same, in the 6 kept free at the right.
  EXPECT_TRUE(view->scrollArea()->verticalScrollBar()->isVisible());
  // The view is 806 wide and the bar takes 6 of it, so the bar lies beside the entries and covers
  // none of them.
  EXPECT_EQ(view->scrollArea()->viewport()->width(), 800);
  // A narrower tab places at once, without moving.
  view->resize(406, 480);
  settle();
  // 406 leaves 400 for the content, so a column is (400 - 10) / 2 = 195 and the second starts at
  // 195 + 10 = 205.
  EXPECT_EQ(item(1)->geometry(), QRect(205, 0, 195, 98));
}

TEST_F(HistoryTest, AnEmptyHistoryShowsThePagesEmptyState) {
  showGrid(806);
  // Looks the label up anew on every use, because it disappears and returns with the history; a
  // pointer kept from the first check would not survive that.
  const auto empty = [&] { return view->findChild<QLabel*>(QStringLiteral("historyEmpty")); };
  ASSERT_NE(empty(), nullptr);
  EXPECT_EQ(empty()->text(), "暂无连接历史");
  EXPECT_FALSE(view->scrollArea()->isVisible());
  // Sets the observed state directly without touching the box. The grid follows the state, so this
  // is enough to make it switch.
  service->state().connectionHistory.set({shareOf(senderA, 1, localMs(3, 5, 9, 7))});
  settle();
  EXPECT_EQ(empty(), nullptr);
  EXPECT_TRUE(view->scrollArea()->isVisible());
  service->state().connectionHistory.set({});
  settle();
  EXPECT_NE(empty(), nullptr);
  EXPECT_TRUE(view->items().empty());
}

TEST_F(HistoryTest, AStarredEntryMovesToTheFrontOver420msAndLightsUpOver240ms) {
  remember({shareOf(senderA, 1, localMs(3, 5, 9, 9)), shareOf(senderB, 2, localMs(3, 5, 9, 8))});
  showGrid(806);
  // Held across the reordering on purpose: the grid has to move this same widget to the front. If
  // it rebuilt its items, there would be no old place to move from.
  PageShareGuestHistoryItem* second = item(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->highlight(), 0.0);
  clickOn(buttonOf(second, "historyStar"));
  // The service stores the choice and sorts the automatic entry first.
  ASSERT_TRUE(run([&] { return item(0) == second; }));
  EXPECT_TRUE(stored().front().autoConnect);
  EXPECT_EQ(stored().front().title, "Share 2");
  const QPoint start = second->pos();
  EXPECT_GT(start.x(), 300) << "it starts from its old place";
  // Half of the 240 ms gives 1 - (1 - 0.5)^3 = 0.875. The tolerance allows for the small clock
  // steps taken while waiting for the new order.
  clock.advance(120ms);
  settle();
  EXPECT_NEAR(second->highlight(), 0.875, 0.05) << "cubic ease out at half of 240 ms";
  clock.advance(90ms);  // 210 of 420 ms: cubic in and out is half way
  settle();
  // The target is x = 0, so half way is half of the start; from 405 that is 202, give or take 8.
  EXPECT_NEAR(second->pos().x(), start.x() / 2, 8);
  // 120 + 90 + 220 = 430 ms, past both the 240 ms of the highlight and the 420 ms of the move, so
  // the end values can be compared exactly.
  clock.advance(220ms);
  settle();
  EXPECT_EQ(second->highlight(), 1.0);
  EXPECT_EQ(second->pos(), QPoint(0, 0));
  EXPECT_EQ(item(1)->pos(), QPoint(405, 0));
  EXPECT_EQ(textOf(second, "historyStatus"), "自动连接");
  EXPECT_TRUE(buttonOf(second, "historyStar")->property("filled").toBool());
  // Again: the service clears it, and the look goes back.
  clickOn(buttonOf(second, "historyStar"));
  // An automatic entry sorts first, so a front entry that isn't automatic means that none is. The
  // wait also moves the clock through the fading of the highlight.
  ASSERT_TRUE(run([&] { return !stored().front().autoConnect && second->highlight() == 0.0; }));
}

// --- entries --------------------------------------------------------------------------

TEST_F(HistoryTest, EntryTextsAndStarsFollowTheirTables) {
  struct Case {
    const char* label;
    bool isPrivate;
    bool password;
    bool token;
    bool autoConnect;
    bool suppressed;
    bool named;
    QString status;
    QString tooltip;
    bool starEnabled;
    const char* glyph;
  };
  const QString time = QStringLiteral("03-05 09:07");
  // The rows pin down which rule wins. Suppression disables the star for any usable entry, but
  // changes the status only of an automatic one; a public entry keeps its time. A private or
  // password share without a token asks for long-term authentication. The lock follows `isPrivate`
  // alone, so a password share still shows the cast glyph.
  const std::vector<Case> cases{
      {"public", false, false, false, false, false, true, time, "设为自动连接", true, "cast"},
      {"public, automatic", false, false, false, true, false, true, "自动连接", "取消自动连接", true, "cast"},
      {"automatic while suppressed", false, false, false, true, true, true, "自动连接已暂停",
       "账号自动登录开启，分享自动连接暂不启用", false, "cast"},
      {"public while suppressed", false, false, false, false, true, true, time,
       "账号自动登录开启，分享自动连接暂不启用", false, "cast"},
      {"private without token", true, false, false, false, false, true, "需发送端长期认证",
       "需发送端开启长期认证并重新连接", false, "lock"},
      {"password without token", false, true, false, false, false, true, "需发送端长期认证",
       "需发送端开启长期认证并重新连接", false, "cast"},
      {"private with token", true, true, true, false, false, true, time, "设为自动连接", true, "lock"},
      {"without sender name", false, false, false, false, false, false, time, "设为自动连接", true, "cast"},
  };
  showGrid(806);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PageShareGuestHistoryEntry e = withAccess(shareOf(senderA, 1, localMs(3, 5, 9, 7)), c.isPrivate, c.password, c.token);
    e.autoConnect = c.autoConnect;
    if (!c.named) e.senderDisplayName.reset();
    // Set before the entry, so the item is built with its suppression already known.
    service->state().autoConnectSuppressedByAutoLogin.set(c.suppressed);
    service->state().connectionHistory.set({e});
    settle();
    ASSERT_NE(item(0), nullptr);
    EXPECT_EQ(textOf(item(0), "historyStatus"), c.status);
    EXPECT_EQ(textOf(item(0), "historySender"), c.named ? "Front desk" : "--");
    QToolButton* star = buttonOf(item(0), "historyStar");
    EXPECT_EQ(star->toolTip(), c.tooltip);
    EXPECT_EQ(star->isEnabled(), c.starEnabled);
    EXPECT_EQ(star->property("filled").toBool(), c.autoConnect);
    EXPECT_EQ(item(0)->findChild<QLabel*>("historyIcon")->property("glyph").toString(), c.glyph);
    // Exactly 0 or 1, although the loop never advances the clock: a newly shown entry has its
    // final look at once and doesn't fade in.
    EXPECT_EQ(item(0)->highlight(), c.autoConnect ? 1.0 : 0.0);
    EXPECT_EQ(buttonOf(item(0), "historyJoin")->toolTip(), "加入");
    EXPECT_EQ(buttonOf(item(0), "historyRemove")->toolTip(), "删除记录");
    EXPECT_TRUE(buttonOf(item(0), "historyRemove")->isEnabled());
    // The cases share one sender and one session id. Emptying the grid between them keeps an
    // item's look from carrying over into the next case.
    service->state().connectionHistory.set({});
  }
}

TEST(HistoryTimeTest, MonthDayHourAndMinuteInLocalTimeWithoutTheYear) {
  // Seconds are cut off and not rounded, so 23:59:59 on 31 December stays "12-31 23:59" and
  // doesn't roll over into the new year. Single digits are padded with zeros.
  const std::vector<std::pair<QDateTime, QString>> cases{
      {QDateTime(QDate(2026, 3, 5), QTime(9, 7)), "03-05 09:07"},
      {QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)), "12-31 23:59"},
      {QDateTime(QDate(2027, 1, 1), QTime(0, 0)), "01-01 00:00"},
      {QDateTime(QDate(2026, 11, 20), QTime(13, 45)), "11-20 13:45"},
  };
  for (const auto& [at, text] : cases) {
    EXPECT_EQ(formatHistoryTime(at), text);
    // The same instant handed over in UTC still reads in local time.
    EXPECT_EQ(formatHistoryTime(at.toUTC()), text);
  }
}

// --- joins ----------------------------------------------------------------------------

TEST_F(HistoryTest, JoinsUseTheTokenThenTheInviteThenThePublicList) {
  // Names senderB while the history entry belongs to senderA. A connect to 41002 can therefore
  // only come from the invite.
  auto invite = [&](bool password) {
    page_share::PageShareInvitePayload payload;
    payload.senderInstanceId = senderB.senderInstanceId;
    payload.sessionId = "session-invite-0123456789";
    payload.inviteSecret = std::string(43, 's');
    // Taken from the installed fake clock, in seconds, so the code counts as just issued for a
    // service that runs on the same clock.
    payload.issuedAtEpochSeconds = core::Clock::instance().nowMsSinceEpoch() / 1000;
    payload.requiresPassword = password;
    return *page_share::PageShareInviteCodec::encode(payload).value;
  };
  PageSharePublicSummary listed;
  listed.senderInstanceId = senderA.senderInstanceId;
  // The id that shareOf() builds for n = 9, so the listed share and the history entry are the same
  // share of the same sender.
  listed.sessionId = "session-9-0123456789abcdef";
  listed.title = "Listed";
  listed.requiresPassword = true;
  listed.receiverAvailable = true;
  listed.endpoint = senderA;
  listed.endpoint.port = 41009;  // where the list saw it

  const QString failed = QStringLiteral("label:PageShareJoinStatus.sessionUnavailable");
  struct Case {
    const char* label;
    bool isPrivate;
    bool password;
    bool token;
    // Two levels: nullopt stores no invite code at all, while true or false stores one that does
    // or doesn't ask for a password.
    std::optional<bool> inviteWithPassword;  // a stored invite code, asking for a password or not
    bool listedToo;
    // Nullopt plays a cancelled prompt, or stands for no answer where none should be asked for;
    // `prompts` tells the two apart.
    std::optional<QString> typed;
    int prompts;
    std::vector<int> connects;
    QStringList messages;
  };
  const QString lanDiscovery = QStringLiteral("请开启局域网发现后重新认证");
  // The port shows the route: 41001 is the history's sender, 41002 the invite's, 41009 the listed
  // endpoint. The second row has token, invite and list together and dials 41001, so the token
  // wins; the third lacks the token and dials 41002, so the invite comes before the list. A
  // cancelled prompt opens no socket and shows no message.
  const std::vector<Case> cases{
      {"public: its history", false, false, false, std::nullopt, false, std::nullopt, 0, {41001}, {failed}},
      {"private with token: its history", true, true, true, true, true, std::nullopt, 0, {41001}, {failed}},
      {"private with a password invite", true, true, false, true, true, QStringLiteral(" pass word "), 1, {41002},
       {failed}},
      {"private invite, prompt cancelled", true, true, false, true, true, std::nullopt, 1, {}, {}},
      {"private invite without password", true, false, false, false, false, std::nullopt, 0, {41002}, {failed}},
      {"password share in the public list", false, true, false, std::nullopt, true, QStringLiteral("secret1"), 1,
       {41009}, {failed}},
      {"public list, prompt cancelled", false, true, false, std::nullopt, true, std::nullopt, 1, {}, {}},
      {"private, neither invite nor list", true, false, false, std::nullopt, false, std::nullopt, 0, {},
       {lanDiscovery}},
  };
  // Initializes the service with nothing stored; after that each case replaces the state by hand.
  remember({});
  showGrid(806);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PageShareGuestHistoryEntry e = withAccess(shareOf(senderA, 9, localMs(3, 5, 9, 7)), c.isPrivate, c.password, c.token);
    if (c.inviteWithPassword) e.inviteCode = invite(*c.inviteWithPassword);
    service->state().publicShares.set(c.listedToo ? std::vector{listed} : std::vector<PageSharePublicSummary>{});
    service->state().connectionHistory.set({e});
    settle();
    // Cleared after the state has settled and right before the click, so that only this join is
    // counted.
    connects.clear();
    page->messages.clear();
    page->prompts = 0;
    // One answer per case. A second prompt would be answered with nullopt and still raise the
    // count, so the comparison below would catch it.
    page->passwords = {c.typed};
    clickOn(buttonOf(item(0), "historyJoin"));
    const bool ends = !c.messages.isEmpty();
    // For the cancelled cases the wait must run out: silence is proved by the full 20 seconds
    // passing without a message.
    ASSERT_EQ(run([&] { return !page->messages.isEmpty(); }), ends);
    EXPECT_EQ(page->prompts, c.prompts);
    EXPECT_EQ(connects, c.connects);
    // Joined into one string, so a failure prints both lists in full.
    EXPECT_EQ(page->messages.join('|').toStdString(), c.messages.join('|').toStdString());
  }
}

TEST_F(HistoryTest, EveryJoinButtonWaitsWhileAJoinRunsAndAClosedPageShowsNothing) {
  remember({shareOf(senderA, 1, localMs(3, 5, 9, 9)), shareOf(senderA, 2, localMs(3, 5, 9, 8))});
  showGrid(806);
  // Makes the next connect hang, which keeps the join running while the buttons are checked.
  connectHeld.emplace();
  clickOn(buttonOf(item(0), "historyJoin"));
  ASSERT_TRUE(run([&] { return !connects.empty(); }));
  for (size_t i = 0; i < 2; ++i) {
    // The running join belongs to the first entry, yet the second one's button is blocked as well,
    // because joins exclude each other across the whole grid. Removing and starring stay possible.
    EXPECT_FALSE(buttonOf(item(i), "historyJoin")->isEnabled());
    EXPECT_TRUE(buttonOf(item(i), "historyRemove")->isEnabled());
    EXPECT_TRUE(buttonOf(item(i), "historyStar")->isEnabled());
  }
  page->shown = false;  // the page went while the join ran
  // Only ends the wait; the connect then returns its failure, so there is a result the page could
  // have shown.
  connectHeld->complete(true);
  ASSERT_TRUE(run([&] { return !service->isJoiningState(); }));
  // Gives a late message 20 seconds to appear before its absence is checked.
  run([] { return false; });
  EXPECT_TRUE(page->messages.isEmpty());
  for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(buttonOf(item(i), "historyJoin")->isEnabled());
  // A grid that goes while its join runs leaves the result alone too.
  page->shown = true;
  // A new completer is needed, since the first is already complete and would no longer hold the
  // connect back.
  connectHeld.emplace();
  clickOn(buttonOf(item(1), "historyJoin"));
  // The ports were not cleared since the first join, so the second one makes two.
  ASSERT_TRUE(run([&] { return connects.size() == 2; }));
  // Destroys the grid while the join it started is still suspended. When the join resumes, it must
  // not touch the grid or report through it.
  delete view.data();
  connectHeld->complete(true);
  ASSERT_TRUE(run([&] { return !service->isJoiningState(); }));
  run([] { return false; });
  EXPECT_TRUE(page->messages.isEmpty());
}

// --- removal --------------------------------------------------------------------------

TEST_F(HistoryTest, RemovalAsksFirstAndOnlyDeleteRemoves) {
  remember({shareOf(senderA, 1, localMs(3, 5, 9, 9)), shareOf(senderB, 2, localMs(3, 5, 9, 8))});
  showGrid(806);
  // Opens the question for the first entry and waits until it is on screen. Every refused removal
  // has to leave that entry in place, or the next call would ask about another one.
  const auto ask = [&] {
    clickOn(buttonOf(item(0), "historyRemove"));
    return run([&] { return shownDialog() != nullptr; });
  };
  ASSERT_TRUE(ask());
  const QStringList texts = [&] {
    QStringList all;
    // Title and body are separate labels, so the texts are gathered and searched without depending
    // on their order.
    for (auto* label : shownDialog()->findChildren<QLabel*>()) all << label->text();
    return all;
  }();
  EXPECT_TRUE(texts.contains("删除连接记录"));
  EXPECT_TRUE(texts.contains("确定删除此连接记录吗？\nShare 1\n\n删除后不会断开当前连接，但保存的分享码和长期认证将一并移除。"))
      << texts.join('|').toStdString();
  // "取消", a click outside and Escape keep the entry.
  clickButton("alertAction0");
  ASSERT_TRUE(run([&] { return shownDialog() == nullptr; }));
  ASSERT_TRUE(ask());
  clickAt(outsideTheCard());
  ASSERT_TRUE(run([&] { return shownDialog() == nullptr; }));
  ASSERT_TRUE(ask());
  QTest::keyClick(shownDialog(), Qt::Key_Escape);
  ASSERT_TRUE(run([&] { return shownDialog() == nullptr; }));
  // Time for a removal that was wrongly started to reach the box and the grid before both are
  // counted.
  run([] { return false; });
  EXPECT_EQ(stored().size(), 2u);
  EXPECT_EQ(view->items().size(), 2u);
  // "删除" removes it from the box and the grid; the other moves up to its place.
  ASSERT_TRUE(ask());
  clickButton("alertAction1");
  ASSERT_TRUE(run([&] { return view->items().size() == 1; }));
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored().front().title, "Share 2");
  EXPECT_EQ(textOf(item(0), "historyTitle"), "Share 2");
  // The move is animated, so the position is waited for instead of being read at once.
  EXPECT_TRUE(run([&] { return item(0)->pos() == QPoint(0, 0); })) << "it moves up to the first place";
  // Neither asking nor removing may dial a sender.
  EXPECT_TRUE(connects.empty());
}

// --- usage guide ----------------------------------------------------------------------

TEST_F(HistoryTest, TheGuideStandsSideBySideFrom680InsideThePanel) {
  guide = new PageShareGuestUsageGuide(window->findChild<QWidget*>(QStringLiteral("page")));
  guide->show();
  const auto blocksAt = [&](int width) {
    // Gives the panel the height it asks for at this width. QWidget returns -1 when it has no such
    // height, and 200 then stands in.
    guide->resize(width, guide->heightForWidth(width) > 0 ? guide->heightForWidth(width) : 200);
    settle();
    return guide->findChild<QWidget*>(QStringLiteral("guideBlocks"));
  };
  QWidget* blocks = blocksAt(900);
  ASSERT_NE(blocks, nullptr);
  // What the panel's own edges take from the width, measured instead of assumed. The cases name
  // the width inside the panel, and adding this gives the panel width that produces it.
  const int inset = 900 - blocks->width();
  QWidget* about = guide->findChild<QWidget*>(QStringLiteral("guideAbout"));
  QWidget* steps = guide->findChild<QWidget*>(QStringLiteral("guideSteps"));
  struct Case {
    int inside;
    bool sideBySide;
  };
  // 680 and 679 are the two sides of the switch; 1000 and 400 lie well away from it.
  for (const Case c : {Case{680, true}, Case{679, false}, Case{1000, true}, Case{400, false}}) {
    SCOPED_TRACE(c.inside);
    blocks = blocksAt(c.inside + inset);
    ASSERT_EQ(blocks->width(), c.inside);
    if (c.sideBySide) {
      // Four tenths of what the gap of 24 leaves, rounded down. For 680 that is 656 * 4 / 10 =
      // 262, so the steps start at 286 and take the remaining 394, and no pixel is lost.
      const int first = (c.inside - 24) * 4 / 10;
      EXPECT_EQ(about->geometry().left(), 0);
      EXPECT_EQ(about->width(), first);
      EXPECT_EQ(steps->geometry().left(), first + 24);
      EXPECT_EQ(steps->width(), c.inside - 24 - first);
      EXPECT_EQ(steps->geometry().top(), 0);
    } else {
      EXPECT_EQ(about->width(), c.inside);
      EXPECT_EQ(steps->width(), c.inside);
      // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach its edge,
      // followed by the gap of 10.
      EXPECT_EQ(steps->geometry().top(), about->geometry().bottom() + 1 + 10);
    }
    EXPECT_GE(blocks->height(), steps->geometry().bottom() + 1) << "the panel holds both blocks";
  }
}

// --- language and screenshots -----------------------------------------------------------

TEST_F(HistoryTest, AnEnglishScreenShowsNoChinese) {
  // The locale is shared by the whole process, so it is put back at the end. The checks in between
  // are EXPECTs, which don't leave the test early, so a failure still reaches that line.
  const auto previous = shell::AppTranslationService::currentLocale();
  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"en", "", ""});
  PageShareGuestHistoryEntry automatic = shareOf(senderA, 1, localMs(3, 5, 9, 9));
  automatic.autoConnect = true;
  // Private, without token or sender name, so together with the automatic entry it brings two
  // different status texts onto the screen.
  PageShareGuestHistoryEntry closed = shareOf(senderB, 2, localMs(3, 5, 9, 8));
  closed.isPrivate = true;
  closed.senderDisplayName.reset();
  showGrid(806);
  service->state().connectionHistory.set({automatic, closed});
  guide = new PageShareGuestUsageGuide(window->findChild<QWidget*>(QStringLiteral("page")));
  guide->show();
  settle();
  QStringList left = testsupport::chineseTexts(view);
  left << testsupport::chineseTexts(guide);
  EXPECT_TRUE(left.isEmpty()) << left.join('\n').toStdString();
  // Two checks belong together: the status must be the translation of the key, and that
  // translation must differ from the Chinese key itself.
  EXPECT_EQ(textOf(item(1), "historyStatus"), shell::trKey("需发送端长期认证"));
  EXPECT_NE(textOf(item(1), "historyStatus"), "需发送端长期认证");
  // Placed over the lower part of the grid view so that one picture shows both; two entries fill a
  // single row of 98 and leave that part free.
  guide->setGeometry(20, 300, 806, guide->heightForWidth(806));
  shoot(QStringLiteral("page_share_guest_history_english"));
  shell::AppTranslationService::setCurrentLocale(previous);
}

TEST_F(HistoryTest, Screenshots) {
  PageShareGuestHistoryEntry automatic = shareOf(senderA, 1, localMs(12, 20, 21, 5));
  automatic.title = "Lobby cameras";
  automatic.persistentAccessToken = "persistent_token_0123456789";
  automatic.requiresPassword = true;
  automatic.autoConnect = true;
  PageShareGuestHistoryEntry plain = shareOf(senderA, 2, localMs(12, 19, 8, 30));
  plain.title = "Warehouse";
  PageShareGuestHistoryEntry closed = shareOf(senderB, 3, localMs(12, 18, 17, 42));
  closed.title = "Back office (private)";
  closed.isPrivate = true;
  closed.senderDisplayName.reset();
  PageShareGuestHistoryEntry older = shareOf(senderB, 4, localMs(3, 5, 9, 7));
  older.title = "Parking";
  // Listed in the order they are shown, the automatic entry first and then the latest connection.
  // That makes the private share item 2, the one whose removal question is photographed below.
  remember({automatic, plain, closed, older});
  for (const auto mode : {shell::AppThemeMode::light, shell::AppThemeMode::dark}) {
    useTheme(mode);
    showGrid(806);
    shoot(QStringLiteral("page_share_guest_history"));
    service->state().autoConnectSuppressedByAutoLogin.set(true);
    shoot(QStringLiteral("page_share_guest_history_suppressed"));
    // Set back, so that the removal picture and the next theme start from the normal look.
    service->state().autoConnectSuppressedByAutoLogin.set(false);
    clickOn(buttonOf(item(2), "historyRemove"));
    ASSERT_TRUE(run([&] { return shownDialog() != nullptr; }));
    clock.advance(500ms);
    shoot(QStringLiteral("page_share_guest_history_remove"));
    shownDialog()->reject();
    ASSERT_TRUE(run([&] { return shownDialog() == nullptr; }));
    // showGrid() overwrites the pointer without deleting the old view, so the grid has to go here.
    // It would otherwise stay under the guide and under the next theme's grid.
    delete view.data();
    // One width for each arrangement: 520 is below the switch at 680 whatever the edges take, and
    // 860 is meant for the blocks side by side.
    for (const int width : {860, 520}) {
      guide = new PageShareGuestUsageGuide(window->findChild<QWidget*>(QStringLiteral("page")));
      guide->setGeometry(20, 90, width, guide->heightForWidth(width));
      guide->show();
      shoot(width > 700 ? QStringLiteral("page_share_guest_guide_wide") : QStringLiteral("page_share_guest_guide_narrow"));
      // Removed before the next one is created, since both would be children of the same page
      // widget and lie on top of each other.
      delete guide.data();
    }
  }
}

}  // namespace
}  // namespace pages
