// The receiver page's lifecycle and join workspace over a real guest service on a
// scripted environment (page_share_guest_page_world.h): the tables of its texts, the
// discovery control, the progress row, the public list, the Escape key and full
// screen, the password prompt, paste, and what leaving the page does to the share.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>

#include "core/clock.h"
#include "core/overlay_messages.h"
#include "core/scoped_locator.h"
#include "page_share/page_share_invite_code.h"
#include "page_share_guest_page_world.h"
#include "pages/page_share_guest/connected/page_share_guest_connected_workspace.h"
#include "pages/page_share_guest/join/page_share_guest_discovery_control.h"
#include "pages/page_share_guest/join/page_share_guest_invite_row.h"
#include "pages/page_share_guest/join/page_share_guest_join_progress.h"
#include "pages/page_share_guest/join/page_share_guest_join_workspace.h"
#include "pages/page_share_guest/join/page_share_guest_password_prompt.h"
#include "pages/page_share_guest/join/page_share_guest_public_list.h"
#include "pages/page_share_guest/join/page_share_guest_shares_tabs.h"
#include "pages/page_share_guest/page_share_guest_elided_label.h"
#include "pages/page_share_guest/page_share_guest_empty_state.h"
#include "shell/brand/app_theme_controller.h"
#include "widget_grab.h"
#include "widgets/controls/switch_button.h"

namespace pages::guest_page_test {
namespace {

using page_share::PageShareJoinStatus;
using services::PageShareGuestJoinState;

// Text of the first visible overlay message in any top-level window, or an empty string when none
// shows. It looks once and does not wait, so a test that expects a message repeats the call until
// the result is no longer empty.
QString snackText() {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QLabel* label : top->findChildren<QLabel*>(QStringLiteral("overlayText")))
      if (label->isVisible()) return label->text();
  return {};
}
// The same search for the message's title. Call it once snackText() has returned something,
// because before that an empty result only means that no message is up yet.
QString snackTitle() {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QLabel* label : top->findChildren<QLabel*>(QStringLiteral("overlayTitle")))
      if (label->isVisible()) return label->text();
  return {};
}

// Waits for the prompt to appear, in up to 100 turns of 10 ms, because it does not have to exist
// when the request or click returns. The result is null when the time runs out, so callers assert
// on it before use. The window's widget tree owns the prompt and the pointer is good only while
// that prompt is open.
PageShareGuestPasswordPrompt* openPrompt(QWidget& window) {
  PageShareGuestPasswordPrompt* prompt = nullptr;
  for (int i = 0; i < 100 && !prompt; ++i) {
    QTest::qWait(10);
    prompt = window.findChild<PageShareGuestPasswordPrompt*>();
  }
  return prompt;
}

// Makes an invite with the real codec, so the tests feed the page a code that decodes. If encoding
// fails, the expectation records it and an empty string is returned; the calling test then goes on
// with an empty invite.
std::string inviteCode(bool requiresPassword) {
  page_share::PageShareInvitePayload payload;
  payload.senderInstanceId = "sender-instance-id-0123456789";
  payload.sessionId = "session-id-0123456789ab";
  payload.inviteSecret = "secret-0123456789012345678901234567890123456789";
  // Taken from the program's own clock, so the code is dated at the moment of the test and not at
  // a fixed time that grows old.
  payload.issuedAtEpochSeconds = core::Clock::instance().now().toSecsSinceEpoch();
  payload.requiresPassword = requiresPassword;
  auto code = page_share::PageShareInviteCodec::encode(payload);
  EXPECT_TRUE(code.ok()) << code.errorMessage;
  return code.value.value_or("");
}

// Several statuses share one label on purpose: a missing password and a wrong one both read as a
// wrong password, and a bad identity reads as an invalid code.
TEST(PageShareGuestPageTest, EveryJoinStatusHasItsLabel) {
  PageWorld world;
  const std::pair<PageShareJoinStatus, const char*> rows[] = {
      {PageShareJoinStatus::accepted, "已连接"},
      {PageShareJoinStatus::approvalRequired, "等待发送端允许"},
      {PageShareJoinStatus::invalidIdentity, "分享码无效"},
      {PageShareJoinStatus::invalidInvite, "分享码无效"},
      {PageShareJoinStatus::sessionUnavailable, "分享不可用"},
      {PageShareJoinStatus::passwordRequired, "分享密码错误"},
      {PageShareJoinStatus::invalidPassword, "分享密码错误"},
      {PageShareJoinStatus::receiverLimitReached, "分享已被占用"},
      {PageShareJoinStatus::rateLimited, "请求过于频繁"},
      {PageShareJoinStatus::rejected, "发送端已拒绝"},
  };
  // Ties the table to the enum: a status added there without a row here stops the test before the
  // loop.
  ASSERT_EQ(std::size(rows), page_share::PageShareEnumTable<PageShareJoinStatus>::count);
  for (const auto& [status, label] : rows)
    EXPECT_EQ(world.page().joinStatusLabel(status), QString::fromUtf8(label)) << pageShareEnumName(status);
}

TEST(PageShareGuestPageTest, OpensOnTheJoinWorkspaceWithDiscoveryOffAndItsAppBar) {
  PageWorld world;
  EXPECT_TRUE(world.page().appBar()->isVisible());
  EXPECT_EQ(world.page().appBarTitle()->text(), "接收分享");
  EXPECT_EQ(world.page().backButton()->toolTip(), "返回");
  EXPECT_FALSE(world.page().disconnectButton()->isVisible());
  EXPECT_TRUE(world.page().joinWorkspace()->isVisible());
  // Discovery stored off: no browse, the list says so, both tabs count nothing.
  EXPECT_EQ(world.browses, 0);
  // Index 0 is the public list and index 1 the history; the number in brackets is the count of
  // entries, shown even when it is zero.
  auto* tabs = world.page().joinWorkspace()->sharesTabs()->tabBar();
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(tabs->tabText(0), "公开分享列表 (0)");
  EXPECT_EQ(tabs->tabText(1), "连接历史 (0)");
  auto* empty = world.window().findChild<PageShareGuestPublicList*>()->findChild<PageShareGuestEmptyState*>();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text(), "发现已关闭");
  testsupport::grabWidgetPng(&world.window(), QStringLiteral("page_share_guest_join_discovery_off"));
}

// Walks one page through the four pairs of stored switch and running scan. Each row sets both
// values, so its result does not lean on the row before.
TEST(PageShareGuestPageTest, DiscoveryControlFollowsTheServiceAndRefreshWaitsForTheScan) {
  PageWorld world;
  auto* control = world.page().joinWorkspace()->discovery();
  struct Row {
    bool enabled, discovering;
    const char* status;
    bool refreshShown, refreshEnabled;
    const char* listText;  // the empty public list
  };
  // The switch wins over the scan: with false/true the refresh button is hidden and the list still
  // says that discovery is off. With true/true the button is shown but disabled until the scan
  // ends, and true/false enables it again.
  const Row rows[] = {
      {false, false, "默认关闭，开启后可查看同一局域网内的公开分享", false, true, "发现已关闭"},
      {false, true, "默认关闭，开启后可查看同一局域网内的公开分享", false, false, "发现已关闭"},
      {true, true, "正在扫描局域网", true, false, "未发现公开分享"},
      {true, false, "已开启，可刷新公开分享列表", true, true, "扫描不可用"},
  };
  for (const Row& row : rows) {
    world.state().discoveryEnabled.set(row.enabled);
    world.state().discovering.set(row.discovering);
    // Lets the widgets take in both values before the checks, so the first of the two changes is
    // not judged alone.
    PageWorld::settle(10);
    const std::string at = std::to_string(row.enabled) + "/" + std::to_string(row.discovering);
    EXPECT_EQ(control->statusLine()->text(), QString::fromUtf8(row.status)) << at;
    EXPECT_EQ(control->refreshButton()->isVisible(), row.refreshShown) << at;
    EXPECT_EQ(control->refreshButton()->isEnabled(), row.refreshEnabled) << at;
    EXPECT_EQ(control->discoverySwitch()->isChecked(), row.enabled) << at;
    // Looked up again for each row, so no pointer is kept across a state change that may replace
    // the widget.
    auto* empty = world.window().findChild<PageShareGuestPublicList*>()->findChild<PageShareGuestEmptyState*>();
    ASSERT_NE(empty, nullptr) << at;
    EXPECT_EQ(empty->text(), QString::fromUtf8(row.listText)) << at;
    if (row.enabled && row.discovering)
      testsupport::grabWidgetPng(&world.window(), QStringLiteral("page_share_guest_join_scanning"));
  }
}

// Follows a click through the service and back: one browse is tried, it fails, a message appears,
// and the state and the switch both end up off.
TEST(PageShareGuestPageTest, TurningDiscoveryOnThatCannotBrowseSaysSoAndShowsTheSwitchOffAgain) {
  PageWorld world;
  auto* control = world.page().joinWorkspace()->discovery();
  QTest::mouseClick(control->discoverySwitch(), Qt::LeftButton);
  // Ends as soon as a message shows, or after 100 rounds; in the second case the text check below
  // fails instead of the test hanging.
  for (int i = 0; i < 100 && snackText().isEmpty(); ++i) PageWorld::settle(10);
  EXPECT_EQ(world.browses, 1);
  EXPECT_EQ(snackText(), "无法启动局域网发现");
  EXPECT_EQ(snackTitle(), "接收分享");
  EXPECT_FALSE(world.state().discoveryEnabled.value());
  EXPECT_FALSE(control->discoverySwitch()->isChecked());
}

TEST(PageShareGuestPageTest, ProgressRowAndJoinButtonsFollowTheJoinState) {
  PageWorld world;
  world.state().discoveryEnabled.set(true);
  // One free share is needed so that the public list has a join button, whose enabled state is
  // checked for each row.
  world.state().publicShares.set({publicShare("Lobby", 0, true)});
  auto* progress = world.page().joinWorkspace()->progress();
  auto* invite = world.page().joinWorkspace()->inviteRow();
  struct Row {
    PageShareGuestJoinState state;
    std::optional<std::string> error;
    const char* text;  // none: the row is empty
    const char* shot;
  };
  // The reconnecting error code changes the text only while connecting. The same code under
  // waitingApproval leaves the approval text, and under failed the row stays empty.
  const Row rows[] = {
      {PageShareGuestJoinState::idle, std::nullopt, nullptr, nullptr},
      {PageShareGuestJoinState::connecting, std::nullopt, "正在连接", "page_share_guest_progress_connecting"},
      {PageShareGuestJoinState::connecting, "media_reconnecting", "正在自动重连",
       "page_share_guest_progress_reconnecting"},
      {PageShareGuestJoinState::waitingApproval, "media_reconnecting", "等待发送端允许",
       "page_share_guest_progress_waiting"},
      {PageShareGuestJoinState::connected, std::nullopt, nullptr, nullptr},
      {PageShareGuestJoinState::failed, "media_reconnecting", nullptr, nullptr},
  };
  for (const Row& row : rows) {
    world.state().joinState.set(row.state);
    world.state().lastErrorCode.set(row.error);
    PageWorld::settle(10);
    // Used only to name the state in failure messages; the enum value is carried over by its
    // number.
    const std::string at(pageShareEnumName(page_share::PageShareGuestJoinState(int(row.state))));
    // Worked out from the state alone: connected and failed do not count as joining, so both join
    // buttons must be enabled again there.
    const bool joining =
        row.state == PageShareGuestJoinState::connecting || row.state == PageShareGuestJoinState::waitingApproval;
    // The cancel button stands for the whole row: it is visible exactly when the table gives a
    // text. The text itself is not checked for an empty row.
    EXPECT_EQ(progress->cancelButton()->isVisible(), row.text != nullptr) << at;
    if (row.text) {
      EXPECT_EQ(progress->text()->text(), QString::fromUtf8(row.text)) << at;
    }
    EXPECT_EQ(world.page().isJoining(), joining) << at;
    EXPECT_EQ(invite->joinButton()->isEnabled(), !joining) << at;
    auto* listJoin = world.window().findChild<QPushButton*>(QStringLiteral("publicShareJoin"));
    ASSERT_NE(listJoin, nullptr) << at;
    EXPECT_EQ(listJoin->isEnabled(), !joining) << at;
    if (row.shot) testsupport::grabWidgetPng(&world.window(), QString::fromLatin1(row.shot));
  }
}

// Compares a share with everything on against one with everything off, so each mark is seen both
// present and absent.
TEST(PageShareGuestPageTest, PublicListItemsShowPageAvailabilityAndPermissions) {
  PageWorld world;
  // The page number passed here counts from zero while the list shows it from one: 0 appears as
  // page 1, and 2 for the next share as page 3.
  auto free = publicShare("Lobby", 0, true, true);
  free.permissions.requestTalkToDevice = true;
  auto occupied = publicShare("Garage", 2, false);
  // Without a display name the item must have no sender text, which the label count in the loop
  // checks.
  occupied.senderDisplayName.reset();
  occupied.permissions.listenDeviceAudio = false;
  world.state().discoveryEnabled.set(true);
  world.state().publicShares.set({free, occupied});
  PageWorld::settle(10);
  const auto items = world.window().findChildren<PageShareGuestPublicListItem*>();
  // Must hold before the loop, which indexes the items and the rows together and expects the items
  // in the order in which the shares were set.
  ASSERT_EQ(items.size(), 2);
  struct Row {
    const char* info;
    bool joinEnabled, lock, listen, talk, sender;
  };
  const Row rows[] = {{"第 1 页 · 可加入", true, true, true, true, true},
                      {"第 3 页 · 已占用", false, false, false, false, false}};
  for (int i = 0; i < 2; ++i) {
    auto* item = items[i];
    EXPECT_EQ(item->findChild<QLabel*>(QStringLiteral("publicShareInfo"))->text(), QString::fromUtf8(rows[i].info));
    EXPECT_EQ(item->joinButton()->isEnabled(), rows[i].joinEnabled) << i;
    EXPECT_EQ(item->joinButton()->toolTip(), "加入");
    // The marks are tested by whether the label exists, not by its visibility: an item without the
    // permission must not contain the label at all, not even a hidden one.
    EXPECT_EQ(item->findChild<QLabel*>(QStringLiteral("sharePasswordMark")) != nullptr, rows[i].lock) << i;
    EXPECT_EQ(item->findChild<QLabel*>(QStringLiteral("shareListenMark")) != nullptr, rows[i].listen) << i;
    EXPECT_EQ(item->findChild<QLabel*>(QStringLiteral("shareTalkMark")) != nullptr, rows[i].talk) << i;
    // The sender is told by the number of labels. The item with all three marks and a sender has
    // more than five, the other five at most. Adding or removing a label in the item can shift
    // this limit.
    EXPECT_EQ(item->findChildren<QLabel*>().size() > 5, rows[i].sender) << i;
  }
  EXPECT_EQ(world.page().joinWorkspace()->sharesTabs()->tabBar()->tabText(0), "公开分享列表 (2)");
  auto* scroll = world.page().joinWorkspace()->findChild<PageShareGuestPublicList*>()->scrollArea();
  EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  testsupport::grabWidgetPng(&world.window(), QStringLiteral("page_share_guest_join_shares"));
}

// Covers both sources of a join, the list and an invite code, and both ways to give up, the cancel
// button and Escape. Neither may lead to a connect or a message.
TEST(PageShareGuestPageTest, CancelledPromptStartsNoJoinAndSaysNothing) {
  PageWorld world;
  world.state().discoveryEnabled.set(true);
  world.state().publicShares.set({publicShare("Vault", 0, true, true)});
  PageWorld::settle(10);
  // From the public list.
  QTest::mouseClick(world.window().findChild<QPushButton*>(QStringLiteral("publicShareJoin")), Qt::LeftButton);
  auto* prompt = openPrompt(world.window());
  ASSERT_NE(prompt, nullptr);
  QTest::mouseClick(prompt->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
  // The first prompt has to be gone before the second part starts, or openPrompt() could find the
  // old one again.
  PageWorld::settle();
  EXPECT_EQ(world.window().findChild<PageShareGuestPasswordPrompt*>(), nullptr);
  // From an invite code that needs a password, closed by Escape.
  auto* invite = world.page().joinWorkspace()->inviteRow();
  invite->field()->setPlainText(QString::fromStdString(inviteCode(true)));
  QTest::mouseClick(invite->joinButton(), Qt::LeftButton);
  prompt = openPrompt(world.window());
  ASSERT_NE(prompt, nullptr);
  QTest::keyClick(prompt->field(), Qt::Key_Escape);
  PageWorld::settle();
  EXPECT_EQ(world.connects, 0);
  EXPECT_EQ(world.state().joinState.value(), PageShareGuestJoinState::idle);
  EXPECT_TRUE(snackText().isEmpty());
  EXPECT_FALSE(invite->field()->toPlainText().isEmpty()) << "the field keeps its text";
}

// The text has the right prefix but no valid content, with blanks and a line break around it. The
// message must come from decoding alone, which the zero connects confirm.
TEST(PageShareGuestPageTest, InviteThatDoesNotDecodeIsRefusedBeforeAnyTraffic) {
  PageWorld world;
  auto* invite = world.page().joinWorkspace()->inviteRow();
  invite->field()->setPlainText(QStringLiteral("  torvik-share.1.not-a-code \n"));
  QTest::mouseClick(invite->joinButton(), Qt::LeftButton);
  for (int i = 0; i < 100 && snackText().isEmpty(); ++i) PageWorld::settle(10);
  EXPECT_EQ(snackText(), "分享码无效");
  EXPECT_EQ(world.connects, 0);
}

TEST(PageShareGuestPageTest, JoinThatFailsShowsItsStatusAndAFreeInviteAsksNoPassword) {
  PageWorld world;
  auto* invite = world.page().joinWorkspace()->inviteRow();
  // The code is valid but wrapped in blanks and line breaks. Ending with "unavailable" and not
  // with "invalid" shows that they are removed before decoding.
  invite->field()->setPlainText(QString::fromStdString("\n " + inviteCode(false) + " \n"));
  QTest::mouseClick(invite->joinButton(), Qt::LeftButton);
  // Allows up to 300 rounds, three times as many as the other waits, because this code decodes and
  // the join goes on to look for its sender.
  for (int i = 0; i < 300 && snackText().isEmpty(); ++i) PageWorld::settle(10);
  EXPECT_EQ(world.window().findChild<PageShareGuestPasswordPrompt*>(), nullptr);
  // The sender is not found on a browse that cannot run: the join is unavailable.
  EXPECT_EQ(snackText(), "分享不可用");
}

TEST(PageShareGuestPageTest, PasswordPromptValidatesOnlyOnJoinAndEnterAndGivesTheTextAsTyped) {
  PageWorld world;
  // The outer optional tells whether the prompt has answered at all, the inner one is the answer,
  // which may itself be empty. It is shared so that the callback and the test see the same object,
  // whichever ends first.
  auto answer = std::make_shared<std::optional<std::optional<QString>>>();
  world.page().requestPassword().then([answer](std::optional<QString> value) { *answer = std::move(value); });
  auto* prompt = openPrompt(world.window());
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->field()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(prompt->findChild<QWidget*>(QStringLiteral("passwordFieldBox"))->width(),
            PageShareGuestPasswordPrompt::kFieldWidth);
  auto* error = prompt->findChild<QLabel*>(QStringLiteral("sharePasswordError"));
  auto* visibility = prompt->findChild<QToolButton*>(QStringLiteral("sharePasswordVisibility"));
  EXPECT_EQ(visibility->toolTip(), "显示密码");
  QTest::mouseClick(visibility, Qt::LeftButton);
  EXPECT_EQ(prompt->field()->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(visibility->toolTip(), "隐藏密码");

  // Five characters, one below the minimum of six. They are typed as key events so that validation
  // during typing would show up here.
  QTest::keyClicks(prompt->field(), QStringLiteral("12345"));
  EXPECT_FALSE(error->isVisible()) << "not validated while typing";
  QTest::mouseClick(prompt->findChild<QPushButton*>(QStringLiteral("join")), Qt::LeftButton);
  PageWorld::settle(10);
  EXPECT_TRUE(error->isVisible());
  EXPECT_EQ(error->text(), "密码长度需为 6 到 64 个字符");
  testsupport::grabWidgetPng(&world.window(), QStringLiteral("page_share_guest_password_error"));
  // Six blanks meet the length rule, so only a separate check for blank text can refuse them. The
  // answer must still be missing and the prompt open, since the following steps use the same
  // field.
  prompt->field()->setText(QStringLiteral("      "));
  QTest::keyClick(prompt->field(), Qt::Key_Return);
  PageWorld::settle(10);
  EXPECT_FALSE(answer->has_value()) << "six blanks are refused";
  // Needed because typed keys are added to what is there; the six blanks would otherwise take up
  // part of the 64 places.
  prompt->field()->clear();
  // The field itself stops at the limit: 65 keys are sent and 64 characters remain, so a longer
  // password never gets as far as the length check.
  QTest::keyClicks(prompt->field(), QString(65, QLatin1Char('a')));
  EXPECT_EQ(prompt->field()->text().size(), 64);
  // Blanks around a password belong to it: the eight characters must come back untrimmed, unlike
  // an invite code.
  prompt->field()->setText(QStringLiteral(" secret "));
  QTest::keyClick(prompt->field(), Qt::Key_Return);
  for (int i = 0; i < 100 && !answer->has_value(); ++i) PageWorld::settle(10);
  ASSERT_TRUE(answer->has_value());
  // The first star goes through the shared pointer, the second through the outer optional; what is
  // compared is the inner optional, so an empty answer fails too.
  EXPECT_EQ(**answer, QStringLiteral(" secret "));
}

TEST(PageShareGuestPageTest, PasteTrimsTheClipboardAndPutsTheCaretAtTheEnd) {
  PageWorld world;
  auto* invite = world.page().joinWorkspace()->inviteRow();
  EXPECT_EQ(invite->field()->placeholderText(), "torvik-share.1...");
  EXPECT_EQ(invite->pasteButton()->toolTip(), "粘贴");
  // Text that is already there makes it visible that a blank clipboard neither clears nor changes
  // the field, and that a later real paste replaces it instead of adding to it.
  invite->field()->setPlainText(QStringLiteral("kept"));
  QGuiApplication::clipboard()->setText(QStringLiteral(" \n\t "));
  QTest::mouseClick(invite->pasteButton(), Qt::LeftButton);
  EXPECT_EQ(invite->field()->toPlainText(), "kept") << "blank clipboard text changes nothing";
  QGuiApplication::clipboard()->setText(QStringLiteral("  torvik-share.1.abc\n  "));
  QTest::mouseClick(invite->pasteButton(), Qt::LeftButton);
  EXPECT_EQ(invite->field()->toPlainText(), "torvik-share.1.abc");
  // The caret stands after the last of the 18 pasted characters with nothing selected, so further
  // typing adds to the code and does not overwrite it.
  EXPECT_EQ(invite->field()->textCursor().position(), invite->field()->toPlainText().size());
  EXPECT_FALSE(invite->field()->textCursor().hasSelection());
  // At most 2048 characters, two lines high growing to three.
  const int twoLines = invite->field()->height();
  // Set from code and not typed, so the limit must also hold for text that arrives in one piece.
  invite->field()->setPlainText(QString(3000, QLatin1Char('x')));
  EXPECT_EQ(invite->field()->toPlainText().size(), PageShareGuestInviteField::kMaxLength);
  EXPECT_GT(invite->field()->height(), twoLines);
  const int threeLines = invite->field()->height();
  // A full field with other content keeps the same height: growth has stopped and longer text has
  // to scroll.
  invite->field()->setPlainText(QString(2048, QLatin1Char('y')));
  EXPECT_EQ(invite->field()->height(), threeLines);
}

// The return value of handleHardwareKey() tells whether the page used the key. Steps from no
// connection to connected to full screen, and only the last may consume Escape, so that elsewhere
// the key stays free for others.
TEST(PageShareGuestPageTest, EscapeIsConsumedOnlyWhileTheVideoFillsThePage) {
  PageWorld world;
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  EXPECT_FALSE(world.page().handleHardwareKey(escape)) << "no connection";
  world.state().activeConnection.set(joinedShare("Office"));
  PageWorld::settle(10);
  // The connected workspace exists only while there is a connection, so it is checked before it is
  // used below.
  ASSERT_NE(world.page().connectedWorkspace(), nullptr);
  EXPECT_EQ(world.page().appBarTitle()->text(), "Office");
  EXPECT_TRUE(world.page().disconnectButton()->isVisible());
  EXPECT_FALSE(world.page().handleHardwareKey(escape)) << "connected, not full screen";
  // The media is set to connected before full screen is asked for; an active connection alone is
  // not taken here as having a video to enlarge.
  world.media->state.set(services::PageShareGuestMediaState::connected);
  world.page().connectedWorkspace()->setVideoFullScreen(true);
  PageWorld::settle(10);
  ASSERT_TRUE(world.page().isVideoFullScreen());
  EXPECT_FALSE(world.page().appBar()->isVisible());
  QKeyEvent other(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  EXPECT_FALSE(world.page().handleHardwareKey(other));
  // A release of Escape is refused even in full screen, so one key stroke is not handled twice.
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  EXPECT_FALSE(world.page().handleHardwareKey(release));
  // Escape through the application, as the keyboard sends it.
  QTest::keyClick(world.page().connectedWorkspace(), Qt::Key_Escape);
  PageWorld::settle(10);
  // Page and workspace each report full screen, and both must have left it; otherwise the app bar
  // and the video would disagree.
  EXPECT_FALSE(world.page().isVideoFullScreen());
  EXPECT_FALSE(world.page().connectedWorkspace()->isVideoFullScreen());
  EXPECT_TRUE(world.page().appBar()->isVisible());
}

// The connection ends without anyone leaving full screen first. The page has to drop that mode
// itself, or the join workspace would come up with the app bar still hidden.
TEST(PageShareGuestPageTest, ConnectionEndingInFullScreenReturnsToTheJoinWorkspaceWithItsAppBar) {
  PageWorld world;
  world.state().activeConnection.set(joinedShare("Office"));
  world.media->state.set(services::PageShareGuestMediaState::connected);
  PageWorld::settle(10);
  world.page().connectedWorkspace()->setVideoFullScreen(true);
  PageWorld::settle(10);
  ASSERT_FALSE(world.page().appBar()->isVisible());
  world.state().activeConnection.set(std::nullopt);
  PageWorld::settle();
  EXPECT_FALSE(world.page().isVideoFullScreen());
  EXPECT_TRUE(world.page().appBar()->isVisible());
  EXPECT_EQ(world.page().appBarTitle()->text(), "接收分享");
  EXPECT_FALSE(world.page().disconnectButton()->isVisible());
  // The workspace is gone after the connection ends, so a pointer to it from before must not be
  // used any more.
  EXPECT_EQ(world.page().connectedWorkspace(), nullptr);
  EXPECT_TRUE(world.page().joinWorkspace()->isVisible());
}

TEST(PageShareGuestPageTest, LeavingThePageLeavesTheShareAndPausesDiscovery) {
  PageWorld world;
  world.state().discoveryEnabled.set(true);
  world.state().discovering.set(true);
  world.state().activeConnection.set(joinedShare("Office"));
  world.state().joinState.set(PageShareGuestJoinState::connected);
  PageWorld::settle(10);
  world.leavePage();
  // Leaving the share is not finished when leavePage() returns, so the connection is polled until
  // it is empty.
  for (int i = 0; i < 100 && world.state().activeConnection.value(); ++i) PageWorld::settle(10);
  EXPECT_FALSE(world.state().activeConnection.value().has_value());
  // The running scan stops while the stored choice stays on: discovering is the momentary
  // activity, discoveryEnabled the user's setting.
  EXPECT_FALSE(world.state().discovering.value());
  EXPECT_TRUE(world.state().discoveryEnabled.value()) << "the stored switch stays on";
}

TEST(PageShareGuestPageTest, BackLeavesTheRouteOnTheMainWindowAndAsksTheStandaloneWindowToClose) {
  {
    // Kept in its own block so that this world is destroyed before the standalone one is built;
    // both use the one root navigator.
    PageWorld world;
    QTest::mouseClick(world.page().backButton(), Qt::LeftButton);
    PageWorld::settle();
    EXPECT_EQ(core::Navigator::root()->currentRoute(), "/login");
  }
  // Declared before the world because the callback holds a reference to it and must not outlive
  // it.
  int exits = 0;
  // Passing an exit callback is what makes this page standalone; the first world has none.
  PageWorld standalone([&exits] { ++exits; });
  EXPECT_TRUE(standalone.page().isStandalone());
  QTest::mouseClick(standalone.page().backButton(), Qt::LeftButton);
  // Checked without settling: the callback runs during the click itself, and exactly once. The
  // route must stay as it was, because closing is left to the owner of the window.
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(core::Navigator::root()->currentRoute(), QString::fromLatin1(PageShareGuestPage::kRoute));
}

TEST(PageShareGuestPageTest, EmptyStateShowsOnlyItsTextBelow72High) {
  PageShareGuestEmptyState empty(QPixmap(40, 40), QStringLiteral("暂无连接历史"));
  // 71 and 72 pin the limit from both sides: at 71 the state is compact, at 72 it is not.
  const std::pair<int, bool> rows[] = {{40, true}, {71, true}, {72, false}, {200, false}};
  // Shown before the resizing, because Qt holds back resize events for a hidden widget until it is
  // shown.
  empty.show();
  for (const auto& [height, compact] : rows) {
    empty.resize(300, height);
    QCoreApplication::processEvents();
    EXPECT_EQ(empty.isCompact(), compact) << height;
  }
}

TEST(PageShareGuestPageTest, OneLineTextsAreCutWithAnEllipsisAndShowTheWholeTextAsTooltip) {
  const QString whole = QStringLiteral("适用于非公开分享或发送端直接提供的分享码");
  PageShareGuestElidedLabel label(whole);
  label.show();
  label.resize(60, 20);
  QCoreApplication::processEvents();
  // text() gives what is displayed, so at 60 pixels it is the shortened string ending in the
  // single ellipsis character, not in three dots.
  EXPECT_TRUE(label.text().endsWith(QChar(0x2026))) << label.text().toStdString();
  EXPECT_EQ(label.toolTip(), whole);
  label.resize(2000, 20);
  QCoreApplication::processEvents();
  // Widening brings back every character, so the label has to keep the whole text apart from the
  // shortened one. The tooltip appears only while something is cut off.
  EXPECT_EQ(label.text(), whole);
  EXPECT_TRUE(label.toolTip().isEmpty());
}

// The join workspace as users see it in both themes: wide with discovery on, two shares
// and a join connecting; narrow with discovery off; the prompt with its error.
TEST(PageShareGuestPageTest, ScreenshotsLightAndDark) {
  // Declared first and so destroyed last, after the worlds in the loop, which keeps the theme
  // controller registered for as long as they live.
  testsupport::ScopedGlobalLocator locator;
  core::Locator::global().put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
  // The theme is set before each world is built, so its widgets start out in that mode.
  for (const auto mode : {shell::AppThemeMode::light, shell::AppThemeMode::dark}) {
    const QString name = mode == shell::AppThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light");
    SCOPED_TRACE(name.toStdString());
    (void)core::Locator::global().find<shell::AppThemeController>().setThemeMode(mode);
    {
      // Lives in its own block, so the wide window is gone before the narrow one is created.
      PageWorld wide;
      auto occupied = publicShare("Garage", 1, false);
      occupied.permissions.requestTalkToDevice = true;
      wide.state().discoveryEnabled.set(true);
      wide.state().publicShares.set({publicShare("Lobby", 0, true, true), occupied});
      wide.state().joinState.set(PageShareGuestJoinState::connecting);
      PageWorld::settle();
      EXPECT_FALSE(testsupport::grabWidgetPng(&wide.window(), "page_share_guest_join_wide_" + name).isEmpty());
      // Returns to idle after the first picture, so the prompt opens on a page that is not
      // joining.
      wide.state().joinState.set(PageShareGuestJoinState::idle);
      wide.page().requestPassword().then([](std::optional<QString>) {});
      auto* prompt = openPrompt(wide.window());
      ASSERT_NE(prompt, nullptr);
      // Three characters are fewer than the required six, so submit() leaves the prompt open with
      // its error for the picture.
      QTest::keyClicks(prompt->field(), QStringLiteral("abc"));
      prompt->submit();
      PageWorld::settle();
      EXPECT_FALSE(testsupport::grabWidgetPng(&wide.window(), "page_share_guest_prompt_error_" + name).isEmpty());
      // Closes the prompt before its world is destroyed; the request above ignores whatever answer
      // it gets.
      prompt->reject();
      PageWorld::settle();
    }
    // The empty first argument means no exit callback, so this is the page in the main window,
    // here 700 by 600. Discovery is left untouched and so is off.
    PageWorld narrow({}, {700, 600});
    PageWorld::settle();
    EXPECT_FALSE(testsupport::grabWidgetPng(&narrow.window(), "page_share_guest_join_narrow_" + name).isEmpty());
  }
}

}  // namespace
}  // namespace pages::guest_page_test
