// The share management dialog over a real share service (real leases on a fake native
// player, a fake clock): rows and buttons by state, the request sections and their
// answers, the spotlight (order, one dialog, older notices, the pulse, its stop and the
// scroll), edit, restore, locate and clear; with the light and dark screenshots.
#include "widgets/page_share_dialogs/page_share_management_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "await_task.h"
#include "core/overlay_messages.h"
#include "dialog_world.h"
#include "page_share_session_fixture.h"
#include "widgets/page_share_dialogs/page_share_management_coordinator.h"
#include "widgets/page_share_dialogs/page_share_spotlight_pulse.h"

namespace widgets::dialog_test {
namespace {

using namespace std::chrono_literals;
using page_share::PageShareSession;
using page_share::PageShareSessionStatus;
using page_share_test::receiver;
using page_share_test::shareOptions;

// Answers true to both kinds of target change without touching any audio, so an approval in these
// tests can't fail on the publisher's side.
struct NoPublisher final : page_share::PageShareAudioPublisher {
  QCoro::Task<bool> setTalkTarget(std::string, std::optional<page_share::PageShareDeviceTarget>) override {
    co_return true;
  }
  QCoro::Task<bool> setListeningTarget(std::string, std::optional<page_share::PageShareDeviceTarget>) override {
    co_return true;
  }
};

// Builds one device target, the same way for the bridge and for the requests. The title comes from
// the device: cell(1, "CAMB") is titled "Cam CAMB", which is the text a request row is expected to
// show.
page_share::PageShareDeviceTarget cell(int64_t index, std::string device) {
  page_share::PageShareDeviceTarget target;
  target.cellIndex = index;
  target.deviceId = device;
  target.title = "Cam " + device;
  return target;
}

// Fixture that joins the dialog window to a share service. A test seeds shares, calls open(), then
// finds widgets by object name and compares them with the service's own state. Time moves only
// through shares.clock, and settle() lets the dialog catch up after each step, so a check placed
// before settle() may still see the old rows.
class ManagementDialogTest : public DialogWorld {
 protected:
  void SetUp() override {
    DialogWorld::SetUp();
    window->resize(1100, 800);
    page_share::PageShareDeviceAudioBridge bridge;
    // Every share source resolves to the same two devices. audioShare() asks for targets built
    // with the same index and device pairs, so a change here has to be made there too.
    bridge.resolveTargets = [](const page_share::PageShareSource&) {
      return page_share::PageShareResult<std::vector<page_share::PageShareDeviceTarget>>::success(
          {cell(0, "CAMA"), cell(1, "CAMB")});
    };
    bridge.listening = [](std::string, page_share::PageShareDeviceTarget, bool) -> QCoro::Task<bool> { co_return true; };
    bridge.talk = [](std::string, page_share::PageShareDeviceTarget, bool) -> QCoro::Task<bool> { co_return true; };
    shares.service->registerDeviceAudioBridge(bridge);
    shares.service->setAudioPublisher(&publisher);
    settle();
  }
  void TearDown() override {
    core::Snack::hide();
    // The dialog is looked up again on each round because one may lie under another. The loop ends
    // only when none is shown, so every dialog used here has to close on reject().
    while (shownDialog()) {
      shownDialog()->reject();
      settle();
    }
    DialogWorld::TearDown();
  }

  // Shows the dialog and returns the task that completes when it closes. The caller keeps the
  // task, closes the dialog and only then awaits it; awaiting it while the dialog is up would wait
  // for a close that nobody makes.
  QCoro::Task<void> open(std::optional<page_share::PageSharePendingApprovalNotice> notice = std::nullopt) {
    // Stands for the page's locate function: it records the id and answers with locateAnswer as it
    // is at the time of the click, so a test can change the answer while the dialog is open.
    auto showing = coordinator.show(pageButton, [this](PageShareSession s) -> QCoro::Task<bool> {
      located.push_back(s.sessionId);
      co_return locateAnswer;
    }, std::move(notice));
    settle();
    return showing;
  }
  // Hidden dialogs are skipped, so one that has closed but is still a child of the window doesn't
  // count. Null therefore means that no management dialog is on screen.
  MessageDialog* management() const {
    for (auto* dialog : window->findChildren<MessageDialog*>(QStringLiteral("pageShareManagementDialog"))) {
      if (dialog->isVisible()) return dialog;
    }
    return nullptr;
  }
  // The dialog opened over the management dialog.
  MessageDialog* over() const {
    // The last visible match wins, so with two dialogs over the management dialog the later one in
    // child order is returned.
    MessageDialog* top = nullptr;
    for (auto* dialog : window->findChildren<MessageDialog*>()) {
      if (dialog->isVisible() && dialog->objectName() != QLatin1String("pageShareManagementDialog")) top = dialog;
    }
    return top;
  }
  // The share items in the order shown.
  std::vector<QWidget*> items() const {
    // Empty when the dialog is closed, which differs from a dialog without shares only by
    // management() being null.
    std::vector<QWidget*> found;
    if (!management()) return found;
    for (QWidget* w : management()->findChildren<QWidget*>(QStringLiteral("sessionItem"))) found.push_back(w);
    // findChildren() follows the object tree, not the layout, so the items are sorted by their y.
    // That works because y is relative to the parent and the items share one.
    std::sort(found.begin(), found.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return found;
  }
  // Null when the share has no item; textOf() accepts that, but a direct findChild() on the result
  // doesn't.
  QWidget* item(const std::string& id) const {
    for (QWidget* w : items()) {
      if (w->property("sessionId").toString().toStdString() == id) return w;
    }
    return nullptr;
  }
  // The buttons of a share's header, by name, in order.
  std::vector<std::string> buttons(const std::string& id) const {
    // Pairs of x and name, so that sorting gives the order from left to right. A button at x 40
    // named "stop" and one at x 10 named "edit" come out as edit, stop. A disabled button keeps
    // its place and gets "(disabled)" after its name.
    std::vector<std::pair<int, std::string>> found;
    if (QWidget* w = item(id)) {
      for (auto* b : w->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (b->parentWidget() == w && !b->objectName().startsWith(QLatin1String("approve")))
          found.emplace_back(b->x(), b->objectName().toStdString() + (b->isEnabled() ? "" : "(disabled)"));
      }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& [x, name] : found) names.push_back(name);
    return names;
  }
  // A missing item, a missing label and an empty label all give an empty string, so comparing with
  // QString() proves that no text is shown, not that the label is absent.
  QString textOf(QWidget* in, const char* name) const {
    auto* label = in ? in->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
    return label ? label->text() : QString();
  }
  // The assertion leaves only this helper, not the test that called it, so after a missing item
  // the test goes on and its later checks fail as well.
  void clickIn(const std::string& id, const char* name) {
    QWidget* w = item(id);
    ASSERT_NE(w, nullptr);
    clickOn(w->findChild<QWidget*>(QString::fromLatin1(name)));
  }
  // Runs what is due now on the fake clock and the event loop (the service's queued turns).
  void drain() {
    // One turn may queue the next, so a single pass isn't enough for an operation with several
    // steps. Advancing by 0 ms runs what is already due and leaves the time where it is, so a
    // running pulse doesn't move on.
    for (int i = 0; i < 5; ++i) {
      shares.clock.advance(0ms);
      settle();
    }
  }
  // Writes the status straight into the session list, without the service's own transitions, to
  // reach states that are hard to catch in passing. An unknown id changes nothing.
  void setStatus(const std::string& id, PageShareSessionStatus status) {
    shares.service->sessions().update([&](std::vector<PageShareSession>& all) {
      for (auto& s : all) {
        if (s.sessionId == id) s.status = status;
      }
    });
    settle();
  }
  // Leaves a public share with receiver 1 waiting. The request names the session and carries no
  // invite code, so the service asks for approval instead of connecting.
  std::string waitingShare() {
    const std::string id = shares.active(shareOptions("Hall", true), 4, 7).sessionId;
    page_share::PageShareJoinRequest request;
    request.receiver = receiver(1);
    request.sessionId = id;
    EXPECT_EQ(shares.join(request).status, page_share::PageShareJoinStatus::approvalRequired);
    return id;
  }
  // Leaves a private share with receiver 2 connected and two audio requests open: listen-1 for
  // CAMA and talk-1 for CAMB. The invite code gets the receiver in without approval, and both
  // permissions are set before the share starts.
  std::string audioShare() {
    auto options = shareOptions("Sound", false);
    options.permissions.listenDeviceAudio = true;
    options.permissions.requestTalkToDevice = true;
    const std::string id = shares.active(options, 4, 6).sessionId;
    page_share::PageShareJoinRequest request;
    request.receiver = receiver(2);
    request.inviteCode = *shares.service->getInviteCode(id);
    EXPECT_EQ(shares.join(request).status, page_share::PageShareJoinStatus::accepted);
    using Kind = page_share::PageShareAudioControlKind;
    // value_or() folds two levels of optional into one, so a task without a result and a request
    // that the service turned down both fail the check.
    EXPECT_TRUE(testsupport::awaitTask(shares.service->requestAudioControl(Kind::listening, receiver(2).receiverId,
                                                                           "listen-1", id, cell(0, "CAMA").targetId()))
                    .value_or(std::nullopt));
    EXPECT_TRUE(testsupport::awaitTask(shares.service->requestAudioControl(Kind::talk, receiver(2).receiverId, "talk-1",
                                                                           id, cell(1, "CAMB").targetId()))
                    .value_or(std::nullopt));
    return id;
  }

  page_share_test::SessionWorld shares;
  NoPublisher publisher;
  // Takes the service from shares, so shares has to be declared above it. Members are destroyed in
  // reverse order, so the coordinator goes before the service it points to.
  PageShareManagementDialogCoordinator coordinator{shares.service.get()};
  std::vector<std::string> located;
  bool locateAnswer = true;
};

// The dialog opens before any share exists, so the same dialog has to go from its empty text to
// six rows by following the service.
TEST_F(ManagementDialogTest, RowsShowTheirStateAndTheButtonsTheStateAllows) {
  auto pending = open();
  EXPECT_EQ(textOf(management(), "noShares"), QStringLiteral("暂无分享"));
  const std::string active = shares.active(shareOptions("Front"), 4, 0).sessionId;
  const std::string restorable = shares.active(shareOptions("Back", true), 4, 1).sessionId;
  (void)testsupport::awaitTaskVoid(shares.service->stopShare(restorable));
  const std::string preparing = shares.active(shareOptions("Side"), 1, 0).sessionId;
  setStatus(preparing, PageShareSessionStatus::preparing);
  const std::string stopping = shares.active(shareOptions("Yard"), 1, 1).sessionId;
  setStatus(stopping, PageShareSessionStatus::stopping);
  const std::string failed = shares.active(shareOptions("Gate"), 1, 2).sessionId;
  setStatus(failed, PageShareSessionStatus::failed);
  // A stopped share whose restore data is gone.
  shares.service->sessions().update([&](std::vector<PageShareSession>& all) {
    // A copy of the first share under an id that the service never stopped itself, so it has
    // nothing to restore and offers only "clear". It keeps the page and privacy of "Front", hence
    // page 1 and private in its subtitle.
    PageShareSession gone = all.front();
    gone.sessionId = "gone-000000000000000";
    gone.title = "Gone";
    gone.status = PageShareSessionStatus::stopped;
    all.push_back(gone);
  });
  settle();
  ASSERT_EQ(items().size(), 6u);
  struct Row {
    std::string id;
    std::vector<std::string> buttons;
    QString subtitle;
  };
  // The page in the subtitle counts from 1 while active() takes it from 0: "Gate", made with page
  // 2, reads as page 3.
  const Row rows[] = {
      {active, {"edit", "locate", "inviteCode", "stop"}, QStringLiteral("主窗口 · 第 1 页 · 分享中 · 私有")},
      {restorable, {"edit", "restore", "clear"}, QStringLiteral("主窗口 · 第 2 页 · 已停止 · 公开")},
      {preparing, {"stop"}, QStringLiteral("主窗口 · 第 1 页 · 准备中 · 私有")},
      {stopping, {"stop(disabled)"}, QStringLiteral("主窗口 · 第 2 页 · 停止中 · 私有")},
      {failed, {"clear"}, QStringLiteral("主窗口 · 第 3 页 · 创建失败 · 私有")},
      {"gone-000000000000000", {"clear"}, QStringLiteral("主窗口 · 第 1 页 · 已停止 · 私有")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(buttons(row.id), row.buttons);
    EXPECT_EQ(textOf(item(row.id), "subtitle"), row.subtitle);
  }
  EXPECT_EQ(items().front()->property("sessionId").toString().toStdString(), active) << "the service's order";
  // A preparing share can be stopped.
  clickIn(preparing, "stop");
  // Stopping takes several queued turns; after settle() alone the share could still be on its way.
  drain();
  settle();
  EXPECT_EQ(shares.session(preparing).status, PageShareSessionStatus::stopped);
  management()->reject();
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(pending)));
}

// Two shares with different kinds of request are open together, so a heading that counted across
// shares would show up at once.
TEST_F(ManagementDialogTest, RequestSectionsCountTheirShareAndTheButtonsAnswerThem) {
  const std::string hall = waitingShare();
  const std::string sound = audioShare();
  auto pending = open();
  EXPECT_EQ(textOf(item(hall), "pendingHeading"), QStringLiteral("待审批 (1)"));
  EXPECT_EQ(textOf(item(hall), "audioHeading"), QString()) << "the other share's requests are not counted here";
  EXPECT_EQ(textOf(item(sound), "audioHeading"), QStringLiteral("设备音频审批 (2)"));
  EXPECT_EQ(textOf(item(sound), "pendingHeading"), QString());
  EXPECT_EQ(textOf(item(sound), "connectedReceiver"), QStringLiteral("已接入 · Viewer 2"));
  QWidget* talkRow = item(sound)->findChild<QWidget*>(QStringLiteral("audio:talk-1"));
  ASSERT_NE(talkRow, nullptr);
  EXPECT_EQ(textOf(talkRow, "requestText"), QStringLiteral("Viewer 2 · 申请对讲 · Cam CAMB"));
  EXPECT_EQ(talkRow->findChild<QWidget*>(QStringLiteral("approve"))->toolTip(), QStringLiteral("允许对讲"));
  QWidget* listenRow = item(sound)->findChild<QWidget*>(QStringLiteral("audio:listen-1"));
  EXPECT_EQ(listenRow->findChild<QWidget*>(QStringLiteral("approve"))->toolTip(), QStringLiteral("允许监听"));

  // Approving the waiting receiver connects it; rejecting a request removes it.
  clickOn(item(hall)->findChild<QWidget*>(QString::fromStdString("pending:" + receiver(1).receiverId))
              ->findChild<QWidget*>(QStringLiteral("approve")));
  settle();
  EXPECT_EQ(shares.service->connectedReceiverFor(hall)->receiverId, receiver(1).receiverId);
  EXPECT_EQ(textOf(item(hall), "connectedReceiver"), QStringLiteral("已接入 · Viewer 1"));
  // The row is looked up again instead of using listenRow, which was found before the approval
  // changed the list.
  clickOn(item(sound)->findChild<QWidget*>(QStringLiteral("audio:listen-1"))->findChild<QWidget*>(QStringLiteral("reject")));
  settle();
  // Of the two requests only talk-1 is left, and the heading has to follow from 2 to 1.
  EXPECT_EQ(shares.service->pendingAudioRequestsFor(sound).size(), 1u);
  EXPECT_EQ(textOf(item(sound), "audioHeading"), QStringLiteral("设备音频审批 (1)"));
  clickIn(hall, "disconnect");
  settle();
  EXPECT_FALSE(shares.service->connectedReceiverFor(hall));
  management()->reject();
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(pending)));
}

// Follows one dialog through four show() calls, since the coordinator keeps a single dialog and a
// single spotlight for all of them.
TEST_F(ManagementDialogTest, TheSpotlightLeadsTheListPulsesStopsAndScrollsInOneDialog) {
  std::vector<std::string> ids;
  // Six shares come before Hall, so in the service's order it would be last. Its place at the top
  // can only come from the spotlight.
  for (int page = 0; page < 6; ++page) ids.push_back(shares.active(shareOptions("Share " + std::to_string(page)), 4, page).sessionId);
  const std::string hall = waitingShare();
  ASSERT_FALSE(shares.notices.empty());
  const page_share::PageSharePendingApprovalNotice notice = shares.notices.back();
  auto first = open(notice);
  ASSERT_NE(management(), nullptr);
  EXPECT_EQ(items().front()->property("sessionId").toString().toStdString(), hall) << "moved to the top";
  QWidget* row = item(hall)->findChild<QWidget*>(QString::fromStdString("pending:" + receiver(1).receiverId));
  EXPECT_TRUE(row->property("spotlight").toBool());

  // The pulse on the clock: up in 620 ms, down in the next 620, held at 0.22 from 3200 ms.
  auto* dialog = management();
  // 310 ms is half of the first rise. The scroll target is read after this step, once the list has
  // been laid out, and the next 360 ms must bring the bar to it.
  shares.clock.advance(310ms);
  settle();
  const QScrollBar* bar = dialog->findChild<QScrollArea*>(QStringLiteral("shareList"))->verticalScrollBar();
  const int target = dialog->property("spotlightScrollTarget").toInt();
  shares.clock.advance(360ms);
  settle();
  EXPECT_EQ(bar->value(), target) << "scrolled in 360 ms";

  // A second show opens no second dialog and completes with the first; an older notice
  // is ignored, a newer one for another share leads.
  auto second = coordinator.show(pageButton, {}, page_share::PageSharePendingApprovalNotice{ids[3], "x", 0, {}});
  settle();
  // This counter hides the fixture's open() for the rest of the test, so further shows go through
  // the coordinator.
  int open = 0;
  for (auto* d : window->findChildren<MessageDialog*>(QStringLiteral("pageShareManagementDialog"))) open += d->isVisible();
  EXPECT_EQ(open, 1);
  EXPECT_EQ(coordinator.approvalSpotlight().value()->sessionId, hall);
  auto newer = notice;
  // ids[4] has no waiting receiver, yet it still leads: the order follows the session id of the
  // notice. The higher sequence is what lets it replace Hall.
  newer.sessionId = ids[4];
  newer.sequence = notice.sequence + 1;
  auto third = coordinator.show(pageButton, {}, newer);
  settle();
  EXPECT_EQ(items().front()->property("sessionId").toString().toStdString(), ids[4]);
  // A spotlight on a share not in the list changes nothing.
  newer.sessionId = "absent-00000000000000";
  newer.sequence += 1;
  auto fourth = coordinator.show(pageButton, {}, newer);
  settle();
  // With no item to lead, the list is back in the service's order, where ids[0] was created first.
  EXPECT_EQ(items().front()->property("sessionId").toString().toStdString(), ids[0]);
  // One close has to complete all four tasks, including those whose show() opened nothing.
  management()->reject();
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(first)));
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(second)));
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(third)));
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(fourth)));
  EXPECT_FALSE(coordinator.approvalSpotlight().value()) << "closing clears the spotlight";
  EXPECT_FALSE(coordinator.isVisible());
}

// Checks the pulse by itself, without a dialog. The fake clock is installed before the pulse is
// created and stays until after it is gone.
TEST(SpotlightPulseTest, GoesBackAndForthAndHolds) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  QObject context;
  int frames = 0;
  SpotlightPulse pulse(&context, [&] { ++frames; });
  pulse.start();
  // One round takes 1240 ms: 930 ms is halfway down, and 1550 ms is 310 ms into the second round,
  // so both give 0.5.
  const struct {
    int at;
    double value;
  } rows[] = {{0, 0.0}, {310, 0.5}, {620, 1.0}, {930, 0.5}, {1240, 0.0}, {1550, 0.5}};
  int now = 0;
  for (const auto& row : rows) {
    // advance() takes a step, not a time, so the previous row is subtracted: from 310 to 620 it
    // moves 310 ms.
    clock.advance(std::chrono::milliseconds(row.at - now));
    now = row.at;
    // The value changes frame by frame, so it can lag the clock; 0.03 is about 18 ms of a 620 ms
    // rise.
    EXPECT_NEAR(pulse.value(), row.value, 0.03) << row.at;
  }
  // More than 60 frames in 1550 ms means that they come less than 26 ms apart on average.
  EXPECT_GT(frames, 60);
  pulse.hold(kSpotlightHeldValue);
  EXPECT_FALSE(pulse.isRunning());
  // Time goes on after hold() to show that no later frame overwrites the held value.
  clock.advance(500ms);
  EXPECT_DOUBLE_EQ(pulse.value(), 0.22);
}

// Tests both sides of the limit, 3199 and 3200 ms. By then two rounds (2480 ms) and 720 ms have
// passed, so the pulse is just past a peak: 0.22 is put on by the stop, not reached by the wave.
TEST_F(ManagementDialogTest, ThePulseStopsAt022After3200Ms) {
  const std::string hall = waitingShare();
  auto pending = open(shares.notices.back());
  shares.clock.advance(3199ms);
  settle();
  auto* dialog = management();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->property("pulseRunning").toBool());
  shares.clock.advance(1ms);
  settle();
  EXPECT_FALSE(dialog->property("pulseRunning").toBool());
  EXPECT_DOUBLE_EQ(dialog->property("pulseValue").toDouble(), 0.22);
  dialog->reject();
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(pending)));
}

TEST_F(ManagementDialogTest, EditingAPublicShareIntoAPrivateOneShowsTheCodeBeforeTheNotice) {
  const std::string id = shares.active(shareOptions("Lobby", true), 4, 0).sessionId;
  auto pending = open();
  clickIn(id, "edit");
  MessageDialog* edit = over();
  ASSERT_NE(edit, nullptr);
  clickOn(edit->findChild<QWidget*>(QStringLiteral("publicSwitch")));
  clickOn(edit->findChild<QWidget*>(QStringLiteral("confirm")));
  // Saving runs through the service's queued turns, and only then does the invite code dialog
  // replace the edit dialog.
  drain();
  settle();
  MessageDialog* invite = over();
  ASSERT_NE(invite, nullptr);
  EXPECT_NE(invite->findChild<QWidget*>(QStringLiteral("inviteQr")), nullptr) << "the invite code dialog";
  EXPECT_FALSE(core::Snack::isShowing()) << "the notice comes after it";
  EXPECT_FALSE(shares.session(id).isPublic);
  clickOn(invite->findChild<QWidget*>(QStringLiteral("close")));
  settle();
  // The notice is searched for in the window, as it doesn't belong to any dialog.
  auto* text = window->findChild<QLabel*>(QStringLiteral("overlayText"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), QStringLiteral("分享配置已更新"));
  management()->reject();
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(pending)));
}

TEST_F(ManagementDialogTest, ClearingAsksFirstAndRestoreAndLocateAnswer) {
  const std::string id = shares.active(shareOptions("Lobby"), 4, 0).sessionId;
  (void)testsupport::awaitTaskVoid(shares.service->stopShare(id));
  auto pending = open();
  // Cancel, then a click outside: the record stays.
  for (int way = 0; way < 2; ++way) {
    clickIn(id, "clear");
    MessageDialog* ask = over();
    ASSERT_NE(ask, nullptr);
    // alertAction0 is the cancel button. The other way clicks the window's corner at (3, 3), which
    // has to stay outside the dialog for this to count as a click beside it.
    if (way == 0) clickOn(ask->findChild<QWidget*>(QStringLiteral("alertAction0")));
    else clickAt(QPoint(3, 3));
    settle();
    EXPECT_NE(shares.service->findSession(id), nullptr) << way;
  }
  // Restore: a private share shows its code, then "分享已恢复".
  clickIn(id, "restore");
  drain();
  settle();
  MessageDialog* invite = over();
  ASSERT_NE(invite, nullptr);
  ASSERT_NE(invite->findChild<QWidget*>(QStringLiteral("inviteQr")), nullptr);
  clickOn(invite->findChild<QWidget*>(QStringLiteral("close")));
  settle();
  EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("overlayText"))->text(), QStringLiteral("分享已恢复"));
  EXPECT_EQ(shares.session(id).status, PageShareSessionStatus::active);
  core::Snack::hide();
  // Locate: the caller's function, and the dialog closes when it showed the page.
  locateAnswer = false;
  clickIn(id, "locate");
  settle();
  // The dialog calls the function once and, on false, stays open so that the user can go on.
  EXPECT_EQ(located, std::vector<std::string>{id});
  EXPECT_NE(management(), nullptr);
  locateAnswer = true;
  clickIn(id, "locate");
  settle();
  EXPECT_EQ(management(), nullptr);
  // Nobody called reject() here: the successful locate closed the dialog, and that alone completes
  // the task.
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(pending)));
  // Clearing a stopped share after "删除".
  (void)testsupport::awaitTaskVoid(shares.service->stopShare(id));
  auto again = open();
  clickIn(id, "clear");
  // alertAction1 is the button that confirms, and only this one removes the record.
  clickOn(over()->findChild<QWidget*>(QStringLiteral("alertAction1")));
  settle();
  EXPECT_EQ(shares.service->findSession(id), nullptr);
  EXPECT_EQ(textOf(management(), "noShares"), QStringLiteral("暂无分享"));
  management()->reject();
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(again)));
}

TEST_F(ManagementDialogTest, Screenshots) {
  const std::string hall = waitingShare();
  const std::string sound = audioShare();
  const std::string restorable = shares.active(shareOptions("Back door"), 4, 1).sessionId;
  (void)testsupport::awaitTaskVoid(shares.service->stopShare(restorable));
  const std::string failed = shares.active(shareOptions("Gate"), 1, 2).sessionId;
  setStatus(failed, PageShareSessionStatus::failed);
  for (const auto mode : {shell::AppThemeMode::light, shell::AppThemeMode::dark}) {
    useTheme(mode);
    // The same notice serves both themes, because closing the dialog clears the spotlight. Each
    // pass opens a new dialog, so its pulse starts from zero.
    auto pending = open(shares.notices.front());
    // At 620 ms the pulse is at its peak, so the first picture shows the full highlight.
    shares.clock.advance(620ms);
    settle();
    shoot(QStringLiteral("page_share_management"));
    // Half way back: the waiting receiver's row between its highlight and its rest.
    shares.clock.advance(310ms);
    settle();
    shoot(QStringLiteral("page_share_management_pulse_half"));
    management()->reject();
    (void)testsupport::awaitTaskVoid(std::move(pending));
  }
  (void)sound;
  (void)hall;
}

}  // namespace
}  // namespace widgets::dialog_test
